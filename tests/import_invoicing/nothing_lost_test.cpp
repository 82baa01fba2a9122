// Every value of the old data arrives or is named: references that find
// nothing, duplicate and over-long numbers, over-long group names, with the
// small sample installation and copies of it changed by the Paradox writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>

#include "paradox/table.h"
#include "paradox/table_writer.h"
#include "platform/tdatetime.h"
#include "appended_records.h"
#include "small_target.h"

namespace nv {
namespace {

namespace px = nv::paradox;
namespace fs = std::filesystem;

class NothingLostTest : public testing::SmallTargetTest {
 protected:
  // A copy of the small installation's data folder.
  fs::path CopyOfData(const std::string& name) {
    const fs::path dir = db_->folder() / name;
    fs::create_directories(dir);
    fs::copy(report_->DataDirectory, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
  }

  static void AppendRecords(const fs::path& dir, const std::string& file,
                            const std::vector<std::map<std::string, px::FieldValue>>& extra,
                            const std::map<std::string, int>& widths = {}) {
    testing::AppendRecords(dir, file, extra, widths);
  }

  ImportRun::Outcome RunOn(const fs::path& dataDir, int mode, bool cache) {
    Engine(mode, cache);
    engine_->MutableSettings().dataDir = dataDir;
    ImportRun run(*engine_, ui_);
    run.ReportError = [](const std::string& m) { ADD_FAILURE() << m; };
    return run.RunFull();
  }
};

// On the small installation every reference that finds nothing is named
// with table, the record's key, field and value, and counted per table;
// what is written stays as it was.
TEST_F(NothingLostTest, UnresolvedReferencesAreNamedAndCounted) {
  ASSERT_EQ(RunFull(17), ImportRun::Outcome::Done);
  std::vector<std::string> lines = LogLines(RunLogKind::Unresolved);
  std::sort(lines.begin(), lines.end());
  // Numbers stored unaligned ("2", "102") are not found by the aligned
  // lookups; unknown numbers (99, 999, 998, ...) are not found at all.
  // Records read by ranges of their parent's number that no parent reads
  // (contact persons of no address or of an address stored otherwise, a
  // position of no document, a price of no article) are named too.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ADRESSEN (102): NrZweitadresse = \"999\" nicht gefunden",
                       "ADRESSEN (102): VertreterNr = \"2\" nicht gefunden",
                       "ADRESSEN (103): VertreterNr = \"99\" nicht gefunden",
                       "ANSPRECH (K 102;1): Nr = \"     102\" nicht gefunden",
                       "ANSPRECH (K 999;1): Nr = \"     999\" nicht gefunden",
                       "ARTIKEL (A-100): LetzteBestellungNr = \"10001\" nicht gefunden",
                       "ARTIKEL (K-7): LetzteBestellungNr = \"9999\" nicht gefunden",
                       "ARTIKEL (K-7): LieferantNr = \"999\" nicht gefunden",
                       "ARTIKELPREISE (42;     999): Kundennr = \"     999\" nicht gefunden",
                       "ARTIKELPREISE (4711;     101): Artikelnr = \"4711\" nicht gefunden",
                       "ARTSTLST (0815;K-7): OArtikelNr = \"0815\" nicht gefunden",
                       "ARTSTLST (42;4711): ArtikelNr = \"4711\" nicht gefunden",
                       "ATRPOS (A 10001;4): Artikelnr = \"4711\" nicht gefunden",
                       "ATRPOS (A 99999;1): Auftragnr = \"99999\" nicht gefunden",
                       "AUFTRAG (A 10002): Kundennr = \"999\" nicht gefunden",
                       "AUFTRAG (A 10005): FortgefuehrtNr = \"5001\" nicht gefunden",
                       "AUFTRAG (B 10002): Kundennr = \"203\" nicht gefunden",
                       "AUFTRAG (B 5001): UrsprungNr = \"10001\" nicht gefunden",
                       "FIBU (2): Auftragnr = \"5001\" nicht gefunden",
                       "GRZUORD (102;Newsletter): Nr = \"102\" nicht gefunden",
                       "GRZUORD (999;VIP): Nr = \"     999\" nicht gefunden",
                       "KONTAKTE (K 998): Nr = \"     998\" nicht gefunden",
                       "KONTAKTE (X 101): Nr = \"     101\" nicht gefunden",
                       "KONTAKTE (l 101): Nr = \"     101\" nicht gefunden",
                       "KUNLIEF (103;999): NrZweitAdresse = \"999\" nicht gefunden",
                       "OFFPOS (10001): Auftragnr = \"10001\" nicht gefunden",
                       "OFFPOS (10002): Kundennr = \"999\" nicht gefunden",
                       "OFFPOS (5001): Auftragnr = \"5001\" nicht gefunden",
                       "UMSATZ (5002): Auftragnr = \"5002\" nicht gefunden",
                       "UMSATZ (99999): Auftragnr = \"99999\" nicht gefunden",
                   }));
  const std::map<std::string, int64_t> perTable = {
      {"ADRESSEN", 3}, {"ANSPRECH", 2}, {"ARTIKEL", 3}, {"ARTIKELPREISE", 2}, {"ARTSTLST", 2},
      {"ATRPOS", 2},   {"AUFTRAG", 4},  {"GRZUORD", 2}, {"KONTAKTE", 3},      {"KUNLIEF", 1},
      {"FIBU", 1},     {"OFFPOS", 3},   {"UMSATZ", 2}};
  for (const auto& [table, n] : perTable) EXPECT_EQ(logs_->CountOf(table, RunCount::Unresolved), n) << table;
  EXPECT_EQ(logs_->Total(RunCount::Unresolved), 30);
}

