// The headless command line on the small sample installation: exit codes,
// answers from the options, the summary.
#include "cli/headless_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/cli_options.h"
#include "db/query.h"
#include "platform/environment.h"
#include "sample_install/sample_install.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

class HeadlessRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("nv-cli-" + std::to_string(::getpid())));
    report_ = new sample::SampleReport(sample::WriteSmallInstallation(*root_ / "alt"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete report_;
    delete root_;
  }
  void SetUp() override {
    db_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(out_);
    std::fclose(err_);
  }

  int Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--registry", report_->RegistryFile.string(), "--drive", "C:=" + (*root_ / "alt").string(),
                                    "--settings", (db_->folder() / "ImportTK2NK.ini").string(), "--log-dir",
                                    db_->folder().string(), "--db-server", "embedded", "--db-name", db_->path().string()};
    all.insert(all.end(), args.begin(), args.end());
    auto env = std::make_unique<FakeEnvironment>();
    env->executable = db_->folder() / "tk7import";
    env->ipv4 = "127.0.0.1";
    return RunHeadless(ParseCliOptions(all), out_, err_, std::move(env));
  }
  int64_t Count(const std::string& sql) {
    auto p = db_->MakeDbxProvider();
    auto q = p->CreateQuery(sql);
    q->Open();
    return q->GetDataSet().Field(0).AsInteger();
  }

  static fs::path* root_;
  static sample::SampleReport* report_;
  std::unique_ptr<testing::TempDatabase> db_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};
fs::path* HeadlessRun::root_ = nullptr;
sample::SampleReport* HeadlessRun::report_ = nullptr;

TEST_F(HeadlessRun, MailModeMigratesTheCustomersAndPrintsTheSummary) {
  EXPECT_EQ(Run({"--mode", "16"}), kExitDone) << ReadAll(err_);
  const std::string out = ReadAll(out_);
  EXPECT_NE(out.find("Kunden                13 / 13"), std::string::npos) << out;
  EXPECT_NE(out.find("Import abgeschlossen."), std::string::npos);
  EXPECT_NE(out.find("ADRESSEN"), std::string::npos);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN"), 11);
  // The mail import's lines: as progress, then in the summary.
  EXPECT_NE(out.find("PK-Benutzer           3 / 3"), std::string::npos) << out;
  EXPECT_NE(out.find("Mailkonten            3 / 4"), std::string::npos) << out;
  EXPECT_NE(out.find("PK-Benutzerrechte                   -          633          -"), std::string::npos) << out;
  EXPECT_NE(out.find("MAILBAUM"), std::string::npos) << out;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER"), 3);
}

TEST_F(HeadlessRun, AMailRowTheDatabaseRefusesIsLoggedAndTheRunGoesOn) {
  auto p = db_->MakeDbxProvider();
  p->ExecSQL("ALTER TABLE MAILKONTEN ADD CONSTRAINT NO_INFO CHECK (KONTONAME <> 'Info')");
  p.reset();
  EXPECT_EQ(Run({"--mode", "16"}), kExitRowsRefused) << ReadAll(err_);
  const std::string out = ReadAll(out_);
  EXPECT_NE(out.find("1 Zeilen wurden von der Datenbank abgewiesen"), std::string::npos) << out;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILKONTEN"), 2) << "the other accounts are written";
}

TEST_F(HeadlessRun, RefusedInputAndMissingModeGiveTheirCodes) {
  EXPECT_EQ(Run({}), kExitRefusedInput);
  EXPECT_NE(ReadAll(err_).find("--mode"), std::string::npos);
  EXPECT_EQ(Run({"--mode", "16", "--data-path", "C:\\Gibt\\Es\\Nicht"}), kExitRefusedInput);
  EXPECT_NE(ReadAll(err_).find("C:\\Gibt\\Es\\Nicht"), std::string::npos);
  EXPECT_THROW(ParseCliOptions({"--mode", "2"}), EWizardOptionError);
  EXPECT_THROW(ParseCliOptions({"--delete-addresses", "vielleicht"}), EWizardOptionError);
}

