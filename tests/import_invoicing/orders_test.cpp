// Sales and purchase documents with their positions and links, and each
// article's last purchase order, end to end on the small sample installation
// (expected rows follow from tools/sample_install/small_fixture.cpp) and on a
// generated one large enough to cross the points where pending rows are
// written.
#include <algorithm>

#include "sample_install/generated_data.h"
#include "small_target.h"

namespace nv {
namespace {

using testing::Row;

class OrdersTest : public testing::SmallTargetTest {
 protected:
  std::string Doc(const std::string& art, const std::string& nr) { return DocumentKey(art, Blanks(12 - static_cast<int>(nr.size())) + nr); }
  Row Header(const std::string& art, const std::string& nr) { return One("SELECT * FROM AUFTRAG WHERE LFDNR = " + Doc(art, nr)); }
  std::vector<std::string> Positions(const std::string& key) {
    std::vector<std::string> out;
    for (const Row& r : Rows("SELECT * FROM ATRPOS WHERE AUFTRAGLFDNR = " + key + " ORDER BY LFDNR"))
      out.push_back(Cols(r, {"POS", "ART", "ARTIKELNR", "ARTIKELLFDNR", "BEZEICHNUNG", "MENGE", "JAHR", "MONAT",
                             "WOCHE", "QUARTAL", "POSITIONBUCHEN", "POSITIONANZEIGEN", "PREISANZEIGEN"}));
    return out;
  }
};

const std::initializer_list<const char*> kCalendar = {"DATUM", "JAHR", "MONAT", "WOCHE", "QUARTAL"};
const std::initializer_list<const char*> kFlags = {"SAMMELRECHNUNG", "OPANGELEGT", "GEBUCHT", "ERLEDIGT",
                                                   "ALSBEZAHLTGEBUCHT", "PROVISIONFEST", "PROVISIONBEZAHLT",
                                                   "ATRTYP1", "ATRTYP2", "ATRTYP3", "ATRTYP4", "ATRTYP5", "ATRTYP6"};
const std::initializer_list<const char*> kLinks = {"URSPRUNGLFDNR", "FORTGEFUEHRTLFDNR"};

TEST_F(OrdersTest, SalesDocumentsHeadersPositionsAndLinks) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUFTRAG WHERE ART = 'A'"), 6) << "the blank number is skipped";
  const std::string s1 = Doc("A", "10001"), s2 = Doc("A", "10002"), s3 = Doc("A", "10003"), s4 = Doc("A", "10004"),
                    s5 = Doc("A", "10005"), s6 = Doc("A", "10006");

  // 10001: 1 January 2021 lies in ISO week 53 (of 2020); the year is the calendar year.
  const Row h1 = Header("A", "10001");
  EXPECT_EQ(Cols(h1, kCalendar), "01.01.2021|2021|1|53|1");
  EXPECT_EQ(Cols(h1, {"AUFTRAGNR", "AUFTRAGART", "ENDBETRAG", "ENDBETRAGSKONTIERBAR"}), "       10001|4|119|119");
  EXPECT_EQ(Cols(h1, {"KUNDENLFDNR", "LFDNRZWEITADRESSE", "VERTRETERLFDNR"}),
            AddressKey("K", "     101") + "|" + AddressKey("K", "     105") + "|" + AddressKey("M", "       1"));
  EXPECT_EQ(Cols(h1, {"ANREDE", "VORNAME", "NAME", "NAME2", "NAME3", "STRASSE", "LAND", "PLZ", "ORT"}),
            "Herrn|Klaus|Müller|<null>|<null>|Königstraße 12|Deutschland|70173|Stuttgart")
      << "the customer's address replaces the copied one, even where it is empty; ANREDE stays";
  EXPECT_EQ(Cols(h1, kFlags), "N|J|N|J|J|N|N|N|J|N|J|N|N");
  EXPECT_EQ(Cols(h1, kLinks), s1 + "|" + s3) << "own number as origin; continuation in the second pass";
  EXPECT_EQ(h1.at("ZAHLBEDINGUNGEN"), "14 Tage 2 % Skonto, 30 Tage netto");
  EXPECT_EQ(h1.at("BEMERKUNG"), "Lieferung frei Haus.\r\nRabatt 5 € gewährt.");

  // 31 December 2020: week 53 as well; unknown customer keeps the copied name.
  const Row h2 = Header("A", "10002");
  EXPECT_EQ(Cols(h2, kCalendar), "31.12.2020|2020|12|53|4");
  EXPECT_EQ(Cols(h2, {"AUFTRAGART", "KUNDENLFDNR", "NAME", "ORT", "ERLEDIGT"}), "1|<null>|Laufkunde|Köln|N");
  EXPECT_EQ(Cols(h2, kLinks), "<null>|<null>");

