#pragma once
// The table password of the process. The old products protected their tables
// with one password; it is registered once, before the first table opens, and
// never shown or logged. Reading does not depend on it: the format lets a
// protected table be decrypted from its header alone.
#include <string>
#include <vector>

namespace nv::paradox {

void RegisterPassword(std::string password);

// Every password registered so far (windows-1252 bytes).
std::vector<std::string> RegisteredPasswords();

// Forgets every registered password (tests).
void ClearPasswords();

}  // namespace nv::paradox
