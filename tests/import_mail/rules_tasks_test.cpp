// Mail rules and tasks on the small mail content, end to end into an
// embedded target.
#include "mail_steps_fixture.h"

namespace nv::testing {
namespace {

using RulesTasksTest = MailStepsTest;

TEST_F(RulesTasksTest, RulesGetCodesPositionsPerUserAndTheirFilter) {
  TdmMailImport& m = Module();
  m.ImportMailRules();
  const std::string kunden = FolderKey(7, "Kunden", kUser1);
  ASSERT_FALSE(kunden.empty());

  const auto rules = Rows("SELECT * FROM MAILREGELN ORDER BY LFDNR");
  std::vector<std::string> got;
  for (const Row& r : rules) got.push_back(Cols(r, {"BEZEICHNUNG", "BENUTZERLFDNR", "POS", "AKTION1", "AKTION2",
                                                   "HEADERFLAG", "AUSSPRUNG"}));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Mailregel 1|9001|1|1|" + kunden + "|J|J",  // MOVE_TO: the folder's key, created
                     "Mailregel 2|9002|1|3|<null>|J|J",              // DELETE: no argument
                     "Mailregel 3|9001|2|6|Bin weg.|N|J",            // AUTORESPOND keeps its text; "Text" is no header
                     "Mailregel 4|9001|3|0|chef|J|J",                // unknown action word: 0, text kept
                     "Mailregel 5|9002|2|2|<null>|N|J",              // DO_TRASH; "Anlagen" is no header
                 }));

  const auto filters = Rows("SELECT F.*, R.BEZEICHNUNG FROM MAILREGELFLT F JOIN MAILREGELN R ON R.LFDNR = F.REGELLFDNR "
                            "ORDER BY F.LFDNR");
  got.clear();
  for (const Row& r : filters) got.push_back(Cols(r, {"BEZEICHNUNG", "SCHLUESSEL", "WERT", "POS", "VERKNUEPFUNG"}));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Mailregel 1|5|Rechnung|1|U",
                     "Mailregel 2|6|1|1|U",  // priority "a"
                     "Mailregel 3|256|Urlaub|1|U",
                     "Mailregel 4|7|2|1|U",  // confidentiality "C"
                     "Mailregel 5|257|*.exe|1|U",
                 }));
  // The rule's key is drawn before its condition's.
  for (const Row& r : Rows("SELECT F.LFDNR, F.REGELLFDNR FROM MAILREGELFLT F"))
    EXPECT_LT(std::stoi(r.at("REGELLFDNR")), std::stoi(r.at("LFDNR")));

  EXPECT_EQ(m.Counter(TImportCounter::imcMailRules), 5);
  EXPECT_NE(LogText(RunLogKind::Unresolved).find("MAILREGELN (Von;spam@example.com;9): Benutzer = \"9\" nicht gefunden"), std::string::npos);
  EXPECT_NE(LogText(RunLogKind::Warning).find("WEITERLEITEN"), std::string::npos);
}

TEST_F(RulesTasksTest, MissingRuleTableSkipsTheStepWithItsMessage) {
  reader_->ExecSQL("DROP TABLE MAILREGELFLT");
  TdmMailImport& m = Module();
  m.ImportMailRules();
  EXPECT_EQ(keys_, (std::vector<std::string>{"", "Zieltabelle nicht gefunden!"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILREGELN"), 0);
}

TEST_F(RulesTasksTest, TasksBecomeEventPairsWithStartTimesAndLinks) {
  TdmMailImport& m = Module();
  m.ImportTasks();

  const auto events = Rows("SELECT * FROM EVENTDETAILS ORDER BY LFDNR");
  ASSERT_EQ(events.size(), 4u);  // 3 ("abc" is no user abbreviation) and 6 (unknown "ZZ") are skipped
  const Row& t1 = events[0];
  EXPECT_EQ(Cols(t1, {"SUBJECT", "STARTDATE", "STARTTIME", "STARTDATETIME", "PRIVATE", "NAME", "AP", "CREATEDBY",
                      "OWNEDBY", "STATUS", "PRIORITY", "NOTES", "EVENTKIND", "DURATIONMINUTES", "FREIFELD1",
                      "FREIFELD2", "FREIFELD3"}),
            "Angebot nachfassen|17.03.2009|14:30:00|17.03.2009 14:30:00|T|Müller|Frau Müller|ABC|MÜL|nb|1|"
            "Preis 1.250 €|1|30|F1|F2|F3");
  EXPECT_NE(t1.at("CREATEDON"), "<null>");
  EXPECT_EQ(Cols(events[1], {"SUBJECT", "STARTDATE", "STARTTIME", "STARTDATETIME", "PRIVATE", "STATUS", "PRIORITY",
                             "NOTES", "DURATIONMINUTES"}),
            "Ohne Zeit|18.03.2009|<null>|18.03.2009|F|erledigt|3|<null>|<null>");
  // A time text that is no time keeps its text; the day starts at midnight.
  EXPECT_EQ(Cols(events[2], {"STARTTIME", "STARTDATETIME"}), "14.30:00|20.03.2009");
  EXPECT_NE(LogText(RunLogKind::Warning).find("14.30"), std::string::npos);
  EXPECT_EQ(Cols(events[3], {"STARTDATE", "STARTTIME", "STARTDATETIME"}), "<null>|08:00:00|<null>");

  // One item per event with the same GUID.
  const auto items = Rows("SELECT I.*, D.LFDNR AS EVENT FROM EVENTITEMS I JOIN EVENTDETAILS D ON D.EVENTID = I.EVENTID "
                          "ORDER BY I.LFDNR");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(Cols(items[0], {"EVENT", "EVENTDATE", "ISRECURRING", "RESOURCEID", "ENDDATE"}),
            t1.at("LFDNR") + "|17.03.2009|F|<null>|<null>");
  EXPECT_EQ(Cols(items[3], {"EVENTDATE"}), "<null>");
  for (const Row& e : events) {
    const std::string& id = e.at("EVENTID");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id.find_first_of("{}"), std::string::npos);
  }
  EXPECT_NE(events[0].at("EVENTID"), events[1].at("EVENTID"));

  // Task 1 links to its customer address and contact; task 2's customer is none.
  const auto links = Rows("SELECT * FROM AUFGABENZUORD ORDER BY LFDNR");
  std::vector<std::string> got;
  for (const Row& r : links) got.push_back(Cols(r, {"AUFGABENLFDNR", "ZIELLFDNR", "ZIELTYP", "MASTER"}));
  EXPECT_EQ(got, (std::vector<std::string>{t1.at("LFDNR") + "|5101|10|1", t1.at("LFDNR") + "|7001|50|0"}));
  EXPECT_EQ(m.TaskMap.GetIntValue("1"), std::stoi(t1.at("LFDNR")));
  EXPECT_EQ(m.TaskMap.GetIntValue("3"), 0);
  const std::string unresolved = LogText(RunLogKind::Unresolved);
  EXPECT_NE(unresolved.find("     999"), std::string::npos);
  EXPECT_NE(unresolved.find("ZZ"), std::string::npos);
  EXPECT_EQ(m.Counter(TImportCounter::imcTask), 4);
}

}  // namespace
}  // namespace nv::testing
