#include "support/msg_box.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

struct ButtonCase {
  uint32_t flags;
  std::vector<std::string> captions;
  int enter;
  int escape;
};

TEST(MsgBoxButtons, TableOfTheSetsTheSystemUses) {
  const ButtonCase cases[] = {
      {0x0, {"OK"}, IDOK, IDOK},
      {0x1, {"&OK", "&Abbrechen"}, IDOK, IDCANCEL},
      {0x2, {"&Abbrechen", "&Wiederholen", "&Ignorieren"}, IDABORT, IDIGNORE},
      {0x23, {"&Ja", "&Nein", "&Abbrechen"}, IDYES, IDCANCEL},
      {0x24, {"&Ja", "&Nein"}, IDYES, IDNO},
      {0x4000134, {"&Ja", "&Nein"}, IDNO, IDNO},  // focus on the second button
      {0x4000124, {"&Ja", "&Nein"}, IDNO, IDNO},
      {0x5, {"&Wiederholen", "&Abbrechen"}, IDRETRY, IDCANCEL},
      {0x6, {"&Ja", "A&lle Ja", "&Nein", "&Alle Nein"}, IDYES, IDNO},
      {0xA, {"&Ja", "A&lle Ja", "&Nein", "&Alle Nein", "&Abbrechen"}, IDYES, IDCANCEL},
      {0xE, {"Abbrechen"}, IDCANCEL, IDCANCEL},
      {0xF, {}, 0, 0},
      {0x40010, {"OK"}, IDOK, IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const MsgBoxButtons set = ButtonsForFlags(c.flags);
    std::vector<std::string> captions;
    for (const auto& b : set.buttons) captions.push_back(b.caption);
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(set.EnterResult(), c.enter);
    EXPECT_EQ(set.EscapeResult(), c.escape);
  }
  const auto yesNo = ButtonsForFlags(0x24).buttons;
  EXPECT_EQ(yesNo[0], (MsgBoxButton{"btnYes", "&Ja", 6}));
  EXPECT_EQ(yesNo[1], (MsgBoxButton{"btnNo", "&Nein", 7}));
  EXPECT_EQ(ButtonsForFlags(0xD).buttons[1].name, "btnYesAll");
}

TEST(MsgBoxFlags, Icons) {
  EXPECT_EQ(IconForFlags(0x0), MsgBoxIcon::None);
  EXPECT_EQ(IconForFlags(0x40010), MsgBoxIcon::Stop);
  EXPECT_EQ(IconForFlags(0x24), MsgBoxIcon::Question);
  EXPECT_EQ(IconForFlags(0x4000134), MsgBoxIcon::Warning);
  EXPECT_EQ(IconForFlags(0x40), MsgBoxIcon::Information);
}

TEST(MsgBoxHeadline, AutomaticHeadline) {
  const std::string split = "<B>Adressen vorhanden</b>\r\n\r\nSollen sie <b>gelöscht</b> werden?";
  EXPECT_EQ(ApplyAutomaticHeadline("", split, MB_HTML, true),
            (HeadlineAndText{"Adressen vorhanden", "Sollen sie <b>gelöscht</b> werden?"}));
  EXPECT_EQ(ApplyAutomaticHeadline("", split, MB_HTML, false), (HeadlineAndText{"", split}));
  EXPECT_EQ(ApplyAutomaticHeadline("", split, 0, true), (HeadlineAndText{"", split}));
  EXPECT_EQ(ApplyAutomaticHeadline("Gegeben", split, MB_HTML, true), (HeadlineAndText{"Gegeben", split}));
  EXPECT_EQ(ApplyAutomaticHeadline("", "<b>Achtung:</b> Weiter?", MB_HTML, true),
            (HeadlineAndText{"", "<c:$99372F><b>Achtung:</b></c>\r\n\r\n Weiter?"}));
  EXPECT_EQ(markup::TagColor("$99372F"), kHeadlineColor);
}

TEST(MsgBoxClipboard, YesNoQuestion) {
  MsgBoxContent c{"Import von TK7 + PK2", "", "Sollen die Adressen gelöscht werden?", 0x24};
  const std::string text = "Sollen die Adressen gelöscht werden?";  // 36 characters
  EXPECT_EQ(MsgBoxClipboardText(c), std::string(36, '=') + "\r\nImport von TK7 + PK2\r\n" + std::string(36, '-') +
                                        "\r\n" + text + "\r\n\r\n" + std::string(36 - 13, ' ') +
                                        "[Ja]   [Nein]\r\n" + std::string(36, '=') + "\r\n");
  // HTML texts are copied in their plain form; the button line can set the width.
  MsgBoxContent html{"T", "Kopf", "<b>a</b>\r\nb  \r\n\r\n", 0x04000023};
  EXPECT_EQ(MsgBoxClipboardText(html), std::string(27, '=') + "\r\nT\r\n" + std::string(27, '-') +
                                           "\r\nKopf\r\na\r\nb  \r\n\r\n\r\n[Ja]   [Nein]   [Abbrechen]\r\n" +
                                           std::string(27, '=') + "\r\n");
  EXPECT_EQ(MsgBoxMessageText(html), "a\r\nb");
  EXPECT_EQ(MsgBoxMessageText(MsgBoxContent{"", "", "<B>x</B>", 0}), "<B>x</B>");
}

TEST(MsgBoxGeometry, ButtonRowAndMinimumHeight) {
  MsgBoxMeasures m;
  m.text = {300, 40};
  m.icon = true;
  m.buttonCount = 2;
  const MsgBoxGeometry g = ComputeMsgBoxGeometry(m);
  EXPECT_EQ(g.text.left, 55);
  EXPECT_EQ(g.client.width, 371);
  ASSERT_EQ(g.buttons.size(), 2u);
  EXPECT_EQ(g.buttons[1].left - g.buttons[0].right(), 6);
  EXPECT_EQ(g.buttons[0].width, 75);
  EXPECT_EQ(g.buttons[0].left, (371 - 156) / 2);
  MsgBoxMeasures small;
  small.text = {50, 13};
  small.buttonCount = 1;
  EXPECT_EQ(ComputeMsgBoxGeometry(small).text.left, 10);
  EXPECT_GE(ComputeMsgBoxGeometry(small).client.height, 75);
}

TEST(MsgBoxFamily, RequestsReachThePresenter) {
  std::vector<MsgBoxRequest> seen;
  auto previous = SetMsgBoxPresenter([&](const MsgBoxRequest& r) {
    seen.push_back(r);
    return IDNO;
  });
  EXPECT_EQ(MsgBoxFmt("Fehler in %0:s (%1:d)", {"Kunden.db", 3}, 0x14), IDNO);
  ErrorBoxFmt("Das Datenverzeichnis ist nicht vorhanden: \"%0:s\".", {"C:\\x"});
  MsgBoxHeadline("Import abgeschlossen.", "<b>fertig</b>", 0x4000040);
  SetMsgBoxPresenter(previous);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, "Fehler in Kunden.db (3)");
  EXPECT_EQ(seen[0].flags, 0x14u);
  EXPECT_EQ(seen[1].flags, 0x40010u);
  EXPECT_EQ(seen[1].text, "Das Datenverzeichnis ist nicht vorhanden: \"C:\\x\".");
  EXPECT_EQ(seen[2].headline, "Import abgeschlossen.");
  EXPECT_EQ(ApplicationTitle(), "Import von TK7 + PK2");
  // Without a presenter the answer is the button Enter would press.
  EXPECT_EQ(MsgBox("Frage", 0x4000134), IDNO);
}

}  // namespace
}  // namespace nv
