/*
 * Renders TDateTime values through Delphi-style pictures and reads the clock. FormatDateTime
 * decodes the value once, then scans the picture run by run. RunLength measures a run of one
 * letter regardless of case, the letter and run length pick a field, and Pad zero-fills numbers.
 * The afterHour flag carries state between runs so that "m" after an hour field means minutes.
 */
#include "platform/date_format.h"

#include <chrono>
#include <ctime>

namespace nv {
namespace {

constexpr const char* kShortMonths[12] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                          "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
constexpr const char* kLongMonths[12] = {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni",
                                         "Juli", "August", "September", "Oktober", "November", "Dezember"};
constexpr const char* kShortDays[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
constexpr const char* kLongDays[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                      "Donnerstag", "Freitag", "Samstag"};

std::string Pad(int value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

size_t RunLength(std::string_view p, size_t i) {
  size_t n = 1;
  while (i + n < p.size() && Lower(p[i + n]) == Lower(p[i])) ++n;
  return n;
}

int DayOfWeek(TDateTime value) {
  // 30.12.1899 was a Saturday.
  const auto days = static_cast<long long>(value < 0 ? value - 1 : value);
  // Value 0 gives (0 + 7 + 6) % 7 = 6, the index of "Sa"; value 1 gives 0, "So".
  return static_cast<int>(((days % 7) + 7 + 6) % 7);
}

}  // namespace

std::string FormatDateTime(std::string_view picture, TDateTime value) {
  const DateParts d = DecodeDateTime(value);
  std::string out;
  bool afterHour = false;  // "m" right after an hour means minutes
  for (size_t i = 0; i < picture.size();) {
    const char c = Lower(picture[i]);
    if (picture[i] == '"' || picture[i] == '\'') {
      // An unclosed quote copies the rest of the picture; i then passes the end and the loop
      // stops.
      const size_t close = picture.find(picture[i], i + 1);
      const size_t end = close == std::string_view::npos ? picture.size() : close;
      out.append(picture.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    const size_t n = RunLength(picture, i);
    switch (c) {
      case 'y':
        // A run of up to two gives the year mod 100, any longer run four digits: 2009 gives "09"
        // or "2009".
        out += n <= 2 ? Pad(d.year % 100, 2) : Pad(d.year, 4);
        break;
      case 'm':
        // A single letter is unpadded and two are zero-filled; three give the short month name,
        // four or more the long one.
        if (afterHour && n <= 2) out += Pad(d.minute, n == 1 ? 1 : 2);
        else if (n <= 2) out += Pad(d.month, n == 1 ? 1 : 2);
        else out += n == 3 ? kShortMonths[d.month - 1] : kLongMonths[d.month - 1];
        break;
      case 'd':
        if (n <= 2) out += Pad(d.day, n == 1 ? 1 : 2);
        else if (n == 3) out += kShortDays[DayOfWeek(value)];
        else if (n == 4) out += kLongDays[DayOfWeek(value)];
        else out += FormatDateTime(kShortDateFormat, value);
        break;
      case 'h':
        out += Pad(d.hour, n == 1 ? 1 : 2);
        break;
      case 'n':
        out += Pad(d.minute, n == 1 ? 1 : 2);
        break;
      case 's':
        out += Pad(d.second, n == 1 ? 1 : 2);
        break;
      case 'z':
        out += Pad(d.millisecond, n >= 3 ? 3 : 1);
        break;
      case 'c':
        out += FormatDateTime(kShortDateFormat, value) + " " + FormatDateTime(kLongTimeFormat, value);
        break;
      case '/':
        // Each "/" becomes a dot, the German date separator.
        out.append(n, '.');
        break;
      default:
        out.append(picture.substr(i, n));
    }
    // Separators keep afterHour, so "hh:mm" and "hh mm" show minutes; any other character, "m"
    // included, ends it.
    if (c == 'h') afterHour = true;
    else if (c != ' ' && c != ':' && c != '.' && c != '-') afterHour = false;
    i += n;
  }
  return out;
}

std::string DateToStr(TDateTime value) { return FormatDateTime(kShortDateFormat, value); }

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Milliseconds come from the epoch count, since std::tm holds none.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return EncodeDateTime(DateParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                  local.tm_min, local.tm_sec, static_cast<int>(ms)});
}

}  // namespace nv
