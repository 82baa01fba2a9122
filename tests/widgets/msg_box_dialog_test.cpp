#include "app/widgets/msg_box_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/widgets/html_label.h"

namespace nv {
namespace {

// Runs `action` on the dialog once its modal loop is running.
void WhileShown(std::function<void(TfrmMsgBox&)> action) {
  QTimer::singleShot(0, [action] {
    auto* box = qobject_cast<TfrmMsgBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    action(*box);
  });
}

int ShowAndPress(uint32_t flags, Qt::Key key) {
  InstallMsgBoxDialog();
  WhileShown([key](TfrmMsgBox& box) { QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, key); });
  const int result = MsgBox("Frage?", flags);
  SetMsgBoxPresenter({});
  return result;
}

std::vector<QString> Captions(const TfrmMsgBox& box) {
  std::vector<QString> captions;
  for (auto* b : box.buttons()) captions.push_back(b->text());
  return captions;
}

TEST(TfrmMsgBox, EnterAndEscAnswerAsTheButtonTableSays) {
  EXPECT_EQ(ShowAndPress(0x24, Qt::Key_Return), IDYES);
  EXPECT_EQ(ShowAndPress(0x24, Qt::Key_Escape), IDNO);
  EXPECT_EQ(ShowAndPress(0x4000134, Qt::Key_Return), IDNO);
  EXPECT_EQ(ShowAndPress(0x23, Qt::Key_Escape), IDCANCEL);
  EXPECT_EQ(ShowAndPress(0x0, Qt::Key_Return), IDOK);
}

TEST(TfrmMsgBox, TickedNeverShowAgainNegatesTheResult) {
  InstallMsgBoxDialog();
  WhileShown([](TfrmMsgBox& box) {
    ASSERT_NE(box.neverShowAgain(), nullptr);
    EXPECT_EQ(box.neverShowAgain()->text(), QString::fromUtf8("&Diesen Dialog zukünftig nicht mehr anzeigen"));
    box.neverShowAgain()->setChecked(true);
    box.buttons()[1]->click();
  });
  EXPECT_EQ(MsgBox("Frage?", 0xF0000024), -IDNO);
  SetMsgBoxPresenter({});
  EXPECT_EQ(TfrmMsgBox(MsgBoxRequest{.flags = 0x24}).neverShowAgain(), nullptr);
}

TEST(TfrmMsgBox, ButtonsIconAndPlainText) {
  TfrmMsgBox question(MsgBoxRequest{.flags = 0x24, .text = "Weiter?"});
  EXPECT_EQ(Captions(question), (std::vector<QString>{"&Ja", "&Nein"}));
  EXPECT_NE(question.iconLabel(), nullptr);
  EXPECT_EQ(question.windowTitle(), "Import von TK7 + PK2");
  EXPECT_FALSE(question.windowFlags() & Qt::WindowCloseButtonHint);

  TfrmMsgBox plain(MsgBoxRequest{.flags = 0, .text = "Text mit <B> & Co"});
  EXPECT_EQ(Captions(plain), (std::vector<QString>{"OK"}));
  EXPECT_EQ(plain.iconLabel(), nullptr);
  ASSERT_NE(plain.plainText(), nullptr);
  EXPECT_EQ(plain.plainText()->text(), "Text mit <B> & Co");
  EXPECT_EQ(plain.plainText()->x(), 10);
  EXPECT_EQ(plain.htmlText(), nullptr);

  TfrmMsgBox error(MsgBoxRequest{.flags = kErrorBoxFlags, .text = "Fehler"});
  EXPECT_TRUE(error.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(error.plainText()->x(), 55);
}

// The lines of a plain message as its label lays them out.
std::vector<QString> LaidOutLines(const QLabel& label) {
  QTextLayout layout(label.text(), label.font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<QString> lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label.width());
    lines.push_back(label.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)));
  }
  layout.endLayout();
  return lines;
}

// A message text breaks at blanks, never inside a path, also when the path
// is longer than a line or holds blanks itself; the copied text is the
// message as it was given.
TEST(TfrmMsgBox, AShortBoxIsWideEnoughForItsWholeTitle) {
  for (const char* title : {"Import von TK7 + PK2", "Import von TK7 + PK2 - Vorabprüfung der Zieldatenbank"}) {
    SCOPED_TRACE(title);
    TfrmMsgBox box(MsgBoxRequest{.caption = title, .flags = MB_OK | MB_ICONINFORMATION, .text = "Fertig."});
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(title));
    EXPECT_GT(box.width(), titleWidth + 60) << "the title text and the title bar's buttons fit";
  }
}

