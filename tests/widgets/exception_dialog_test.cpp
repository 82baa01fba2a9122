#include "app/widgets/exception_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QProxyStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "../paradox/test_dir.h"
#include "app/widgets/exception_manager.h"
#include "platform/error.h"
#include "platform/program_version.h"
#include "platform/registry.h"
#include "support/msg_box.h"

namespace nv {
namespace {

using paradox::testing::TempDir;

class DialogTestError : public Error {
 public:
  using Error::Error;
};

[[gnu::noinline]] void ThrowFromDialogHelper(const std::string& message) { throw DialogTestError(message); }

// Processes events until `done` holds (a few seconds at most).
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Records the standard messages instead of showing them.
class RecordedMessages {
 public:
  RecordedMessages() {
    previous_ = SetMsgBoxPresenter([this](const MsgBoxRequest& request) {
      texts.push_back(request.text);
      return IDOK;
    });
  }
  ~RecordedMessages() { SetMsgBoxPresenter(previous_); }
  std::vector<std::string> texts;

 private:
  MsgBoxPresenter previous_;
};

ExceptionDialogSetup SetupFor(const std::string& message) {
  ExceptionDialogSetup setup;
  setup.error.className = "nv::Error";
  setup.error.message = message;
  setup.error.stack = ThrownStack{{0x401000}, 0x401000, {}};
  setup.title = "Import von TK7 + PK2";
  return setup;
}

TEST(TExceptionDialog, CaptionMessageAndCopyBeforeTheDetailsAreCollected) {
  TExceptionDialog dialog(SetupFor("  Die Tabelle fehlt\nBitte prüfen "));
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Import von TK7 + PK2 - Anwendungsfehler"));
  EXPECT_EQ(dialog.TextLabel->toPlainText(), QString::fromUtf8("Die Tabelle fehlt\nBitte prüfen."));
  EXPECT_FALSE(dialog.btnSave->isEnabled());
  EXPECT_FALSE(dialog.btnDetails->isEnabled());
  EXPECT_FALSE(dialog.DetailsShown());
  EXPECT_EQ(dialog.btnDetails->text(), "&Details >>");
  EXPECT_EQ(dialog.height(), 90) << "the client ends 5 pixels below the details button";

  QApplication::clipboard()->clear();
  QTest::keyClick(dialog.memDetails, Qt::Key_C, Qt::ControlModifier);
  const std::string expected = "Die Tabelle fehlt\r\nBitte prüfen.\r\n\r\nException Klasse: nv::Error\r\n"
                               "Exception Adresse: 0000000000401000\r\n" +
                               kReportSeparator + "\r\n";
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
  QApplication::clipboard()->clear();
  QTest::keyClick(dialog.TextLabel, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected) << "the message memo copies the whole report";
}

// A style with the bigger message-box icons of a high-resolution screen.
class BigIconStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    return metric == PM_MessageBoxIconSize ? 48 : QProxyStyle::pixelMetric(metric, option, widget);
  }
};

TEST(TExceptionDialog, TheErrorIconLiesWhollyInsideTheDialogLeftOfTheMessage) {
  BigIconStyle style;  // outlives the dialog that uses it
  TExceptionDialog dialog(SetupFor("Die Tabelle fehlt"));
  dialog.setStyle(&style);
  const QRect icon = dialog.ErrorIconRect();
  EXPECT_GE(icon.width(), 16);
  EXPECT_GE(icon.left(), 0) << "not cut off at the left edge";
  EXPECT_LT(icon.right(), dialog.TextLabel->x());
  EXPECT_EQ(icon.top(), dialog.TextLabel->y());
}

