#pragma once
// Errors of the table engine. Every message names the file it concerns, so
// that an administrator can find the damaged or missing table.
#include <string>

#include "platform/error.h"

namespace nv::paradox {

// Structural damage (header, block chain, missing file): the table as a
// whole cannot be read further.
class ParadoxError : public nv::Error {
 public:
  using nv::Error::Error;
};

// One value of one record cannot be read (a date outside the calendar, a
// memo or blob whose file is damaged, cut or missing). The record and the
// table stay readable; callers may count the value as unreadable and go on.
class ParadoxValueError : public ParadoxError {
 public:
  using ParadoxError::ParadoxError;
};

// "Die Datei <path> ist beschädigt: <what>"
[[noreturn]] void ThrowCorrupt(const std::string& path, const std::string& what);

// "Der Wert des Feldes <field> in der Datei <path> ist nicht lesbar: <reason>"
// (field as UTF-8 text)
[[noreturn]] void ThrowUnreadableValue(const std::string& path, const std::string& field, const std::string& reason);

}  // namespace nv::paradox
