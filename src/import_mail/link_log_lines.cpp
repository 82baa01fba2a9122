#include "import_mail/link_log_lines.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/cp1252.h"

namespace nv {
namespace {

constexpr size_t kEntryWidth = 66;
constexpr size_t kTitleKept = 77;
constexpr size_t kGapBeforeResult = 14;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Start and end of the blank-separated fields of a line.
std::vector<std::pair<size_t, size_t>> Fields(std::string_view line) {
  std::vector<std::pair<size_t, size_t>> fields;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) break;
    const size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    fields.emplace_back(start, at);
  }
  return fields;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The text from the 10th character on ("MailDir: " is 9 characters).
std::string FromTenth(const std::string& line) { return line.size() > 9 ? line.substr(9) : std::string(); }

}  // namespace

std::vector<std::string> SplitLinkLogLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

std::string JoinLinkLogLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string LinkLogEntryPart(std::string_view line) {
  const auto fields = Fields(line);
  std::string part(fields.size() >= 4 ? line.substr(0, fields[3].second) : line.substr(0, kEntryWidth));
  if (part.size() < kEntryWidth) part.append(kEntryWidth - part.size(), ' ');
  return part;
}

int64_t LinkLogReferencedNumber(std::string_view line) {
  const auto fields = Fields(line);
  const std::string text =
      fields.size() >= 4 ? std::string(line.substr(fields[3].first, fields[3].second - fields[3].first)) : "";
  std::string_view digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  } else if (digits.starts_with("$")) {
    digits.remove_prefix(1);
    base = 16;
  }
  bool negative = false;
  if (base == 10 && (digits.starts_with("-") || digits.starts_with("+"))) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // Only numbers that fit 64 bits: a longer one is no number of an e-mail.
  int64_t value = 0;
  bool valid = !digits.empty();
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || value > (std::numeric_limits<int64_t>::max() - digit) / base) {
      valid = false;
      break;
    }
    value = value * base + digit;
  }
  if (!valid) throw ELinkLogEntryError("'" + Cp1252ToUtf8(text) + "' ist kein gültiger Integerwert");
  return negative ? -value : value;
}

LinkLogHead ReadLinkLogHead(const std::vector<std::string>& lines, const std::string& moduleMailDir,
                            const std::string& moduleUserDir) {
  LinkLogHead head;
  size_t base = 2;
  head.mailDir = lines.at(0);
  if (StartsWithIgnoringCase(lines[0], "MailDir:")) {
    head.mailDir = FromTenth(lines[0]);
    base = 3;
  }
  head.userDir = lines.at(1);
  head.titleIndex = base + 1;
  if (StartsWithIgnoringCase(lines[1], "UserDir:")) {
    head.userDir = FromTenth(lines[1]);
    head.titleIndex = base + 2;
  }
  if (head.mailDir.empty()) head.mailDir = moduleMailDir;
  if (head.userDir.empty()) head.userDir = moduleUserDir;
  return head;
}

void CheckLinkLogLines(std::vector<std::string>& lines, size_t titleIndex, const std::string& checkTime,
                       const std::function<std::string(int64_t)>& find) {
  if (titleIndex >= lines.size()) return;
  std::string& title = lines[titleIndex];
  title = title.substr(0, std::min(title.size(), kTitleKept)) + " | Check vom " + checkTime;
  if (titleIndex + 1 >= lines.size()) return;
  lines[titleIndex + 1] = std::string(title.size(), '=');
  for (size_t i = titleIndex + 2; i < lines.size(); ++i) {
    int64_t number = 0;
    try {
      number = LinkLogReferencedNumber(lines[i]);
    } catch (const ELinkLogEntryError& e) {
      throw ELinkLogEntryError("Zeile " + std::to_string(i + 1) + ": " + e.what());
    }
    lines[i] = LinkLogEntryPart(lines[i]) + std::string(kGapBeforeResult, ' ') + find(number);
  }
}

}  // namespace nv