TEST(TExceptionDialog, DetailsToggleBetweenTheCollapsedAndTheExpandedHeight) {
  TExceptionDialog dialog(SetupFor("x"));
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.DetailsCollected(); }));
  EXPECT_TRUE(dialog.btnDetails->isEnabled());
  EXPECT_TRUE(dialog.btnSave->isEnabled());

  dialog.btnDetails->click();
  EXPECT_TRUE(dialog.DetailsShown());
  EXPECT_EQ(dialog.btnDetails->text(), "<< &Details");
  EXPECT_EQ(dialog.height(), 255);
  EXPECT_EQ(dialog.minimumHeight(), 190);
  EXPECT_TRUE(dialog.memDetails->isEnabled());
  EXPECT_EQ(dialog.memDetails->geometry().bottom() + 1, dialog.height() - 5);
  EXPECT_EQ(dialog.shpDetails->height(), dialog.memDetails->height() + 2);

  dialog.resize(dialog.width(), 400);
  dialog.btnDetails->click();
  EXPECT_EQ(dialog.height(), 90);
  EXPECT_EQ(dialog.maximumHeight(), 90);
  EXPECT_FALSE(dialog.memDetails->isEnabled());
  dialog.btnDetails->click();
  EXPECT_EQ(dialog.height(), 400) << "the last expanded height comes back";
}

TEST(TExceptionManager, AnErrorOfTheRunShowsItsStackControlsAndSystem) {
  Registry registry;
  TExceptionManager manager(&registry, "/nonexistent/Log");
  QWidget window;
  window.setObjectName("frmImport");
  auto* button = new QPushButton("Start", &window);
  button->setObjectName("btnImport");
  window.show();
  button->setFocus();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == button; }));

  RecordedMessages messages;
  std::string details, copied;
  manager.OnDialogCreated = [&](TExceptionDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&] {
      ASSERT_TRUE(WaitFor([&] { return dialog.DetailsCollected(); }));
      details = dialog.DetailsText();
      // A second error while the dialog is open: the standard message.
      try {
        ThrowFromDialogHelper("Zweiter Fehler");
      } catch (...) {
        ShowUnhandledError();
      }
      QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
      copied = QApplication::clipboard()->text().toStdString();
      dialog.btnOk->click();
    });
  };
  try {
    ThrowFromDialogHelper("Die Tabelle \"Kunden.db\" ist beschädigt");
  } catch (...) {
    ShowUnhandledError("Die Tabelle \"Kunden.db\" ist beschädigt\r\nActive Procedure: ImportKunLfrMab");
  }
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Zweiter Fehler"});
  EXPECT_FALSE(manager.DialogShowing());

  const auto at = [&](const std::string& part) { return details.find(part); };
  EXPECT_EQ(at("Exception Klasse: nv::(anonymous namespace)::DialogTestError\r\nException Adresse: "), 0u);
  const std::string head = std::string("\r\nImport von TK7 + PK2, Version ") + ProgramVersion() + "\r\n";
  EXPECT_NE(at(head), std::string::npos) << details;
  EXPECT_LT(at(head), at("Stackliste, erzeugt am "));
  EXPECT_LT(at("Stackliste, erzeugt am "), at("ThrowFromDialogHelper"));
  EXPECT_LT(at("ThrowFromDialogHelper"), at("\r\nSystem:     "));
  EXPECT_LT(at("\r\nSystem:     "), at("\r\nBildschirm: "));
  EXPECT_LT(at("\r\nBildschirm: "), at("\r\nListe geladener Module:"));
  EXPECT_LT(at("\r\nListe geladener Module:"), at("\r\nHierarchie aktiver Controls:\r\nQPushButton \"btnImport\"\r\n"
                                                  "QWidget \"frmImport\"\r\n"));
  EXPECT_EQ(copied, "Die Tabelle \"Kunden.db\" ist beschädigt\r\nActive Procedure: ImportKunLfrMab.\r\n\r\n" + details);
}

TEST(TExceptionManager, AnErrorOfAnotherThreadIsShownOnTheMainThread) {
  TExceptionManager manager(nullptr, {});
  std::string details;
  bool shownOnMainThread = false;
  manager.OnDialogCreated = [&](TExceptionDialog& dialog) {
    shownOnMainThread = QThread::currentThread() == qApp->thread();
    QTimer::singleShot(0, &dialog, [&] {
      ASSERT_TRUE(WaitFor([&] { return dialog.DetailsCollected(); }));
      details = dialog.DetailsText();
      dialog.accept();
    });
  };
  std::thread worker([&] {
    try {
      ThrowFromDialogHelper("Lesefehler im Hintergrund");
    } catch (...) {
      manager.ShowCurrentThreadError("Leser 1");
    }
  });
  worker.join();
  ASSERT_TRUE(WaitFor([&] { return !details.empty(); }));
  EXPECT_TRUE(shownOnMainThread);
  EXPECT_NE(details.find("\r\nThread: Leser 1\r\n"), std::string::npos) << details;
  EXPECT_EQ(details.find("Exception Adresse"), std::string::npos);
  EXPECT_NE(details.find("ThrowFromDialogHelper"), std::string::npos) << "the stack of the raising thread";
}