// A customer stored with its number as typed ("130") is not found by the
// aligned lookup of the second pass: its delivery address stays empty, as
// before, and the log names it. A refused customer has no row to link and is
// named only in the reject log.
TEST_F(NothingLostTest, DeliveryAddressOfAnUnalignedCustomerIsNamed) {
  for (bool cache : {true, false}) {
    SCOPED_TRACE(cache ? "cache on" : "cache off");
    SetUp();
    const fs::path data = CopyOfData(cache ? "zweit-mit" : "zweit-ohne");
    AppendRecords(data, "Kunden.db",
                  {{{"Nr", "130"}, {"NAME", "Ungerade Nummer"}, {"NrZweitadresse", "105"}},
                   {{"Nr", "     131"}, {"NAME", "Gerade Nummer"}, {"NrZweitadresse", "105"}},
                   {{"Nr", "123456789"}, {"NAME", "Zu lange Nummer"}, {"NrZweitadresse", "105"}}},
                  {{"Nr", 12}});
    ASSERT_EQ(RunOn(data, 1, cache), ImportRun::Outcome::Done);

    const std::string second = AddressKey("K", "     105");
    EXPECT_EQ(Value("SELECT LFDNRZWEITADRESSE FROM ADRESSEN WHERE NR = '130'"), "<null>") << "written as before";
    EXPECT_EQ(Value("SELECT LFDNRZWEITADRESSE FROM ADRESSEN WHERE NR = '     131'"), second);
    const auto unresolved = LogLines(RunLogKind::Unresolved);
    EXPECT_EQ(std::count(unresolved.begin(), unresolved.end(), "ADRESSEN (130): Nr = \"130\" nicht gefunden"), 1);
    EXPECT_EQ(std::count_if(unresolved.begin(), unresolved.end(),
                            [](const std::string& l) { return l.find("123456789") != std::string::npos; }),
              0)
        << "the refused customer is in the reject log only";
    EXPECT_EQ(logs_->CountOf("ADRESSEN", RunCount::Refused), 1);
  }
}

