#include "platform/delphi_format.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(DelphiFormat, FormatsTheSystemsPatterns) {
  struct Case { std::string expected; std::string actual; };
  const Case cases[] = {
      {"Kassero 9.0", Format("Kassero %d.%d", {9, 0})},
      {"Postkontor 3.5", Format("Postkontor %0:d.%1:d", {3, 5})},
      {"UPDATE T SET C = NULL WHERE K = 42",
       Format("UPDATE %0:s SET %1:s = NULL WHERE %2:s = %3:d", {"T", "C", "K", 42})},
      {"WHERE NR = :NR", Format("WHERE %0:s = :%0:s", {"NR"})},
      {"b a b", Format("%1:s %0:s %s", {"a", "b"})},  // after an index the next one follows
      {"100 %", Format("%d %%", {100})},
      {"[0000002A] x", Format("[%.8x] %s", {42, "x"})},
      {"1.234.567,50", Format("%n", {1234567.5})},
      {"-1.000", Format("%.0n", {-1000.0})},
      {"3,14", Format("%.2f", {3.14159})},
      {"  ab|ab  ", Format("%4s|%-4s", {"ab", "ab"})},
      {"007", Format("%.3d", {7})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(DelphiFormat, RejectsMissingAndMismatchedArguments) {
  EXPECT_THROW(Format("%s %s", {"one"}), FormatError);
  EXPECT_THROW(Format("%d", {"text"}), FormatError);
  EXPECT_THROW(Format("%s", {5}), FormatError);
  EXPECT_THROW(Format("50%", {}), FormatError);
}

TEST(DelphiFormat, GroupsThousands) {
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1.000");
  EXPECT_EQ(FormatThousands(-1234567), "-1.234.567");
}

}  // namespace
}  // namespace nv