TEST_F(HeadlessRun, UnansweredOrderQuestionDeclinesTheRun) {
  auto p = db_->MakeDbxProvider();
  for (int i = 1; i <= 11; ++i)
    p->ExecSQL("INSERT INTO AUFTRAG (LFDNR, ART, AUFTRAGNR) VALUES (" + std::to_string(i) + ", 'A', '" +
               std::to_string(i) + "')");
  p.reset();
  EXPECT_EQ(Run({"--mode", "17", "--run", "bom"}), kExitDeclined);
  const std::string out = ReadAll(out_);
  EXPECT_NE(out.find("-> nein (Vorgabe)"), std::string::npos) << out;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUFTRAG"), 11) << "nothing changed";
}

TEST_F(HeadlessRun, RefusedRowsAreCountedLoggedAndGiveTheirCode) {
  auto p = db_->MakeDbxProvider();
  p->ExecSQL("ALTER TABLE ANSPRECH ADD CONSTRAINT NO_THOMAS CHECK (VORNAME <> 'Thomas')");
  p.reset();
  EXPECT_EQ(Run({"--mode", "16"}), kExitRowsRefused) << ReadAll(err_);
  const std::string out = ReadAll(out_);
  EXPECT_NE(out.find("1 Zeilen wurden von der Datenbank abgewiesen"), std::string::npos) << out;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ANSPRECH WHERE VORNAME = 'Sabine'"), 1) << "the other rows are written";
  std::ifstream log(db_->folder() / "Abgewiesene Zeilen.log", std::ios::binary);
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Abgewiesen: ANSPRECH"), std::string::npos);
  EXPECT_NE(text.str().find("VORNAME = Thomas"), std::string::npos);
  EXPECT_NE(text.str().find("NO_THOMAS"), std::string::npos);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(HeadlessRun, EveryLogIsCreatedWithItsRunHeaderAndTheSummaryShowsEveryCount) {
  ASSERT_EQ(Run({"--mode", "1"}), kExitDone) << ReadAll(err_);
  const std::string out = ReadAll(out_);
  for (const char* caption : {"eingefügt", "geändert", "abgewiesen", "verworfen", "nicht zugeordnet", "gekürzt",
                              "nicht lesbar"})
    EXPECT_NE(out.find(caption), std::string::npos) << caption << "\n" << out;
  for (const char* log : {"Abgewiesene Zeilen.log", "Gekürzte Texte.log", "Verworfene Zeilen.log",
                          "Nicht zugeordnet.log", "Warnungen.log"}) {
    const std::string text = ReadFile(db_->folder() / log);
    EXPECT_EQ(text.rfind("=== Lauf vom ", 0), 0u) << log;
    EXPECT_NE(text.find(", Importart 1, Quelle: " + report_->DataDirectory.string()), std::string::npos) << text;
    EXPECT_NE(text.find(", Ziel: " + db_->path().string() + "\n"), std::string::npos) << text;
  }
  // The one text of the small installation that is cut, in UTF-8 (the
  // name of the log is UTF-8 too).
  EXPECT_NE(ReadFile(db_->folder() / "Gekürzte Texte.log").find("ADRESSEN (106): STRASSE auf 60 Zeichen gekürzt"),
            std::string::npos);
  EXPECT_NE(out.find("1 Texte wurden auf die Spaltenbreite gekürzt; sie stehen in " +
                     (db_->folder() / "Gekürzte Texte.log").string()),
            std::string::npos)
      << out;
}

TEST_F(HeadlessRun, ALogFolderThatCannotBeCreatedStopsTheRunBeforeAnythingIsWritten) {
  const fs::path blocked = db_->folder() / "blocked";
  std::ofstream(blocked) << "a file where the log folder should be";
  const std::vector<std::string> args = {"--mode", "17", "--log-dir", (blocked / "Protokolle").string()};
  EXPECT_EQ(Run(args), kExitError);
  const std::string err = ReadAll(err_);
  EXPECT_NE(err.find("Die Protokolldatei " + (blocked / "Protokolle").string()), std::string::npos) << err;
  EXPECT_NE(err.find("kann nicht geschrieben werden."), std::string::npos) << err;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTIKEL"), 0);
}

}  // namespace
}  // namespace nv
