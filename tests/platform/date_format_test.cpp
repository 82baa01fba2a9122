#include "platform/date_format.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(DateFormat, DelphiPictures) {
  const TDateTime t = EncodeDateTime(DateParts{2024, 3, 5, 14, 7, 9, 42});
  EXPECT_EQ(DateToStr(EncodeDate(2009, 12, 9)), "09.12.2009");
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", t), "05.03.2024 14:07:09");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hhnnss", t), "2024-03-05 140709");
  EXPECT_EQ(FormatDateTime("yyyymmdd hhnnss", t), "20240305 140709");
  EXPECT_EQ(FormatDateTime("d.m.yy h:mm", t), "5.3.24 14:07");  // m after h means minutes
  EXPECT_EQ(FormatDateTime("dddd, d. mmmm yyyy \"um\" hh:nn", t), "Dienstag, 5. M\xE4rz 2024 um 14:07");
  EXPECT_EQ(FormatDateTime("zzz", t), "042");
}

}  // namespace
}  // namespace nv
