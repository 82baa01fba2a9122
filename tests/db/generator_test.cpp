#include <gtest/gtest.h>

#include "db/block_generator.h"
#include "db/generator.h"
#include "db/query.h"
#include "temp_database.h"

namespace nv {
namespace {

class GeneratorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new testing::TempDatabase("CREATE GENERATOR GEN_KUNNR; CREATE GENERATOR GEN_LFDNR; CREATE GENERATOR GEN_BLOCK; "
        "CREATE GENERATOR GEN_EDGE;");
  }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override { provider_ = db_->MakeDbxProvider(); }
  static testing::TempDatabase* db_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
};
testing::TempDatabase* GeneratorTest::db_ = nullptr;

TEST_F(GeneratorTest, NameIsStoredInUpperCase) {
  TSQLGenerator g;
  g.SetGeneratorname("gen_kunnr");
  EXPECT_EQ(g.Generatorname(), "GEN_KUNNR");
}

TEST_F(GeneratorTest, NextValueTwiceGivesConsecutiveValues) {
  TSQLGenerator g("GEN_LFDNR", provider_.get());
  const int a = g.NextValue();
  const int b = g.NextValue();
  EXPECT_EQ(b, a + 1);
}

TEST_F(GeneratorTest, SetNextValueTakesEffectAtOnceEvenInsideATransaction) {
  TSQLGenerator g("gen_kunnr", provider_.get());
  g.SetNextValue(1);
  EXPECT_EQ(g.NextValue(), 1);
  provider_->StartTransaction();
  g.SetNextValue(10500);
  // Another connection sees it before the caller's transaction ends.
  auto other = db_->MakeDbxProvider();
  TSQLGenerator g2("GEN_KUNNR", other.get());
  EXPECT_EQ(g2.NextValue(), 10500);
  provider_->Rollback();
  EXPECT_EQ(g.NextValue(), 10501);
}

TEST_F(GeneratorTest, ValueBeyond32BitsRaisesInsteadOfWrapping) {
  provider_->ExecSQL("set generator GEN_KUNNR to 2147483646");
  TSQLGenerator g("GEN_KUNNR", provider_.get());
  EXPECT_EQ(g.NextValue(), 2147483647);
  EXPECT_THROW(g.NextValue(), Error);
  g.SetNextValue(5);  // the prepared query starts clean after the error
  EXPECT_EQ(g.NextValue(), 5);
}

TEST_F(GeneratorTest, ChangingTheProviderDropsTheCachedQuery) {
  TSQLGenerator g("GEN_LFDNR", provider_.get());
  g.NextValue();
  auto other = db_->MakeIboProvider();
  g.SetRQDBProvider(other.get());
  provider_.reset();  // the old provider may go now
  EXPECT_GT(g.NextValue(), 0);
  g.SetRQDBProvider(nullptr);
  EXPECT_THROW(g.NextValue(), Error);
}

TEST_F(GeneratorTest, KeysInBlocksComeInOrderAndNeverMeetAnotherWritersKeys) {
  provider_->ExecSQL("set generator GEN_BLOCK to 0");
  TBlockGenerator keys("gen_block", provider_.get(), 3);
  EXPECT_EQ(keys.NextValue(), 1);
  // Another writer draws one key while the block is in use: it gets one
  // beyond the block.
  auto other = db_->MakeDbxProvider();
  TSQLGenerator one("GEN_BLOCK", other.get());
  EXPECT_EQ(one.NextValue(), 4);
  EXPECT_EQ(keys.NextValue(), 2);
  EXPECT_EQ(keys.NextValue(), 3);
  // The next block starts after the other writer's key.
  EXPECT_EQ(keys.NextValue(), 5);
  keys.Discard();  // the rest (6, 7) stays a gap
  EXPECT_EQ(keys.NextValue(), 8);
  EXPECT_EQ(one.NextValue(), 11);
}

TEST_F(GeneratorTest, KeysInBlocksRaiseBeyond32BitsAndTheBlockSizeIsBounded) {
  provider_->ExecSQL("set generator GEN_EDGE to 2147483645");
  TBlockGenerator keys("GEN_EDGE", provider_.get(), 5);
  // The block's keys inside the range are handed out; the first beyond it raises.
  EXPECT_EQ(keys.NextValue(), 2147483646);
  EXPECT_EQ(keys.NextValue(), 2147483647);
  EXPECT_THROW(keys.NextValue(), Error);

  provider_->ExecSQL("set generator GEN_EDGE to 0");
  TBlockGenerator big("GEN_EDGE", provider_.get(), 1000);
  EXPECT_EQ(big.NextValue(), 1);
  TSQLGenerator one("GEN_EDGE", provider_.get());
  EXPECT_EQ(one.NextValue(), TBlockGenerator::kMaxBlock + 1);
}

TEST(QuarterOf, GivesTheQuarterOfTheMonth) {
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 3, 31)), 1);
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 4, 1)), 2);
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 9, 30)), 3);
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 12, 1)), 4);
}

}  // namespace
}  // namespace nv
