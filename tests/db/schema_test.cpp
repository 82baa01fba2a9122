#include <gtest/gtest.h>

#include "db/generator.h"
#include "db/query.h"
#include "db/target_tables.h"
#include "temp_database.h"

namespace nv {
namespace {

TEST(DevelopmentSchema, LoadsWithTheKeyWidthsTheImportReads) {
  testing::TempDatabase db(testing::TempDatabase::TargetSchema());
  auto p = db.MakeDbxProvider();
  EXPECT_EQ(OpenAppendTable(*p, "ADRESSEN")->FieldByName("NR").Size(), 8);
  EXPECT_EQ(OpenAppendTable(*p, "ARTIKEL")->FieldByName("ARTIKELNR").Size(), 20);
  EXPECT_EQ(OpenAppendTable(*p, "AUFTRAG")->FieldByName("AUFTRAGNR").Size(), 12);

  // Fresh keys start far from any old number.
  TSQLGenerator lfdnr("GEN_LFDNR", p.get());
  EXPECT_GT(lfdnr.NextValue(), 1000000);
  for (const char* name : {"GEN_KUNNR", "GEN_LFRNR", "GEN_MABNR", "GEN_ARTNR", "GEN_ATRANNR", "GEN_ATRABNR",
                           "GEN_ATRLSNR", "GEN_ATRRGNR", "GEN_ATRRBNR", "GEN_ATRGSNR", "GEN_BSTBANR", "GEN_BSTBENR",
                           "GEN_BSTWENR", "GEN_BSTSTNR", "GEN_BSTSONR"}) {
    TSQLGenerator g(name, p.get());
    EXPECT_NO_THROW(g.NextValue()) << name;
  }

  auto q = p->CreateQuery("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'PRC_MAILBAUM_STAMM'");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsInteger(), 1);
}

}  // namespace
}  // namespace nv
