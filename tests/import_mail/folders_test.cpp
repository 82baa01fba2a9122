// Folder paths of the old data turned into MAILBAUM keys on a real embedded
// target: the system folders, case-insensitive lookups with the server's
// upper-casing, shared and private folders, and paths that resolve to nothing.
#include "mail_target.h"

namespace nv::testing {
namespace {

class FoldersTest : public MailTargetTest {
 protected:
  void SetUp() override {
    MailTargetTest::SetUp();
    Connected().PrepareSystemFolders();
  }
  int Resolve(const std::string& utf8Path, int user, bool create = true) {
    return mail_->ResolveFolder(Utf8ToCp1252(utf8Path), user, create);
  }
  int64_t Folders() { return Count("SELECT COUNT(*) FROM MAILBAUM"); }
  std::string Folder(int key) {
    const auto rows = Rows("SELECT VATERLFDNR, BENUTZERLFDNR, BEZEICHNUNG FROM MAILBAUM WHERE LFDNR = " +
                           std::to_string(key));
    if (rows.size() != 1) return "<" + std::to_string(rows.size()) + " rows>";
    return rows[0].at("VATERLFDNR") + "|" + rows[0].at("BENUTZERLFDNR") + "|" + rows[0].at("BEZEICHNUNG");
  }
};

TEST_F(FoldersTest, AnEmptyTreeGetsTheEightSystemFolders) {
  const auto rows = Rows("SELECT LFDNR, VATERLFDNR, BENUTZERLFDNR, BEZEICHNUNG FROM MAILBAUM ORDER BY LFDNR");
  std::vector<std::string> got;
  for (const auto& r : rows)
    got.push_back(r.at("LFDNR") + "|" + r.at("VATERLFDNR") + "|" + r.at("BENUTZERLFDNR") + "|" + r.at("BEZEICHNUNG"));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "-1|<null>|<null>|Nachricht nach dem Senden löschen", "1|<null>|<null>|Norvane Posthaus",
                     "2|1|<null>|Private Ordner", "3|2|<null>|Gesendet", "4|2|<null>|Papierkorb",
                     "5|2|<null>|Entwürfe", "6|2|<null>|Postausgang", "7|2|<null>|Posteingang"}));
  EXPECT_EQ(mail_->Counter(TImportCounter::imcMailTree), 0);  // system folders are not counted
}

TEST_F(FoldersTest, ANonEmptyTreeKeepsItsRowsAndRenewsTheSystemFolders) {
  Exec("UPDATE MAILBAUM SET BEZEICHNUNG = 'Inbox', BENUTZERLFDNR = 12 WHERE LFDNR = 7");
  Exec("UPDATE MAILBAUM SET VATERLFDNR = 99 WHERE LFDNR = 1");
  Exec("DELETE FROM MAILBAUM WHERE LFDNR = 4");
  Exec("INSERT INTO MAILBAUM (LFDNR, VATERLFDNR, BENUTZERLFDNR, BEZEICHNUNG) VALUES (100, 7, 12, 'Eigen')");
  mail_->PrepareSystemFolders();
  EXPECT_EQ(Folder(7), "2|<null>|Posteingang");
  EXPECT_EQ(Folder(1), "<null>|<null>|Norvane Posthaus");
  EXPECT_EQ(Folder(4), "<0 rows>");  // a missing system folder is not created again
  EXPECT_EQ(Folder(100), "7|12|Eigen");
  EXPECT_EQ(Folders(), 8);
}

