#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(Cp1252, RoundTripsEveryByteThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, ConvertsGermanTextAndEuro) {
  EXPECT_EQ(Cp1252ToUtf8("\xE4\xF6\xFC\xDF \x80"), "äöüß €");
  EXPECT_EQ(Utf8ToCp1252("Größe € „x“"), "Gr\xF6\xDF" "e \x80 \x84x\x93");
  EXPECT_EQ(Utf8ToCp1252("Ω"), "?");
}

TEST(Cp1252, UpperCasesLikeFirebirdIso8859_1) {
  EXPECT_EQ(UpperIso8859_1(Utf8ToCp1252("müller äöß é")), Utf8ToCp1252("MÜLLER ÄÖß É"));
  // ÿ, š, œ, ž and the division sign stay as they are.
  EXPECT_EQ(UpperIso8859_1("\xFF\x9A\x9C\x9E\xF7"), "\xFF\x9A\x9C\x9E\xF7");
}

}  // namespace
}  // namespace nv
