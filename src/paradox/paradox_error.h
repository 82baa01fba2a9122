#pragma once
// Errors of the table engine. Every message names the file it concerns, so
// that an administrator can find the damaged or missing table.
#include <string>

#include "platform/error.h"

namespace nv::paradox {

class ParadoxError : public nv::Error {
 public:
  using nv::Error::Error;
};

// A single value of a record that cannot be read (its memo or blob file
// damaged, cut or missing, a date outside the format's range, a number that
// does not decode). The table itself stays readable: the caller may go on
// with the other fields and records.
class ParadoxValueError : public ParadoxError {
 public:
  using ParadoxError::ParadoxError;
};

// "Die Datei <path> ist beschädigt: <what>"
[[noreturn]] void ThrowCorrupt(const std::string& path, const std::string& what);

}  // namespace nv::paradox
