#pragma once
// The small code tables of the mail product: priority and confidentiality
// letters, the words of the old mail rules, and the follow-up texts. Texts are
// windows-1252; words compare without regard to letter case.
#include <string>
#include <string_view>

namespace nv {

// "A" -> "1", "C" -> "3", anything else -> "2".
std::string PriorityCode(std::string_view letter);
// "B" -> "1", "C" -> "2", "D" -> "3", anything else -> "0".
std::string ConfidentialityCode(std::string_view letter);

// Action words of a mail rule ("MOVE_TO" 1 ... "MK_FOLLOW" 7); unknown words 0.
int RuleActionCode(std::string_view word);
// Field words of a mail rule condition ("Von" 1 ... "Nachverfolgung" 9,
// "Text" 256, "Anlagen" 257); unknown words 0.
int RuleFieldKey(std::string_view word);

constexpr int kRuleActionMove = 1;
constexpr int kRuleFieldPriority = 6;
constexpr int kRuleFieldConfidentiality = 7;
// Keys from here on are the body and the attachments, not header fields.
constexpr int kFirstBodyRuleField = 256;

// AKTION2 of a rule for an action code: what the rule step stores.
enum class RuleArgument { FolderKey, Null, Unchanged };
RuleArgument RuleArgumentOf(int actionCode);

// The follow-up text for the first character of "Nachverfolgung"
// ("1" "Zur Nachverfolgung" ... "9" "Zur Überprüfung"), windows-1252; empty
// for any other character or an empty field.
std::string FollowUpText(std::string_view value);

}  // namespace nv
