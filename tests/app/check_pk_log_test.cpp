// The window's log-check action: its caption, shortcut and button, and the
// check of the mail import's log named by the settings, on old mail tables
// written by the project's writer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include <fstream>
#include <sstream>

#include "../paradox/test_dir.h"
#include "app/check_pk_log_action.h"
#include "app/import_window.h"
#include "paradox/table_writer.h"
#include "platform/environment.h"
#include "support/msg_box.h"
#include "wizard/wizard_session.h"

namespace nv {
namespace {

namespace fs = std::filesystem;
using paradox::testing::TempDir;

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
  (void)app;
  return *qApp;
}

TEST(CheckPkLogAction, ChecksTheMailImportsLogNamedByTheSettings) {
  App();
  TempDir dir;
  const fs::path mail = dir.path() / "Mail";
  fs::create_directories(mail);
  for (const char* file : {"MailGesendet.DB", "MailEingang.DB", "MailAusgang.DB"}) {
    paradox::TableWriter w(mail, file, {{"LfdNr", paradox::FieldType::Long}, {"Benutzer", paradox::FieldType::Long}},
                           {.primaryKeyFields = 1});
    if (std::string(file) == "MailAusgang.DB") w.Append({815, 3});
    w.Close();
  }
  fs::create_directories(dir.path() / "bin");
  std::ofstream(dir.path() / "bin" / "ImportTK2NK.ini", std::ios::binary) << "[Main]\r\nDebugPkImport=1\r\n";
  const fs::path log = dir.path() / "bin" / "PkImport.log";
  std::ofstream(log, std::ios::binary)
      << "MailDir: " << mail.string() << "\r\n\r\n"
      << "Folgende E-Mail-Verkn\xFCpfungen konnten nicht gefunden werden.\r\n\r\n"
      << "Originaltabelle | Lfdnr       | Verkn\xFCpfung          | Lfdnr der Verkn\xFCpfung\r\n"
      << std::string(76, '=') << "\r\n"
      << "MailEingang.DB           4711   LfdNrUrsprung                  815\r\n";

  auto env = std::make_unique<FakeEnvironment>();
  env->executable = dir.path() / "bin" / "ImportTK2NK";
  env->userData = dir.path() / "user";
  WizardSession session = OpenWizardSession(WizardOptions{}, std::move(env));
  std::vector<std::string> messages;
  const MsgBoxPresenter previous = SetMsgBoxPresenter([&](const MsgBoxRequest& r) {
    messages.push_back(r.text);
    return IDOK;
  });
  TfrmImport frm(session);
  ASSERT_EQ(frm.PkLogFileName(), log.string());

  auto* action = frm.findChild<QAction*>("actCheckPKLog");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QString::fromUtf8("Postkontor-Import: Logfile prüfen"));
  EXPECT_EQ(action->toolTip(), action->text());
  EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+L")));
  EXPECT_EQ(frm.btnCheckPKLog->defaultAction(), action);

  std::vector<fs::path> opened;
  actCheckPKLogExecute(frm, [&](const fs::path& file) { opened.push_back(file); });
  SetMsgBoxPresenter(previous);

  EXPECT_EQ(messages, std::vector<std::string>{"Die Überprüfung der Logdatei ist abgeschlossen."});
  EXPECT_EQ(opened, std::vector<fs::path>{log});
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("MailEingang.DB           4711   LfdNrUrsprung                  815              "
                            "Original-Datensatz wurde gefunden. Tabelle: \"MailAusgang.DB \"  Benutzer.Nr: 3\r\n"),
            std::string::npos)
      << text.str();
}

TEST(CheckPkLogAction, ChecksTheLogInTheRunsLogFolderOrSaysThereIsNone) {
  App();
  struct Case {
    const char* what;
    bool logWritten;
  };
  for (const Case& c : {Case{"written by a run", true}, Case{"none yet", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path logDir = dir.path() / "Protokolle";
    fs::create_directories(logDir);
    fs::create_directories(dir.path() / "bin");
    // A log beside the program must not be taken for the run's.
    std::ofstream(dir.path() / "bin" / "Log.txt", std::ios::binary) << "a log of another run\r\n";
    const fs::path log = logDir / "Log.txt";
    if (c.logWritten)
      std::ofstream(log, std::ios::binary) << "MailDir: " << (dir.path() / "Mail").string() << "\r\n";

    auto env = std::make_unique<FakeEnvironment>();
    env->executable = dir.path() / "bin" / "ImportTK2NK";
    env->userData = dir.path() / "user";
    WizardOptions options;
    options.LogFolder = logDir.string();
    WizardSession session = OpenWizardSession(options, std::move(env));
    std::vector<std::string> messages;
    const MsgBoxPresenter previous = SetMsgBoxPresenter([&](const MsgBoxRequest& r) {
      messages.push_back(r.text);
      return IDOK;
    });
    TfrmImport frm(session);
    EXPECT_EQ(frm.LinkLogFile(), log);
    std::vector<fs::path> opened;
    actCheckPKLogExecute(frm, [&](const fs::path& file) { opened.push_back(file); });
    SetMsgBoxPresenter(previous);
    ASSERT_EQ(messages.size(), 1u);
    if (c.logWritten) {
      EXPECT_EQ(opened, std::vector<fs::path>{log});
      EXPECT_EQ(messages[0], "Die Überprüfung der Logdatei ist abgeschlossen.");
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(messages[0].rfind("Die Logdatei \"" + log.string() + "\" gibt es nicht.", 0), 0u) << messages[0];
    }
  }
}

}  // namespace
}  // namespace nv
