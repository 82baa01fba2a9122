#pragma once
// The per-address rules of the address import, as pure functions.
#include <string>
#include <vector>

namespace nv {

struct SalutationInput {
  std::string anrede, vorname, name2, name3;
};

// What the salutation and title rules set on a new address row; a field the
// rules do not touch keeps its copied value (std::nullopt-like: `set*` false).
struct SalutationResult {
  bool setAnrede = false;
  std::string anrede;
  bool setTitel = false;
  std::string titel;
  bool setVorname = false;
  std::string vorname;
  bool setName2 = false;
  std::string name2;
  bool setName3 = false;
  std::string name3;
  std::string firstNameForSearch;  // the first name after the title rules
};

SalutationResult ApplySalutationRules(const SalutationInput& in);

// ";" + digits(a) + ";" + digits(b) + ";" + digits(c) + ";" + digits(d) + ";"
std::string TelephoneMatchCode(const std::string& a, const std::string& b, const std::string& c, const std::string& d);

// The payment method whose name occurs longest in the terms (case-sensitive);
// "Bankeinzug" for terms with "Lastschrift" when the list has no such method.
// Empty when nothing matches or the list is empty.
std::string PaymentMethodFor(const std::string& terms, const std::vector<std::string>& methods);

// The group short names of a list "a;b; c", each once, at its last
// occurrence (compared without regard to case), empty items dropped.
std::vector<std::string> GroupNames(const std::string& list);

// Lower case of windows-1252 text, for e-mail addresses.
std::string LowerCp1252(const std::string& text);

}  // namespace nv
