// The whole mail import on the small installation: rules, tasks, e-mails,
// text modules and salutations follow the users, folders and accounts of the
// same run and use their new keys.
#include "mail_target.h"

namespace nv::testing {
namespace {

using PartTwoRunTest = MailTargetTest;

TEST_F(PartTwoRunTest, TheLaterStepsUseTheKeysOfTheEarlierOnes) {
  TdmMailImport& m = OnSmallInstallation();
  m.LogfileName = db_->folder() / "Log.txt";
  m.RunImport();
  const std::string abc = Value("SELECT LFDNR FROM BENUTZER WHERE KUERZEL = 'ABC'");
  const std::string mul = Value("SELECT LFDNR FROM BENUTZER WHERE KUERZEL = 'MÜL'");

  EXPECT_EQ(m.Counter(TImportCounter::imcMailRules), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILREGELN WHERE BENUTZERLFDNR = " + abc), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILREGELN WHERE BENUTZERLFDNR = " + mul), 2);
  // The move rule names the inbox folder "Kunden" the folder step made for ABC.
  EXPECT_EQ(Value("SELECT AKTION2 FROM MAILREGELN WHERE AKTION1 = 1"),
            Value("SELECT LFDNR FROM MAILBAUM WHERE BEZEICHNUNG = 'Kunden' AND VATERLFDNR = 7 AND BENUTZERLFDNR = " +
                  abc));

  EXPECT_EQ(m.Counter(TImportCounter::imcTask), 4);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM EVENTITEMS"), 4);
  EXPECT_EQ(m.TaskMap.Count(), 4);

  // The mail base's rows: all but the counter row and the foreign user's.
  EXPECT_EQ(m.Counter(TImportCounter::imcEMail), 9);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILS WHERE BENUTZERLFDNR NOT IN (" + abc + ", " + mul + ")"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILS WHERE STAMMLFDNR IS NULL"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAILBAUM WHERE STAMMLFDNR IS NULL"), 0);
  // "Archiv\2005" names no system folder: the inbox takes it.
  EXPECT_EQ(Value("SELECT ORDNERLFDNR FROM EMAILS WHERE BETREFF = 'Ohne Systemordner'"), "7");
  // No reference between e-mails, so no link log.
  EXPECT_FALSE(std::filesystem::exists(db_->folder() / "Log.txt"));

  EXPECT_EQ(m.Counter(TImportCounter::imcBoilerplate), 4);
  EXPECT_EQ(Value("SELECT BENUTZERLFDNR FROM TEXTE WHERE ANGELEGTVON = '2' ROWS 1"), mul);
  EXPECT_EQ(m.Counter(TImportCounter::imcSalut), 4);
}

}  // namespace
}  // namespace nv::testing
