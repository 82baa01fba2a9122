#include <gtest/gtest.h>

#include "wizard/import_mode.h"
#include "wizard/wizard_texts.h"

namespace nv {
namespace {

TEST(PageOne, ModeHintAndNextButtonFollowTheChecks) {
  TargetVersions versions;
  struct Case {
    bool invoicing, mail;
    int mode;
    bool next;
    const char* hint;  // nullptr: panel hidden
  } cases[] = {
      {false, false, 0, false, nullptr},
      {true, false, 1, true,
       "Es werden nur diejenigen Adressen übernommen, die noch nicht in\r\n<B>Norvane Kassero 8.0</B> eingelesen wurden."},
      {false, true, 16, true,
       "Es werden nur diejenigen Adressen übernommen, die noch nicht in\r\n<B>Norvane Postkontor 3.0</B> eingelesen "
       "wurden."},
      {true, true, 17, true, nullptr},
  };
  for (const Case& c : cases) {
    int mode = ImportModeFromChecks(c.invoicing, c.mail);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(NextButtonEnabled(mode), c.next);
    auto hint = FirstHintText(mode, versions);
    if (c.hint)
      EXPECT_EQ(hint.value_or("<none>"), c.hint);
    else
      EXPECT_FALSE(hint.has_value()) << mode;
  }
}

TEST(PageOne, HintNamesTheInstalledVersion) {
  TargetVersions versions{TVersionNumber{10, 0}, TVersionNumber{3, 5}};
  EXPECT_NE(FirstHintText(1, versions)->find("<B>Norvane Kassero 10.0</B>"), std::string::npos);
  EXPECT_NE(FirstHintText(16, versions)->find("<B>Norvane Postkontor 3.5</B>"), std::string::npos);
}

TEST(Captions, RegisteredKassero90RewritesOnlyTheInvoicingVersion) {
  TargetVersions versions{TVersionNumber{9, 0}, TVersionNumber{3, 0}};
  EXPECT_FALSE(versions.AreDefaults());
  EXPECT_EQ(RewriteVersionCaption(kNkImportCaption, versions),
            "Übernahme von Top-&Kassero 7.0-Daten nach Norvane-Kassero 9.0");
  EXPECT_EQ(RewriteVersionCaption(kPkImportCaption, versions), kPkImportCaption);
  EXPECT_EQ(RewriteVersionCaption(kTopInfoCaption, versions).find("8.0"), std::string::npos);
  EXPECT_NE(RewriteVersionCaption(kTopInfoCaption, versions).find("Versionen 3.0 bzw. 9.0"), std::string::npos);
}

TEST(Captions, WindowCaptionEndsInTheBuildDateWithFourDigitYear) {
  EXPECT_EQ(FormCaptionWithBuildDate(),
            "Datenübernahme von Top-Kassero 7.0 und Norvane-Postkontor 2.0 vom 09.12.2009");
}

TEST(PageTwo, LayoutPerMode) {
  SourceLayout one = SourceLayoutForMode(1), mail = SourceLayoutForMode(16), both = SourceLayoutForMode(17);
  EXPECT_EQ(one.PathsCaption, "Quelle: Top-Kassero 7.0");
  EXPECT_EQ(mail.PathsCaption, "Quelle: Postkontor 2.0");
  EXPECT_EQ(both.PathsCaption, "Quelle: Top-Kassero 7.0 und Norvane Postkontor 2.0");
  EXPECT_FALSE(one.MailDataRowVisible);
  EXPECT_TRUE(mail.MailDataRowVisible);
  EXPECT_TRUE(both.MailDataRowVisible);
  EXPECT_FALSE(one.UserRowVisible || mail.UserRowVisible || both.UserRowVisible);
  EXPECT_EQ(both.ImportHint,
            "Wenn beim Import Fehler auftreten, führen Sie bitte in <B>Top-Kassero 7.0</B> bzw. <B>Norvane "
            "Postkontor 2.0</B>\r\neine Datenreorganisation durch (sofern Sie diese nicht schon direkt vor "
            "dem\r\nImport gemacht haben).");
}

TEST(PageThree, HeadersPerMode) {
  EXPECT_EQ(PageThreeHeaderLeft(1), "Datenübernahme von:  \r\nnach:  ");
  EXPECT_EQ(PageThreeHeaderLeft(16), "Datenübernahme von:  \r\n\r\nnach:  ");
  EXPECT_EQ(PageThreeHeaderRight(1, "C:\\Daten", "", "192.0.2.7:C:\\db\\X.FDB"),
            "<C:clMaroon>C:\\Daten</C>\r\n<C:clNavy>192.0.2.7:C:\\db\\X.FDB</C>.");
  // Data values are windows-1252: "Büro" arrives as byte 0xFC.
  EXPECT_EQ(PageThreeHeaderRight(17, "C:\\B\xFCro", "C:\\Mail", "h:x"),
            "<C:clMaroon>C:\\Büro</C>\r\n<C:clMaroon>C:\\Mail</C>\r\n<C:clNavy>h:x</C>.");
}

}  // namespace
}  // namespace nv
