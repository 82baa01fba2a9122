// The way back from a run on the command line, on the small sample
// installation: the backup before the first write, tk7import --restore after
// a run that failed midway, the repeat question of a second run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/cli_options.h"
#include "cli/headless_run.h"
#include "cli/restore_run.h"
#include "db/query.h"
#include "platform/environment.h"
#include "printed_text.h"
#include "sample_install/sample_install.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

class WayBack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("nv-wayback-" + std::to_string(::getpid())));
    report_ = new sample::SampleReport(sample::WriteSmallInstallation(*root_ / "alt"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete report_;
    delete root_;
  }
  void SetUp() override {
    db_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
    installation_ = *root_ / "alt";
  }

  std::vector<std::string> Locations() const {
    return {"--registry", report_->RegistryFile.string(), "--drive", "C:=" + installation_.string(), "--settings",
            (db_->folder() / "ImportTK2NK.ini").string(), "--log-dir", db_->folder().string(), "--db-server",
            "embedded", "--db-name", db_->path().string()};
  }
  std::unique_ptr<Environment> Machine() const {
    auto env = std::make_unique<FakeEnvironment>();
    env->executable = db_->folder() / "tk7import";
    env->ipv4 = "127.0.0.1";
    return env;
  }
  // Runs the command line; its standard output and error land in out_/err_.
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = Locations();
    all.insert(all.end(), args.begin(), args.end());
    const CliOptions options = ParseCliOptions(all);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = options.restoreFile.empty() ? RunHeadless(options, out, err, Machine())
                                                 : RunRestoreHeadless(options, out, err, Machine());
    out_ = ReadAll(out);
    err_ = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return code;
  }
  std::map<std::string, testing::TableDigest> Digests() {
    auto p = db_->MakeDbxProvider();
    return testing::TableDigests(*p);
  }
  std::map<std::string, int64_t> Counts() {
    std::map<std::string, int64_t> counts;
    for (const auto& [table, d] : Digests()) counts[table] = d.rows;
    return counts;
  }
  // The backup file the run's output names.
  fs::path BackupNamedInOutput() const {
    std::smatch m;
    const std::regex line("Sicherung vor dem Import: ([^\n]+\\.fbk)");
    if (!std::regex_search(out_, m, line)) return {};
    return fs::path(m[1].str());
  }
  // The target as a business has it before the import: a few addresses and
  // a print form of its own.
  void FillTargetAsInUse() {
    auto p = db_->MakeDbxProvider();
    for (int i = 1; i <= 3; ++i)
      p->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR, NAME) VALUES (" + std::to_string(900000 + i) + ", 'K', 'A" +
                 std::to_string(i) + "', 'Vorher " + std::to_string(i) + "')");
    p->ExecSQL("INSERT INTO DRUCKFORMULAR (LFDNR, MODUL, TYP, BEZEICHNUNG) VALUES (900100, 'Rechnung', 'L', 'Eigene')");
  }

  static fs::path* root_;
  static sample::SampleReport* report_;
  std::unique_ptr<testing::TempDatabase> db_;
  fs::path installation_;
  std::string out_, err_;
};
fs::path* WayBack::root_ = nullptr;
sample::SampleReport* WayBack::report_ = nullptr;

TEST_F(WayBack, ARunThatFailsMidwayIsUndoneByTheRestoreTableForTable) {
  // The inbox is damaged: the invoicing steps and the first mail steps have
  // written when the e-mail step fails.
  installation_ = db_->folder() / "alt";
  fs::copy(*root_ / "alt", installation_, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(installation_))
    if (entry.path().filename() == "MailEingang.DB") fs::resize_file(entry.path(), 100);
  FillTargetAsInUse();
  const auto before = Digests();

  ASSERT_EQ(Run({"--mode", "17", "--delete-addresses", "ja"}), kExitError) << out_ << err_;
  EXPECT_NE(err_.find("ImportPostkontor"), std::string::npos) << err_;
  const fs::path backup = BackupNamedInOutput();
  ASSERT_FALSE(backup.empty()) << out_;
  EXPECT_EQ(backup.parent_path(), db_->folder());
  EXPECT_TRUE(fs::exists(backup));
  EXPECT_NE(out_.find("Zurück zum Stand vor dem Import: tk7import --restore '" + backup.string() + "'"),
            std::string::npos)
      << out_;
  const auto after = Digests();
  ASSERT_NE(after, before);
  EXPECT_GT(after.at("ADRESSEN").rows, before.at("ADRESSEN").rows);
  EXPECT_GT(after.at("BENUTZER").rows, 0) << "mail steps had written";

  // The question's default is no: nothing changes.
  EXPECT_EQ(Run({"--restore", backup.string()}), kExitDeclined) << out_ << err_;
  EXPECT_NE(out_.find("-> nein (Vorgabe)"), std::string::npos) << out_;
  EXPECT_EQ(Digests(), after);

  EXPECT_EQ(Run({"--restore", backup.string(), "--restore-confirm", "ja"}), kExitDone) << out_ << err_;
  EXPECT_NE(out_.find("wieder so viele Zeilen wie vor dem Lauf"), std::string::npos) << out_;
  const auto restored = Digests();
  for (const auto& [table, digest] : before) {
    ASSERT_TRUE(restored.count(table)) << table;
    EXPECT_EQ(restored.at(table).rows, digest.rows) << table;
    EXPECT_EQ(restored.at(table).checksum, digest.checksum) << table;
  }
  EXPECT_EQ(restored.size(), before.size());
}

