// The pre-flight check on the small sample installation: findings, verdict
// and exit code for damaged and incomplete sources, and proof that it writes
// nothing but its own report.
#include "cli/headless_run.h"
#include "cli/preflight_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/cli_options.h"
#include "db/query.h"
#include "platform/environment.h"
#include "platform/file_names.h"
#include "platform/stop_signals.h"
#include "sample_install/sample_install.h"
#include "printed_text.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

// Every file below a folder with its size and modification time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
  return files;
}

class PreflightRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("nv-check-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    report_ = sample::WriteSmallInstallation(root_ / "alt");
    db_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
    logDir_ = root_ / "log";
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(out_);
    std::fclose(err_);
    fs::remove_all(root_);
  }

  int Check(int mode, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--registry", report_.RegistryFile.string(), "--drive", "C:=" + (root_ / "alt").string(),
                                     "--settings", (root_ / "ImportTK2NK.ini").string(), "--log-dir", logDir_.string(),
                                     "--db-server", "embedded", "--db-name", db_->path().string(), "--quiet",
                                     "--check", "--mode", std::to_string(mode), "--report-json",
                                     (root_ / "bericht.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto env = std::make_unique<FakeEnvironment>();
    env->executable = root_ / "tk7import";
    env->ipv4 = "127.0.0.1";
    return RunPreflightHeadless(ParseCliOptions(args), out_, err_, std::move(env));
  }
  fs::path Data(const std::string& file) {
    auto p = FindFileIgnoringCase(report_.DataDirectory, file);
    EXPECT_TRUE(p) << file;
    return p ? *p : fs::path();
  }
  // Row counts of every table and the generators' values.
  std::map<std::string, int64_t> TargetState() {
    auto p = db_->MakeDbxProvider();
    std::map<std::string, int64_t> state;
    std::vector<std::string> tables, generators;
    auto q = p->CreateQuery("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
    for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next()) tables.push_back(q->GetDataSet().Field(0).AsString());
    auto g = p->CreateQuery("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0");
    for (g->Open(); !g->GetDataSet().Eof(); g->GetDataSet().Next()) generators.push_back(g->GetDataSet().Field(0).AsString());
    for (const auto& t : tables) {
      auto c = p->CreateQuery("SELECT COUNT(*) FROM " + t);
      c->Open();
      state[t] = c->GetDataSet().Field(0).AsInteger();
    }
    for (const auto& n : generators) {
      auto c = p->CreateQuery("SELECT GEN_ID(" + n + ", 0) FROM RDB$DATABASE");
      c->Open();
      state["gen " + n] = c->GetDataSet().Field(0).AsInteger();
    }
    return state;
  }

  fs::path root_, logDir_;
  sample::SampleReport report_;
  std::unique_ptr<testing::TempDatabase> db_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

TEST_F(PreflightRun, ReadsEverythingWritesOnlyItsReport) {
  auto p = db_->MakeDbxProvider();
  for (int i = 1; i <= 8; ++i)
    p->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (" + std::to_string(i) + ", 'K', '" + std::to_string(i) + "')");
  p.reset();
  const auto targetBefore = TargetState();
  const auto sourcesBefore = Snapshot(root_ / "alt");
  for (int mode : {1, 16, 17}) {
    SCOPED_TRACE(mode);
    const int code = Check(mode);
    const std::string out = ReadAll(out_);
    EXPECT_EQ(code, kExitCheckWarnings) << out;
    EXPECT_NE(out.find("Urteil: Bereit mit Warnungen"), std::string::npos) << out;
    EXPECT_NE(out.find("8 Adressen sind bereits gespeichert"), std::string::npos) << out;
    if (mode != 16) {
      EXPECT_NE(out.find("finden nichts in Kunden.db (z. B. \"999\")"), std::string::npos) << out;
      EXPECT_NE(out.find("Texte im Feld \"Strasse\" sind länger als 60 Zeichen"), std::string::npos) << out;
    }
  }
  EXPECT_EQ(TargetState(), targetBefore);
  EXPECT_EQ(Snapshot(root_ / "alt"), sourcesBefore);
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(logDir_)) written.push_back(e.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"Vorabprüfung.html"});
  std::ifstream json(root_ / "bericht.json");
  std::stringstream text;
  text << json.rdbuf();
  EXPECT_NE(text.str().find("\"verdict\": \"Bereit mit Warnungen\""), std::string::npos);
}

