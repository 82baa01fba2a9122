#pragma once
// The calendar columns JAHR, MONAT, WOCHE and QUARTAL that documents and
// their positions carry: calendar year, month, ISO 8601 week number and
// quarter of one date. A missing date is day 0 (30 December 1899).
#include "platform/tdatetime.h"

namespace nv {

struct CalendarColumns {
  int jahr = 1899;
  int monat = 12;
  int woche = 52;
  int quartal = 4;
};

// 1 Monday ... 7 Sunday.
int IsoDayOfWeek(TDateTime date);
// The ISO 8601 week (1 to 53); the week belongs to the year of its Thursday,
// so 1 January 2021 lies in week 53 (of 2020).
int IsoWeekOf(TDateTime date);
CalendarColumns CalendarColumnsOf(TDateTime date);

}  // namespace nv