TEST_F(WayBack, ARestoreOfTheDemoBackupGivesTheCountsTheReportRecordedBefore) {
  FillTargetAsInUse();
  const fs::path json = db_->folder() / "bericht.json";
  ASSERT_EQ(Run({"--mode", "17", "--delete-addresses", "ja", "--report-json", json.string()}), kExitDone)
      << out_ << err_;
  const fs::path backup = BackupNamedInOutput();
  ASSERT_FALSE(backup.empty()) << out_;
  std::ifstream in(json, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"backup\": \"" + backup.string() + "\""), std::string::npos) << text.str();

  ASSERT_EQ(Run({"--restore", backup.string(), "--restore-confirm", "ja"}), kExitDone) << out_ << err_;
  const auto counts = Counts();
  // Every table the report lists, with the count it had before the run.
  const std::regex row("\\{\"name\": \"([A-Z0-9_]+)\"[^}]*\"countBefore\": ([0-9]+)");
  int checked = 0;
  const std::string report = text.str();
  for (std::sregex_iterator it(report.begin(), report.end(), row), end; it != end; ++it, ++checked)
    EXPECT_EQ(counts.at((*it)[1].str()), std::stoll((*it)[2].str())) << (*it)[1].str();
  EXPECT_GT(checked, 10);
  EXPECT_EQ(counts.at("ADRESSEN"), 3);
}

TEST_F(WayBack, ASecondRunAsksBeforeItAppendsAgainAndNoWritesNothingNew) {
  ASSERT_EQ(Run({"--mode", "17"}), kExitDone) << out_ << err_;
  const fs::path firstBackup = BackupNamedInOutput();
  const auto afterFirst = Counts();
  ASSERT_GT(afterFirst.at("DRUCKFORMULAR"), 0);
  ASSERT_GT(afterFirst.at("EMAILS"), 0);

  // Unanswered: the dialog's default, no.
  ASSERT_EQ(Run({"--mode", "17"}), kExitDone) << out_ << err_;
  EXPECT_NE(out_.find("Daten eines früheren Imports dieser Installation"), std::string::npos) << out_;
  EXPECT_NE(out_.find(firstBackup.string()), std::string::npos) << "the earlier run's backup is named: " << out_;
  EXPECT_NE(out_.find("-> nein (Vorgabe)"), std::string::npos) << out_;
  EXPECT_EQ(Counts(), afterFirst) << out_;

  ASSERT_EQ(Run({"--mode", "17", "--repeat-import", "nein"}), kExitDone) << out_ << err_;
  EXPECT_EQ(Counts(), afterFirst);

  // Yes: appended once more, as every run did before the question.
  ASSERT_EQ(Run({"--mode", "17", "--repeat-import", "ja"}), kExitDone) << out_ << err_;
  const auto again = Counts();
  EXPECT_EQ(again.at("DRUCKFORMULAR"), 2 * afterFirst.at("DRUCKFORMULAR"));
  EXPECT_EQ(again.at("EMAILS"), 2 * afterFirst.at("EMAILS"));
  EXPECT_EQ(again.at("ADRESSEN"), afterFirst.at("ADRESSEN"));
}

TEST_F(WayBack, WithoutBackupTheRunWarnsAndTheReportSaysSo) {
  const fs::path json = db_->folder() / "bericht.json";
  ASSERT_EQ(Run({"--mode", "1", "--backup", "nein", "--report-json", json.string()}), kExitDone) << out_ << err_;
  EXPECT_NE(out_.find("Warnung: Die Zieldatenbank wird vor dem Import nicht gesichert"), std::string::npos) << out_;
  EXPECT_TRUE(BackupNamedInOutput().empty());
  for (const auto& entry : fs::directory_iterator(db_->folder()))
    EXPECT_NE(entry.path().extension(), ".fbk") << entry.path();
  std::ifstream in(json, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"backup\": \"keine (abgeschaltet)\""), std::string::npos) << text.str();
}

TEST(WayBackOptions, TheNewOptionsAreParsed) {
  const CliOptions o = ParseCliOptions(
      {"--backup", "nein", "--repeat-import=ja", "--restore", "/x/Ziel vor dem Import.fbk", "--restore-confirm", "ja"});
  EXPECT_EQ(o.backup, false);
  EXPECT_EQ(o.repeatImport, true);
  EXPECT_EQ(o.restoreFile, "/x/Ziel vor dem Import.fbk");
  EXPECT_EQ(o.restoreConfirm, true);
  EXPECT_THROW(ParseCliOptions({"--backup", "vielleicht"}), EWizardOptionError);
}

}  // namespace
}  // namespace nv
