// The customer address lookup answers alike whether it keeps every customer
// in memory (caches on) or asks the database per number (caches off).
#include "import_mail/customer_addresses.h"

#include "mail_steps_fixture.h"

namespace nv::testing {
namespace {

class CustomerAddressesTest : public MailStepsTest {};

TEST_F(CustomerAddressesTest, KeptAndQueriedLookupsGiveTheSameKeys) {
  // Besides the fixture's "     101" (5101) and "102" (5102): a supplier, a
  // number twice (the row written first answers), a customer without number,
  // one with a trailing blank and one with bytes above 127.
  for (const char* sql : {"INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5300, 'L', '300')",
                          "INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5401, 'K', '400')",
                          "INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5400, 'K', '400')",
                          "INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5500, 'K', NULL)",
                          "INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5600, 'K', '600 ')",
                          "INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5700, 'K', 'M\xFCller')"})
    reader_->ExecSQL(sql);
  const struct {
    std::string number;
    int key;
  } cases[] = {
      {"102", kCustomer102},
      {"     101", kCustomer101},
      {"101", 0},           // the blanks in front are part of the number
      {"102 ", 0},          // the database would take it for "102"; the bytes differ
      {"600 ", 5600},
      {"600", 0},
      {"300", 0},           // a supplier
      {"400", 5401},
      {"M\xFCller", 5700},
      {"m\xFCller", 0},     // case counts
      {"123456789", 0},     // longer than the column
      {std::string(300, '1'), 0},
      {"", 0},
  };
  TdmMailImport& module = Module();
  CustomerAddresses kept(module, true), queried(module, false);
  for (int round = 0; round < 2; ++round) {  // the second round also meets the last-answer memo
    for (const auto& c : cases) {
      SCOPED_TRACE(Cp1252ToUtf8(c.number.substr(0, 20)));
      EXPECT_EQ(kept.Find(c.number), c.key);
      EXPECT_EQ(queried.Find(c.number), c.key);
      EXPECT_EQ(queried.Find(c.number), c.key);
    }
  }
}

}  // namespace
}  // namespace nv::testing
