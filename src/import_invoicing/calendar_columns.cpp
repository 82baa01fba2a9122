#include "import_invoicing/calendar_columns.h"

#include <cmath>

#include "db/generator.h"

namespace nv {

namespace {
int64_t DayNumber(TDateTime date) { return static_cast<int64_t>(DayOf(date)); }
}  // namespace

int IsoDayOfWeek(TDateTime date) {
  // Day 0 was a Saturday.
  const int64_t r = ((DayNumber(date) + 5) % 7 + 7) % 7;
  return static_cast<int>(r) + 1;
}

int IsoWeekOf(TDateTime date) {
  const int64_t day = DayNumber(date);
  const int64_t thursday = day - (IsoDayOfWeek(date) - 1) + 3;
  const int year = DecodeDateTime(static_cast<double>(thursday)).year;
  const int64_t firstOfYear = static_cast<int64_t>(EncodeDate(year, 1, 1));
  return static_cast<int>((thursday - firstOfYear) / 7 + 1);
}

CalendarColumns CalendarColumnsOf(TDateTime date) {
  const DateParts p = DecodeDateTime(DayOf(date));
  return CalendarColumns{p.year, p.month, IsoWeekOf(date), QuarterOf(date)};
}

}  // namespace nv