TEST_F(PreflightRun, NamesTheBackupsSizeAndRoomAndWhatAnEarlierRunAppended) {
  Check(17);
  std::string out = ReadAll(out_);
  EXPECT_NE(out.find("wird vor dem Import gesichert: etwa "), std::string::npos) << out;
  EXPECT_NE(out.find(" MB in " + logDir_.string() + " (frei: "), std::string::npos) << out;
  EXPECT_EQ(out.find("früheren Imports"), std::string::npos) << out;

  // A run of the same installation; then its print forms and e-mails are there.
  std::vector<std::string> run = {"--registry", report_.RegistryFile.string(), "--drive", "C:=" + (root_ / "alt").string(),
                                  "--settings", (root_ / "ImportTK2NK.ini").string(), "--log-dir", logDir_.string(),
                                  "--db-server", "embedded", "--db-name", db_->path().string(), "--quiet", "--mode", "17"};
  auto env = std::make_unique<FakeEnvironment>();
  env->executable = root_ / "tk7import";
  env->ipv4 = "127.0.0.1";
  ASSERT_EQ(RunHeadless(ParseCliOptions(run), out_, err_, std::move(env)), kExitDone) << ReadAll(err_);
  ReadAll(out_);
  std::fclose(out_);
  out_ = std::tmpfile();

  EXPECT_EQ(Check(17), kExitCheckWarnings);
  out = ReadAll(out_);
  EXPECT_NE(out.find("enthält bereits 3 Druckformulare und 9 E-Mails eines früheren Imports dieser Installation"),
            std::string::npos)
      << out;
  std::fclose(out_);
  out_ = std::tmpfile();
  EXPECT_EQ(Check(17, {"--backup", "nein"}), kExitCheckWarnings);
  out = ReadAll(out_);
  EXPECT_NE(out.find("wird vor dem Import nicht gesichert (abgeschaltet)"), std::string::npos) << out;
}

