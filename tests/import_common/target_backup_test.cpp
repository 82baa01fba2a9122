// The backup of the target before a run and its restore, on an embedded
// database: the file and its counts beside it, the target given back row for
// row, a restore refused while the target is in use, a failed backup that
// leaves nothing behind.
#include "import_common/target_backup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/provider.h"
#include "db/query.h"
#include "import_common/run_report.h"
#include "platform/tdatetime.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

class TargetBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
    folder_ = db_->folder() / "Protokolle";
    fs::create_directories(folder_);
    provider_ = db_->MakeDbxProvider();
    for (int i = 1; i <= 4; ++i)
      provider_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR, NAME) VALUES (" + std::to_string(i) + ", 'K', '" +
                         std::to_string(1000 + i) + "', 'M\xFCller " + std::to_string(i) + "')");
    provider_->ExecSQL("INSERT INTO TEXTE (LFDNR, BEZEICHNUNG, TEXTUNFORMATIERT) VALUES (1, 'Gru\xDF', 'lang')");
  }
  std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename());
    return files;
  }

  const TDateTime when_ = EncodeDateTime(DateParts{2026, 12, 14, 1, 30, 5, 0});
  std::unique_ptr<testing::TempDatabase> db_;
  fs::path folder_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
};

TEST_F(TargetBackup, ARestoreGivesBackEveryTableRowForRowAndChecksTheCounts) {
  const auto before = testing::TableDigests(*provider_);
  int64_t lastDone = -1, lastExpected = -1;
  const fs::path file = BackUpTarget(*provider_, folder_, when_, CountTargetTables(*provider_),
                                     [&](int64_t done, int64_t expected) {
                                       EXPECT_GE(done, lastDone);
                                       lastDone = done;
                                       lastExpected = expected;
                                     });
  EXPECT_EQ(file, folder_ / "Ziel vor dem Import 2026-12-14 013005.fbk");
  EXPECT_GT(fs::file_size(file), 0u);
  EXPECT_EQ(lastDone, static_cast<int64_t>(fs::file_size(file)));
  EXPECT_EQ(lastExpected, lastDone) << "the last report is complete";
  EXPECT_EQ(ReadBackupCounts(BackupCountsFile(file)).at("ADRESSEN"), 4);
  EXPECT_EQ(BackupCountsFile(file).filename(), "Ziel vor dem Import 2026-12-14 013005 Zeilen.txt");

  // What a half-finished run does: deletes, adds, changes.
  provider_->ExecSQL("DELETE FROM ADRESSEN WHERE LFDNR = 2");
  provider_->ExecSQL("UPDATE ADRESSEN SET NAME = 'anders' WHERE LFDNR = 3");
  provider_->ExecSQL("INSERT INTO EMAILS (LFDNR, BETREFF) VALUES (7, 'neu')");
  provider_->ExecSQL("UPDATE TEXTE SET TEXTUNFORMATIERT = 'kurz'");
  ASSERT_NE(testing::TableDigests(*provider_), before);

  const RestoreResult result = RestoreTarget(*provider_, file, {});
  EXPECT_TRUE(result.CountsChecked());
  EXPECT_TRUE(result.differences.empty()) << result.differences.front();
  EXPECT_EQ(testing::TableDigests(*provider_), before);
}

TEST_F(TargetBackup, TwoBackupsInOneSecondGetFilesOfTheirOwn) {
  const fs::path first = BackUpTarget(*provider_, folder_, when_, {}, {});
  const fs::path second = BackUpTarget(*provider_, folder_, when_, {}, {});
  EXPECT_NE(first, second);
  EXPECT_EQ(second.filename(), "Ziel vor dem Import 2026-12-14 013005 (2).fbk");
  EXPECT_TRUE(fs::exists(first));
}

TEST_F(TargetBackup, CountsThatDifferFromTheRecordedOnesAreNamed) {
  const fs::path file = BackUpTarget(*provider_, folder_, when_, {{"ADRESSEN", 5}, {"GIBTESNICHT", 1}}, {});
  const RestoreResult result = RestoreTarget(*provider_, file, {});
  ASSERT_EQ(result.differences.size(), 2u);
  EXPECT_EQ(result.differences[0], "ADRESSEN: 4 statt 5");
  EXPECT_EQ(result.differences[1], "GIBTESNICHT: fehlt");
}

TEST_F(TargetBackup, ARestoreIsRefusedWhileAnotherAttachmentUsesTheTarget) {
  const fs::path file = BackUpTarget(*provider_, folder_, when_, CountTargetTables(*provider_), {});
  provider_->ExecSQL("INSERT INTO EMAILS (LFDNR, BETREFF) VALUES (7, 'nach der Sicherung')");
  auto newProduct = db_->MakeDbxProvider();
  newProduct->Open();
  try {
    RestoreTarget(*provider_, file, {});
    ADD_FAILURE() << "restored over a target in use";
  } catch (const ETargetBackup& e) {
    EXPECT_NE(std::string(e.what()).find("von 1 anderen Verbindungen benutzt"), std::string::npos) << e.what();
  }
  newProduct->Close();
  auto q = provider_->CreateQuery("SELECT COUNT(*) FROM EMAILS");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsInteger(), 1) << "nothing was restored";
}

TEST_F(TargetBackup, ABackupTheServiceRefusesEndsWithItsReasonAndLeavesNoFile) {
  // A login that does not own the database may not back it up.
  TRQDBDBXProvider stranger;
  testing::ConfigureDbx(stranger, "", db_->path().string(), "FREMDER", "");
  try {
    BackUpTarget(stranger, folder_, when_, {}, {});
    ADD_FAILURE() << "a backup without the right to make it";
  } catch (const ETargetBackup& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Die Sicherung der Zieldatenbank ist fehlgeschlagen:", 0), 0u) << text;
    EXPECT_NE(text.find("owner"), std::string::npos) << "the database's reason: " << text;
  }
  EXPECT_TRUE(FilesIn(folder_).empty()) << FilesIn(folder_).front();
}

}  // namespace
}  // namespace nv
