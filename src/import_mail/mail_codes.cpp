#include "import_mail/mail_codes.h"

#include <array>
#include <utility>

#include "platform/cp1252.h"

namespace nv {

namespace {

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperIso8859_1(a) == UpperIso8859_1(b);
}

template <size_t N>
int CodeOf(const std::array<std::pair<const char*, int>, N>& table, std::string_view word) {
  for (const auto& [name, code] : table)
    if (SameWord(word, name)) return code;
  return 0;
}

constexpr std::array<std::pair<const char*, int>, 7> kActions{{
    {"MOVE_TO", 1}, {"DO_TRASH", 2}, {"DELETE", 3}, {"PUBLISH", 4},
    {"NOT_PUBLISH", 5}, {"AUTORESPOND", 6}, {"MK_FOLLOW", 7},
}};

constexpr std::array<std::pair<const char*, int>, 11> kFields{{
    {"Von", 1}, {"An", 2}, {"CC", 3}, {"BCC", 4}, {"Betreff", 5}, {"Prioritaet", 6},
    {"Vertraulichkeit", 7}, {"Kopfzeilen", 8}, {"Nachverfolgung", 9}, {"Text", 256}, {"Anlagen", 257},
}};

char FirstUpper(std::string_view text) { return text.empty() ? '\0' : UpperIso8859_1(text.front()); }

}  // namespace

std::string PriorityCode(std::string_view letter) {
  if (letter.size() != 1) return "2";
  switch (FirstUpper(letter)) {
    case 'A': return "1";
    case 'C': return "3";
    default: return "2";
  }
}

std::string ConfidentialityCode(std::string_view letter) {
  if (letter.size() != 1) return "0";
  switch (FirstUpper(letter)) {
    case 'B': return "1";
    case 'C': return "2";
    case 'D': return "3";
    default: return "0";
  }
}

int RuleActionCode(std::string_view word) { return CodeOf(kActions, word); }
int RuleFieldKey(std::string_view word) { return CodeOf(kFields, word); }

RuleArgument RuleArgumentOf(int actionCode) {
  if (actionCode == kRuleActionMove) return RuleArgument::FolderKey;
  if (actionCode >= 2 && actionCode <= 4) return RuleArgument::Null;
  return RuleArgument::Unchanged;
}

std::string FollowUpText(std::string_view value) {
  if (value.empty()) return {};
  switch (value.front()) {
    case '1': return "Zur Nachverfolgung";
    case '2': return "Zur Kenntnisnahme";
    case '3': return "Bitte um Anruf";
    case '4': return "Bitte um Antwort";
    case '5': return "Anwort nicht erforderlich";
    case '6': return "Bitte um Weiterleitung";
    case '7': return "Nicht weiterleiten";
    case '8': return "Zur Durchsicht";
    case '9': return Utf8ToCp1252("Zur Überprüfung");
    default: return {};
  }
}

}  // namespace nv
