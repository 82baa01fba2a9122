#pragma once
// The print forms' module and type: the old product's names and the new
// product's module name and type letter ("L" list, "E" label).
#include <string>

namespace nv {

struct FormType {
  const char* oldModul;  // UTF-8
  const char* oldTyp;
  const char* modul;
  char typ;
};

extern const FormType kFormTypes[50];

// The first row whose old module and type equal the given ones (windows-1252)
// without regard to case; nullptr when none does.
const FormType* FindFormType(const std::string& modul, const std::string& typ);

}  // namespace nv
