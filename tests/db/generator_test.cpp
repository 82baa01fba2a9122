#include <gtest/gtest.h>

#include "db/generator.h"
#include "db/query.h"
#include "temp_database.h"

namespace nv {
namespace {

class GeneratorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new testing::TempDatabase("CREATE GENERATOR GEN_KUNNR; CREATE GENERATOR GEN_LFDNR;");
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

TEST(QuarterOf, GivesTheQuarterOfTheMonth) {
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 3, 31)), 1);
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 4, 1)), 2);
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 9, 30)), 3);
  EXPECT_EQ(QuarterOf(EncodeDate(2021, 12, 1)), 4);
}

}  // namespace
}  // namespace nv
