// The address, group, delivery-address and contact steps end to end: the
// small sample installation into an embedded target database.
#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

#include "db/reject_log.h"
#include "import_invoicing/import_run.h"
#include "platform/cp1252.h"
#include "sample_install/sample_install.h"
#include "small_target.h"

namespace nv {
namespace {

using testing::Row;

class MigrationTest : public testing::SmallTargetTest {
 protected:
  void SetUp() override {
    SmallTargetTest::SetUp();
    // The new products' payment methods.
    provider_->ExecSQL("INSERT INTO ZAHLWEISE (LFDNR, ZAHLWEISE) VALUES (1, 'Bar')");
    provider_->ExecSQL("INSERT INTO ZAHLWEISE (LFDNR, ZAHLWEISE) VALUES (2, 'Bankeinzug')");
    provider_->ExecSQL(Utf8ToCp1252("INSERT INTO ZAHLWEISE (LFDNR, ZAHLWEISE) VALUES (3, 'Überweisung')"));
  }

  ImportRun::Outcome Run(int mode, bool cache = true) { return RunFull(mode, cache); }
  Row Address(const std::string& art, const std::string& nr) {
    return One("SELECT * FROM ADRESSEN WHERE ART = '" + art + "' AND NR = '" + nr + "'");
  }
};

TEST_F(MigrationTest, BothMigrationsCarryAddressesWithTheirRules) {
  ASSERT_EQ(Run(17), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN"), 2 + 11 + 3) << "records with empty numbers are skipped";

  const Row emp1 = Address("M", "       1");
  const Row c101 = Address("K", "     101");
  EXPECT_EQ(c101.at("ANREDE"), "Herr");
  EXPECT_EQ(c101.at("TITEL"), "Prof. Dr.");
  EXPECT_EQ(c101.at("VORNAME"), "Klaus");
  EXPECT_EQ(c101.at("SUCHBEGRIFF"), "Müller, Klaus");
  EXPECT_EQ(c101.at("TELEFONMATCHCODE"), ";00490711234567;01711234567;;00497112345699;");
  EXPECT_EQ(c101.at("EMAIL"), "k.mueller@mueller-bau.de");
  EXPECT_EQ(c101.at("MAHNSPERRE") + c101.at("AUFTRAGSSPERRE") + c101.at("BANKEINZUG") +
                c101.at("SERIENBRIEFSPERRE") + c101.at("SERIENEMAILSPERRE"),
            "JNNNN");
  EXPECT_EQ(c101.at("VERTRETERLFDNR"), emp1.at("LFDNR")) << "\"1\" finds the employee stored right-aligned";
  EXPECT_EQ(c101.at("LFDNRZWEITADRESSE"), Address("K", "     105").at("LFDNR")) << "second pass";
  EXPECT_EQ(c101.at("ANGELEGTAM"), "15.03.2001");
  EXPECT_NE(c101.at("BEMERKUNG").find("25.000 € (Stand 12/2009)"), std::string::npos) << "memo from the blob file";

  const Row c102 = Address("K", "102");  // stored unaligned, kept as read
  EXPECT_EQ(c102.at("ANREDE") + "|" + c102.at("TITEL") + "|" + c102.at("VORNAME"), "Frau|Dr.|Anna");
  EXPECT_EQ(c102.at("ZAHLWEISE"), "Bankeinzug") << "\"Lastschrift\" without such a payment method";
  EXPECT_EQ(c102.at("VERTRETERLFDNR"), "<null>") << "\"       2\" does not find the employee stored \"2\"";
  EXPECT_EQ(c102.at("ANGELEGTAM"), "31.12.1899") << "SEIT is taken unchanged";
  EXPECT_EQ(c102.at("GEAENDERTAM"), "<null>") << "a copied date before 1900 is left out";

  EXPECT_EQ(Address("K", "     103").at("ANREDE"), "");
  const Row c104 = Address("K", "     104");
  EXPECT_EQ(c104.at("ANREDE") + "|" + c104.at("TITEL") + "|" + c104.at("VORNAME"), "Fa.|Dr.|Klaus");
  const Row c105 = Address("K", "     105");
  EXPECT_EQ(c105.at("ANREDE") + "|" + c105.at("NAME2"), "|Familie");
  const Row c106 = Address("K", "     106");
  EXPECT_EQ(c106.at("ANREDE"), "An die");
  EXPECT_EQ(c106.at("STRASSE").size(), 60u + 1u) << "cut to the column (one umlaut is two bytes in UTF-8)";
  EXPECT_EQ(Address("K", "     107").at("TITEL"), "Dr.");
  EXPECT_EQ(Address("K", "     108").at("TITEL") + "|" + Address("K", "     108").at("VORNAME"), "Prof. Dr.|Eva");
  EXPECT_EQ(Address("K", "     109").at("TITEL"), "Dipl.-Ing.") << "the copied title stays";
  EXPECT_EQ(Address("K", "     110").at("ANREDE") + "|" + Address("K", "     110").at("TITEL"), "Mrs.|Prof.");
  EXPECT_EQ(Address("K", "     111").at("NAME3") + "|" + Address("K", "     111").at("ANREDE"), "z. Hd.|");
  EXPECT_EQ(Cuts(), (std::vector<std::string>{"ADRESSEN (106): STRASSE auf 60 Zeichen gekürzt, Länge 68"}));

  // Contact persons by (Art, Nr) as read.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ANSPRECH WHERE ADRESSENLFDNR = " + c101.at("LFDNR")), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ANSPRECH WHERE ADRESSENLFDNR = " + c102.at("LFDNR")), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ANSPRECH"), 6) << "the orphan \"     102\" and \"999\" have no address";
  const auto sabine = Rows("SELECT * FROM ANSPRECH WHERE VORNAME = 'Sabine'");
  ASSERT_EQ(sabine.size(), 1u);
  EXPECT_EQ(sabine[0].at("EMAIL"), "s.mueller@mueller-bau.de");
  EXPECT_EQ(sabine[0].at("TELEFONMATCHCODE"), ";00490711234568;01729876543;;07112345699;");
  EXPECT_EQ(sabine[0].at("FREIFELD1"), "Weihnachtskarte");
  EXPECT_EQ(sabine[0].at("GEBURTSTAG"), "14.07.1965");

  // Groups: each name once whatever its case; details from "Gruppen.DB" in mode 17.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GRUPPEN"), 9);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GRUPPEN WHERE UPPER(KURZBEZ) = 'KUNDEN'"), 1);
  EXPECT_EQ(Rows("SELECT BEZEICHNUNG FROM GRUPPEN WHERE KURZBEZ = 'VIP'")[0].at("BEZEICHNUNG"),
            "Besonders wichtige Kunden");
  EXPECT_EQ(Rows("SELECT BEZEICHNUNG FROM GRUPPEN WHERE KURZBEZ = 'Presse'")[0].at("BEZEICHNUNG"), "Pressekontakte");
  // 101 is in VIP and kunden once each, though "GrZuord.DB" names VIP twice more.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GRZUORD WHERE KUNDENLFDNR = " + c101.at("LFDNR")), 2);
  const auto noDate = Rows("SELECT G.ZUORDNUNGSDATUM, G.ANGELEGTAM FROM GRZUORD G JOIN GRUPPEN P ON "
                           "P.LFDNR = G.GRUPPELFDNR WHERE P.KURZBEZ = 'Weihnachtskarte'");
  ASSERT_EQ(noDate.size(), 1u);
  EXPECT_EQ(noDate[0].at("ZUORDNUNGSDATUM"), noDate[0].at("ANGELEGTAM")) << "the current time in both";

  // Delivery links: with the addresses emptied nothing is checked, so the
  // link given twice (aligned and not) arrives twice; unknown ones not at all.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KUNLIEF"), 3);

  // Contacts: every one arrives in an empty target; kind letters are case-sensitive.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KONTAKTE"), 10);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KONTAKTE WHERE ADRESSENLFDNR IS NOT NULL"), 5);
  const auto call = Rows("SELECT DATUM FROM KONTAKTE WHERE KONTAKTART = 'Telefonat' AND NAME = 'Müller, Klaus'");
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0].at("DATUM"), "02.03.2009 10:15:00") << "date plus time";
  ASSERT_TRUE(engine_->ContactLinks == nullptr) << "freed at the end of the run";
}

TEST_F(MigrationTest, InvoicingOnlyAndMailOnlyReadWhatTheirModeReads) {
  ASSERT_EQ(Run(1), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN"), 16);
  EXPECT_EQ(Rows("SELECT BEZEICHNUNG FROM GRUPPEN WHERE KURZBEZ = 'VIP'")[0].at("BEZEICHNUNG"), "<null>")
      << "no group details without the mail migration";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GRUPPEN WHERE KURZBEZ = 'Presse'"), 0) << "no group assignment step";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KUNLIEF"), 3);

