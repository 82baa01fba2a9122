// Article groups, articles, prices, opening stock, main store and bills of
// materials, end to end on the small sample installation. The expected rows
// follow from the fixture's records (tools/sample_install/small_fixture.cpp).
#include <ctime>

#include "small_target.h"

namespace nv {
namespace {

using testing::Row;

class ArticlesTest : public testing::SmallTargetTest {
 protected:
  std::string A42() { return ArticleKey(Blanks(18) + "42"); }
  std::string A1001() { return ArticleKey(Blanks(16) + "1001"); }
};

TEST_F(ArticlesTest, GroupsArticlesPricesStockAndBillsOfMaterials) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);

  // Groups: three from "ArtGrup.db" (the nameless one skipped), "Kabel" made once by the articles.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTGRUP"), 4);
  std::vector<std::string> groups;
  for (const Row& r : Rows("SELECT GRUPPE, BEZEICHNUNG FROM ARTGRUP ORDER BY LFDNR"))
    groups.push_back(Cols(r, {"GRUPPE", "BEZEICHNUNG"}));
  EXPECT_EQ(groups, (std::vector<std::string>{"Werkzeug|Handwerkzeug", "Elektro|Elektrobedarf", "Büro|Büromaterial",
                                              "Kabel|<null>"}));
  EXPECT_EQ(ui_.panels[Panel::panArtGrpAnz], "4");
  EXPECT_EQ(ui_.panels[Panel::panArtgrp], "4") << "three read, one made";

  const std::string store = Value("SELECT LFDNR FROM LAGER");
  EXPECT_EQ(Value("SELECT LAGER FROM LAGER"), "Hauptlager");
  const std::string supplier201 = AddressKey("L", "     201");
  const std::string werkzeug = Key("ARTGRUP", "GRUPPE = 'Werkzeug'");
  const std::string kabel = Key("ARTGRUP", "GRUPPE = 'Kabel'");

  // Articles: the blank number skipped; numbers of digits right-aligned to 20.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTIKEL"), 4);
  const char* const flags[] = {"SKONTIERBAR", "SHOPARTIKEL", "SERIENNRAKTIV", "PASSIVERARTIKEL", "BESTANDFUEHREN",
                               "UMSATZFUEHREN", "STUECKLISTE", "STUECKLISTEUEBERNEHMEN", "HAUPTARTIKELUEBERNEHMEN",
                               "STUECKLISTEPREISEUEBERN", "HAUPTARTIKELPREISEUEBERN"};
  auto flagsOf = [&](const Row& r) {
    std::string s;
    for (const char* f : flags) s += r.at(f) == "<null>" ? "-" : r.at(f);
    return s;
  };
  const Row a42 = One("SELECT * FROM ARTIKEL WHERE LFDNR = " + A42());
  EXPECT_EQ(Cols(a42, {"BEZEICHNUNG", "EINHEIT", "EKPREIS", "VKPREIS", "STEUERSATZ", "BESTAND", "MINDESTBESTAND"}),
            "Hammer 500 g|Stk|12,5|19,9|1|-3|10");
  EXPECT_EQ(Cols(a42, {"GRUPPELFDNR", "LAGERLFDNR", "LIEFERANTLFDNR"}), werkzeug + "|" + store + "|" + supplier201)
      << "\"werkzeug\" finds \"Werkzeug\"; \"201\" finds the supplier stored right-aligned";
  EXPECT_NE(a42.at("LANGTEXT").find("Kopf gehärtet"), std::string::npos);
  EXPECT_EQ(flagsOf(a42), "JNNNJJJJNJN") << "takes over its bill of materials; heads lines";

  const Row a100 = One("SELECT * FROM ARTIKEL WHERE ARTIKELNR = 'A-100'");
  EXPECT_EQ(Cols(a100, {"GRUPPELFDNR", "LIEFERANTLFDNR", "LETZTEBESTELLUNGLFDNR"}), kabel + "|<null>|<null>");
  EXPECT_EQ(flagsOf(a100), "JNNJJNJNJNJ") << "STUECKLISTE kept as copied; HAUPTARTIKELPREISEUEBERN N -> J";