TEST(TfrmMsgBox, PathsStayWholeWhenTheTextWraps) {
  const std::string longFolder = "/home/verwaltung/Migration/Norvane-Data/Protokolle/Lauf-2026-12-13/Import";
  struct Case {
    std::string text;
    std::string path;
  } cases[] = {
      {"Die Protokolldatei " + longFolder + "/DGS 20261213 101010.xml kann nicht erstellt werden.\r\nEventuell "
       "fehlen die Benutzerrechte zum Schreiben in das Log-Verzeichnis. Daher werden keine\r\n"
       "Diagnoseinformationen aufgezeichnet.",
       longFolder + "/DGS 20261213 101010.xml"},
      {"Das Datenverzeichnis von Top-Kassero 7.0/Norvane Postkontor 2.0 ist nicht vorhanden: \"C:\\Programme\\Top "
       "Kassero 7\\Daten und Sicherungen\\Daten\\Mandant 1\\Archiv\\2009\".",
       "\"C:\\Programme\\Top Kassero 7\\Daten und Sicherungen\\Daten\\Mandant 1\\Archiv\\2009\""},
      {"E/A-Fehler: beim Öffnen von " + longFolder + "/Abgewiesene-Zeilen.log (Keine Berechtigung)",
       longFolder + "/Abgewiesene-Zeilen.log"},
  };
  for (const Case& c : cases) {
    TfrmMsgBox box(MsgBoxRequest{.flags = kErrorBoxFlags, .text = c.text});
    ASSERT_NE(box.plainText(), nullptr);
    const std::vector<QString> lines = LaidOutLines(*box.plainText());
    const QString path = QString::fromUtf8(c.path);
    bool whole = false;
    for (const QString& line : lines) {
      QString plain = line;
      plain.replace(QChar(0x00A0), QLatin1Char(' '));
      if (plain.contains(path)) whole = true;
    }
    EXPECT_TRUE(whole) << c.path;
    EXPECT_GT(lines.size(), 1u) << "the text still wraps at its blanks";
    EXPECT_EQ(box.messageText(), QString::fromUtf8(c.text)) << "the copy is the message as given";
  }
  // A text without a path is shown as it is.
  EXPECT_EQ(KeepPathsWhole(QStringLiteral("Import abgeschlossen.")), QStringLiteral("Import abgeschlossen."));
}

TEST(TfrmMsgBox, HtmlTextWithAutomaticHeadline) {
  TfrmMsgBox box(MsgBoxRequest{
      .flags = 0x4000124,
      .text = "<B>In der Zieldatenbank sind bereits 1.234 Adressen gespeichert.</B>\r\n\r\n"
              "Möchten Sie nun alle vorhandenen Adressdatensätze löschen?"});
  ASSERT_NE(box.headlineLabel(), nullptr);
  EXPECT_EQ(box.headlineLabel()->text(), "In der Zieldatenbank sind bereits 1.234 Adressen gespeichert.");
  ASSERT_NE(box.htmlText(), nullptr);
  EXPECT_EQ(box.htmlText()->caption(), QString::fromUtf8("Möchten Sie nun alle vorhandenen Adressdatensätze löschen?"));
  EXPECT_EQ(box.focusButton()->objectName(), "btnNo");
  for (auto* b : box.buttons()) EXPECT_EQ(b->size(), QSize(75, 22));
  EXPECT_GE(box.height(), 75);
}

TEST(TfrmMsgBox, CtrlCAndCtrlTCopyToTheClipboard) {
  TfrmMsgBox box(MsgBoxRequest{.flags = 0x24, .text = "Sollen die Adressen gelöscht werden?"});
  QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
  const QString all = QGuiApplication::clipboard()->text();
  EXPECT_EQ(all, box.clipboardText());
  EXPECT_TRUE(all.contains("[Ja]   [Nein]\r\n"));
  EXPECT_TRUE(all.startsWith("====")) << all.toStdString();
  QTest::keyClick(&box, Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Sollen die Adressen gelöscht werden?"));
}

// With NV_SCREENSHOT_DIR set, saves the picture of a Yes/No question with an
// HTML text that the README shows.
TEST(TfrmMsgBox, Screenshot) {
  const char* dir = std::getenv("NV_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "NV_SCREENSHOT_DIR not set";
  TfrmMsgBox box(MsgBoxRequest{
      .flags = 0x4000124,
      .text = "<B>In der Zieldatenbank sind bereits 1.234 Adressen gespeichert.</B>\r\n\r\n"
              "Möchten Sie nun <B>alle</B> vorhandenen Adressdatensätze löschen?"});
  box.show();
  QApplication::processEvents();
  // The offscreen platform draws no window frame; a plain title bar and a
  // border show the dialog as a window.
  const QPixmap client = box.grab();
  constexpr int kTitle = 26;
  QPixmap shot(client.width() + 2, client.height() + kTitle + 2);
  shot.fill(QColor(150, 150, 150));
  QPainter p(&shot);
  p.fillRect(1, 1, client.width(), kTitle, QColor(225, 228, 235));
  QFont f = box.font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(40, 40, 40));
  p.drawText(QRect(10, 1, client.width() - 20, kTitle), Qt::AlignVCenter | Qt::AlignLeft, box.windowTitle());
  p.drawPixmap(1, kTitle + 1, client);
  p.end();
  EXPECT_TRUE(shot.save(QDir(dir).filePath("message-box.png")));
}

}  // namespace
}  // namespace nv
