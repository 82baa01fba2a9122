#include "import_invoicing/address_rules.h"

#include <gtest/gtest.h>

#include "import_invoicing/invoicing_import.h"

namespace nv {
namespace {

TEST(AlignNumber, RightAlignsPureDigitsOnly) {
  EXPECT_EQ(InvoicingImport::AlignNumber("  42 ", 8), "      42");
  EXPECT_EQ(InvoicingImport::AlignNumber("A-42", 8), "A-42");
  EXPECT_EQ(InvoicingImport::AlignNumber("123456789", 8), "123456789");
  EXPECT_EQ(InvoicingImport::AlignNumber("", 8), "");
  EXPECT_EQ(InvoicingImport::AlignNumber("\xA0" "7\xA0", 3), "  7");  // non-breaking spaces trimmed
  EXPECT_EQ(InvoicingImport::AlignNumber("1 2", 8), "1 2");
}

TEST(SalutationRules, FollowTheTitleAndSalutationCases) {
  struct Case {
    SalutationInput in;
    std::string anrede, titel, vorname, name2, name3, search;  // "-" = untouched
  };
  const Case cases[] = {
      {{"Herr Prof. Dr.", "Hans", "", ""}, "Herr", "Prof. Dr.", "Hans", "-", "-", "Hans"},
      {{"Frau", "Dr. Eva", "", ""}, "Frau", "Dr.", "Eva", "-", "-", "Eva"},
      {{"Frau", "prof. dr. Eva", "", ""}, "Frau", "Prof. Dr.", "Eva", "-", "-", "Eva"},
      {{"Herr", "Otto", "", ""}, "-", "-", "-", "-", "-", "Otto"},
      {{"Firma", "", "", ""}, "", "-", "-", "-", "-", ""},
      {{"Fa.", "Dr. Klaus", "", ""}, "Fa.", "Dr.", "Klaus", "-", "-", "Klaus"},
      {{"Familie", "Ute", "", ""}, "", "-", "-", "Familie", "-", "Ute"},
      {{"Familie", "Ute", "c/o", ""}, "", "-", "-", "-", "Familie", "Ute"},
      {{"Familie", "Ute", "c/o", "x"}, "-", "-", "-", "-", "-", "Ute"},
  };
  for (const auto& c : cases) {
    const SalutationResult r = ApplySalutationRules(c.in);
    const std::string label = c.in.anrede + "/" + c.in.vorname;
    EXPECT_EQ(r.setAnrede ? r.anrede : "-", c.anrede) << label;
    EXPECT_EQ(r.setTitel ? r.titel : "-", c.titel) << label;
    EXPECT_EQ(r.setVorname ? r.vorname : "-", c.vorname) << label;
    EXPECT_EQ(r.setName2 ? r.name2 : "-", c.name2) << label;
    EXPECT_EQ(r.setName3 ? r.name3 : "-", c.name3) << label;
    EXPECT_EQ(r.firstNameForSearch, c.search) << label;
  }
}

TEST(TelephoneMatchCode, KeepsDigitsAndTurnsPlusInto00) {
  EXPECT_EQ(TelephoneMatchCode(" +49 (0)30 123-45", " 030/999 ", "", "\xA0" "12\xA0"), ";004903012345;030999;;12;");
  EXPECT_EQ(TelephoneMatchCode("+49 (0)30 123-45", "030/999", "", "12"), ";004903012345;030999;;12;");
  EXPECT_EQ(TelephoneMatchCode("", "", "", ""), ";;;;;");
}

TEST(PaymentMethod, LongestMatchAndTheDirectDebitFallback) {
  const std::vector<std::string> methods = {"Bar", "Barzahlung", "Scheck"};
  EXPECT_EQ(PaymentMethodFor("Barzahlung sofort", methods), "Barzahlung");
  EXPECT_EQ(PaymentMethodFor("per Lastschrift", methods), "Bankeinzug");
  EXPECT_EQ(PaymentMethodFor("per Lastschrift", {"Bar", "lastschrift"}), "");
  EXPECT_EQ(PaymentMethodFor("per Lastschrift", {"Bar", "Lastschrift"}), "Lastschrift");
  EXPECT_EQ(PaymentMethodFor("barzahlung", methods), "");  // case-sensitive
  EXPECT_EQ(PaymentMethodFor("per Lastschrift", {}), "");
  EXPECT_EQ(PaymentMethodFor("AB", {"A", "B"}), "A");  // equal length keeps the first
}

TEST(GroupNames, EachOnceAtItsLastOccurrence) {
  EXPECT_EQ(GroupNames(" Kunden;VIP; ;Presse;kunden ;"), (std::vector<std::string>{"VIP", "Presse", "kunden"}));
  EXPECT_EQ(GroupNames(""), std::vector<std::string>{});
}

TEST(LowerCp1252, LowersLatinLetters) {
  EXPECT_EQ(LowerCp1252("M\xDC" "LLER@Beispiel.DE \x8A"), "m\xFC" "ller@beispiel.de \x9A");
}

}  // namespace
}  // namespace nv
