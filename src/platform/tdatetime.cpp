#include "platform/tdatetime.h"

#include <cmath>

namespace nv {
namespace {

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

constexpr int64_t kUnixTo18991230 = -25569;  // 1899-12-30 is 25569 days before 1970-01-01

}  // namespace

double DayOf(TDateTime value) { return std::trunc(value); }

double TimeOfDay(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime ComposeDateTime(TDateTime day, TDateTime timeOfDay) {
  const double whole = DayOf(day);
  const double fraction = TimeOfDay(timeOfDay);
  return whole >= 0 ? whole + fraction : whole - fraction;
}

TDateTime EncodeDateTime(const DateParts& p) {
  const int64_t days = DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
                       kUnixTo18991230;
  const double ms = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
  // Delphi keeps the time as a positive fraction even before 1899-12-30.
  const double fraction = ms / 86400000.0;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

DateParts DecodeDateTime(TDateTime value) {
  const double whole = std::trunc(value);
  const int64_t days = static_cast<int64_t>(whole);
  int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
  int64_t dayShift = 0;
  if (ms >= 86400000) {
    ms -= 86400000;
    dayShift = value >= 0 ? 1 : -1;
  }
  DateParts p;
  CivilFromDays(days + dayShift + kUnixTo18991230, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

}  // namespace nv
