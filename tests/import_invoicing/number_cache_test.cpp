// The number caches: case-insensitive texts (windows-1252) to keys, the
// first entry for a text staying, across the table's growth.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "import_invoicing/number_cache.h"
#include "platform/cp1252.h"

namespace nv {
namespace {

TEST(NumberCache, TextsCompareWithoutCaseAndTheFirstEntryStays) {
  NumberCache cache;
  int32_t key = 0;
  EXPECT_FALSE(cache.Find("1", key));
  cache.Add(Utf8ToCp1252("Gruppe Ä"), 1);
  cache.Add(Utf8ToCp1252("GRUPPE ä"), 2);  // the same text in another case
  cache.Add("", 3);
  cache.Add(std::string(300, 'x'), 4);
  cache.Add(std::string(299, 'x'), 5);
  EXPECT_EQ(cache.Size(), 4u);
  ASSERT_TRUE(cache.Find(Utf8ToCp1252("gruppe ä"), key));
  EXPECT_EQ(key, 1);
  ASSERT_TRUE(cache.Find("", key));
  EXPECT_EQ(key, 3);
  ASSERT_TRUE(cache.Find(std::string(300, 'X'), key));
  EXPECT_EQ(key, 4);
  ASSERT_TRUE(cache.Find(std::string(299, 'x'), key));
  EXPECT_EQ(key, 5);
  EXPECT_FALSE(cache.Find(std::string(301, 'x'), key));
  EXPECT_FALSE(cache.Find("Gruppe A", key));
}

TEST(NumberCache, ManyEntriesWithAndWithoutReserveAgreeWithAMap) {
  for (const bool reserve : {false, true}) {
    NumberCache cache;
    if (reserve) cache.Reserve(1000);
    std::map<std::string, int32_t> reference;
    for (int32_t i = 0; i < 60000; ++i) {
      // Right-aligned numbers as the old tables store them, some repeated.
      std::string number = std::to_string((i * 7919) % 45000);
      number.insert(0, 8 - number.size(), ' ');
      cache.Add(number, i);
      reference.emplace(number, i);
    }
    EXPECT_EQ(cache.Size(), reference.size());
    int32_t key = 0;
    for (const auto& [number, expected] : reference) {
      ASSERT_TRUE(cache.Find(number, key)) << number;
      ASSERT_EQ(key, expected) << number;
    }
    EXPECT_FALSE(cache.Find("   45000", key));
    EXPECT_FALSE(cache.Find("45000", key));
  }
}

}  // namespace
}  // namespace nv
