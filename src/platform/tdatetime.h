#pragma once
// Date and time as the old products and the import rules think of them:
// days since 30 December 1899 (day 0), the fraction of a day for the time.
// "A missing date counts as 30 December 1899" is simply 0.0.
#include <cstdint>

namespace nv {

using TDateTime = double;

struct DateParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The day and the time of day of a date-time. Before 30 December 1899 the
// time is still a positive fraction (-1.25 is 29.12.1899 06:00), so the day
// is the truncation of the value, never its floor.
double DayOf(TDateTime value);
double TimeOfDay(TDateTime value);
// A day and a time of day as one date-time: the time of day moves towards
// the later instant, also for the negative days before 30 December 1899.
TDateTime ComposeDateTime(TDateTime day, TDateTime timeOfDay);

// Proleptic Gregorian; valid for years 1 to 9999.
TDateTime EncodeDateTime(const DateParts& parts);
DateParts DecodeDateTime(TDateTime value);

inline TDateTime EncodeDate(int year, int month, int day) {
  return EncodeDateTime(DateParts{year, month, day, 0, 0, 0, 0});
}

// Days from 0001-01-01 (= 1) to 1899-12-30, the offset between the Paradox
// day number and TDateTime.
constexpr int64_t kDaysTo18991230 = 693594;

}  // namespace nv
