// Open items, payments, bookkeeping records and tax rates end to end on the
// small sample installation (expected rows follow from
// tools/sample_install/ledger_tables.cpp), and bookkeeping on generated
// tables around the point where held rows are written.
#include <algorithm>

#include "paradox/table_writer.h"
#include "small_target.h"

namespace nv {
namespace {

using testing::Row;

class LedgerTest : public testing::SmallTargetTest {
 protected:
  std::string Doc(const std::string& art, const std::string& nr) {
    return DocumentKey(art, Blanks(12 - static_cast<int>(nr.size())) + nr);
  }
  std::vector<Row> OfDocument(const std::string& table, const std::string& art, const std::string& nr) {
    return Rows("SELECT * FROM " + table + " WHERE ART = '" + art + "' AND AUFTRAGLFDNR = " + Doc(art, nr));
  }
  int64_t Generator(const char* name) {
    return Count(std::string("SELECT GEN_ID(") + name + ", 0) FROM RDB$DATABASE");
  }
};

TEST_F(LedgerTest, OpenItemsKeepTheirKindDunningLevelAndCalendar) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  const std::initializer_list<const char*> cols = {"DATUM", "JAHR", "MONAT", "WOCHE", "QUARTAL", "KUNDENLFDNR",
                                                   "BETRAG", "UNEINBRINGLICH", "MAHNSTUFE", "MAHNDATUM2",
                                                   "MAHNDATUM4", "GEAENDERTVON"};
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OFFPOS WHERE ART = 'A'"), 3)
      << "the purchase number 5001 and the blank number are not sales items";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OFFPOS WHERE ART = 'B'"), 2) << "the sales number 10001 is no purchase";

  auto a1 = OfDocument("OFFPOS", "A", "10001");
  ASSERT_EQ(a1.size(), 1u);
  EXPECT_EQ(Cols(a1[0], cols), "15.01.2021|2021|1|2|1|" + AddressKey("K", "     101") +
                                   "|119|N|4|01.03.2021|01.05.2021|ADM")
      << "MahnDatum2 and MahnDatum4 give 4, not the copied 1; \"j\" is not \"J\"";
  EXPECT_NE(a1[0].at("LFDNR"), "7") << "the drawn key stays";
  EXPECT_GT(std::stoll(a1[0].at("LFDNR")), 1000000);

  auto a3 = OfDocument("OFFPOS", "A", "10003");
  ASSERT_EQ(a3.size(), 1u);
  EXPECT_EQ(Cols(a3[0], cols), "<null>|1899|12|52|4|" + AddressKey("K", "     103") + "|59,5|J|0|<null>|<null>|ADM")
      << "no DATUM: the zero date; no dunning date: level 0";

  auto a2 = OfDocument("OFFPOS", "A", "10002");
  ASSERT_EQ(a2.size(), 1u);
  EXPECT_EQ(Cols(a2[0], {"KUNDENLFDNR", "MAHNSTUFE", "UNEINBRINGLICH", "WOCHE"}), "<null>|5|N|53")
      << "unknown customer kept without partner";

  auto b1 = OfDocument("OFFPOS", "B", "5001");
  ASSERT_EQ(b1.size(), 1u);
  EXPECT_EQ(Cols(b1[0], {"KUNDENLFDNR", "MAHNSTUFE", "BEZAHLT"}), AddressKey("L", "     201") + "|2|100")
      << "a purchase item keeps its copied level";
  auto b2 = OfDocument("OFFPOS", "B", "10002");
  ASSERT_EQ(b2.size(), 1u) << "the purchase document of the number shared with a sales document";
  EXPECT_EQ(b2[0].at("KUNDENLFDNR"), AddressKey("L", "     101")) << "partner 101 is the supplier";

  EXPECT_EQ(ui_.panels[Panel::panOPAtr] + "/" + ui_.panels[Panel::panOPAtrAnz], "5/5") << "the blank row counts";

