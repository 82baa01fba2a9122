#include "import_common/packed_rows.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(PackedRows, GivesBackEveryKindOfValueAsKept) {
  const std::vector<Value> row = {Value(),
                                  Value::Integer(-9007199254740993LL),
                                  Value::Float(0.1),
                                  Value::DateTime(45000.75),
                                  Value::Text(""),
                                  Value::Text("Stra\xDF" "e \x80 mit einem Text, l\xE4nger als ein kurzer"),
                                  Value::Bytes(std::string("a\0b", 3))};
  PackedRows rows;
  rows.Add(7, row);
  rows.Add(7, {Value::Text("later")});  // the first values stay
  rows.Add(-3, {});
  std::vector<Value> out;
  ASSERT_TRUE(rows.Find(7, out));
  ASSERT_EQ(out.size(), row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(out[i].kind(), row[i].kind()) << i;
    EXPECT_TRUE(out[i] == row[i]) << i;
  }
  EXPECT_TRUE(rows.Find(-3, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(rows.Find(8, out));
  EXPECT_EQ(rows.Size(), 2u);
}

TEST(PackedRows, KeepsEveryKeyAcrossGrowing) {
  PackedRows rows;
  std::vector<Value> out;
  EXPECT_FALSE(rows.Find(0, out));  // nothing kept yet
  for (int32_t k = 0; k < 100000; ++k) rows.Add(k * 64, {Value::Integer(k), Value::Text(std::to_string(k))});
  for (int32_t k = 0; k < 100000; k += 997) {
    ASSERT_TRUE(rows.Find(k * 64, out)) << k;
    EXPECT_EQ(out[0].AsInteger(), k);
    EXPECT_EQ(out[1].AsString(), std::to_string(k));
  }
  EXPECT_FALSE(rows.Find(65, out));
  EXPECT_EQ(rows.Size(), 100000u);
}

}  // namespace
}  // namespace nv