  const Row k7 = One("SELECT * FROM ARTIKEL WHERE ARTIKELNR = 'K-7'");
  EXPECT_EQ(Cols(k7, {"GRUPPELFDNR", "LIEFERANTLFDNR", "BESTAND"}), kabel + "|<null>|5") << "unknown supplier 999";
  EXPECT_EQ(flagsOf(k7), "JNNNNJN-JNJ");

  const Row a1001 = One("SELECT * FROM ARTIKEL WHERE LFDNR = " + A1001());
  EXPECT_EQ(Cols(a1001, {"GRUPPELFDNR", "LIEFERANTLFDNR", "EKPREIS", "BESTAND"}), "<null>|" + supplier201 + "|<null>|2,5");
  EXPECT_EQ(flagsOf(a1001), "JNNNJJJ-JNJ") << "STUECKLISTE J through its line";

  // Prices: two supplier prices, three customer prices (999 unknown, 4711 no article).
  std::vector<std::string> prices;
  for (const Row& r : Rows("SELECT * FROM ARTIKELPREISE ORDER BY LFDNR"))
    prices.push_back(Cols(r, {"KUNLFRLFDNR", "ARTIKELLFDNR", "ABMEN", "PREIS", "RABATT", "ARTIKELSPERRE"}));
  const std::string c101 = AddressKey("K", "     101"), c105 = AddressKey("K", "     105");
  EXPECT_EQ(prices, (std::vector<std::string>{
                        supplier201 + "|" + A1001() + "|1|<null>|<null>|N",
                        c101 + "|" + A1001() + "|5|99,5|<null>|N",
                        supplier201 + "|" + A42() + "|1|12,5|<null>|N",
                        c101 + "|" + A42() + "|1|11|<null>|N",
                        c105 + "|" + A42() + "|10|10|2,5|J",
                    }));
  EXPECT_EQ(ui_.panels[Panel::panArtPreisAnz], "5");
  EXPECT_EQ(ui_.panels[Panel::panArtPreis], "4") << "the rows of the four articles' ranges";

  // Opening stock: only articles that keep stock and have some (negative included).
  char today[16];
  const std::time_t t = std::time(nullptr);
  std::strftime(today, sizeof today, "%d.%m.%Y", std::localtime(&t));
  std::vector<std::string> bookings;
  for (const Row& r : Rows("SELECT * FROM ARTBUCH ORDER BY LFDNR"))
    bookings.push_back(Cols(r, {"ARTIKELLFDNR", "LAGERLFDNR", "BUCHUNGSDATUM", "ANGELEGTAM", "BUCHUNGSART",
                                "BESTANDNEU", "BESTANDLAGERNEU", "BEMERKUNG"}));
  const std::string rest = std::string("|") + today + "|" + today + "|Inv|";
  EXPECT_EQ(bookings, (std::vector<std::string>{
                          A1001() + "|" + store + rest + "2,5|2,5|Datenimport von Top-Kassero 7.0",
                          A42() + "|" + store + rest + "-3|-3|Datenimport von Top-Kassero 7.0",
                      }));

  // Bills of materials: both numbers known, the drawn keys kept although "Artstlst.db" has "LfdNr".
  std::vector<std::string> lines;
  for (const Row& r : Rows("SELECT * FROM ARTSTLST ORDER BY LFDNR")) {
    lines.push_back(Cols(r, {"OARTIKELLFDNR", "ARTIKELLFDNR", "MENGE", "SORTIERUNG", "ANGELEGTVON", "GEAENDERTVON"}));
    EXPECT_GT(std::stoll(r.at("LFDNR")), 1000000);
    EXPECT_NE(r.at("ANGELEGTAM"), "<null>");
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       A1001() + "|" + A42() + "|3|1|ADM|ADM",
                       A42() + "|" + Key("ARTIKEL", "ARTIKELNR = 'K-7'") + "|2|1|ADM|ADM",
                       A42() + "|" + Key("ARTIKEL", "ARTIKELNR = 'A-100'") + "|1,5|2|ADM|ADM",
                   }));
  EXPECT_EQ(ui_.panels[Panel::panArtstlst] + "/" + ui_.panels[Panel::panArtstlstAnz], "5/5")
      << "dropped lines count too";
  EXPECT_EQ(ui_.panels[Panel::panArtAnz], "5");
  EXPECT_EQ(Cuts(), (std::vector<std::string>{"ADRESSEN (106): STRASSE auf 60 Zeichen gekürzt, Länge 68"})) << "nothing cut in the article tables";
}