TEST_F(FoldersTest, PathsResolveAsTheOldProductWroteThem) {
  struct Case {
    const char* path;
    int expected;  // -2: the key of the folder "Posteingang\Kunden" of user 12
  };
  const int kunden = Resolve("Posteingang\\Kunden", 12);
  ASSERT_GT(kunden, 7);
  EXPECT_EQ(Folder(kunden), "7|12|Kunden");
  const int64_t before = Folders();
  const Case cases[] = {
      {"POSTEINGANG\\kunden", -2}, {"Private Ordner\\Posteingang\\Kunden\\", -2}, {"private ordner\\posteingang\\KUNDEN", -2},
      {"Gesendet", 3}, {"Gesendet\\", 3}, {"Papierkorb", 4}, {"ENTWÜRFE", 5}, {"entwürfe", 5}, {"Postausgang", 6},
      {"Private Ordner\\Posteingang", 7}, {"Archiv\\2005", 0}, {"Kunden", 0}, {"", 0}, {"\\", 0},
      {"Private Ordner", 0}, {"Norvane Posthaus\\Gesendet", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.path, 12), c.expected == -2 ? kunden : c.expected) << c.path;
  EXPECT_EQ(Folders(), before);  // none of these created a folder
}

TEST_F(FoldersTest, NestedPathsAreCreatedLevelByLevelOnlyWhenAsked) {
  EXPECT_EQ(Resolve("Posteingang\\A\\B", 12, false), 0);
  EXPECT_EQ(Folders(), 8);
  const int alt = Resolve("Private Ordner\\Gesendet\\Kunden\\Müller\\Alt", 12);
  const int mueller = std::stoi(Value("SELECT VATERLFDNR FROM MAILBAUM WHERE LFDNR = " + std::to_string(alt)));
  const int kunden = std::stoi(Value("SELECT VATERLFDNR FROM MAILBAUM WHERE LFDNR = " + std::to_string(mueller)));
  EXPECT_EQ(Folder(alt), std::to_string(mueller) + "|12|Alt");
  EXPECT_EQ(Folder(mueller), std::to_string(kunden) + "|12|Müller");
  EXPECT_EQ(Folder(kunden), "3|12|Kunden");
  EXPECT_EQ(mail_->Counter(TImportCounter::imcMailTree), 3);
  EXPECT_EQ(Resolve("Gesendet\\Kunden\\Müller\\Alt", 12, false), alt);
}

TEST_F(FoldersTest, UpperCasingMatchesTheServerForUmlautsAndLeavesSharpS) {
  const int r = Resolve("Posteingang\\rückläufer", 12);
  EXPECT_EQ(Resolve("Posteingang\\RÜCKLÄUFER", 12), r);
  EXPECT_EQ(Resolve("Posteingang\\RüCKLäUFER", 12), r);
  EXPECT_EQ(Folder(r), "7|12|rückläufer");  // stored as first written
  // ß has no upper case under the server's rule: "GRÜSSE" is another folder.
  const int g = Resolve("Posteingang\\Grüße", 12);
  EXPECT_EQ(Resolve("Posteingang\\GRÜßE", 12), g);
  EXPECT_NE(Resolve("Posteingang\\GRÜSSE", 12), g);
  EXPECT_EQ(Folders(), 11);
}

TEST_F(FoldersTest, SharedFoldersServeEveryUserPrivateOnesOnlyTheirOwner) {
  Exec("INSERT INTO MAILBAUM (LFDNR, VATERLFDNR, BENUTZERLFDNR, BEZEICHNUNG) VALUES (50, 7, NULL, 'Team')");
  EXPECT_EQ(Resolve("Posteingang\\Team", 12), 50);
  EXPECT_EQ(Resolve("Posteingang\\team", 13), 50);
  const int own12 = Resolve("Posteingang\\Kunden", 12);
  const int own13 = Resolve("Posteingang\\Kunden", 13);
  EXPECT_NE(own12, own13);
  EXPECT_EQ(Folder(own13), "7|13|Kunden");
}

TEST_F(FoldersTest, AnOverLongNameIsStoredAndFoundAtTheColumnWidth) {
  const std::string longName(90, 'x');
  const int k = Resolve("Posteingang\\" + longName, 12);
  EXPECT_EQ(Folder(k), "7|12|" + std::string(80, 'x'));
  EXPECT_EQ(Resolve("Posteingang\\" + longName, 12), k);
  EXPECT_EQ(Folders(), 9);
}

}  // namespace
}  // namespace nv::testing
