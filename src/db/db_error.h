#pragma once
// An error reported by Firebird. The text is the database's own, whole,
// converted to UTF-8 for the user, where known after a German line naming
// what was being done (the server and database being opened); the codes let
// callers tell kinds apart.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"

namespace nv {

class DbError : public Error {
 public:
  DbError(const std::string& message, std::vector<intptr_t> codes, int sqlCode)
      : Error(message), codes_(std::move(codes)), sqlCode_(sqlCode) {}

  // The isc_* codes of the status vector, in order.
  const std::vector<intptr_t>& codes() const { return codes_; }
  int sqlCode() const { return sqlCode_; }
  bool HasCode(intptr_t code) const;

  // The same error with a German line before the database's message that
  // says what was being done on what; the database's text follows unchanged.
  DbError WithContext(const std::string& line) const { return DbError(line + "\n" + what(), codes_, sqlCode_); }

 private:
  std::vector<intptr_t> codes_;
  int sqlCode_;
};

// The database's refusal of one row: a key, check, foreign-key or not-null
// constraint, a value it cannot convert or store, an exception of a trigger.
// Any other error (a lost connection, a lock conflict) is not the row's.
bool IsRowRefusal(const DbError& e);

}  // namespace nv