  const Row h3 = Header("A", "10003");
  EXPECT_EQ(Cols(h3, kCalendar), "15.03.2021|2021|3|11|1");
  EXPECT_EQ(Cols(h3, {"AUFTRAGART", "ATRTYP5", "ERLEDIGT", "GEBUCHT", "NAME", "NAME2"}),
            "3|J|N|J|Bäckerei Weiß GmbH & Co. KG|Filiale Süd");
  EXPECT_EQ(Cols(h3, kLinks), s1 + "|<null>");

  // No date: the zero date 30 December 1899.
  const Row h4 = Header("A", "10004");
  EXPECT_EQ(Cols(h4, kCalendar), "<null>|1899|12|52|4");
  EXPECT_EQ(Cols(h4, {"AUFTRAGART"}), "6");
  EXPECT_EQ(Cols(h4, kLinks), s5 + "|<null>") << "origin later in the table";

  // 30 December 2024: ISO week 1 (of 2025), still the year 2024.
  const Row h5 = Header("A", "10005");
  EXPECT_EQ(Cols(h5, kCalendar), "30.12.2024|2024|12|1|4");
  EXPECT_EQ(Cols(h5, {"AUFTRAGART", "KUNDENLFDNR"}), "9|" + AddressKey("K", "     108"));
  EXPECT_EQ(Cols(h5, kLinks), s5 + "|<null>") << "\"5001\" is no sales document";

  // 1850: DATUM is not copied, the calendar columns follow the date as read.
  EXPECT_EQ(Cols(Header("A", "10006"), kCalendar), "<null>|1850|6|24|2");

