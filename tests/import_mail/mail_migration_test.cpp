// End-to-end runs in modes 16 and 17 on the small installation: the run hands
// over to the mail import, which writes users, rights, folders and accounts
// next to what the invoicing steps wrote.
#include <algorithm>

#include "import_mail/mail_hand_over.h"
#include "small_target.h"
#include "wizard/password_scrambler.h"

namespace nv::testing {
namespace {

class MailMigrationTest : public SmallTargetTest {
 protected:
  ImportRun::Outcome Run(int mode, std::string* error = nullptr) {
    Engine(mode);
    ImportRun run(*engine_, ui_);
    run.ReportError = [error](const std::string& m) {
      if (error) *error = m; else ADD_FAILURE() << m;
    };
    run.MailImport = [this, mode] {
      ++mailRuns_;
      MailHandOver h;
      h.importMode = mode;
      h.dataDir = report_->DataDirectory.string();
      h.mailDir = report_->MailDataDirectory.string();
      h.databaseName = db_->path().string();
      h.contactLinks = std::move(engine_->ContactLinks);
      h.logfileName = db_->folder() / "Log.txt";
      h.logs = logs_.get();
      lines_ = RunMailImport(std::move(h), ui_, [this](const std::string& key) { engine_->ImportKeyProgress(key); });
    };
    return run.RunFull();
  }
  std::string UserKey(const std::string& kuerzel) { return Key("BENUTZER", "KUERZEL = '" + kuerzel + "'"); }
  // "parent name|owner kuerzel|STAMMLFDNR" per user folder, sorted.
  std::vector<std::string> UserFolders() {
    std::vector<std::string> out;
    for (const Row& r : Rows("SELECT M.BEZEICHNUNG, P.BEZEICHNUNG AS PARENT, B.KUERZEL, M.STAMMLFDNR "
                             "FROM MAILBAUM M JOIN MAILBAUM P ON P.LFDNR = M.VATERLFDNR "
                             "JOIN BENUTZER B ON B.LFDNR = M.BENUTZERLFDNR"))
      out.push_back(Cols(r, {"PARENT", "BEZEICHNUNG", "KUERZEL", "STAMMLFDNR"}));
    std::sort(out.begin(), out.end());
    return out;
  }
  int mailRuns_ = 0;
  std::vector<MailCounterLine> lines_;
};

TEST_F(MailMigrationTest, ModeSixteenWritesUsersRightsFoldersAndAccounts) {
  ASSERT_EQ(Run(16), ImportRun::Outcome::Done);
  EXPECT_EQ(mailRuns_, 1);

  // Users: every old user, with the program of the run.
  std::vector<std::string> users;
  for (const Row& r : Rows("SELECT * FROM BENUTZER ORDER BY KUERZEL"))
    users.push_back(Cols(r, {"KUERZEL", "NAME", "VORNAME", "ISADMIN", "EMAIL", "PROGRAMM", "PRIVAT", "AKTIV",
                             "LOGINVERSUCHE", "ANGELEGTVON", "GEAENDERTVON"}));
  EXPECT_EQ(users, (std::vector<std::string>{"ABC|Berg|Anna|J|Anna.Berg@Firma.de|16|N|J|0|ADM|ADM",
                                             "MÜL|Müller|Jörg|N|jm@firma.de|16|J|J|0|ADM|ADM",
                                             "xy|<unbekannt>|<null>|N|<null>|16|J|J|0|ADM|ADM"}));
  EXPECT_EQ(Value("SELECT PASSWORT FROM BENUTZER WHERE KUERZEL = 'ABC'"), ScramblePassword("geheim"));
  EXPECT_EQ(Value("SELECT PASSWORT FROM BENUTZER WHERE KUERZEL = 'xy'"), ScramblePassword("1234567890"));
  const std::string empty = Value("SELECT PASSWORT FROM BENUTZER WHERE KUERZEL = 'MÜL'");
  EXPECT_EQ(empty.size(), 25u);
  EXPECT_EQ(UnscramblePassword(empty), "");

  // Rights: 211 per user, the same seven withheld for each.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT"), 3 * 211);
  for (const std::string k : {"ABC", "xy"}) {
    const std::string key = UserKey(k);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT IDENT) FROM BENRECHT WHERE BENUTZERLFDNR = " + key), 211);
    std::vector<std::string> locked;
    for (const Row& r : Rows("SELECT IDENT FROM BENRECHT WHERE SPERRE = 'J' AND BENUTZERLFDNR = " + key +
                             " ORDER BY IDENT"))
      locked.push_back(r.at("IDENT"));
    EXPECT_EQ(locked, (std::vector<std::string>{"4113", "4114", "8207", "12300", "69665", "69666", "81923"}));
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT WHERE IDENT IN (34, 16393, 16394, 16395, 16396)"), 0);
  EXPECT_EQ(Value("SELECT PROGRAMM || '|' || SPERRE || '|' || GEAENDERTVON || '|' || CHAR_LENGTH(PASSWORT) "
                  "FROM BENRECHT WHERE IDENT = 69632 AND BENUTZERLFDNR = " + UserKey("ABC")),
            "16|N|ADM|25");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT WHERE PROGRAMM = 1"), 3 * 101);

  // Folders: the system folders, then each user's own below them, level by
  // level; "Private Ordner\" stripped, the counter row and the folders of a
  // user who was not imported left out, "RÜCKLÄUFER" found as "rückläufer".
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILBAUM WHERE BENUTZERLFDNR IS NULL"), 8);
  EXPECT_EQ(UserFolders(), (std::vector<std::string>{
                               "Gesendet|Kunden|ABC|3", "Gesendet|Kunden|MÜL|3", "Kunden|Müller|ABC|7",
                               "Kunden|Müller|MÜL|3", "Müller|Alt|MÜL|3", "Posteingang|Kunden|ABC|7",
                               "Posteingang|Projekte|ABC|7", "Posteingang|rückläufer|MÜL|7", "Projekte|2005|ABC|7"}));
  std::vector<std::string> system;
  for (const Row& r : Rows("SELECT LFDNR, STAMMLFDNR FROM MAILBAUM WHERE BENUTZERLFDNR IS NULL ORDER BY LFDNR"))
    system.push_back(Cols(r, {"LFDNR", "STAMMLFDNR"}));
  EXPECT_EQ(system, (std::vector<std::string>{"-1|-1", "1|1", "2|2", "3|3", "4|4", "5|5", "6|6", "7|7"}));

  // Accounts: the orphan account is left out (and named in the logs'
  // counts), addresses lower case, passwords scrambled, the inbox folder
  // found below the system inbox.
  const std::string mueller = Key("MAILBAUM", "BEZEICHNUNG = 'Müller' AND VATERLFDNR = (SELECT LFDNR FROM MAILBAUM "
                                              "WHERE BEZEICHNUNG = 'Kunden' AND VATERLFDNR = 7)");
  const std::string rueck = Key("MAILBAUM", "BEZEICHNUNG = 'rückläufer'");
  std::vector<std::string> accounts;
  for (const Row& r : Rows("SELECT * FROM MAILKONTEN ORDER BY KONTONAME"))
    accounts.push_back(Cols(r, {"KONTONAME", "BENUTZERLFDNR", "EMAILADRESSE", "ANTWORTADRESSE", "LFDNRORDNEREINGANG",
                                "EINGANGKTONAME", "AUSGANGKTONAME", "EINGANGTYP", "EINGANGAUTHTYP", "AUSGANGAUTHTYP",
                                "NURKOPFZEILEN", "NICHTERNEUTLADEN", "PRIVAT", "MAXDOWNLOADGROESSE", "DOWNLOADAM"}));
  EXPECT_EQ(accounts,
            (std::vector<std::string>{
                "Anna Büro|" + UserKey("ABC") + "|anna.berg@firma.de|info@firma.de|" + mueller +
                    "|anna.berg|anna.smtp|POP3|1|2|N|J|V|2048|14.03.2006",
                "Info|" + UserKey("ABC") + "|info@firma.de|info@firma.de|<null>|anna.berg|anna.smtp|POP3|1|2|N|J|V|2048|14.03.2006",
                "Jörg privat|" + UserKey("MÜL") + "|jm@firma.de|<null>|" + rueck + "|jm|<null>|POP3|1|2|N|J|V|0|14.03.2006"}));
  EXPECT_EQ(UnscramblePassword(Utf8ToCp1252(Value("SELECT EINGANGPASSWORT FROM MAILKONTEN WHERE KONTONAME = 'Info'"))),
            Utf8ToCp1252("pöp3"));
  EXPECT_EQ(UnscramblePassword(Value("SELECT AUSGANGPASSWORT FROM MAILKONTEN WHERE KONTONAME = 'Info'")), "smtp-Geheim");

  // The account of a user who was not imported is a reference that found
  // nothing: named with its user number; the rows written are counted.
  EXPECT_EQ(logs_->CountOf("MAILKONTEN", RunCount::Unresolved), 1);
  EXPECT_EQ(logs_->CountOf("MAILKONTEN", RunCount::Discarded), 0);
  EXPECT_EQ(logs_->CountOf("MAILKONTEN", RunCount::Inserted), 3);
  EXPECT_EQ(logs_->CountOf("BENRECHT", RunCount::Inserted), 633);
  EXPECT_EQ(logs_->CountOf("MAILBAUM", RunCount::Inserted), 17);
  std::vector<std::string> unresolved, discarded;
  for (const std::string& line : LogLines(RunLogKind::Unresolved))
    if (line.find("MAILKONTEN") != std::string::npos) unresolved.push_back(line);
  for (const std::string& line : LogLines(RunLogKind::Discarded))
    if (line.find("MAILKONTEN") != std::string::npos) discarded.push_back(line);
  EXPECT_EQ(unresolved, std::vector<std::string>{"MAILKONTEN (Ehemalige): Benutzer = \"9\" nicht gefunden"});
  EXPECT_EQ(discarded, std::vector<std::string>{});

  // Users, folders and accounts write no links (tasks and e-mails write theirs).
  for (const char* t : {"ADRESSENZUORD", "KONTAKTEZUORD"})
    EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;

  // Page 3's mail lines.
  EXPECT_EQ(ui_.PanelText(Panel::panUser), "3");
  EXPECT_EQ(ui_.PanelText(Panel::panUserTotal), "3");
  EXPECT_EQ(ui_.PanelText(Panel::panUserRights), "633");
  EXPECT_EQ(ui_.PanelText(Panel::panMailFolder), "9");
  EXPECT_EQ(ui_.PanelText(Panel::panAccounts), "3");
  EXPECT_EQ(ui_.PanelText(Panel::panAccountsTotal), "4");
  EXPECT_EQ(ui_.PanelText(Panel::panEMails), "9");
}

TEST_F(MailMigrationTest, ModeSeventeenWidensAnExistingUserAndAddsOnlyMissingRights) {
  provider_->ExecSQL("INSERT INTO BENUTZER (LFDNR, KUERZEL, NAME, PROGRAMM) VALUES (5000, 'ABC', 'Alt', 1)");
  provider_->ExecSQL("INSERT INTO BENRECHT (LFDNR, BENUTZERLFDNR, PROGRAMM, IDENT, SPERRE) VALUES (5001, 5000, 17, 1, 'J')");
  provider_->ExecSQL("INSERT INTO BENRECHT (LFDNR, BENUTZERLFDNR, PROGRAMM, IDENT, SPERRE) VALUES (5002, 5000, 1, 20, 'N')");
  ASSERT_EQ(Run(17), ImportRun::Outcome::Done);

  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER WHERE KUERZEL = 'ABC'"), 1);
  EXPECT_EQ(Value("SELECT NAME || '|' || PROGRAMM FROM BENUTZER WHERE LFDNR = 5000"), "Alt|17");
  EXPECT_EQ(Value("SELECT PROGRAMM FROM BENUTZER WHERE KUERZEL = 'xy'"), "17");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT WHERE BENUTZERLFDNR = 5000"), 211);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT WHERE BENUTZERLFDNR = 5000 AND IDENT = 1"), 1);
  EXPECT_EQ(Value("SELECT SPERRE FROM BENRECHT WHERE LFDNR = 5001"), "J");  // what was there stays
  EXPECT_EQ(logs_->CountOf("BENUTZER", RunCount::Updated), 1);
  EXPECT_EQ(logs_->CountOf("BENUTZER", RunCount::Inserted), 2);
  EXPECT_EQ(logs_->CountOf("BENRECHT", RunCount::Inserted), 209 + 2 * 211);
  // The old user's folders and accounts belong to the existing user.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILBAUM WHERE BENUTZERLFDNR = 5000"), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILKONTEN WHERE BENUTZERLFDNR = 5000"), 2);
  // The invoicing steps ran too.
  EXPECT_GT(Count("SELECT COUNT(*) FROM ARTIKEL"), 0);
  EXPECT_EQ(mailRuns_, 1);
}