  // Nothing stays behind without a word.
  // An item whose document was not imported is a reference that found
  // nothing; one without a document number is left out.
  const auto discarded = LogLines(RunLogKind::Discarded);
  EXPECT_NE(std::find(discarded.begin(), discarded.end(), "OFFPOS (Offpos.db, Satz 4): ohne Belegnummer"),
            discarded.end());
  EXPECT_EQ(logs_->CountOf("OFFPOS", RunCount::Discarded), 1);
  const auto unknownDocuments = LogLines(RunLogKind::Unresolved);
  for (const char* line : {"OFFPOS (5001): Auftragnr = \"5001\" nicht gefunden",
                           "OFFPOS (10001): Auftragnr = \"10001\" nicht gefunden"})
    EXPECT_NE(std::find(unknownDocuments.begin(), unknownDocuments.end(), line), unknownDocuments.end()) << line;
  EXPECT_EQ(logs_->CountOf("OFFPOS", RunCount::Unresolved), 3) << "two documents and one partner";
  ASSERT_FALSE(ui_.boxes.empty());
  EXPECT_NE(ui_.boxes.back().text.find("Datensätze wurden nicht übernommen.\r\nSie stehen in " +
                                       logs_->PathOf(RunLogKind::Discarded).string()),
            std::string::npos)
      << "the closing message names the log: " << ui_.boxes.back().text;
  const auto unresolved = LogLines(RunLogKind::Unresolved);
  EXPECT_NE(std::find(unresolved.begin(), unresolved.end(), "OFFPOS (10002): Kundennr = \"999\" nicht gefunden"),
            unresolved.end());
  EXPECT_EQ(ui_.panels[Panel::panOPBst] + "/" + ui_.panels[Panel::panOPBstAnz], "3/3");
  EXPECT_NE(std::find(ui_.keys.begin(), ui_.keys.end(), "    10001"), ui_.keys.end()) << "four blanks before the key";
}

TEST_F(LedgerTest, PaymentsKeepTheirKindAndPaymentCalendar) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  const std::initializer_list<const char*> cols = {"ZAHLDATUM", "ZAHLJAHR",    "ZAHLMONAT", "ZAHLWOCHE",
                                                   "ZAHLQUARTAL", "KUNDENLFDNR", "BETRAG",    "SKONTO",
                                                   "BEMERKUNG",   "ANGELEGTAM",  "ANGELEGTVON"};
  EXPECT_EQ(Count("SELECT COUNT(*) FROM UMSATZ"), 4) << "5002 as a sale and the unknown 99999 are dropped";
  auto r1 = OfDocument("UMSATZ", "A", "10001");
  ASSERT_EQ(r1.size(), 1u);
  EXPECT_EQ(Cols(r1[0], cols), "04.01.2021|2021|1|1|1|" + AddressKey("K", "     101") +
                                   "|100|2,38|Überweisung, Skonto 2 % (€)|04.01.2021 10:30:00|HM");
  auto r5 = OfDocument("UMSATZ", "A", "10005");
  ASSERT_EQ(r5.size(), 1u);
  EXPECT_EQ(Cols(r5[0], cols), "30.12.2024|2024|12|1|4|" + AddressKey("K", "     108") + "|50|<null>|<null>|<null>|<null>")
      << "no audit columns of its own";
  auto r4 = OfDocument("UMSATZ", "A", "10004");
  ASSERT_EQ(r4.size(), 1u);
  EXPECT_EQ(Cols(r4[0], {"ZAHLDATUM", "ZAHLJAHR", "ZAHLMONAT", "ZAHLWOCHE", "ZAHLQUARTAL", "KUNDENLFDNR"}),
            "<null>|1899|12|52|4|<null>");
  auto p1 = OfDocument("UMSATZ", "B", "5002");
  ASSERT_EQ(p1.size(), 1u);
  EXPECT_EQ(Cols(p1[0], {"KUNDENLFDNR", "BETRAG", "SKONTO", "ZAHLWOCHE"}), AddressKey("L", "     101") + "|150|3|9");
  EXPECT_EQ(ui_.panels[Panel::panKunZahl] + "/" + ui_.panels[Panel::panLfrZahl], "4/2");
  EXPECT_EQ(logs_->CountOf("UMSATZ", RunCount::Unresolved), 2) << "5002 as a sale and the unknown 99999";
  EXPECT_EQ(logs_->CountOf("UMSATZ", RunCount::Discarded), 0);
}