  SetUp();
  ASSERT_EQ(Run(16), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN"), 11);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN WHERE ART <> 'K'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KUNLIEF"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KONTAKTE"), 6) << "only the \"K\" range";
}

TEST_F(MigrationTest, KeptAddressesAreNotDuplicated) {
  ASSERT_EQ(Run(17), ImportRun::Outcome::Done);
  const int64_t ansprech = Count("SELECT COUNT(*) FROM ANSPRECH");
  const int64_t grzuord = Count("SELECT COUNT(*) FROM GRZUORD");
  ui_.boxes.clear();
  ui_.answers = {IDNO};  // keep the 16 addresses
  ASSERT_EQ(Run(17), ImportRun::Outcome::Done);
  ASSERT_GE(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text.rfind("<B>In der Zieldatenbank sind bereits 16 Adressen gespeichert.</B>", 0), 0u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN"), 16);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ANSPRECH"), ansprech);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GRZUORD"), grzuord);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KUNLIEF"), 3) << "existing links are not written again";
  // Contacts with an address are checked by it, every other one by its name:
  // also those whose number finds no address (kinds "l" and "X", the unknown
  // customer) do not come again.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KONTAKTE"), 10);
}

TEST_F(MigrationTest, SixExistingAddressesGoWithoutAQuestionSevenAsk) {
  for (int i = 1; i <= 6; ++i)
    provider_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (" + std::to_string(i) + ", 'K', 'X" +
                       std::to_string(i) + "')");
  ASSERT_EQ(Run(1), ImportRun::Outcome::Done);
  for (const MsgBoxRequest& box : ui_.boxes)
    EXPECT_EQ(box.flags & MB_BUTTONMASK, static_cast<uint32_t>(MB_OK)) << "no question: " << box.text;
  ASSERT_FALSE(ui_.boxes.empty());
  EXPECT_EQ(ui_.boxes.back().text.rfind("Import abgeschlossen.", 0), 0u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN WHERE NR STARTING WITH 'X'"), 0);

  SetUp();
  for (int i = 1; i <= 7; ++i)
    provider_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (" + std::to_string(i) + ", 'K', 'X" +
                       std::to_string(i) + "')");
  ui_.boxes.clear();
  ui_.answers = {IDYES, IDNO};  // the second question keeps them
  ASSERT_EQ(Run(1), ImportRun::Outcome::Done);
  ASSERT_GE(ui_.boxes.size(), 3u);
  EXPECT_EQ(ui_.boxes[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_HTML);
  EXPECT_EQ(ui_.boxes[1].text, "Möchten Sie wirklich <B>alle bereits vorhandenen Adressdatensätze</B> löschen?");
  EXPECT_EQ(ui_.boxes[1].flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_HTML);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN WHERE NR STARTING WITH 'X'"), 7);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ADRESSEN"), 7 + 16);
}

TEST_F(MigrationTest, CacheOnAndOffWriteTheSameRows) {
  ASSERT_EQ(Run(17, true), ImportRun::Outcome::Done);
  const std::string sql = "SELECT * FROM ADRESSEN ORDER BY LFDNR";
  const auto withCache = Rows(sql);
  const auto groups = Rows("SELECT * FROM GRZUORD ORDER BY LFDNR");
  SetUp();
  ASSERT_EQ(Run(17, false), ImportRun::Outcome::Done);
  auto strip = [](std::vector<Row> rows) {
    for (auto& r : rows) r.erase("LFDNR");
    return rows;
  };
  EXPECT_EQ(withCache.size(), Rows(sql).size());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM GRZUORD")[0].begin()->second, std::to_string(groups.size()));
  for (const char* col : {"NR", "ANREDE", "TITEL", "VORNAME", "NAME2", "NAME3", "ZAHLWEISE", "SUCHBEGRIFF"}) {
    std::vector<std::string> a, b;
    for (const auto& r : withCache) a.push_back(r.at(col));
    for (const auto& r : Rows(sql)) b.push_back(r.at(col));
    EXPECT_EQ(a, b) << col;
  }
  (void)strip;
}

}  // namespace
}  // namespace nv
