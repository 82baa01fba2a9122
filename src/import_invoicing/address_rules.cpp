#include "import_invoicing/address_rules.h"

#include "platform/cp1252.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && UpperIso8859_1(s.substr(0, prefix.size())) == UpperIso8859_1(prefix);
}

bool ContainsNoCase(const std::string& s, const std::string& part) {
  return UpperIso8859_1(s).find(UpperIso8859_1(part)) != std::string::npos;
}

}  // namespace

SalutationResult ApplySalutationRules(const SalutationInput& in) {
  SalutationResult r;
  std::string anrede = in.anrede;
  std::string vorname = in.vorname;
  std::string titel;

  // 1. A title at the very start of the first name.
  for (const char* t : {"Prof. Dr.", "Prof.", "Dr."}) {
    const std::string title = t;
    if (StartsWithNoCase(vorname, title)) {
      titel = title;
      vorname = Trim(vorname.substr(title.size()));
      break;
    }
  }

  const std::string upper = UpperIso8859_1(anrede);
  if (upper == "FIRMA" || upper == "FA.") {
    r.setAnrede = true;  // 2. companies carry no salutation
  } else if (ContainsNoCase(anrede, "Herr") || ContainsNoCase(anrede, "Frau") || ContainsNoCase(anrede, "Mr.") ||
             ContainsNoCase(anrede, "Mrs.")) {
    // 3. "Herr Dr." splits into salutation and title.
    const size_t blank = anrede.find(' ');
    if (titel.empty() && blank != std::string::npos) {
      titel = Trim(anrede.substr(blank + 1));
      anrede = Trim(anrede.substr(0, blank));
    }
  } else {
    // 4. Any other salutation moves to a free name line.
    if (in.name2.empty()) {
      r.setName2 = true;
      r.name2 = anrede;
      r.setAnrede = true;
      anrede.clear();
    } else if (in.name3.empty()) {
      r.setName3 = true;
      r.name3 = anrede;
      r.setAnrede = true;
      anrede.clear();
    }
  }
  r.anrede.clear();
  // 5. With a title the row takes salutation, title and first name as found.
  if (!titel.empty()) {
    if (!anrede.empty()) {
      r.setAnrede = true;
      r.anrede = anrede;
    }
    r.setTitel = true;
    r.titel = titel;
    r.setVorname = true;
    r.vorname = vorname;
  }
  r.firstNameForSearch = vorname;
  return r;
}

namespace {

std::string Digits(const std::string& number) {
  std::string t;
  {
    size_t b = 0, e = number.size();
    auto trimmed = [](unsigned char c) { return c <= 32 || c == 160; };
    while (b < e && trimmed(static_cast<unsigned char>(number[b]))) ++b;
    while (e > b && trimmed(static_cast<unsigned char>(number[e - 1]))) --e;
    t = number.substr(b, e - b);
  }
  if (!t.empty() && t[0] == '+') t = "00" + t.substr(1);
  std::string out;
  for (char c : t)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

}  // namespace

std::string TelephoneMatchCode(const std::string& a, const std::string& b, const std::string& c,
                               const std::string& d) {
  return ";" + Digits(a) + ";" + Digits(b) + ";" + Digits(c) + ";" + Digits(d) + ";";
}

std::string PaymentMethodFor(const std::string& terms, const std::vector<std::string>& methods) {
  if (methods.empty()) return {};
  std::string best;
  for (const auto& m : methods) {
    if (!m.empty() && terms.find(m) != std::string::npos && m.size() > best.size()) best = m;
  }
  if (!best.empty()) return best;
  bool hasLastschrift = false;
  for (const auto& m : methods) hasLastschrift = hasLastschrift || UpperIso8859_1(m) == "LASTSCHRIFT";
  if (!hasLastschrift && terms.find("Lastschrift") != std::string::npos) return "Bankeinzug";
  return {};
}

std::vector<std::string> GroupNames(const std::string& list) {
  std::vector<std::string> items;
  std::string rest = Trim(list);
  while (!rest.empty()) {
    const size_t sep = rest.find(';');
    items.push_back(Trim(sep == std::string::npos ? rest : rest.substr(0, sep)));
    rest = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    bool later = false;
    for (size_t j = i + 1; j < items.size() && !later; ++j)
      later = UpperIso8859_1(items[j]) == UpperIso8859_1(items[i]);
    if (!later) names.push_back(items[i]);
  }
  return names;
}

std::string LowerCp1252(const std::string& text) {
  std::string out(text);
  for (char& ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 'A' && b <= 'Z') ch = static_cast<char>(b + 0x20);
    else if (b >= 0xC0 && b <= 0xDE && b != 0xD7) ch = static_cast<char>(b + 0x20);
    else if (b == 0x8A || b == 0x8C || b == 0x8E) ch = static_cast<char>(b + 0x10);  // Š Œ Ž
    else if (b == 0x9F) ch = static_cast<char>(0xFF);                                   // Ÿ
  }
  return out;
}

}  // namespace nv