TEST_F(ArticlesTest, ExistingStoreIsReusedAndBookingsAccumulate) {
  provider_->ExecSQL("INSERT INTO LAGER (LFDNR, LAGER) VALUES (7, 'Filiale')");
  provider_->ExecSQL("INSERT INTO LAGER (LFDNR, LAGER) VALUES (5, 'Zentrallager')");
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LAGER"), 2);
  EXPECT_EQ(Value("SELECT MIN(LAGERLFDNR) || '/' || MAX(LAGERLFDNR) FROM ARTIKEL"), "5/5") << "the first store by key";
  EXPECT_EQ(Value("SELECT MIN(LAGERLFDNR) || '/' || MAX(LAGERLFDNR) FROM ARTBUCH"), "5/5");

  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTIKEL"), 4) << "articles are replaced";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTIKELPREISE"), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTBUCH"), 4) << "bookings are never emptied";
}

TEST_F(ArticlesTest, MailOnlyLeavesArticleTablesAlone) {
  provider_->ExecSQL("INSERT INTO ARTGRUP (LFDNR, GRUPPE) VALUES (1, 'Alt')");
  provider_->ExecSQL("INSERT INTO ARTSTLST (LFDNR, OARTIKELLFDNR, ARTIKELLFDNR) VALUES (2, 3, 4)");
  provider_->ExecSQL("INSERT INTO AUFTRAG (LFDNR, ART, AUFTRAGNR) VALUES (5, 'A', '1')");
  InvoicingImport& e = Engine(16);
  e.PrepareLookups();
  for (auto step : {&InvoicingImport::ImportArtikelGruppen, &InvoicingImport::ImportArtikel,
                    &InvoicingImport::ImportArtstlst, &InvoicingImport::ImportAuftraege,
                    &InvoicingImport::ImportArtikelBestellung}) {
    (e.*step)();
    EXPECT_FALSE(e.ActiveProcedure.empty());
  }
  e.ReleaseLookups();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTGRUP") + Count("SELECT COUNT(*) FROM ARTSTLST") +
                Count("SELECT COUNT(*) FROM AUFTRAG"),
            3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LAGER"), 0);
}

TEST_F(ArticlesTest, ShortcutRunsTheBillsOfMaterialsAlone) {
  ASSERT_EQ(RunFull(1), ImportRun::Outcome::Done);
  provider_->ExecSQL("DELETE FROM ARTSTLST");
  provider_->ExecSQL("UPDATE ARTIKEL SET STUECKLISTE = 'N'");
  const int64_t articles = Count("SELECT COUNT(*) FROM ARTIKEL");
  const int64_t orders = Count("SELECT COUNT(*) FROM AUFTRAG");

  Engine(1);
  ImportRun run(*engine_, ui_);
  run.ReportError = [](const std::string& m) { ADD_FAILURE() << m; };
  ui_.boxes.clear();
  ui_.answers = {IDNO};
  EXPECT_EQ(run.RunBillOfMaterials(), ImportRun::Outcome::Declined);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTSTLST"), 0);

  ui_.boxes.clear();
  ui_.answers = {IDYES};
  EXPECT_EQ(run.RunBillOfMaterials(), ImportRun::Outcome::Done);
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[0].text, "Soll der Import der Artikelstücklisten jetzt durchgeführt werden?");
  EXPECT_EQ(ui_.boxes[1].text, "Import abgeschlossen");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTSTLST"), 3);
  std::vector<std::string> heads;
  for (const Row& r : Rows("SELECT TRIM(ARTIKELNR) AS NR FROM ARTIKEL WHERE STUECKLISTE = 'J' ORDER BY ARTIKELNR"))
    heads.push_back(r.at("NR"));
  EXPECT_EQ(heads, (std::vector<std::string>{"42", "1001"})) << "blanks sort first";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTIKEL"), articles) << "nothing but the bills of materials";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUFTRAG"), orders);
  EXPECT_EQ(engine_->ActiveProcedure, "");
  EXPECT_EQ(engine_->KeyValue(), "");
}

}  // namespace
}  // namespace nv
