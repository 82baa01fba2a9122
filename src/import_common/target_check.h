#pragma once
// Whether the target a run wrote to is still there at the run's end. The
// database engine keeps writing to a database file that was deleted or
// replaced while it was open: every statement succeeds and every recount
// matches, yet nothing of it will ever be found again. A run therefore notes
// at its start which file it writes to and asks again at its end.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

namespace nv {

class TRQDBProvider;

class TargetCheck {
 public:
  // Notes the connected target: a database file of this machine by its
  // device and inode; a database on a server by its connection alone.
  explicit TargetCheck(TRQDBProvider& db);

  // Empty when the target is still the one noted (the same file under its
  // name; a server still answers a new connection), else why not (German).
  std::string Problem() const;

 private:
  TRQDBProvider& db_;
  bool remote_ = false;
  std::string file_;
  std::optional<std::pair<dev_t, ino_t>> identity_;
};

}  // namespace nv
