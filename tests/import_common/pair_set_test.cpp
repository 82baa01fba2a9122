#include "import_common/pair_set.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

namespace nv {
namespace {

TEST(PairSetTest, KnowsExactlyThePairsAddedAcrossMerges) {
  PairSet set;
  std::set<std::pair<int32_t, int32_t>> expected;
  // Enough pairs for several merges of the recent pairs into the array,
  // added out of order and some twice.
  for (int32_t i = 0; i < 30000; ++i) {
    const int32_t a = (i * 7919) % 20011, b = i % 5;
    set.Add(a, b);
    expected.insert({a, b});
  }
  EXPECT_EQ(set.Size(), expected.size());
  for (int32_t a = 0; a < 20011; a += 3)
    for (int32_t b = -1; b < 7; ++b) ASSERT_EQ(set.Contains(a, b), expected.count({a, b}) == 1) << a << ";" << b;
}

TEST(PairSetTest, ThePairsOrderAndSignsCount) {
  PairSet set;
  const std::pair<int32_t, int32_t> added[] = {{1, 2}, {-1, 0}, {INT32_MIN, INT32_MAX}, {0, -1}};
  for (const auto& [a, b] : added) set.Add(a, b);
  for (const auto& [a, b] : added) EXPECT_TRUE(set.Contains(a, b));
  const std::pair<int32_t, int32_t> absent[] = {{2, 1}, {0, 1}, {INT32_MAX, INT32_MIN}, {-1, -1}, {0, 0}};
  for (const auto& [a, b] : absent) EXPECT_FALSE(set.Contains(a, b)) << a << ";" << b;
  set.Clear();
  EXPECT_EQ(set.Size(), 0u);
  EXPECT_FALSE(set.Contains(1, 2));
}

}  // namespace
}  // namespace nv
