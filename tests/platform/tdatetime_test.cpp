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

}  // namespace
}  // namespace nv
