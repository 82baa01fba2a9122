// The framework's operations that the steps rely on, on a real embedded
// target and small tables written by the project's Paradox writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "paradox/table_writer.h"
#include "scripted_ui.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace px = nv::paradox;

class FrameworkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new testing::TempDatabase(testing::TempDatabase::TargetSchema()); }
  static void TearDownTestSuite() { delete db_; }

  void SetUp() override {
    dir_ = db_->folder() / ("src-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    provider_ = db_->MakeDbxProvider();
    provider_->ExecSQL("DELETE FROM ADRESSEN");
    ImportSettings s;
    s.dataDir = dir_;
    logs_ = std::make_unique<RunLogs>(dir_ / "logs", RunLogHeader{"1", dir_.string(), "ziel"});
    engine_ = std::make_unique<InvoicingImport>(*provider_, ui_, s);
    engine_->SetLogs(*logs_);
    engine_->PrepareLookups();
  }
  void TearDown() override { engine_->ReleaseLookups(); }

  static testing::TempDatabase* db_;
  static int counter_;
  std::filesystem::path dir_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
  testing::ScriptedUi ui_;
  std::unique_ptr<RunLogs> logs_;
  std::unique_ptr<InvoicingImport> engine_;
};
testing::TempDatabase* FrameworkTest::db_ = nullptr;
int FrameworkTest::counter_ = 0;

TEST_F(FrameworkTest, KeyWidthsComeFromTheTarget) {
  EXPECT_EQ(engine_->NrWidth(), 8);
  EXPECT_EQ(engine_->ArtikelNrWidth(), 20);
  EXPECT_EQ(engine_->AuftragNrWidth(), 12);
}

TEST_F(FrameworkTest, MissingTableNamesTheFullPathBeforeTheReadersMessage) {
  try {
    engine_->OpenTable(dir_, "Kunden.db");
    FAIL();
  } catch (const Error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("Die Tabelle \"" + dir_.string() + "/Kunden.db\" konnte nicht geöffnet werden.\r\n\r\n", 0), 0u)
        << m;
    EXPECT_GT(m.size(), dir_.string().size() + 60) << "the reader's own text follows";
  }
}

TEST_F(FrameworkTest, StepCounterContinuesFromThePanelsThousands) {
  ui_.panels[Panel::panGrp] = "1.999";
  engine_->StepCounter(Panel::panGrp);
  EXPECT_EQ(ui_.panels[Panel::panGrp], "2.000");
  ui_.panels[Panel::panGrp] = "kaputt";
  engine_->StepCounter(Panel::panGrp);
  EXPECT_EQ(ui_.panels[Panel::panGrp], "1");
  engine_->StartCounter(Panel::panKun, Panel::panKunAnz, 12345);
  EXPECT_EQ(ui_.panels[Panel::panKun], "0");
  EXPECT_EQ(ui_.panels[Panel::panKunAnz], "12.345");
  for (int i = 0; i < 1000; ++i) engine_->StepCounter();
  EXPECT_EQ(ui_.panels[Panel::panKun], "1.000");
}

TEST_F(FrameworkTest, CopyFieldsTakesDatesFrom1900To2500Only) {
  {
    px::TableWriter w(dir_, "Daten.db",
                      {{"NR", px::FieldType::Alpha, 8}, {"ANGELEGTAM", px::FieldType::Date}, {"NAME", px::FieldType::Alpha, 20},
                       {"UNBEKANNT", px::FieldType::Alpha, 5}});
    w.Append({"1", px::FieldValue::DateTime(EncodeDate(1899, 12, 31)), "a", "x"});
    w.Append({"2", px::FieldValue::DateTime(EncodeDate(1900, 1, 1)), "b", "x"});
    w.Append({"3", px::FieldValue::DateTime(EncodeDate(2500, 12, 31)), "c", "x"});
    w.Append({"4", px::FieldValue::DateTime(EncodeDate(2501, 1, 1)), "d", "x"});
    w.Append({"5", px::FieldValue::Null(), "e", "x"});
    w.Close();
  }
  auto table = engine_->OpenTable(dir_, "daten.DB");
  auto ds = engine_->OpenAppendTable("ADRESSEN");
  std::vector<std::string> dates;
  for (table->First(); !table->Eof(); table->Next()) {
    ds->Append();
    EXPECT_FALSE(engine_->CopyFields(*table, *ds));
    const DataField& f = ds->FieldByName("ANGELEGTAM");
    dates.push_back(f.IsNull() ? "-" : f.AsString());
    EXPECT_EQ(ds->FieldByName("NAME").AsString().size(), 1u);
    ds->Cancel();
  }
  EXPECT_EQ(dates, (std::vector<std::string>{"-", "01.01.1900", "31.12.2500", "-", "-"}));
}

TEST_F(FrameworkTest, LookupsUseTheCacheAndAlignedNumbers) {
  provider_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (7, 'K', '     123')");
  EXPECT_EQ(engine_->KundeLfdnr("123"), 7);
  EXPECT_EQ(engine_->KundeLfdnr(" 123 "), 7);
  EXPECT_EQ(engine_->LieferantLfdnr("123"), 0);
  EXPECT_EQ(engine_->KundeLfdnr("123456789"), 0) << "longer than the column: not found, no error";
  // A cached number answers without the database.
  engine_->Cache(InvoicingImport::CacheKind::Customers)->Add("     555", 99);
  EXPECT_EQ(engine_->KundeLfdnr("555"), 99);
  // Groups compare in upper case in the database, without regard to case in the cache.
  provider_->ExecSQL("INSERT INTO GRUPPEN (LFDNR, KURZBEZ) VALUES (11, 'KUNDEN')");
  EXPECT_EQ(engine_->GruppeLfdnr("Kunden"), 11);
  engine_->Cache(InvoicingImport::CacheKind::Groups)->Add("VIP", 12);
  EXPECT_EQ(engine_->GruppeLfdnr("vip"), 12);
  provider_->ExecSQL("DELETE FROM GRUPPEN");
}

}  // namespace
}  // namespace nv
