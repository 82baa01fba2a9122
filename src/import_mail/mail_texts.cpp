#include "import_mail/mail_texts.h"

#include <cmath>
#include <vector>

#include "convert/email_address.h"
#include "convert/header.h"
#include "platform/cp1252.h"
#include "platform/windows_paths.h"

namespace nv {

namespace {

// Lines as a Windows text list splits them: at CR LF, CR or LF.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Upper case of one windows-1252 letter as the old product's locale has it:
// the Latin-1 letters and the four of 0x80..0x9F that have a capital.
char AnsiUpper(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return UpperIso8859_1(c);
  }
}

int Digits(std::string_view text, size_t& pos, int maxDigits) {
  int value = 0, n = 0;
  while (pos < text.size() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  return n == 0 ? -1 : value;
}

}  // namespace

std::optional<std::string> ConvertAddresses(TosEMailAddressList& list, std::string_view text) {
  if (text.empty()) return std::nullopt;
  list.Parse(text);
  return list.Format(1);
}

std::optional<std::string> ConvertHeaders(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string trimmed = Trim(text);
  std::string out;
  bool first = true;
  for (std::string_view line : SplitLines(trimmed)) {
    if (!first) out += "\r\n";
    first = false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      out += line;
    } else {
      out.append(line.substr(0, eq)).append(": ").append(line.substr(eq + 1));
    }
  }
  return Trim(out);
}

std::string MessageIdOf(std::string_view headers) {
  std::string value = GetHeaderValue(headers, "Message-Id");
  std::string id;
  id.reserve(value.size());
  for (char c : value)
    if (c != '<' && c != '>') id += c;
  return id;
}

std::string SubjectOf(std::string_view betreff) {
  std::string s = Trim(betreff);
  if (!s.empty()) s[0] = AnsiUpper(s[0]);
  return s;
}

bool IsStorableDateTime(TDateTime value) {
  // 0001-01-01 is day -693593, 9999-12-31 ends before day 2958466.
  return std::isfinite(value) && value >= -693593.0 && value < 2958466.0;
}

bool IsKeptSendingDate(TDateTime value) { return value > 2.0 && IsStorableDateTime(value); }

TDateTime AtTimeOfDay(TDateTime date, double timeOfDay) {
  const double day = std::trunc(date);
  return day < 0 ? day - timeOfDay : day + timeOfDay;
}

std::optional<double> ParseTimeOfDay(std::string_view text) {
  const std::string t = Trim(text);
  size_t pos = 0;
  const int h = Digits(t, pos, 2);
  if (h < 0 || pos >= t.size() || t[pos] != ':') return std::nullopt;
  ++pos;
  const int m = Digits(t, pos, 2);
  int s = 0;
  if (m < 0) return std::nullopt;
  if (pos < t.size() && t[pos] == ':') {
    ++pos;
    s = Digits(t, pos, 2);
    if (s < 0) return std::nullopt;
  }
  if (pos != t.size() || h > 23 || m > 59 || s > 59) return std::nullopt;
  return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

TaskStart ComposeTaskStart(std::optional<TDateTime> datum, std::optional<std::string> zeit) {
  TaskStart start;
  double timeOfDay = 0;
  if (zeit) {
    const std::string timeText = *zeit + ":00";
    start.startTime = timeText;
    if (auto t = ParseTimeOfDay(timeText)) {
      timeOfDay = *t;
    } else {
      start.timeUnreadable = true;
    }
  }
  if (datum) {
    start.startDate = std::trunc(*datum);
    start.startDateTime = AtTimeOfDay(*datum, timeOfDay);
  }
  return start;
}

}  // namespace nv
