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

// "Die Datei <path> ist beschädigt: <what>"
[[noreturn]] void ThrowCorrupt(const std::string& path, const std::string& what);

}  // namespace nv::paradox
