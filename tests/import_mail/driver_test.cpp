// The mail import's settings objects, its source tables and the run order.
#include <filesystem>
#include <fstream>
#include <memory>

#include "import_common/run_logs.h"
#include "import_mail/mail_hand_over.h"
#include "mail_target.h"
#include "sample_install/mail_base.h"
#include "sample_install/source_schemas.h"

namespace nv::testing {
namespace {

namespace fs = std::filesystem;

TEST(ConnectionProps, DirectoriesAreCheckedTrimmedAndAnnouncedOutsideABracket) {
  TPdxConnectionProp p;
  int changes = 0;
  p.OnChange = [&](TConnectionProp&) { ++changes; };
  const fs::path dir = fs::temp_directory_path();
  p.SetMailDir("  " + dir.string() + "\\ ");
  EXPECT_EQ(p.MailDir(), dir.string());
  EXPECT_EQ(changes, 1);

  try {
    p.SetMailDir("/gibt/es/nicht");
    FAIL() << "no error";
  } catch (const EosDirNotFound& e) {
    EXPECT_STREQ(e.what(), "Das Verzeichnis \"/gibt/es/nicht\" konnte nicht gefunden werden.");
  }
  EXPECT_THROW(p.SetDataDir("/gibt/es/nicht"), EosDirNotFound);
  EXPECT_EQ(p.MailDir(), dir.string());  // nothing stored
  p.SetUserDir("/gibt/es/nicht");        // the user directory is not checked
  EXPECT_EQ(p.UserDir(), "/gibt/es/nicht");
  EXPECT_EQ(changes, 2);

  p.BeginUpdate();
  p.SetUserDir("a");
  p.SetDataDir(dir.string());
  p.EndUpdate();
  EXPECT_EQ(changes, 2);
}

TEST(ConnectionProps, TheDatabaseNameJoinsServerAndPathWithOneColon) {
  struct Case {
    std::string server, expected;
  };
  for (const Case& c : {Case{"", "/daten/ziel.fdb"}, Case{"localhost", "localhost:/daten/ziel.fdb"},
                        Case{"server:", "server:/daten/ziel.fdb"}}) {
    TdmMailImport mail;
    mail.Fbd().SetServer(c.server);
    mail.Fbd().SetDatabaseName("/daten/ziel.fdb");
    EXPECT_EQ(mail.IBOProvider().IBODatabase().DatabaseName, c.expected) << c.server;
    EXPECT_EQ(mail.IBOProvider().IBODatabase().Username, "Norvane03");
    EXPECT_EQ(mail.IBOProvider().IBODatabase().CharSet, "ISO8859_1");
  }
}

class DriverTest : public MailTargetTest {};

TEST_F(DriverTest, WithEveryStepIgnoredUsersAndRightsStillArrive) {
  TdmMailImport& m = OnSmallInstallation();
  m.IgnoreTree = m.IgnoreAccounts = m.IgnoreMailRules = m.IgnoreMails = m.IgnoreBPlates = m.IgnoreSalut =
      m.IgnoreTask = true;
  std::vector<std::string> events;
  m.OnMaxProgress = [&](TdmMailImport&, TImportCounter c, int n) {
    events.push_back("max " + std::to_string(static_cast<int>(c)) + "=" + std::to_string(n));
  };
  m.RunImport();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT"), 3 * 211);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILBAUM"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILKONTEN"), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"max 0=3"}));
  EXPECT_EQ(m.Counter(TImportCounter::imcUserRight), 633);
  EXPECT_FALSE(m.IBOProvider().Connected());  // closed at the end
}

TEST_F(DriverTest, HelpersCountAndFindTargetTables) {
  TdmMailImport& m = Connected();
  EXPECT_TRUE(m.TableIsEmpty("MAILBAUM"));
  Exec("INSERT INTO MAILBAUM (LFDNR, BEZEICHNUNG) VALUES (1, 'x')");
  EXPECT_EQ(m.CountRows("MAILBAUM"), 1);
  EXPECT_TRUE(m.TableExists("MAILREGELN"));
  EXPECT_FALSE(m.TableExists("MAILREGELN2"));
  EXPECT_FALSE(m.TableExists("X' OR '1' = '1"));  // a value, never SQL
  EXPECT_THROW(m.CountRows("MAILBAUM; DROP TABLE X"), std::exception);
}

TEST_F(DriverTest, AnOlderAccountTableWithoutOutgoingNameUsesTheIncomingOne) {
  const fs::path dir = db_->folder() / "maildaten";
  fs::create_directories(dir);
  {
    sample::TableOutput out(dir, sample::MailAccountSchema(false));
    out.Text("Kontoname", "Alt");
    out.Set("Benutzer", paradox::FieldValue(1));
    out.Text("EingangKtoName", "eingang.name");
    out.Text("EMailAdresse", "GROSS@Beispiel.DE");
    out.Append();
    out.Close();
  }
  TdmMailImport& m = OnSmallInstallation();
  m.Pdx().SetMailDir(dir.string());
  m.IgnoreTree = true;
  m.IgnoreMailRules = m.IgnoreBPlates = true;  // their tables are not in this mail folder
  m.RunImport();
  const auto rows = Rows("SELECT AUSGANGKTONAME, EMAILADRESSE, LFDNRORDNEREINGANG FROM MAILKONTEN");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("AUSGANGKTONAME"), "eingang.name");
  EXPECT_EQ(rows[0].at("EMAILADRESSE"), "gross@beispiel.de");
  EXPECT_EQ(rows[0].at("LFDNRORDNEREINGANG"), "<null>");
}

TEST_F(DriverTest, AMissingRequiredFieldOrTableNamesTheFile) {
  const fs::path dir = db_->folder() / "kaputt";
  fs::create_directories(dir);
  {
    sample::TableSchema s = sample::MailAccountSchema();
    s.Fields.erase(s.Fields.begin() + 1);  // "Standard"
    sample::TableOutput out(dir, s);
    out.Close();
  }
  TdmMailImport& m = OnSmallInstallation();
  m.Pdx().SetMailDir(dir.string());
  m.IgnoreTree = true;
  try {
    m.RunImport();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Standard"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("MailKonten.DB"), std::string::npos) << e.what();
  }
  fs::remove(dir / "MailKonten.DB");
  try {
    m.RunImport();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("MailKonten"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(m.IBOProvider().Connected());
}

TEST_F(DriverTest, AnAbbreviationTooLongForItsColumnNeverMergesTwoUsers) {
  const fs::path dir = db_->folder() / "daten";
  fs::create_directories(dir);
  {
    sample::TableSchema s = sample::UserSchema();
    for (auto& field : s.Fields)
      if (field.name == "Kuerzel") field.size = 5;
    sample::TableOutput out(dir, s);
    int nr = 1;
    for (const char* k : {"ABCDE", "ABCDF", "ABC"}) {
      out.Set("Nr", paradox::FieldValue(nr++));
      out.Text("Kuerzel", k);
      out.Text("Name", "N");
      out.Append();
    }
    out.Close();
  }
  TdmMailImport& m = OnSmallInstallation();
  m.Pdx().SetDataDir(dir.string());
  m.IgnoreTree = m.IgnoreAccounts = true;
  m.IgnoreTask = m.IgnoreSalut = true;  // their tables are not in this data folder
  m.RunImport();
  EXPECT_EQ(Value("SELECT LIST(KUERZEL) FROM BENUTZER"), "ABC");
  EXPECT_EQ(m.LnkUserImport.Count(), 1);
  EXPECT_EQ(m.LnkUserImport.GetIntValue("3"), std::stoi(Value("SELECT LFDNR FROM BENUTZER")));
}

// Two old users with one abbreviation: what becomes of them is written as
// before, and the warning log says what it means for the tasks, which know
// their users by the abbreviation.
TEST_F(DriverTest, ADuplicateAbbreviationIsNamedWithWhatItMeansForTheTasks) {
  struct Case {
    const char* name;
    bool targetHasAUser;
    int64_t rows;  // BENUTZER rows of "ABC"
    const char* warning;
  };
  const Case cases[] = {
      {"empty target", false, 2,
       "NV-Benutzer.DB (ABC): Kuerzel: das Kürzel kommt in der Tabelle mehrfach vor (Nr 1 und Nr 3); jeder "
       "Datensatz wird ein eigener Benutzer, die Aufgaben mit diesem Kürzel gehören zum zuletzt gelesenen (Nr 3)"},
      {"target with users", true, 1,
       "NV-Benutzer.DB (ABC): Kuerzel: das Kürzel kommt in der Tabelle mehrfach vor (Nr 1 und Nr 3); Nr 3 wird "
       "kein eigener Benutzer, alles von ihm gehört zum Benutzer dieses Kürzels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const fs::path dir = db_->folder() / "daten";
    fs::create_directories(dir);
    {
      sample::TableOutput out(dir, sample::UserSchema());
      const std::pair<int, const char*> users[] = {{1, "ABC"}, {2, "XY"}, {3, "ABC"}};
      for (const auto& [nr, k] : users) {
        out.Set("Nr", paradox::FieldValue(nr));
        out.Text("Kuerzel", k);
        out.Text("Name", "N" + std::to_string(nr));
        out.Append();
      }
      out.Close();
    }
    if (c.targetHasAUser) Exec("INSERT INTO BENUTZER (LFDNR, KUERZEL, NAME, PROGRAMM) VALUES (5000, 'ZZ', 'Alt', 17)");
    RunLogs logs(db_->folder() / "logs", RunLogHeader{"16", "alt", "ziel"});
    TdmMailImport& m = OnSmallInstallation();
    m.SetLogs(&logs);
    m.Pdx().SetDataDir(dir.string());
    m.IgnoreTree = m.IgnoreAccounts = m.IgnoreMailRules = m.IgnoreMails = m.IgnoreBPlates = true;
    m.IgnoreTask = m.IgnoreSalut = true;  // their tables are not in this data folder
    m.RunImport();

    EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER WHERE KUERZEL = 'ABC'"), c.rows);
    const std::string later = c.rows == 2 ? Value("SELECT LFDNR FROM BENUTZER WHERE NAME = 'N3'")
                                          : Value("SELECT LFDNR FROM BENUTZER WHERE KUERZEL = 'ABC'");
    EXPECT_EQ(m.LnkUserImport2.GetIntValue("ABC"), std::stoi(later));
    std::ifstream in(logs.PathOf(RunLogKind::Warning), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("NV-Benutzer.DB", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{c.warning});
    m.SetLogs(nullptr);
  }
}

TEST_F(DriverTest, AnExistingAccountIsNotWrittenAgainAndKeepsItsKeyForTheMails) {
  Exec("INSERT INTO MAILKONTEN (LFDNR, KONTONAME, EMAILADRESSE) VALUES (6000, 'Info', 'alt@firma.de')");
  TdmMailImport& m = OnSmallInstallation();
  m.RunImport();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILKONTEN WHERE KONTONAME = 'Info'"), 1);
  EXPECT_EQ(Value("SELECT EMAILADRESSE FROM MAILKONTEN WHERE LFDNR = 6000"), "alt@firma.de");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILKONTEN"), 3);
  EXPECT_EQ(m.AccountMap.GetIntValue("Info"), 6000);
  EXPECT_EQ(m.AccountMap.GetIntValue(Utf8ToCp1252("Anna Büro")),
            std::stoi(Value("SELECT LFDNR FROM MAILKONTEN WHERE KONTONAME = 'Anna Büro'")));
  EXPECT_EQ(m.AccountMap.GetIntValue("Ehemalige"), 0);  // its user was not imported
  EXPECT_EQ(m.Counter(TImportCounter::imcMailAccounts), 2);
}

TEST_F(DriverTest, TheHandOverDeletesTheOldLogAndPassesTheServerAsTyped) {
  const fs::path log = db_->folder() / "Log.txt";
  { std::ofstream(log) << "alt"; }
  fs::permissions(log, fs::perms::owner_read);
  auto contacts = std::make_unique<TLinkList>();
  contacts->SetIntValue("17", 4711);
  MailHandOver h;
  h.importMode = 17;
  h.dataDir = SmallInstallation().DataDirectory.string();
  h.mailDir = SmallInstallation().MailDataDirectory.string();
  h.server = "localhost";
  h.databaseName = "/daten/NORVANE.FDB";
  h.useCache = false;
  h.contactLinks = std::move(contacts);
  h.importMailArchive = true;
  h.logfileName = log;
  TdmMailImport m;
  ConfigureMailImport(m, h);
  EXPECT_FALSE(fs::exists(log));
  EXPECT_EQ(m.LogfileName, log);
  EXPECT_EQ(m.ImportMode, 17);
  EXPECT_TRUE(m.ImportMailArchive);
  EXPECT_EQ(m.LnkContacts.GetIntValue("17"), 4711);
  EXPECT_EQ(h.contactLinks, nullptr) << "the list is handed over, not copied";
  EXPECT_EQ(m.FbdConnectionProp().Server(), "localhost");
  EXPECT_EQ(m.FbdConnectionProp().ForcedWrites(), 1);
  EXPECT_EQ(m.IBOProvider().IBODatabase().DatabaseName, "localhost:/daten/NORVANE.FDB");

  h.contactLinks = nullptr;
  h.useCache = true;
  ConfigureMailImport(m, h);  // a log that is not there is no error
  EXPECT_EQ(m.LnkContacts.Count(), 0);
  EXPECT_EQ(m.FbdConnectionProp().ForcedWrites(), 0);
}

}  // namespace
}  // namespace nv::testing