TEST_F(LedgerTest, BookkeepingLinksSalesDocumentsOnlyAndDrawsNewKeys) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  const auto fibu = Rows("SELECT * FROM FIBU ORDER BY LFDNR");
  ASSERT_EQ(fibu.size(), 3u);
  const std::initializer_list<const char*> cols = {"AUFTRAGLFDNR", "BUCHUNGSDATUM", "BELEGNR", "KONTO", "GEGENKONTO",
                                                   "BETRAG",       "STEUERSATZ",    "BUCHTEXT", "ANGELEGTVON",
                                                   "GEAENDERTVON"};
  EXPECT_EQ(Cols(fibu[0], cols), Doc("A", "10001") + "|01.01.2021|RG10001|10101|8400|119|1|Rechnung 10001 Müller|HM|ADM")
      << "a copied audit column replaces the stamped one";
  EXPECT_EQ(Cols(fibu[1], cols), "<null>|03.01.2021|BE5001|3400|70201|250|1|Eingangsrechnung 5001|<null>|ADM")
      << "only a purchase document has this number: kept without link; the copied empty audit column "
         "replaces the stamped one too";
  EXPECT_EQ(Cols(fibu[2], {"AUFTRAGLFDNR", "BUCHTEXT"}), "<null>|Umbuchung Kasse");
  const auto unresolved = LogLines(RunLogKind::Unresolved);
  EXPECT_NE(std::find(unresolved.begin(), unresolved.end(), "FIBU (2): Auftragnr = \"5001\" nicht gefunden"),
            unresolved.end())
      << "named by its old record number";
  EXPECT_EQ(logs_->CountOf("FIBU", RunCount::Unresolved), 1) << "an empty number is no reference";
  for (const Row& r : fibu) EXPECT_GT(std::stoll(r.at("LFDNR")), 1000000) << "old Lfdnr values never arrive";

  const auto archive = Rows("SELECT * FROM FIBUARCHIV ORDER BY LFDNR");
  ASSERT_EQ(archive.size(), 2u);
  EXPECT_EQ(Cols(archive[0], {"AUFTRAGLFDNR", "BELEGNR", "ANGELEGTVON"}), Doc("A", "10003") + "|RG10003|JS");
  EXPECT_EQ(archive[1].at("AUFTRAGLFDNR"), Doc("A", "10002")) << "the sales document, not the purchase one";
  EXPECT_EQ(ui_.panels[Panel::panFibu] + "/" + ui_.panels[Panel::panFibuAnz] + " " +
                ui_.panels[Panel::panFibuArchiv] + "/" + ui_.panels[Panel::panFibuArchivAnz],
            "3/3 2/2");
}

TEST_F(LedgerTest, TaxRatesComeAcrossWithNewKeys) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  std::vector<std::string> rates;
  for (const Row& r : Rows("SELECT * FROM STSATZ ORDER BY STEUERSATZ")) {
    EXPECT_GT(std::stoll(r.at("LFDNR")), 1000000) << "the old Lfdnr does not survive the copy";
    rates.push_back(Cols(r, {"STEUERSATZ", "STEUERSATZEG", "STEUERSATZSONST", "BEZEICHNUNG", "STEUER", "GUELTIGAB",
                             "ANGELEGTVON"}));
  }
  EXPECT_EQ(rates, (std::vector<std::string>{"0|0|0|Steuerfrei|0|01.01.1990|ADM",
                                             "1|3|5|Normaler Satz 19 %|19|01.01.2007|ADM",
                                             "2|4|6|Ermäßigter Satz 7 %|7|01.07.1983|ADM"}));
  EXPECT_EQ(ui_.panels[Panel::panStSatz] + "/" + ui_.panels[Panel::panStSatzAnz], "3/3");
}

