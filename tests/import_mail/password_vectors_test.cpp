// The scrambled passwords the mail import writes must be the ones the new
// products read back: vectors worked out by hand from the scrambling rule
// (length byte, text repeated to ten bytes, little-endian 16-bit groups plus
// the offset, five digits each).
#include <gtest/gtest.h>

#include "wizard/password_scrambler.h"

namespace nv {
namespace {

TEST(PasswordVectors, HandWorkedVectorsAndTheirInverse) {
  struct Case {
    std::string clear;
    std::string scrambled;
  };
  const Case cases[] = {
      // [02 'a' 'b' 'a' 'b' 'a' 'b' 'a' 'b' 'a']: 0x6102 + 23741, then 0x6162 + 23741 four times
      {"ab", "4857548671486714867148671"},
      // ten characters: eleven bytes, one zero byte of padding, six groups
      {"1234567890", "362953684737361378753838923789"},
      // windows-1252 "ä" (0xE4): 0xE401 + 23741, then 0xE4E4 + 23741
      {"\xE4", "8211082337823378233782337"},
      {"geheim", "5011550466507225021850466"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScramblePassword(c.clear, 0), c.scrambled) << c.clear;
    EXPECT_EQ(UnscramblePassword(c.scrambled), c.clear) << c.scrambled;
  }
}

TEST(PasswordVectors, EmptyPasswordGivesFiveGroupsWithLengthZero) {
  const std::string s = ScramblePassword("", 0);
  ASSERT_EQ(s.size(), 25u);
  // The first group holds the length byte 0 in its low half.
  EXPECT_EQ((std::stoi(s.substr(0, 5)) - 23741) & 0xFF, 0);
  EXPECT_EQ(UnscramblePassword(s), "");
}

TEST(PasswordVectors, RoundTripOfLongTextsAndForeignInput) {
  for (const std::string& clear : {std::string(50, 'x'), std::string("smtp-Geheim"), std::string(255, '\xFC')}) {
    const std::string s = ScramblePassword(clear, 0);
    EXPECT_EQ(s.size(), 5 * ((clear.size() + 2) / 2)) << clear.size();
    EXPECT_EQ(UnscramblePassword(s), clear);
  }
  EXPECT_EQ(UnscramblePassword("murtz"), "murtz");  // not digits: unchanged
}

}  // namespace
}  // namespace nv
