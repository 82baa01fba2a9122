// The headless command line on the small sample installation: exit codes,
// answers from the options, the summary.
#include "cli/headless_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "cli/cli_options.h"
#include "db/query.h"
#include "paradox/stored_values.h"
#include "paradox/table_header.h"
#include "paradox/table_writer.h"
#include "platform/environment.h"
#include "support/throw_trace.h"
#include "sample_install/sample_install.h"
#include "printed_text.h"
#include "stored_field_patch.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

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

  int Run(std::vector<std::string> args) { return RunOn(*root_ / "alt", std::move(args)); }
  int RunOn(const fs::path& installation, std::vector<std::string> args) {
    std::vector<std::string> all = {"--registry", report_->RegistryFile.string(), "--drive", "C:=" + installation.string(),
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
std::string ReadFile(const fs::path& p);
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
  EXPECT_NE(out.find("PK-Benutzerrechte                   -          633"), std::string::npos) << out;
  // The mail lines carry their seconds like the invoicing lines, so the
  // column adds up to the run.
  const size_t rights = out.find("PK-Benutzerrechte                   -          633");
  EXPECT_NE(out.substr(rights, out.find('\n', rights) - rights).find(','), std::string::npos) << out;
  EXPECT_NE(out.find("MAILBAUM"), std::string::npos) << out;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER"), 3);
}

// With a data folder of its own, the old mail product proposes that folder
// for modes 16 and 17, and the whole run reads it: the generated
// installation holds there everything a real one does.
TEST_F(HeadlessRun, ModesSixteenAndSeventeenRunOnASeparateMailDataFolder) {
  sample::SampleOptions o;
  o.SeparateMailDataDirectory = true;
  o.Employees = 3, o.Customers = 20, o.Suppliers = 5, o.Articles = 15, o.SalesDocuments = 12;
  o.PurchaseDocuments = 4, o.BookkeepingRecords = 20, o.ArchivedBookkeepingRecords = 5;
  o.EMails = 30, o.LargeBodyEvery = 0, o.MailRules = 3, o.Tasks = 10, o.Boilerplates = 3;
  const fs::path installation = *root_ / "getrennt";
  const sample::SampleReport separate = sample::WriteSampleInstallation(installation, o);
  ASSERT_NE(separate.MailProductDataDirectory, separate.DataDirectory);

  struct Case {
    int mode;
    const char* table;  // one the mode writes from the mail product's data folder
  };
  for (const Case c : {Case{16, "ADRESSEN"}, Case{17, "ARTIKEL"}}) {
    SCOPED_TRACE(c.mode);
    if (c.mode == 17) {  // a fresh target and output
      TearDown();
      SetUp();
    }
    const int code = RunOn(installation, {"--mode", std::to_string(c.mode)});
    EXPECT_TRUE(code == kExitDone || code == kExitRowsRefused) << code << "\n" << ReadAll(err_) << ReadAll(out_);
    const std::string log = ReadFile(db_->folder() / "Warnungen.log");
    EXPECT_NE(log.find("Quelle: " + separate.MailProductDataDirectory.string()), std::string::npos) << log;
    EXPECT_GT(Count(std::string("SELECT COUNT(*) FROM ") + c.table), 0);
    EXPECT_GT(Count("SELECT COUNT(*) FROM DRUCKFORMULAR"), 0) << "the print-form list is there";
    EXPECT_GT(Count("SELECT COUNT(*) FROM EMAILS"), 0);
    if (c.mode == 17) {
      EXPECT_GT(Count("SELECT COUNT(*) FROM ARTGRUP"), 0);
      EXPECT_GT(Count("SELECT COUNT(*) FROM OFFPOS"), 0);
      EXPECT_GT(Count("SELECT COUNT(*) FROM SETUP"), 0);
    }
  }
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
  // The two texts of the small installation that are cut (a street and a
  // print form's description), in UTF-8 (the name of the log is UTF-8 too).
  EXPECT_NE(ReadFile(db_->folder() / "Gekürzte Texte.log").find("ADRESSEN (106): STRASSE auf 60 Zeichen gekürzt"),
            std::string::npos);
  EXPECT_NE(ReadFile(db_->folder() / "Gekürzte Texte.log").find("DRUCKFORMULAR (Artikel/Liste/"), std::string::npos);
  EXPECT_NE(out.find("2 Texte wurden auf die Spaltenbreite gekürzt; sie stehen in " +
                     (db_->folder() / "Gekürzte Texte.log").string()),
            std::string::npos)
      << out;
}

// Every "Migrationsbericht *.html" of the log folder, by name.
std::vector<fs::path> RunReports(const fs::path& folder) {
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Migrationsbericht ", 0) == 0 && entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

TEST_F(HeadlessRun, TheReportLeadsWithRefusedRowsAndARunThatWritesNothingKeepsIt) {
  auto p = db_->MakeDbxProvider();
  p->ExecSQL("ALTER TABLE ANSPRECH ADD CONSTRAINT NO_THOMAS CHECK (VORNAME <> 'Thomas')");
  p.reset();
  const fs::path json = db_->folder() / "bericht.json";
  ASSERT_EQ(Run({"--mode", "16", "--report-json", json.string()}), kExitRowsRefused) << ReadAll(err_);
  const std::string headline =
      "Abgeschlossen mit 1 abgewiesenen Zeile, 4 verworfenen Zeilen, 17 nicht zugeordneten Verweisen und 2 gekürzten "
      "Texten";
  EXPECT_NE(ReadAll(out_).find("Ergebnis: " + headline + "\n"), std::string::npos) << ReadAll(out_);
  const fs::path latest = db_->folder() / "Migrationsbericht.html";
  const std::string page = ReadFile(latest);
  EXPECT_NE(page.find("<div class=\"headline findings\" id=\"ergebnis\"><p>Abgeschlossen mit <a "
                      "href=\"Abgewiesene Zeilen.log\">1 abgewiesenen Zeile</a>, <a href=\"Verworfene Zeilen.log\">4 "
                      "verworfenen Zeilen</a>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<dd>Abgeschlossen</dd>"), std::string::npos);
  const std::string data = ReadFile(json);
  EXPECT_NE(data.find("\"outcome\": \"" + headline + "\""), std::string::npos) << data;
  EXPECT_NE(data.find("\"code\": \"doneWithFindings\""), std::string::npos) << data;
  ASSERT_EQ(RunReports(db_->folder()).size(), 1u);
  EXPECT_EQ(ReadFile(RunReports(db_->folder())[0]), page) << "the run's own file holds the same page";

  // A second start declined at its first question writes nothing: the
  // migration's page stays, and the declined run has its own.
  p = db_->MakeDbxProvider();
  for (int i = 1; i <= 11; ++i)
    p->ExecSQL("INSERT INTO AUFTRAG (LFDNR, ART, AUFTRAGNR) VALUES (" + std::to_string(900 + i) + ", 'A', '" +
               std::to_string(i) + "')");
  p.reset();
  ASSERT_EQ(Run({"--mode", "17"}), kExitDeclined) << ReadAll(err_);
  EXPECT_EQ(ReadFile(latest), page) << "the real migration's report is not overwritten";
  const auto pages = RunReports(db_->folder());
  ASSERT_EQ(pages.size(), 2u);
  const fs::path declined = ReadFile(pages[0]) == page ? pages[1] : pages[0];
  const std::string declinedPage = ReadFile(declined);
  EXPECT_NE(declinedPage.find("<p>Nicht gestartet (Frage verneint)</p>"), std::string::npos) << declinedPage;
  const std::string out = ReadAll(out_);
  EXPECT_NE(out.find("Bericht: " + declined.string() + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Dieser Lauf hat nichts geschrieben: " + latest.string() + " bleibt unverändert."),
            std::string::npos)
      << out;
}

// The summary counts what the logs newly name: the dates left out (with the
// warnings) and the records of no parent (with the unresolved references of
// their table).
TEST_F(HeadlessRun, TheSummaryCountsLeftOutDatesAndRecordsOfNoParent) {
  ASSERT_EQ(Run({"--mode", "1"}), kExitDone) << ReadAll(err_);
  const std::string out = ReadAll(out_);
  std::map<std::string, std::string> unresolved;  // table -> its "nicht zugeordnet" count
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (w.size() == 8) unresolved[w[0]] = w[5];
  }
  EXPECT_EQ(unresolved["ANSPRECH"], "2") << out;
  EXPECT_EQ(unresolved["ATRPOS"], "2") << out;
  EXPECT_EQ(unresolved["ARTIKELPREISE"], "2") << out;
  const std::string warnings = ReadFile(db_->folder() / "Warnungen.log");
  for (const char* dated : {"Kunden.db (102): GeaendertAm: Datum 01.01.1850 liegt außerhalb der Jahre 1900 bis 2500",
                            "Auftrag.db (10006): Datum: Datum 15.06.1850 liegt außerhalb der Jahre 1900 bis 2500"})
    EXPECT_NE(warnings.find(dated), std::string::npos) << dated << "\n" << warnings;
  EXPECT_NE(out.find(" weitere Warnungen stehen in " + (db_->folder() / "Warnungen.log").string()), std::string::npos)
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

TEST_F(HeadlessRun, AnErrorThatEndsTheRunIsReportedWithItsStackAndSavedInTheLogFolder) {
  // A customer table cut off inside its header.
  const fs::path installation = db_->folder() / "alt";
  fs::copy(*root_ / "alt", installation, fs::copy_options::recursive);
  fs::path customers;
  for (const auto& entry : fs::recursive_directory_iterator(installation))
    if (entry.path().filename() == "Kunden.db" || entry.path().filename() == "KUNDEN.DB") customers = entry.path();
  ASSERT_FALSE(customers.empty());
  fs::resize_file(customers, 100);

  SetThrowTracking(true);
  const int code = RunOn(installation, {"--mode", "16"});
  SetThrowTracking(false);
  EXPECT_EQ(code, kExitError);
  const std::string err = ReadAll(err_);
  EXPECT_NE(err.find("\nFehler:\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Active Procedure: ImportKunLfrMab"), std::string::npos) << err;
  EXPECT_NE(err.find("\nException Klasse: nv::"), std::string::npos) << err;
  EXPECT_NE(err.find("\nStackliste:\n["), std::string::npos) << err;
  EXPECT_NE(err.find("headless_run.cpp"), std::string::npos) << "the stack reaches the run: " << err;

  std::vector<fs::path> reports;
  for (const auto& entry : fs::directory_iterator(db_->folder()))
    if (entry.path().filename().string().rfind("ERR ", 0) == 0) reports.push_back(entry.path());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(err.find(reports[0].string()), std::string::npos) << "the file is named";
  std::ifstream in(reports[0], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  EXPECT_NE(report.find("ImportKunLfrMab.\r\n\r\nException Klasse: nv::"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\nStackliste, erzeugt am "), std::string::npos);
  EXPECT_NE(report.find("\r\nListe geladener Module:\r\n"), std::string::npos);
  EXPECT_EQ(report.find("Bildschirm"), std::string::npos) << "no screen on the command line";

  // The migration report leads with the error, the step and what was written.
  const std::string page = ReadFile(RunReports(db_->folder()).at(0));
  EXPECT_NE(page.find("<div class=\"headline failed\" id=\"ergebnis\"><p>Mit Fehler beendet</p>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<li>Schritt: Kunden, Lieferanten und Mitarbeiter (ImportKunLfrMab)</li>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<li>Fehler: "), std::string::npos) << page;
  EXPECT_NE(page.find("<li>Bis dahin "), std::string::npos) << page;
  EXPECT_NE(ReadAll(out_).find("Ergebnis: Mit Fehler beendet: "), std::string::npos) << ReadAll(out_);
}

// An installation with a value that cannot be read in every table a step
// reads itself: the run goes to its end, and the warning log names each.
TEST_F(HeadlessRun, UnreadableValuesLeaveTheRunGoingAndAreEachNamed) {
  using paradox::testing::PatchStoredField;
  const fs::path installation = db_->folder() / "alt";
  fs::copy(*root_ / "alt", installation, fs::copy_options::recursive);
  const auto in = [&](const fs::path& local) { return installation / fs::relative(local, *root_ / "alt"); };
  const fs::path data = in(report_->DataDirectory), mail = in(report_->MailDataDirectory);
  fs::remove(data / "Setup.MB");
  fs::resize_file(mail / "Texte.MB", 0);
  PatchStoredField(mail, "MailEingang.DB", "LfdNr", "1", "GesendetAm",
                   [](unsigned char* p, int) { paradox::EncodeDouble(p, 1e18); });
  PatchStoredField(mail, "MailEingang.DB", "LfdNr", "7", "Text", [](unsigned char* p, int size) {
    const int leader = size - 10;
    p[leader] = p[leader + 1] = p[leader + 2] = p[leader + 3] = 0;
    p[leader + 4] = static_cast<unsigned char>(leader + 5);
  });
  PatchStoredField(in(report_->MailProductDataDirectory), "Aufgaben.DB", "LfdNr", "1", "Datum",
                   [](unsigned char* p, int) { paradox::EncodeInteger(p, 4, 2000000000); });
  PatchStoredField(data, "KunPreis.db", "Artikelnr", "42", "VK",
                   [](unsigned char* p, int) { paradox::EncodeDouble(p, -INFINITY); });
  fs::remove(data / "Formular.MB");
  PatchStoredField(data, "Formular.db", "Bezeichnung", "Rechnung Standard", "Bemerkung",
                   [](unsigned char* p, int size) { p[size - 10 + 1] = 0x10; });

  const int code = RunOn(installation, {"--mode", "17"});
  EXPECT_TRUE(code == kExitDone || code == kExitRowsRefused) << code << "\n" << ReadAll(err_);
  std::ifstream log(db_->folder() / "Warnungen.log", std::ios::binary);
  std::stringstream text;
  text << log.rdbuf();
  const std::string warnings = text.str();
  for (const char* named : {"Setup.DB (1): Mahntext1 nicht lesbar: ", "Setup.DB (5): Mahntext5 nicht lesbar: ",
                            "Texte.DB (Gruß RTF): TextFormatiert nicht lesbar: ",
                            "MailEingang.DB (1): GesendetAm nicht lesbar: ", "MailEingang.DB (7): Text nicht lesbar: ",
                            "Aufgaben.DB (1): Datum nicht lesbar: ", "KunPreis.db (42;101): VK nicht lesbar: ",
                            "Formular.db (Auftrag/Rechnung/Rechnung Standard): Bemerkung nicht lesbar: "})
    EXPECT_NE(warnings.find(named), std::string::npos) << named << "\n" << warnings;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAHNPARA"), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DRUCKFORMULAR"), 3);
}

// A flipped byte of the users table's password checksum deciphers its
// blocks into noise: the run ends with the file's error before any user or
// right is written.
TEST_F(HeadlessRun, AProtectedTableWithADamagedHeaderEndsTheRunBeforeAnythingOfItIsWritten) {
  const fs::path installation = db_->folder() / "alt";
  fs::copy(*root_ / "alt", installation, fs::copy_options::recursive);
  fs::path users;
  for (const auto& entry : fs::recursive_directory_iterator(installation))
    if (entry.path().filename() == "NV-Benutzer.DB") users = entry.path();
  ASSERT_FALSE(users.empty());
  {
    std::fstream f(users, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(paradox::hdr::kEncryption2);
    char b = 0;
    f.read(&b, 1);
    b = static_cast<char>(b ^ 0x11);
    f.seekp(paradox::hdr::kEncryption2);
    f.write(&b, 1);
  }
  EXPECT_EQ(RunOn(installation, {"--mode", "16"}), kExitError);
  const std::string err = ReadAll(err_);
  EXPECT_NE(err.find("NV-Benutzer.DB ist beschädigt: "), std::string::npos) << err;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT"), 0);
}

TEST_F(HeadlessRun, CheckLinkLogChecksTheGivenFileAndPrintsWhereItIs) {
  const fs::path mail = db_->folder() / "Maildaten";
  fs::create_directories(mail);
  for (const char* file : {"MailGesendet.DB", "MailEingang.DB", "MailAusgang.DB"}) {
    paradox::TableWriter w(mail, file, {{"LfdNr", paradox::FieldType::Long}, {"Benutzer", paradox::FieldType::Long}},
                           {.primaryKeyFields = 1});
    if (std::string(file) == "MailGesendet.DB") w.Append({815, 2});
    w.Close();
  }
  const fs::path log = db_->folder() / "Log.txt";
  const std::string entry = "MailEingang.DB           4711   LfdNrUrsprung                  ";
  std::ofstream(log, std::ios::binary) << "MailDir: " << mail.string() << "\r\n\r\nFolgende\r\n\r\nTitel\r\n===\r\n"
                                       << entry << "815\r\n" << entry << "816\r\n";
  EXPECT_EQ(Run({"--check-link-log", log.string()}), kExitDone) << ReadAll(err_);
  const std::string out = ReadAll(out_);
  EXPECT_NE(out.find("Die Überprüfung der Logdatei ist abgeschlossen.\n" + log.string() + "\n"), std::string::npos)
      << out;
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(entry + "815              Original-Datensatz wurde gefunden. Tabelle: "
                                    "\"MailGesendet.DB\"  Benutzer.Nr: 2\r\n" +
                            entry + "816              Sorry, not found"),
            std::string::npos)
      << text.str();

  EXPECT_EQ(Run({"--check-link-log", (db_->folder() / "fehlt.txt").string()}), kExitRefusedInput);
  EXPECT_EQ(Run({"--check-link-log"}), kExitDone) << "without a file: Log.txt in the log folder";
  const CliOptions options = ParseCliOptions({"--check-link-log", "--quiet"});
  EXPECT_TRUE(options.checkLinkLog);
  EXPECT_EQ(options.linkLogFile, "");
  EXPECT_TRUE(options.quiet);
}

// The settings' missing keys are lines of the output and of the warning log;
// the per-form question takes --continue-forms, and the dialog's default
// (go on) without it.
TEST_F(HeadlessRun, MissingSettingsAreWarnedAndTheFormQuestionIsAnswered) {
  for (const auto& [answer, forms_written] : {std::pair<const char*, int64_t>{nullptr, 2}, {"nein", 1}}) {
    SCOPED_TRACE(answer ? answer : "Vorgabe");
    db_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
    const fs::path forms = db_->folder() / "Formulare";
    fs::create_directories(forms / "KUNETIK.LBL");  // a folder where a form file should be
    for (const char* f : {"RECHNG.lst", "RECHNG.lsv", "kunetik.lbv"}) std::ofstream(forms / f) << f;
    std::vector<std::string> args = {"--mode", "1", "--form-path", forms.string()};
    if (answer) args.insert(args.end(), {"--continue-forms", answer});
    const size_t before = ReadAll(out_).size();
    ASSERT_EQ(Run(args), kExitDone) << ReadAll(err_);
    const std::string out = ReadAll(out_).substr(before);
    EXPECT_NE(out.find("\nKey KunFreiF10 nicht gefunden\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Soll der Formularimport fortgeführt werden?\n  -> " +
                       std::string(answer ? "nein" : "ja (Vorgabe)")),
              std::string::npos)
        << out;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DRUCKFORMULAR"), forms_written);
    EXPECT_NE(ReadFile(db_->folder() / "Warnungen.log").find("SETUP (DatevSachbearbeiter): DatevSachbearbeiter: Key "
                                                             "DatevSachbearbeiter nicht gefunden"),
              std::string::npos);
    EXPECT_NE(ReadFile(db_->folder() / "Verworfene Zeilen.log").find("DRUCKFORMULAR (kunden/etikett/Adressetikett 3x8)"),
              std::string::npos);
  }
  EXPECT_EQ(ParseCliOptions({"--continue-forms", "ja"}).continueForms, std::optional<bool>(true));
  EXPECT_THROW(ParseCliOptions({"--continue-forms", "vielleicht"}), EWizardOptionError);
}

// Below the question thresholds the window deletes without asking; the
// command line prints what it deletes and honours an explicit "nein".
TEST_F(HeadlessRun, ExplicitAnswersHoldBelowTheQuestionThresholds) {
  struct Case {
    std::vector<std::string> options;
    int exit;
    int64_t oldAddresses, oldOrders;  // what is left of the 3 and 5 rows
    const char* printed;
  };
  const Case cases[] = {
      {{}, kExitDone, 0, 0, "Die 3 vorhandenen Adressen der Zieldatenbank werden ohne Frage gelöscht."},
      {{}, kExitDone, 0, 0, "Die 5 vorhandenen Aufträge der Zieldatenbank werden ohne Frage gelöscht."},
      {{"--delete-addresses", "nein"}, kExitDone, 3, 0, "Die 5 vorhandenen Aufträge"},
      {{"--delete-orders", "nein"}, kExitDeclined, 3, 5, "der Import wurde nicht gestartet (--delete-orders nein)"},
      {{"--delete-addresses", "ja", "--delete-orders", "ja"}, kExitDone, 0, 0, "ohne Frage gelöscht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    db_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
    {
      auto p = db_->MakeDbxProvider();
      for (int i = 1; i <= 3; ++i)
        p->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR, NAME) VALUES (" + std::to_string(i) + ", 'K', 'A" +
                   std::to_string(i) + "', 'Alt')");
      for (int i = 1; i <= 5; ++i)
        p->ExecSQL("INSERT INTO AUFTRAG (LFDNR, ART, AUFTRAGNR) VALUES (" + std::to_string(10 + i) + ", 'A', 'ALT" +
                   std::to_string(i) + "')");
    }
    std::vector<std::string> args = {"--mode", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::freopen(nullptr, "w+", out_);
    EXPECT_EQ(Run(args), c.exit) << ReadAll(err_);
    const std::string out = ReadAll(out_);
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN WHERE NAME = 'Alt'"), c.oldAddresses);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGNR STARTING WITH 'ALT'"), c.oldOrders);
  }
}

}  // namespace
}  // namespace nv