// The counts separate new rows from rows a second pass changed, and match
// what the database holds.
TEST_F(NothingLostTest, InsertedAndUpdatedRowsAreCountedApart) {
  ASSERT_EQ(RunFull(17), ImportRun::Outcome::Done);
  struct Case {
    const char* table;
    const char* updatedWhere;  // rows a second pass gives a link
  };
  const Case cases[] = {
      {"ADRESSEN", "LFDNRZWEITADRESSE IS NOT NULL"},
      {"ARTIKEL", "LETZTEBESTELLUNGLFDNR IS NOT NULL"},
      {"AUFTRAG", "FORTGEFUEHRTLFDNR IS NOT NULL OR (URSPRUNGLFDNR IS NOT NULL AND URSPRUNGLFDNR <> LFDNR)"},
      {"ATRPOS", nullptr},
      {"GRZUORD", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(logs_->CountOf(c.table, RunCount::Inserted), Count(std::string("SELECT COUNT(*) FROM ") + c.table));
    const int64_t updated =
        c.updatedWhere ? Count(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE " + c.updatedWhere) : 0;
    EXPECT_EQ(logs_->CountOf(c.table, RunCount::Updated), updated);
  }
  EXPECT_GT(logs_->CountOf("ARTIKEL", RunCount::Updated), 0) << "the fixture has a second pass to count";
  EXPECT_EQ(logs_->Pending(), 0) << "everything applied was committed";
}

// Two customers with one number are both imported and named; a number longer
// than ADRESSEN.NR refuses its row instead of merging with another customer,
// and its group assignment is named as discarded; a group name longer than
// KURZBEZ gives one group, with the cache on or off.
TEST_F(NothingLostTest, DuplicateAndOverLongNumbersAndGroupNames) {
  const std::string longGroup = "Teilnehmer der Hausmesse im Fruehjahr 2009 (Stand B)";  // 52 characters
  ASSERT_GT(longGroup.size(), 40u);
  for (bool cache : {true, false}) {
    SCOPED_TRACE(cache ? "cache on" : "cache off");
    SetUp();
    const fs::path data = CopyOfData(cache ? "mit" : "ohne");
    AppendRecords(data, "Kunden.db",
                  {{{"Nr", "     106"}, {"NAME", "Zweite Gemeinde"}},
                   {{"Nr", "123456789"}, {"NAME", "Zu lange Nummer"}, {"Gruppe", "VIP"}},
                   {{"Nr", "12345678"}, {"NAME", "Passt genau"}},
                   {{"Nr", "     120"}, {"NAME", "Erster Messegast"}, {"Gruppe", longGroup}},
                   {{"Nr", "     121"}, {"NAME", "Zweiter Messegast"}, {"Gruppe", longGroup}}},
                  {{"Nr", 12}});
    ASSERT_EQ(RunOn(data, 17, cache), ImportRun::Outcome::Done);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN WHERE ART = 'K' AND NR = '     106'"), 2) << "both are imported";
    const auto warnings = LogLines(RunLogKind::Warning);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "Kunden.db (106): Nr: die Nummer kommt in der Tabelle mehrfach vor; jeder Datensatz wird "
                         "importiert"),
              1);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN WHERE NAME = 'Zu lange Nummer'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN WHERE NR = '12345678'"), 1);
    EXPECT_EQ(logs_->CountOf("ADRESSEN", RunCount::Refused), 1);
    const auto refused = LogLines(RunLogKind::Refused);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused[0].rfind("Abgewiesen: ADRESSEN (LFDNR=", 0), 0u) << refused[0];
    EXPECT_NE(refused[0].find("NR=123456789): Der Wert \"123456789\" ist länger als die Spalte NR (8 Zeichen)"),
              std::string::npos)
        << refused[0];
    EXPECT_EQ(LogLines(RunLogKind::Discarded),
              (std::vector<std::string>{"GRZUORD (123456789;VIP): die Adresse K 123456789 wurde abgewiesen",
                                        "OFFPOS (Offpos.db, Satz 4): ohne Belegnummer"}));
    const auto cuts = LogLines(RunLogKind::Cut);
    EXPECT_TRUE(std::none_of(cuts.begin(), cuts.end(),
                             [](const std::string& l) { return l.find(": NR auf") != std::string::npos; }))
        << "a key is never cut";

    const std::string stored = longGroup.substr(0, 40);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GRUPPEN WHERE KURZBEZ = '" + stored + "'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GRZUORD Z JOIN GRUPPEN G ON G.LFDNR = Z.GRUPPELFDNR WHERE G.KURZBEZ = '" +
                    stored + "'"),
              2);
    EXPECT_EQ(std::count(cuts.begin(), cuts.end(),
                         "GRUPPEN (" + longGroup + "): KURZBEZ auf 40 Zeichen gekürzt, Länge 52"),
              1)
        << "named by the group's own name, once";
  }
}