  // Positions through the document's range; subtotal marks exact and case-sensitive.
  const std::string a42 = ArticleKey(Blanks(18) + "42");
  const std::string c1 = "|2021|1|53|1|J|J|J";
  EXPECT_EQ(Positions(s1), (std::vector<std::string>{
                               "1|Pos|" + Blanks(18) + "42|" + a42 + "|Hammer 500 g|2" + c1,
                               "2|ZSB||<null>|#ZWB|<null>" + c1,
                               "0|Pos||<null>|#zs|<null>" + c1,
                               "4|Pos|" + Blanks(16) + "4711|<null>|Unbekannter Artikel|1" + c1,
                               "5|Pos|A-100|" + ArticleKey("A-100") + "|Kabeltrommel 25 m|1" + c1,
                           }));
  const std::string c2 = "|2020|12|53|4|J|J|J";
  EXPECT_EQ(Positions(s2), (std::vector<std::string>{"1|ZS||<null>|#Z|<null>" + c2, "2|ZS||<null>|#ZS|<null>" + c2,
                                                     "3|Pos||<null>|#ZSumme|<null>" + c2,
                                                     "4|Pos||<null>|#zwb|<null>" + c2}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ATRPOS P JOIN AUFTRAG A ON A.LFDNR = P.AUFTRAGLFDNR WHERE A.ART = 'A'"), 9)
      << "the position of the unknown document 99999 is not imported";
  const Row pos = One("SELECT EINZELPREIS, GESAMTPREIS, EINHEIT, STEUERSATZ FROM ATRPOS WHERE POS = 1 AND AUFTRAGLFDNR = " + s1);
  EXPECT_EQ(Cols(pos, {"EINZELPREIS", "GESAMTPREIS", "EINHEIT", "STEUERSATZ"}), "19,9|39,8|Stk|1");

  EXPECT_EQ(Cols(Row{{"a", ui_.panels[Panel::panAtr]}, {"b", ui_.panels[Panel::panAtrAnz]},
                     {"c", ui_.panels[Panel::panAtrpos]}, {"d", ui_.panels[Panel::panAtrposAnz]}},
                 {"a", "b", "c", "d"}),
            "7|7|9|10");
  EXPECT_NE(std::find(ui_.keys.begin(), ui_.keys.end(), "10001;2"), ui_.keys.end());
  EXPECT_NE(std::find(ui_.keys.begin(), ui_.keys.end(), "10001;"), ui_.keys.end()) << "position without POS";
  EXPECT_NE(std::find(ui_.passLabels.begin(), ui_.passLabels.end(), PassLabel::lblAtrPass), ui_.passLabels.end());
}

TEST_F(OrdersTest, PurchaseDocumentsLinkOnlyWithinTheirKind) {
  ASSERT_EQ(RunFull(17), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUFTRAG WHERE ART = 'B'"), 4);
  const std::string p10002 = Doc("B", "10002"), p5001 = Doc("B", "5001"), p5002 = Doc("B", "5002");

  const Row b1 = Header("B", "5001");
  EXPECT_EQ(Cols(b1, kCalendar), "03.01.2021|2021|1|53|1") << "a Sunday still in week 53";
  EXPECT_EQ(Cols(b1, {"AUFTRAGNR", "AUFTRAGART", "KUNDENLFDNR", "LFDNRZWEITADRESSE", "VERTRETERLFDNR"}),
            "        5001|2|" + AddressKey("L", "     201") + "|<null>|" + AddressKey("M", "       1"))
      << "\"NrZweitAdresse\" is not read for purchases";
  EXPECT_EQ(Cols(b1, {"NAME", "STRASSE", "PLZ", "ORT", "ERLEDIGT", "ENDBETRAGSKONTIERBAR"}),
            "Großhandel Nord GmbH|Speicherstadt 5|20457|Hamburg|J|250");
  EXPECT_EQ(Cols(b1, kLinks), "<null>|" + p5002) << "origin 10001 is a sales document only";

  const Row b2 = Header("B", "5002");
  EXPECT_EQ(Cols(b2, {"AUFTRAGART", "KUNDENLFDNR", "NAME", "WOCHE"}),
            "4|" + AddressKey("L", "     101") + "|Papier Schulze|5")
      << "number 101 is the supplier of that number, not the customer";
  EXPECT_EQ(Cols(b2, kLinks), p5001 + "|<null>");

  const Row b3 = Header("B", "5003");
  EXPECT_EQ(Cols(b3, {"AUFTRAGART", "JAHR", "MONAT", "WOCHE", "QUARTAL"}), "5|2021|6|26|2");
  EXPECT_EQ(Cols(b3, kLinks), p10002 + "|<null>") << "the purchase document 10002, never the sales one";
  EXPECT_NE(p10002, Doc("A", "10002"));

  EXPECT_EQ(Cols(Header("B", "10002"), {"AUFTRAGART", "KUNDENLFDNR", "NAME"}), "1|<null>|Öztürk")
      << "supplier \"203\" is stored unaligned and so not found by \"203\"";

  EXPECT_EQ(Positions(p5001), (std::vector<std::string>{
                                  "1|Pos|" + Blanks(18) + "42|" + ArticleKey(Blanks(18) + "42") +
                                      "|Hammer 500 g|20|2021|1|53|1|J|J|J",
                                  "2|Pos|K-7|" + ArticleKey("K-7") + "|Kabelbinder|10|2021|1|53|1|J|J|J",
                              }));
  EXPECT_EQ(ui_.panels[Panel::panBst] + "/" + ui_.panels[Panel::panBstAnz] + " " + ui_.panels[Panel::panBstpos] +
                "/" + ui_.panels[Panel::panBstposAnz],
            "4/4 4/4");
  EXPECT_NE(std::find(ui_.passLabels.begin(), ui_.passLabels.end(), PassLabel::lblBstPass), ui_.passLabels.end());

  // The articles' last purchase orders (second pass over "Artikel.db").
  std::vector<std::string> last;
  for (const Row& r : Rows("SELECT TRIM(ARTIKELNR) AS NR, LETZTEBESTELLUNGLFDNR FROM ARTIKEL ORDER BY ARTIKELNR"))
    last.push_back(Cols(r, {"NR", "LETZTEBESTELLUNGLFDNR"}));
  EXPECT_EQ(last, (std::vector<std::string>{"42|" + p5001, "1001|" + p10002, "A-100|<null>", "K-7|<null>"}));
  EXPECT_EQ(ui_.panels[Panel::panArt], "5");
  EXPECT_NE(std::find(ui_.passLabels.begin(), ui_.passLabels.end(), PassLabel::lblArtPass), ui_.passLabels.end());
}

TEST_F(OrdersTest, CacheOnAndOffWriteTheSameDocuments) {
  const std::string headers = "SELECT * FROM AUFTRAG ORDER BY LFDNR";
  const std::string positions = "SELECT * FROM ATRPOS ORDER BY LFDNR";
  const std::string articles = "SELECT * FROM ARTIKEL ORDER BY LFDNR";
  ASSERT_EQ(RunFull(1, true), ImportRun::Outcome::Done);
  const auto h = Rows(headers), p = Rows(positions), a = Rows(articles);
  SetUp();
  ASSERT_EQ(RunFull(1, false), ImportRun::Outcome::Done);
  EXPECT_EQ(Rows(headers), h);
  EXPECT_EQ(Rows(positions), p);
  EXPECT_EQ(Rows(articles), a);
}

TEST_F(OrdersTest, RefusedPositionIsLoggedAndTheRunGoesOn) {
  provider_->ExecSQL("ALTER TABLE ATRPOS ADD CONSTRAINT CHK_NO_LOWER_MARK CHECK (BEZEICHNUNG <> '#zwb')");
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  EXPECT_EQ(logs_->Total(RunCount::Refused), 1);
  EXPECT_EQ(logs_->CountOf("ATRPOS", RunCount::Refused), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ATRPOS"), 9 + 4 - 1) << "the rest of the batch is written";
  ASSERT_FALSE(ui_.boxes.empty());
  EXPECT_NE(ui_.boxes.back().text.find("1 Datensätze wurden von der Datenbank abgewiesen"), std::string::npos);
}

// A generated installation crosses the points where pending headers and
// positions are written (every 100 headers) and links documents in both
// directions within each kind.
TEST(GeneratedOrders, EveryDocumentPositionAndLinkArrives) {
  sample::SampleOptions o;
  o.Employees = 3;
  o.Customers = 40;
  o.Suppliers = 5;
  o.ContactPersonsPerAddress = 0;
  o.ContactsPerAddress = 0;
  o.Articles = 60;
  o.SalesDocuments = 260;
  o.PurchaseDocuments = 120;
  o.PositionsPerDocument = 3;
  o.DocumentLinksPercent = 40;
  const auto root = std::filesystem::temp_directory_path() / ("nv-gen-orders-" + std::to_string(::getpid()));
  const sample::SampleReport report = sample::WriteSampleInstallation(root, o);

  testing::TempDatabase db(testing::TempDatabase::TargetSchema());
  auto provider = db.MakeDbxProvider();
  testing::ScriptedUi ui;
  ImportSettings s;
  s.importMode = 1;
  s.dataDir = report.DataDirectory;
  s.useCache = false;
  RunLogs logs(db.folder() / "logs", RunLogHeader{"1", "alt", "ziel"});
  InvoicingImport engine(*provider, ui, s);
  engine.SetLogs(logs);
  ImportRun run(engine, ui);
  run.ReportError = [](const std::string& m) { ADD_FAILURE() << m; };
  ASSERT_EQ(run.RunFull(), ImportRun::Outcome::Done);
  std::filesystem::remove_all(root);

  auto count = [&](const std::string& sql) {
    auto q = provider->CreateQuery(sql);
    q->Open();
    return q->GetDataSet().Field(0).AsInteger();
  };
  const sample::Generator g(o);
  for (bool purchases : {false, true}) {
    SCOPED_TRACE(purchases ? "purchases" : "sales");
    const int n = purchases ? o.PurchaseDocuments : o.SalesDocuments;
    const std::string art = purchases ? "'B'" : "'A'";
    int origins = 0, continuations = 0;
    for (int i = 0; i < n; ++i) {
      const sample::DocumentRecord d = g.Document(purchases, i);
      origins += !d.UrsprungNr.empty();
      continuations += !d.FortgefuehrtNr.empty();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM AUFTRAG WHERE ART = " + art), n);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ATRPOS P JOIN AUFTRAG A ON A.LFDNR = P.AUFTRAGLFDNR WHERE A.ART = " + art),
              n * o.PositionsPerDocument);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AUFTRAG WHERE URSPRUNGLFDNR IS NOT NULL AND ART = " + art), origins);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AUFTRAG WHERE FORTGEFUEHRTLFDNR IS NOT NULL AND ART = " + art),
              continuations);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AUFTRAG A JOIN AUFTRAG B ON B.LFDNR = A.URSPRUNGLFDNR OR "
                    "B.LFDNR = A.FORTGEFUEHRTLFDNR WHERE A.ART = " + art + " AND B.ART <> A.ART"),
              0);
  }
  EXPECT_GT(count("SELECT COUNT(*) FROM AUFTRAG WHERE WOCHE >= 52 AND MONAT = 1"), 0) << "New Year's Days";
  EXPECT_EQ(count("SELECT COUNT(*) FROM ATRPOS P JOIN AUFTRAG A ON A.LFDNR = P.AUFTRAGLFDNR "
                  "WHERE P.JAHR <> A.JAHR OR P.WOCHE <> A.WOCHE"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ARTIKEL"), o.Articles);
  EXPECT_GT(ui.pumps, 3);
}

}  // namespace
}  // namespace nv
