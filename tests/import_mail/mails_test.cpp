// E-mails of the small mail content, end to end into an embedded target:
// every column of the rows that change data, the links, the second pass
// across tables and the link log.
#include "mail_steps_fixture.h"

#include "appended_records.h"

#include "import_invoicing/invoicing_import.h"
#include "paradox/table.h"

namespace nv::testing {
namespace {

class MailsTest : public MailStepsTest {
 protected:
  // The imported e-mails by their subject's first word ... by LFDNR order.
  std::vector<Row> Mails() { return Rows("SELECT * FROM EMAILS ORDER BY LFDNR"); }
  Row MailWithSubject(const std::string& subject) {
    return One("SELECT * FROM EMAILS WHERE BETREFF = '" + subject + "'");
  }
};

TEST_F(MailsTest, RowsOfTheThreeMailTablesWithEveryColumn) {
  TdmMailImport& m = Module();
  m.ImportTasks();  // e-mails link to the tasks' new keys
  m.ImportMails();

  const auto mails = Mails();
  std::vector<std::string> subjects;
  for (const Row& r : mails) subjects.push_back(r.at("BETREFF"));
  // Table by table; the counter row, hidden rows, the foreign user's e-mail
  // and the archives (not asked for) stay out.
  EXPECT_EQ(subjects, (std::vector<std::string>{"Angebot für Sie", "Leer", "Ausgang", "Re: Angebot", "Lieferschein",
                                                "Defekt"}));

  const Row sent = mails[0];
  const std::string angebote = FolderKey(3, "Angebote", kUser1);
  EXPECT_EQ(Cols(sent, {"BENUTZERLFDNR", "ORDNERLFDNR", "VON", "ANTWORTADRESSE", "AN", "CC", "BCC", "SORTAN",
                        "SORTCC", "PRIORITAET", "VERTRAULICHKEIT", "KOPFZEILEN", "MESSAGEID", "FORMAT"}),
            "9001|3|hm@firma.example (Hans Meier)|<null>|h.mueller@example.com (Müller, Hans); b@example.com|"
            "<null>|<null>|h.mueller@example.com (Müller, Hans); b@example.com|<null>|1|1|"
            "Message-Id: <abc@x>\r\nX-Info: a=b|abc@x|HTM");
  EXPECT_EQ(sent.at("TEXT"),
            "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY TEXT=\"#000000\" BGCOLOR=\"#FFFFFF\" LINK=\"#3333FF\" "
            "VLINK=\"#999999\" ALINK=\"#FF0000\">\r\n<FONT FACE=\"Arial\"><FONT SIZE=-1>Gr&uuml;&szlig;e aus "
            "K&ouml;ln: 1.250 €</FONT></FONT><BR>\r\n\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_EQ(sent.at("TEXTALTERN"), "Grüße aus Köln: 1.250 €");
  EXPECT_EQ(Cols(sent, {"FLAG", "BESTAETIGUNG", "GELESEN", "ANLAGEN", "ANLAGENFLAG", "KONTOLFDNR",
                        "SPEICHERNINORDNER", "GESENDETAM", "SENDENAM", "ANGELEGTAM", "GEAENDERTAM", "ANGELEGTVON",
                        "GEAENDERTVON", "ADRESSENFLAG", "BEMERKUNG", "MAILTYP", "PRIVAT", "GESPERRT", "SPAM",
                        "UIDLLFDNR", "ORDNER", "FEHLER", "ANTWORTTEXTFARBE", "INTERNSENDEN"}),
            "Bitte um Antwort|J|J|C:\\Anlagen\\Angebot.pdf|J|8001|" + angebote +
                "|17.03.2009 10:15:30|<null>|17.03.2009 10:00:00|18.03.2009 08:00:00|ADM|ADM|J|Preis 1.250 €|1|J|N|"
                "N|<null>|<null>|<null>|<null>|<null>");
  EXPECT_EQ(sent.at("STAMMLFDNR"), Value("SELECT IPARENTLFDNR FROM PRC_MAILBAUM_STAMM(3)"));
  // Folders the e-mails made after the folder step have their root too.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILBAUM WHERE STAMMLFDNR IS NULL"), 0);

  // Address, contact and task: three links, the first the master.
  const std::string task = Value("SELECT LFDNR FROM EVENTDETAILS WHERE SUBJECT = 'Angebot nachfassen'");
  std::vector<std::string> links;
  for (const Row& r : Rows("SELECT * FROM EMAILSZUORD WHERE EMAILSLFDNR = " + sent.at("LFDNR") + " ORDER BY LFDNR"))
    links.push_back(Cols(r, {"ZIELLFDNR", "ZIELTYP", "MASTER"}));
  EXPECT_EQ(links, (std::vector<std::string>{"5101|10|1", "7001|50|0", task + "|30|0"}));

  // An RTF e-mail without text becomes plain text; a sending date before 1900 stays out.
  EXPECT_EQ(Cols(mails[1], {"ORDNERLFDNR", "FORMAT", "TEXT", "TEXTALTERN", "GESENDETAM", "ANLAGENFLAG",
                            "ADRESSENFLAG", "PRIVAT", "FLAG", "KOPFZEILEN", "MESSAGEID"}),
            angebote + "|TXT|<null>|<null>|<null>|N|N|J|<null>|<null>|<null>");
  // The outbox: an unresolvable folder gives the outbox folder; no text part for HTML.
  EXPECT_EQ(Cols(mails[2], {"BENUTZERLFDNR", "ORDNERLFDNR", "FORMAT", "TEXT", "TEXTALTERN", "GESENDETAM", "SENDENAM"}),
            "9002|6|HTM|<html><body><p>Hallo <b>Welt</b></p></body></html>|<null>|02.01.1900|01.04.2009 09:00:00");
  // The inbox: an HTML e-mail gets its text part; "101" is not the stored customer number.
  EXPECT_EQ(Cols(mails[3], {"ORDNERLFDNR", "FORMAT", "TEXTALTERN", "ADRESSENFLAG", "MESSAGEID"}),
            FolderKey(7, "Kunden", kUser1) + "|HTM|Gern, bitte liefern.\r\n\r\nGrüße|N|re-abc@example.com");
  // Text that holds no address and a header line without "=" are stored without fault.
  EXPECT_EQ(Cols(mails[4], {"ORDNERLFDNR", "VON", "AN", "SORTAN", "KOPFZEILEN", "MESSAGEID", "PRIVAT", "FORMAT", "TEXT",
                            "TEXTALTERN", "DATUMANTWORT"}),
            "7|(keine adresse)|||kaputte Zeile ohne Gleich|<null>|N|TXT|Zeile 1\r\nZeile 2|<null>|"
            "20.03.2009 09:00:00");
  // A body the RTF reader refuses is written with its text, and named in the warning log.
  EXPECT_EQ(mails[5].at("FORMAT"), "HTM");
  EXPECT_NE(mails[5].at("TEXT").find("Anfang"), std::string::npos);
  EXPECT_NE(mails[5].at("TEXT").find("Ende"), std::string::npos);
  // A message id longer than its column is cut, and the cut is named.
  EXPECT_EQ(mails[5].at("MESSAGEID"), std::string(80, 'x'));
  EXPECT_NE(LogText(RunLogKind::Cut).find("EMAILS (32): MESSAGEID auf 80 Zeichen gekürzt, Länge 103"),
            std::string::npos);
  const std::string warnings = LogText(RunLogKind::Warning);
  EXPECT_NE(warnings.find("EMAILS (32): TEXT: RTF nicht vollständig lesbar"), std::string::npos) << warnings;

  EXPECT_EQ(m.Counter(TImportCounter::imcEMail), 6);
  const std::string discarded = LogText(RunLogKind::Discarded);
  EXPECT_NE(discarded.find("Zählerzeile"), std::string::npos);
  EXPECT_NE(discarded.find("\\\\hidden"), std::string::npos);
  EXPECT_NE(discarded.find("\\\\archiv"), std::string::npos);
  EXPECT_NE(LogText(RunLogKind::Unresolved).find("EMAILS (13): Benutzer = \"9\" nicht gefunden"), std::string::npos);
}

TEST_F(MailsTest, SecondPassTranslatesAcrossTablesAndLogsWhatItCannot) {
  TdmMailImport& m = Module();
  m.ImportMails();
  const std::string sent = Value("SELECT LFDNR FROM EMAILS WHERE BETREFF = 'Angebot für Sie'");
  const std::string reply = Value("SELECT LFDNR FROM EMAILS WHERE BETREFF = 'Re: Angebot'");
  // The inbox reply names the sent e-mail; the outbox e-mail names the reply.
  EXPECT_EQ(Value("SELECT LFDNRURSPRUNG FROM EMAILS WHERE LFDNR = " + reply), sent);
  EXPECT_EQ(Value("SELECT LFDNRURSPRUNG FROM EMAILS WHERE BETREFF = 'Ausgang'"), reply);
  // The archive e-mail was not imported, 777 never existed: both in the link log.
  EXPECT_EQ(Cols(MailWithSubject("Lieferschein"), {"LFDNRANTWORT", "LFDNRWEITERLEITUNG"}), "<null>|<null>");
  const std::string log = Cp1252ToUtf8(ReadFile(linkLog_));
  EXPECT_EQ(log,
            "MailDir: " + (*source_ / "mail").string() +
                "\r\n\r\nFolgende E-Mail-Verknüpfungen konnten nicht gefunden werden.\r\n\r\n"
                "Originaltabelle | Lfdnr       | Verknüpfung          | Lfdnr der Verknüpfung\r\n" +
                std::string(76, '=') +
                "\r\n"
                "MailEingang.DB             31   LfdNrAntwort                    40\r\n"
                "MailEingang.DB             31   LfdNrWeiterleitung             777\r\n");
  EXPECT_EQ(m.Counter(TImportCounter::imcEMail2), 4);
}

// A stop (or an error) in the middle of the step leaves everything written
// before it in the target, seen from another connection, and counted as the
// target holds it: links written row by row and the second pass's updates
// are committed on the way out.
TEST_F(MailsTest, AStopMidwayLeavesWhatWasWrittenBeforeItInTheTarget) {
  struct Case {
    TImportCounter counter;
    int stopAt;
    int64_t mails, links, updated;
  };
  // At the second e-mail: its own row is still pending, the first one's
  // address and contact links are written. At the second reference of the
  // second pass: every e-mail is written and the outbox e-mail's reference
  // is updated, the reply's is not.
  for (const Case& c : {Case{TImportCounter::imcEMail, 2, 0, 2, 0}, Case{TImportCounter::imcEMail2, 2, 6, 2, 1}}) {
    SCOPED_TRACE(c.counter == TImportCounter::imcEMail ? "first pass" : "second pass");
    TearDown();
    SetUp();
    TdmMailImport& m = Module();
    m.OnProgress = [&](TdmMailImport&, TImportCounter counter, int value) {
      if (counter == c.counter && value == c.stopAt) throw EImportStopped();
    };
    EXPECT_THROW(m.ImportMails(), EImportStopped);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILS"), c.mails);
    EXPECT_EQ(logs_->CountOf("EMAILS", RunCount::Inserted), c.mails);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILSZUORD"), c.links);
    EXPECT_EQ(logs_->CountOf("EMAILSZUORD", RunCount::Inserted), c.links);
    EXPECT_EQ(logs_->CountOf("EMAILS", RunCount::Updated), c.updated);
    if (c.updated > 0) {
      EXPECT_EQ(Value("SELECT LFDNRURSPRUNG FROM EMAILS WHERE BETREFF = 'Ausgang'"),
                Value("SELECT LFDNR FROM EMAILS WHERE BETREFF = 'Re: Angebot'"));
      EXPECT_EQ(Value("SELECT LFDNRURSPRUNG FROM EMAILS WHERE BETREFF = 'Re: Angebot'"), "<null>");
    }
  }
}

// Every e-mail ends with the root the target's procedure gives for its
// folder once the step is done, whatever that procedure reads; e-mails
// written before the run keep a root they had and get one they lacked.
TEST_F(MailsTest, RootsOfTheEMailsAreWhatTheTargetsProcedureGivesAtTheEnd) {
  struct Case {
    const char* name;
    const char* body;  // of PRC_MAILBAUM_STAMM; empty: the schema's own
  };
  const Case cases[] = {
      {"the schema's procedure", ""},
      // Its answer changes once the folders' own roots are filled.
      {"an answer that changes", "SELECT COUNT(*) FROM MAILBAUM WHERE STAMMLFDNR IS NULL INTO :IPARENTLFDNR; SUSPEND;"},
      {"no answer", "IF (1 = 0) THEN SUSPEND;"},
      // The closing statement refuses two answers, as before.
      {"two answers", "IPARENTLFDNR = 3; SUSPEND; SUSPEND;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (*c.body)
      reader_->ExecSQL(std::string("ALTER PROCEDURE PRC_MAILBAUM_STAMM (ILFDNR INTEGER) RETURNS (IPARENTLFDNR INTEGER) "
                                   "AS BEGIN ") + c.body + " END");
    reader_->ExecSQL("INSERT INTO EMAILS (LFDNR, ORDNERLFDNR, BETREFF) VALUES (100, 7, 'vorher ohne')");
    reader_->ExecSQL("INSERT INTO EMAILS (LFDNR, ORDNERLFDNR, BETREFF, STAMMLFDNR) VALUES (101, 7, 'vorher mit', 99)");
    if (std::string(c.name) == "two answers") {
      EXPECT_THROW(Module().ImportMails(), std::exception);
      EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILS WHERE STAMMLFDNR IS NOT NULL"), 1);
      continue;
    }
    Module().ImportMails();

    EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILS"), 8);
    EXPECT_EQ(Value("SELECT STAMMLFDNR FROM EMAILS WHERE LFDNR = 101"), "99");
    for (const Row& r : Rows("SELECT E.LFDNR, E.ORDNERLFDNR, E.STAMMLFDNR, "
                             "(SELECT P.IPARENTLFDNR FROM PRC_MAILBAUM_STAMM(E.ORDNERLFDNR) P) AS ROOT "
                             "FROM EMAILS E WHERE E.LFDNR <> 101 ORDER BY E.LFDNR")) {
      SCOPED_TRACE(r.at("LFDNR") + " in folder " + r.at("ORDNERLFDNR"));
      EXPECT_EQ(r.at("STAMMLFDNR"), r.at("ROOT"));
    }
  }
}

TEST_F(MailsTest, ArchivesOnlyWithTheAnswerAndThenTheirReferencesResolve) {
  TdmMailImport& m = Module(/*archive=*/true);
  m.ImportMails();
  const Row archived = MailWithSubject("Alt empfangen");
  EXPECT_EQ(Cols(archived, {"ORDNERLFDNR", "BENUTZERLFDNR"}), "0|9002");  // no default folder for archives
  EXPECT_EQ(Cols(MailWithSubject("Alt gesendet"), {"ORDNERLFDNR"}), "3");
  EXPECT_EQ(Value("SELECT LFDNRANTWORT FROM EMAILS WHERE BETREFF = 'Lieferschein'"), archived.at("LFDNR"));
  EXPECT_EQ(archived.at("LFDNRURSPRUNG"), Value("SELECT LFDNR FROM EMAILS WHERE BETREFF = 'Re: Angebot'"));
  const std::string log = ReadFile(linkLog_);
  EXPECT_EQ(log.find("LfdNrAntwort"), std::string::npos);
  EXPECT_NE(log.find("LfdNrWeiterleitung             777"), std::string::npos);
  EXPECT_EQ(m.Counter(TImportCounter::imcEMail), 8);
}

// Two e-mails of one old number: both are imported (references find the
// first), and the warning log names the number once per further e-mail.
TEST_F(MailsTest, DuplicateNumbersAreNamedAndEveryMailImported) {
  const auto dir = db_->folder() / "doppelt";
  std::filesystem::create_directories(dir);
  std::filesystem::copy(*source_ / "mail", dir, std::filesystem::copy_options::recursive);
  AppendRecords(dir, "MailEingang.DB",
                {{{"LfdNr", 10}, {"Ordner", "Posteingang"}, {"Benutzer", 1}, {"Betreff", "Zweite Zehn"},
                  {"Text", "doppelt"}, {"Format", "TXT"}}});
  Module(false, dir).ImportMails();
  EXPECT_EQ(Rows("SELECT LFDNR FROM EMAILS WHERE BETREFF = 'Zweite Zehn'").size(), 1u);
  EXPECT_EQ(Rows("SELECT LFDNR FROM EMAILS WHERE BETREFF = 'Angebot für Sie'").size(), 1u);
  const std::string warnings = LogText(RunLogKind::Warning);
  const std::string line =
      "EMAILS (10): LfdNr: die Nummer kommt in den Mailtabellen mehrfach vor; jede E-Mail wird importiert, Verweise "
      "auf die Nummer finden die erste\n";
  ASSERT_NE(warnings.find(line), std::string::npos) << warnings;
  EXPECT_EQ(warnings.find(line), warnings.rfind(line)) << "named once";
  EXPECT_EQ(warnings.find("mehrfach"), warnings.rfind("mehrfach")) << "no other number is named";
}

TEST_F(MailsTest, WithoutTheSortIndexFilesTheEstimateAndTheRowsAreTheSame) {
  auto run = [this](const std::filesystem::path& mailDir) {
    int estimate = -1;
    TdmMailImport& m = Module(false, mailDir);
    m.OnMaxProgress = [&](TdmMailImport&, TImportCounter c, int total) {
      if (c == TImportCounter::imcEMail) estimate = total;
    };
    m.ImportMails();
    std::vector<Row> rows = Mails();
    module_.reset();
    return std::make_pair(estimate, rows);
  };
  const auto indexed = run(*source_ / "mail");
  // All rows but the counter row and "\\hidden"; "\\archiv" counts.
  EXPECT_EQ(indexed.first, 8);

  const auto bare = *source_ / "bare";
  std::filesystem::create_directories(bare);
  for (const auto& e : std::filesystem::directory_iterator(*source_ / "mail")) {
    const std::string ext = e.path().extension().string();
    const bool secondaryIndex = ext.size() == 4 && (ext[1] == 'X' || ext[1] == 'Y' || ext[1] == 'x' || ext[1] == 'y');
    if (!secondaryIndex) std::filesystem::copy_file(e.path(), bare / e.path().filename());
  }
  {
    paradox::Table t(bare, "MailEingang.DB");
    ASSERT_TRUE(t.SecondaryIndexes().empty());
  }
  // A fresh target, so that the keys are drawn the same way.
  module_.reset();
  logs_.reset();
  reader_.reset();
  SetUp();
  const auto unindexed = run(bare);
  EXPECT_EQ(unindexed.first, indexed.first);
  EXPECT_EQ(unindexed.second, indexed.second);
}

}  // namespace
}  // namespace nv::testing