// Value damage planted in a copy of the small installation: dates outside
// 1900 to 2500, duplicate article and document numbers, amounts beyond their
// column's declared digits; the fixture's contact person of no address. The run
// ends as done, every planted value is named in a log, and what the rule
// keeps out stays out.
TEST_F(NothingLostTest, PlantedValueDamageIsNamedAndTheRunEnds) {
  const fs::path data = CopyOfData("schaden");
  AppendRecords(data, "Kunden.db",
                {{{"Nr", "     130"}, {"NAME", "Alte Aenderung"},
                  {"GeaendertAm", px::FieldValue::DateTime(EncodeDate(1850, 1, 1))}},
                 {{"Nr", "     131"}, {"NAME", "Spaete Aenderung"},
                  {"GeaendertAm", px::FieldValue::DateTime(EncodeDate(2600, 6, 1))}}});
  AppendRecords(data, "Artikel.db", {{{"Artikelnr", "42"}, {"Bezeichnung", "Zweiter Hammer"}}});
  AppendRecords(data, "Auftrag.db", {{{"Auftragnr", "10002"}, {"Name", "Zweiter Beleg"}}});
  AppendRecords(data, "Offpos.db", {{{"Auftragnr", "10003"}, {"Betrag", 1e15}, {"Bezahlt", 7.75}}});
  AppendRecords(data, "Umsatz.db", {{{"Auftragnr", "10003"}, {"Betrag", -2.5e14}, {"Skonto", 7.75}}});
  AppendRecords(data, "StSatz.db", {{{"Lfdnr", 9}, {"Steuersatz", "9"}, {"Bezeichnung", "Kaputt"}, {"Steuer", 1e12}}});

  ASSERT_EQ(RunOn(data, 1, true), ImportRun::Outcome::Done);

  const auto warnings = LogLines(RunLogKind::Warning);
  const auto unresolved = LogLines(RunLogKind::Unresolved);
  const auto has = [](const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  const std::string out = "; der Wert wurde nicht übernommen";
  const std::string twice = ": die Nummer kommt in der Tabelle mehrfach vor; jeder Datensatz wird importiert";
  for (const std::string& line :
       {"Kunden.db (130): GeaendertAm: Datum 01.01.1850 liegt außerhalb der Jahre 1900 bis 2500" + out,
        "Kunden.db (131): GeaendertAm: Datum 01.06.2600 liegt außerhalb der Jahre 1900 bis 2500" + out,
        "Artikel.db (42): Artikelnr" + twice, "Auftrag.db (10002): Auftragnr" + twice,
        "Offpos.db (10003): Betrag: Der Wert 1e+15 passt nicht in die Spalte BETRAG: erlaubt sind höchstens 13 Stellen "
        "vor dem Komma (NUMERIC(15,2))" + out,
        "Umsatz.db (10003): Betrag: Der Wert -250000000000000 passt nicht in die Spalte BETRAG: erlaubt sind höchstens 13 "
        "Stellen vor dem Komma (NUMERIC(15,2))" + out,
        "StSatz.db (9): Steuer: Der Wert 1000000000000 passt nicht in die Spalte STEUER: erlaubt sind höchstens 11 "
        "Stellen vor dem Komma (NUMERIC(15,4))" + out})
    EXPECT_EQ(has(warnings, line), 1) << line;
  EXPECT_EQ(has(unresolved, "ANSPRECH (K 999;1): Nr = \"     999\" nicht gefunden"), 1);
  EXPECT_TRUE(std::none_of(warnings.begin(), warnings.end(),
                           [](const std::string& l) { return l.find("(ohne Schlüssel)") != std::string::npos; }))
      << "every warning names its record";

  // What is written: the rows arrive without the values their columns
  // cannot take; duplicates arrive both.
  EXPECT_EQ(Value("SELECT GEAENDERTAM FROM ADRESSEN WHERE NR = '     130'"), "<null>");
  EXPECT_EQ(Value("SELECT GEAENDERTAM FROM ADRESSEN WHERE NR = '     131'"), "<null>");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTIKEL WHERE ARTIKELNR = '" + Blanks(18) + "42'"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUFTRAG WHERE ART = 'A' AND AUFTRAGNR = '" + Blanks(7) + "10002'"), 2);
  EXPECT_EQ(Value("SELECT BETRAG FROM OFFPOS WHERE BEZAHLT = 7.75"), "<null>");
  EXPECT_EQ(Value("SELECT BETRAG FROM UMSATZ WHERE SKONTO = 7.75"), "<null>");
  EXPECT_EQ(Value("SELECT STEUER FROM STSATZ WHERE BEZEICHNUNG = 'Kaputt'"), "<null>");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ANSPRECH WHERE NAME = 'Verwaist'"), 0) << "kept out, only named";
}

// A date outside the format's range in a field the step reads itself is an
// unreadable value: the record is imported without it and named once.
TEST_F(NothingLostTest, UnreadableDatesDoNotEndTheRun) {
  struct Case {
    const char* name;
    TDateTime day;
  };
  const Case cases[] = {{"day 0", -693594.0}, {"negative day", -693594.0 - 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const fs::path data = CopyOfData(c.name[0] == 'd' ? "tag0" : "negativ");
    AppendRecords(data, "Kontakte.db",
                  {{{"Art", "K"}, {"Nr", "     105"}, {"ID", 99}, {"Datum", px::FieldValue::DateTime(c.day)},
                    {"Name", "Kaputtes Datum"}, {"KontaktArt", "Telefonat"}}});
    ASSERT_EQ(RunOn(data, 1, true), ImportRun::Outcome::Done);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM KONTAKTE WHERE NAME = 'Kaputtes Datum'"), 1) << "the contact arrives";
    const auto warnings = LogLines(RunLogKind::Warning);
    const auto named = std::count_if(warnings.begin(), warnings.end(), [](const std::string& l) {
      return l.rfind("Kontakte.db (105): Datum nicht lesbar: ", 0) == 0;
    });
    EXPECT_EQ(named, 1);
    EXPECT_EQ(logs_->CountOf("Kontakte.db", RunCount::Unreadable), 1);
  }
}

}  // namespace
}  // namespace nv
