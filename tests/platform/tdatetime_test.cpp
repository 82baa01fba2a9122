#include "platform/tdatetime.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(TDateTime, MatchesDelphiDayNumbers) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(1, 1, 1) + kDaysTo18991230, 1.0);
}

TEST(TDateTime, RoundTripsDateAndTime) {
  const DateParts cases[] = {{2021, 1, 1, 0, 0, 0, 0}, {2020, 2, 29, 23, 59, 59, 999},
                             {1850, 6, 15, 12, 30, 0, 0}, {2500, 12, 31, 6, 0, 0, 5}};
  for (const auto& c : cases) {
    const DateParts p = DecodeDateTime(EncodeDateTime(c));
    EXPECT_EQ(p.year, c.year);
    EXPECT_EQ(p.month, c.month);
    EXPECT_EQ(p.day, c.day);
    EXPECT_EQ(p.hour, c.hour);
    EXPECT_EQ(p.minute, c.minute);
    EXPECT_EQ(p.second, c.second);
    EXPECT_EQ(p.millisecond, c.millisecond);
  }
}

// A day before 30.12.1899 with a time of day: the time moves to the later
// instant of that same day (29.12.1899 10:00 stays 10:00, never 14:00 of the
// next day), and day and time come apart again the same way.
TEST(TDateTime, DayAndTimeOfDayAcrossTheSignOfTheDay) {
  struct Case {
    DateParts day;
    int hour, minute;
  } cases[] = {
      {{1899, 12, 29}, 10, 0}, {{1899, 12, 30}, 10, 0}, {{1899, 12, 31}, 10, 0},
      {{1899, 12, 28}, 0, 0},  {{1899, 12, 29}, 23, 59}, {{1, 1, 1}, 12, 0},
      {{1850, 6, 15}, 6, 30},  {{2024, 3, 5}, 14, 7},
  };
  for (const Case& c : cases) {
    const TDateTime day = EncodeDateTime(c.day);
    const TDateTime time = (c.hour * 60 + c.minute) / 1440.0;
    const TDateTime when = ComposeDateTime(day, time);
    const DateParts p = DecodeDateTime(when);
    const std::string label = std::to_string(c.day.year) + "-" + std::to_string(c.day.month) + "-" +
                              std::to_string(c.day.day) + " " + std::to_string(c.hour);
    EXPECT_EQ(p.year, c.day.year) << label;
    EXPECT_EQ(p.month, c.day.month) << label;
    EXPECT_EQ(p.day, c.day.day) << label;
    EXPECT_EQ(p.hour, c.hour) << label;
    EXPECT_EQ(p.minute, c.minute) << label;
    EXPECT_EQ(when, EncodeDateTime(DateParts{c.day.year, c.day.month, c.day.day, c.hour, c.minute, 0, 0})) << label;
    EXPECT_EQ(DayOf(when), day) << label;
    EXPECT_NEAR(TimeOfDay(when), time, 1e-9) << label;
    // A day that already carries a time keeps only its day.
    EXPECT_EQ(ComposeDateTime(when, time), when) << label;
  }
  EXPECT_EQ(DayOf(-1.25), -1.0);
  EXPECT_EQ(TimeOfDay(-1.25), 0.25);
}

}  // namespace
}  // namespace nv
