#pragma once
// The reason of a failed system call as a German administrator reads it
// ("Datei oder Verzeichnis nicht gefunden"), whatever the process locale:
// the messages around it are German, so their reason is too.
#include <string>

namespace nv {

// The German text (UTF-8) of an errno value; an unusual one keeps the C
// library's text with its number.
std::string SystemErrorText(int error);

}  // namespace nv