TEST(TExceptionDialog, SavesTheReportAndKeepsTheFolderAnUnwritableOneKeepsTheDialogOpen) {
  TempDir dir;
  Registry registry;
  registry.SetUserStore(dir.path() / "user.ini");
  ExceptionDialogSetup setup = SetupFor("Fehler beim Speichern");
  setup.registry = &registry;
  setup.saveFallbackFolder = dir.path() / "Log";
  TExceptionDialog dialog(std::move(setup));
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.DetailsCollected(); }));

  std::vector<std::filesystem::path> offeredFolders;
  std::vector<std::string> proposedNames;
  std::filesystem::path answer = dir.path() / "fehlt" / "bericht.log";
  dialog.ChooseSaveFile = [&](const std::filesystem::path& folder, const std::string& name) {
    offeredFolders.push_back(folder);
    proposedNames.push_back(name);
    return answer;
  };
  {
    RecordedMessages messages;
    dialog.btnSave->click();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("fehlt/bericht.log"), std::string::npos) << messages.texts[0];
  }
  EXPECT_TRUE(dialog.isVisible());

  std::filesystem::create_directories(dir.path() / "berichte");
  answer = dir.path() / "berichte" / "bericht.log";
  dialog.btnSave->click();
  dialog.btnSave->click();
  std::ifstream in(answer, std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), dialog.ReportClipboardText());
  EXPECT_EQ(saved.str().rfind("Fehler beim Speichern.\r\n\r\nException Klasse: nv::Error\r\n", 0), 0u);

  ASSERT_EQ(offeredFolders.size(), 3u);
  EXPECT_EQ(offeredFolders[0], dir.path() / "Log") << "no folder kept yet: the fallback";
  EXPECT_EQ(offeredFolders[2], dir.path() / "berichte") << "the folder of the last save";
  for (const std::string& name : proposedNames)
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(ERR \d{4}-\d\d-\d\d \d{6}\.log)"))) << name;
}

TEST(TExceptionDialog, Screenshot) {
  const char* dir = std::getenv("NV_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "NV_SCREENSHOT_DIR not set";
  SetThrowTracking(true);
  CaughtError error;
  try {
    ThrowFromDialogHelper("Die Tabelle \"Kunden.db\" ist beschädigt: der Datenblock 12 liegt hinter dem Dateiende");
  } catch (...) {
    error = DescribeCurrentException();
    error.message += "\r\nActive Procedure: ImportKunLfrMab\r\nKey to Import: 10042";
  }
  SetThrowTracking(false);
  ExceptionDialogSetup setup;
  setup.error = error;
  setup.title = "Import von TK7 + PK2";
  setup.programVersion = "1.0.0";
  setup.activeControls = {{"QPushButton", "btnImport"}, {"QWidget", "tshImportKassero"},
                          {"QStackedWidget", "pctMain"}, {"nv::TfrmImport", "frmImport"}};
  TExceptionDialog dialog(std::move(setup));
  dialog.resize(640, 90);
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.DetailsCollected(); }));
  dialog.btnDetails->click();
  dialog.resize(640, 420);
  QApplication::processEvents();
  const QPixmap client = dialog.grab();
  constexpr int kTitle = 26;
  QPixmap shot(client.width() + 2, client.height() + kTitle + 2);
  shot.fill(QColor(150, 150, 150));
  QPainter p(&shot);
  p.fillRect(1, 1, client.width(), kTitle, QColor(225, 228, 235));
  QFont f = dialog.font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(40, 40, 40));
  p.drawText(QRect(10, 1, client.width() - 20, kTitle), Qt::AlignVCenter | Qt::AlignLeft, dialog.windowTitle());
  p.drawPixmap(1, kTitle + 1, client);
  p.end();
  EXPECT_TRUE(shot.save(QDir(dir).filePath("exception-dialog.png")));
}

}  // namespace
}  // namespace nv