TEST_F(MailMigrationTest, ASecondRunOnTheSameTargetCreatesNoDuplicates) {
  ASSERT_EQ(Run(16), ImportRun::Outcome::Done);
  const int64_t folders = Count("SELECT COUNT(*) FROM MAILBAUM");
  MailHandOver h;
  h.importMode = 16;
  h.dataDir = report_->DataDirectory.string();
  h.mailDir = report_->MailDataDirectory.string();
  h.databaseName = db_->path().string();
  h.logfileName = db_->folder() / "Log.txt";
  ScriptedUi second;
  const auto lines = RunMailImport(std::move(h), second, {});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILBAUM"), folders);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENRECHT"), 3 * 211);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILKONTEN"), 3);
  // No user, right, folder or account was created or changed, so only their
  // totals were shown; rules, tasks, e-mails, text modules and salutations
  // have no key of the old product in the target and are written again.
  EXPECT_EQ(second.PanelText(Panel::panMailFolder), "");
  EXPECT_EQ(second.PanelText(Panel::panUser), "0");
  EXPECT_EQ(second.PanelText(Panel::panUserTotal), "3");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].panel, Panel::panUser);
  EXPECT_EQ(lines[0].processed, 0);
}

TEST_F(MailMigrationTest, ModeOneNeverCreatesTheMailImport) {
  ASSERT_EQ(Run(1), ImportRun::Outcome::Done);
  EXPECT_EQ(mailRuns_, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILBAUM"), 0);
}

TEST_F(MailMigrationTest, AnErrorOfTheRootProcedureEndsTheRunNamingTheStep) {
  provider_->ExecSQL("CREATE EXCEPTION E_STAMM 'Stamm kaputt'");
  provider_->ExecSQL(
      "ALTER PROCEDURE PRC_MAILBAUM_STAMM (ILFDNR INTEGER) RETURNS (IPARENTLFDNR INTEGER) AS "
      "BEGIN IF (ILFDNR > 0) THEN EXCEPTION E_STAMM; IPARENTLFDNR = ILFDNR; SUSPEND; END");
  std::string error;
  EXPECT_EQ(Run(16, &error), ImportRun::Outcome::Failed);
  EXPECT_NE(error.find("Stamm kaputt"), std::string::npos) << error;
  EXPECT_NE(error.find("\r\nActive Procedure: ImportPostkontor"), std::string::npos) << error;
  // What was written before stays.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BENUTZER"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILKONTEN"), 0);
}

TEST(MailProgress, CountersGoToTheirPanelsAndTheSecondPassShowsItsLabel) {
  ScriptedUi ui;
  MailProgressPanels p(ui);
  p.MaxProgress(TImportCounter::imcEMail, 12345);
  p.Progress(TImportCounter::imcEMail, 1000);
  p.Progress(TImportCounter::imcEMail2, 1234567);
  p.MaxProgress(TImportCounter::imcUserRight, 5);
  p.MaxProgress(TImportCounter::imcMailTree, 5);
  p.MaxProgress(TImportCounter::imcEMail2, 5);
  p.Progress(TImportCounter::imcTask, 49);
  EXPECT_EQ(ui.PanelText(Panel::panEMailsTotal), "12.345");
  // The second pass counted on the e-mails' panel; once the next line runs,
  // the panel shows the e-mails imported again.
  EXPECT_EQ(ui.PanelText(Panel::panEMails), "1.000");
  EXPECT_EQ(ui.PanelText(Panel::panTask), "49");
  EXPECT_EQ(ui.passLabels, (std::vector<PassLabel>{PassLabel::lblEMail2ndRun}));
  EXPECT_EQ(ui.panels.size(), 3u);  // the three totals without a line changed nothing
  EXPECT_EQ(ui.pumps, 1);           // 1000 is a multiple of 50, 1234567 and 49 are not
  const auto lines = p.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].panel, Panel::panTask);
  EXPECT_EQ(lines[1].panel, Panel::panEMails);
  EXPECT_EQ(lines[1].total, 12345);
  EXPECT_EQ(lines[1].processed, 1000);
}

TEST(MailProgress, TheEMailLineEndsShowingTheEMailsWhenTheSecondPassIsLast) {
  ScriptedUi ui;
  MailProgressPanels p(ui);
  p.MaxProgress(TImportCounter::imcEMail, 20010);
  for (int i = 1; i <= 20010; ++i) p.Progress(TImportCounter::imcEMail, i);
  p.Progress(TImportCounter::imcEMail2, 1);
  EXPECT_EQ(ui.PanelText(Panel::panEMails), "1");  // the pass shows its own count while it runs
  p.Progress(TImportCounter::imcEMail2, 9106);
  p.EndSecondPass();
  EXPECT_EQ(ui.PanelText(Panel::panEMails), "20.010");
  const auto lines = p.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].processed, 20010);
  EXPECT_EQ(ui.passLabels.back(), PassLabel::lblEMail2ndRun);
}

}  // namespace
}  // namespace nv::testing