// Records a step reads by ranges of their parent's number that no parent
// reaches are listed per table, as the run will name them; in mode 16 only
// the kinds of address that mode reads count.
TEST_F(PreflightRun, RecordsOfNoParentAreListed) {
  const std::string tail = " und werden nicht importiert, nur protokolliert (z. B. ";
  struct Case {
    int mode;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {17,
       {"2 Datensätze gehören zu keinem Datensatz von Mitarbei.db, Kunden.db, Liefer.db" + tail + "\"K 102\")",
        "1 Datensätze gehören zu keinem Datensatz von Auftrag.db" + tail + "\"99999\")",
        "1 Datensätze gehören zu keinem Datensatz von Artikel.db" + tail + "\"4711\")"}},
      {16, {"2 Datensätze gehören zu keinem Datensatz von Kunden.db" + tail + "\"K 102\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::fclose(out_);
    out_ = std::tmpfile();
    Check(c.mode);
    const std::string out = ReadAll(out_);
    for (const auto& line : c.listed) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    size_t listed = 0;
    for (size_t at = out.find("gehören zu keinem Datensatz"); at != std::string::npos;
         at = out.find("gehören zu keinem Datensatz", at + 1))
      ++listed;
    EXPECT_EQ(listed, c.listed.size()) << out;
  }
}

TEST_F(PreflightRun, DamagedAndMissingSourcesGiveTheirVerdicts) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    int exitCode;
    const char* finding;
  };
  const std::vector<Case> cases = {
      {"missing table", [this]() { fs::remove(Data("Kunlief.db")); }, kExitCheckBlocked,
       "Kunlief.db             fehlt in"},
      {"missing required field",
       [this]() {
         // A table of the right name whose layout lacks a field the step reads.
         fs::copy_file(Data("ArtGrup.db"), Data("Kunlief.db"), fs::copy_options::overwrite_existing);
       },
       kExitCheckBlocked, "Feld \"Kundennr\" fehlt; ImportKunLief braucht es"},
      {"damaged memo file",
       [this]() { fs::resize_file(Data("Ansprech.mb"), 300); }, kExitCheckWarnings,
       "im Feld \"Bemerkung\" sind nicht lesbar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.damage();
    EXPECT_EQ(Check(1), c.exitCode);
    const std::string out = ReadAll(out_);
    EXPECT_NE(out.find(c.finding), std::string::npos) << out;
  }
}

TEST_F(PreflightRun, AnUnreachableTargetBlocks) {
  db_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
  const fs::path gone = db_->path();
  fs::remove(gone);
  EXPECT_EQ(Check(1), kExitCheckBlocked);
  EXPECT_NE(ReadAll(out_).find("Zieldatenbank          nicht erreichbar"), std::string::npos);
}

TEST_F(PreflightRun, AStopRequestEndsTheCheckAtTheNextTableWithoutAVerdict) {
  RequestStop(SIGINT);
  const int code = Check(17);
  ClearStopRequest();
  EXPECT_EQ(code, kExitStopped);
  EXPECT_EQ(ReadAll(out_).find("Urteil"), std::string::npos) << ReadAll(out_);
  EXPECT_NE(ReadAll(err_).find("Die Vorabprüfung wurde abgebrochen."), std::string::npos) << ReadAll(err_);
  EXPECT_FALSE(fs::exists(logDir_ / "Vorabprüfung.html")) << "no page for half a check";
}

TEST_F(PreflightRun, TheReportPutsBlockersFirstFoldsTheHintsAndSaysWhatToDo) {
  fs::remove(Data("Kunlief.db"));
  EXPECT_EQ(Check(17), kExitCheckBlocked);
  const std::string out = ReadAll(out_);
  const size_t blocker = out.find("FEHLER   Kunlief.db             fehlt in");
  const size_t warning = out.find("Warnung  ");
  const size_t hint = out.find("         Kunden.db              Paradox ");
  ASSERT_NE(blocker, std::string::npos) << out;
  ASSERT_NE(warning, std::string::npos) << out;
  ASSERT_NE(hint, std::string::npos) << out;
  EXPECT_LT(blocker, warning);
  EXPECT_LT(warning, hint);
  EXPECT_NE(out.find("\n                                -> Den Ordner auf Seite 2 prüfen"), std::string::npos) << out;
  EXPECT_NE(out.find("Urteil: Blockiert (1 Fehler, "), std::string::npos) << out;

  std::ifstream in(logDir_ / "Vorabprüfung.html", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  const size_t headline = page.find("<div class=\"headline failed\" id=\"ergebnis\"><p>Blockiert</p>");
  const size_t pageBlocker = page.find("<td class=\"bad\">Fehler</td><td>Kunlief.db</td>");
  const size_t pageWarning = page.find("<td class=\"warn\">Warnung</td>");
  const size_t folded = page.find("<details><summary>");
  const size_t pageHint = page.find("<td class=\"ok\">Hinweis</td>");
  ASSERT_NE(headline, std::string::npos) << page;
  ASSERT_NE(pageBlocker, std::string::npos) << page;
  ASSERT_NE(pageWarning, std::string::npos) << page;
  ASSERT_NE(folded, std::string::npos) << page;
  EXPECT_LT(headline, pageBlocker);
  EXPECT_LT(pageBlocker, pageWarning);
  EXPECT_LT(pageWarning, folded);
  EXPECT_LT(folded, pageHint);
  EXPECT_NE(page.find("Den Ordner auf Seite 2 prüfen oder die Tabelle aus einer Datensicherung zurückholen</td>"),
            std::string::npos);
  // The empty target says so in a line instead of a table of zeros.
  EXPECT_NE(page.find("geprüften Tabellen sind leer.</p>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<th>eingefügt</th>"), std::string::npos) << page;
}

}  // namespace
}  // namespace nv