// A second run replaces what the first wrote; mode 16 touches none of it.
TEST_F(LedgerTest, RunsReplaceTheirTablesAndMailModeLeavesThem) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  ASSERT_EQ(RunFull(1, false), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OFFPOS"), 5) << "cache off finds the same documents";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM UMSATZ"), 4);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM FIBU") + Count("SELECT COUNT(*) FROM FIBUARCHIV"), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM STSATZ"), 3);

  const char* const tables[] = {"OFFPOS", "UMSATZ", "FIBU", "FIBUARCHIV", "STSATZ", "SETUP", "MAHNPARA",
                                "DRUCKFORMULAR"};
  std::map<std::string, int64_t> before;
  for (const char* t : tables) before[t] = Count(std::string("SELECT COUNT(*) FROM ") + t);
  const int64_t kunnr = Generator("GEN_KUNNR");
  ImportRun run(Engine(16), ui_);
  run.ReportError = [](const std::string& m) { ADD_FAILURE() << m; };
  ASSERT_EQ(run.RunFull(), ImportRun::Outcome::Done);
  for (const char* t : tables) EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + t), before[t]) << t;
  EXPECT_EQ(Generator("GEN_KUNNR"), kunnr);
}

// A missing source table ends the run with the table's message; open items
// are not deleted before their first table opens, payments are.
TEST_F(LedgerTest, MissingSourceTableStopsBeforeOrAfterTheDelete) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  const auto dir = std::filesystem::temp_directory_path() / ("nv-ledger-missing-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    void (InvoicingImport::*step)();
    const char* table;
    int64_t rowsAfter;
  };
  for (const Case& c : {Case{&InvoicingImport::ImportOP, "OFFPOS", 5}, Case{&InvoicingImport::ImportUmsatz, "UMSATZ", 0},
                        Case{&InvoicingImport::ImportFibu, "FIBU", 0}, Case{&InvoicingImport::ImportStSatz, "STSATZ", 0}}) {
    SCOPED_TRACE(c.table);
    InvoicingImport& engine = Engine(1);
    engine.MutableSettings().dataDir = dir;
    engine.PrepareLookups();
    try {
      (engine.*c.step)();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("konnte nicht geöffnet werden"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + c.table), c.rowsAfter);
  }
  std::filesystem::remove_all(dir);
}

// The 1001st row held writes the first batch: 1000 rows are written at the
// end only, 1001 once on the way. The held rows never carry the old keys.
TEST_F(LedgerTest, TheThousandAndFirstBookkeepingRowWritesTheFirstBatch) {
  const auto dir = std::filesystem::temp_directory_path() / ("nv-fibu-" + std::to_string(::getpid()));
  for (int rows : {1000, 1001, 2003}) {
    SCOPED_TRACE(rows);
    std::filesystem::create_directories(dir);
    for (const char* file : {"Fibu.db", "Fibuarchiv.db"}) {
      paradox::TableWriter w(dir, file, {{"Lfdnr", paradox::FieldType::Long, 0},
                                         {"Auftragnr", paradox::FieldType::Alpha, 12},
                                         {"Betrag", paradox::FieldType::Money, 0}});
      const int n = std::string(file) == "Fibu.db" ? rows : 3;
      for (int i = 1; i <= n; ++i) w.Append({paradox::FieldValue(i), paradox::FieldValue("10001"), paradox::FieldValue(i * 1.5)});
      w.Close();
    }
    InvoicingImport& engine = Engine(1);
    engine.PrepareLookups();
    engine.ImportAuftraege();
    engine.MutableSettings().dataDir = dir;
    const int pumpsBefore = ui_.pumps;
    engine.ImportFibu();
    EXPECT_EQ(ui_.pumps - pumpsBefore, rows / 1001) << "one flush per 1001 rows held";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FIBU"), rows);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FIBU WHERE LFDNR <= 1000000"), 0);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT LFDNR) FROM FIBU"), rows);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FIBU WHERE AUFTRAGLFDNR = " + Doc("A", "10001")), rows);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FIBUARCHIV"), 3);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace nv
