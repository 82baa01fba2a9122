// The link registry on a real embedded target: the rows it writes, MASTER,
// TEXT, its refusals and its deletion of an e-mail's address links.
#include "mail_target.h"

namespace nv::testing {
namespace {

class LinkRegistryTest : public MailTargetTest {
 protected:
  IosPkLinker& Link(int source, int sourceType, int target, int targetType, const std::string& text = "") {
    IosPkLinker& l = Connected().Linker();
    l.SetSourceLfdnr(source);
    l.SetSourceType(sourceType);
    l.SetTargetLfdnr(target).SetTargetType(targetType);
    l.SetText(text);
    return l;
  }
};

TEST_F(LinkRegistryTest, MasterMarksTheFirstLinkOfASourceAndTextIsNullWhenBlank) {
  struct Case {
    int source, target, targetType;
    std::string text;
    std::string expected;  // MASTER|TEXT
  };
  const Case cases[] = {
      {500, 10, 10, "", "1|<null>"},
      {500, 11, 50, "   ", "0|<null>"},
      {500, 12, 30, "O'Neil", "0|O'Neil"},
      {501, 10, 10, "Grüße", "1|Grüße"},
  };
  for (const Case& c : cases) {
    IosPkLinker& l = Link(c.source, 60, c.target, c.targetType, Utf8ToCp1252(c.text));
    EXPECT_TRUE(l.Add()) << l.GetLastError();
    EXPECT_EQ(l.GetLastError(), "");
  }
  for (const Case& c : cases) {
    const auto rows = Rows("SELECT MASTER, TEXT FROM EMAILSZUORD WHERE EMAILSLFDNR = " + std::to_string(c.source) +
                           " AND ZIELLFDNR = " + std::to_string(c.target));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("MASTER") + "|" + rows[0].at("TEXT"), c.expected) << c.target;
  }
  // The key comes from GEN_LFDNR inside the statement.
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT LFDNR) FROM EMAILSZUORD"), 4);
}

TEST_F(LinkRegistryTest, RefusalsNeverRaiseAndWriteNothing) {
  IosPkLinker& zero = Link(0, 60, 7, 10);
  EXPECT_FALSE(zero.Add());
  EXPECT_EQ(zero.GetLastError(), "Quelle oder Ziel ist 0");
  IosPkLinker& noTarget = Link(7, 60, 0, 10);
  EXPECT_FALSE(noTarget.Add());
  EXPECT_EQ(noTarget.GetLastError(), "Quelle oder Ziel ist 0");
  // A type outside the code table has no link table: the server's message.
  IosPkLinker& unknown = Link(7, 61, 8, 10);
  EXPECT_FALSE(unknown.Add());
  EXPECT_NE(unknown.GetLastError(), "");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILSZUORD"), 0);
  // A later good Add clears the message.
  IosPkLinker& good = Link(7, 30, 8, 10);
  EXPECT_TRUE(good.Add());
  EXPECT_EQ(good.GetLastError(), "");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUFGABENZUORD WHERE AUFGABENLFDNR = 7 AND ZIELTYP = 10"), 1);
}

TEST_F(LinkRegistryTest, ExistsTargetsCountAndDeleteWithTheContactPersonsOfAnAddress) {
  Exec("INSERT INTO ANSPRECH (LFDNR, ADRESSENLFDNR) VALUES (21, 10)");
  Exec("INSERT INTO ANSPRECH (LFDNR, ADRESSENLFDNR) VALUES (22, 10)");
  Exec("INSERT INTO ANSPRECH (LFDNR, ADRESSENLFDNR) VALUES (23, 11)");
  for (auto [target, type] : {std::pair{10, 10}, {21, 20}, {22, 20}, {23, 20}, {40, 50}}) Link(900, 60, target, type).Add();
  Link(901, 60, 21, 20).Add();

  IosPkLinker& l = Link(900, 60, 10, 10);
  EXPECT_TRUE(l.Exists());
  EXPECT_EQ(l.GetTargets(), (std::vector<int64_t>{10}));
  EXPECT_EQ(l.Count(0), 5);
  EXPECT_EQ(l.Count(20), 3);
  l.Delete();
  EXPECT_FALSE(Link(900, 60, 10, 10).Exists());
  // The links to 21 and 22 (persons of address 10) went along; 23 and the
  // contact entry stay, and so does the other e-mail's link.
  const auto rows = Rows("SELECT ZIELLFDNR FROM EMAILSZUORD WHERE EMAILSLFDNR = 900 ORDER BY ZIELLFDNR");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("ZIELLFDNR"), "23");
  EXPECT_EQ(rows[1].at("ZIELLFDNR"), "40");
  EXPECT_TRUE(Link(901, 60, 21, 20).Exists());
}

TEST(LinkTables, CodesNameTheirTableAndColumn) {
  EXPECT_STREQ(LinkTableOf(60).table, "EMAILSZUORD");
  EXPECT_STREQ(LinkTableOf(45).sourceColumn, "TERMINELFDNR");
  EXPECT_STREQ(LinkTableOf(150).table, "WERBESESSIONSZUORD");
  EXPECT_STREQ(LinkTableOf(0).table, "");
  EXPECT_STREQ(LinkTableOf(65).sourceColumn, "");
}

}  // namespace
}  // namespace nv::testing
