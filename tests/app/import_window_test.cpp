// The window under the offscreen platform: texts, visibility and enabled
// states of the three pages, the page-2 layout per mode, the checks with
// their message boxes, and the settings histories. With NV_SCREENSHOT_DIR
// set, the three pages are saved there as page1.png to page3.png.
#include <gtest/gtest.h>

#include "sample_install/sample_install.h"
#include "temp_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app_look.h"
#include "app/import_window.h"
#include "app/widgets/exception_dialog.h"
#include "app/widgets/exception_manager.h"
#include "app/widgets/html_label.h"
#include "db/diagnosys.h"
#include "db/query.h"
#include "platform/environment.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "support/msg_box.h"
#include "wizard/wizard_session.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    ApplyApplicationLook(*a);
    return a;
  }();
  return *app;
}

class ImportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    root = fs::temp_directory_path() / ("nv-app-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    Write("c/Programme/TopKass/Topkass.ini",
          "[Pfade]\r\nPfadDaten=C:\\Programme\\TopKass\\Daten\\\r\nPfadFormulare=C:\\Programme\\TopKass\\Formulare\r\n");
    Write("c/Programme/TopKass/Daten/Kunden.DB", "");
    Write("c/Programme/TopKass/Formulare/Rechnung.lst", "");
    Write("c/Programme/Postkontor/Postkontor.ini",
          "[Path]\r\nData=C:\\Programme\\TopKass\\Daten\r\nForms=C:\\Programme\\TopKass\\Formulare\r\n"
          "[AECPath]\r\nData=C:\\Programme\\Postkontor\\Maildaten\r\n");
    Write("c/Programme/Postkontor/Maildaten/MailEingang.DB", "");
    Write("system.reg",
          "REGEDIT4\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\TopKassero\\7.0]\r\n\"Pfad\"=\"C:\\\\Programme\\\\TopKass\"\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor]\r\n\"Letzte Version\"=\"3.0\"\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\3.0]\r\n"
          "\"DBServer\"=\"dbserver\"\r\n\"DBName\"=\"C:\\\\Norvane\\\\Daten\\\\NORVANE.FDB\"\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\2.0]\r\n\"Pfad\"=\"C:\\\\Programme\\\\Postkontor\"\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\9.0]\r\n"
          "\"DBServer\"=\"localhost\"\r\n\"DBName\"=\"C:\\\\Norvane\\\\Daten\\\\NORVANE.FDB\"\r\n");
    Write("bin/ImportTK2NK.ini", "[DBServer]\r\n00=dbserver\r\n[DataPath]\r\n00=C:\\Alt\r\n02=C:\\Luecke\r\n");

    auto env = std::make_unique<FakeEnvironment>();
    env->executable = root / "bin" / "ImportTK2NK";
    env->userDocuments = root / "docs";
    env->ipv4 = "192.0.2.7";
    WizardOptions options;
    options.RegistryFiles = {(root / "system.reg").string()};
    options.Drives = {{"C:", (root / "c").string()}};
    session = std::make_unique<WizardSession>(OpenWizardSession(options, std::move(env)));

    boxes.clear();
    previous = SetMsgBoxPresenter([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return 1;
    });
    frm = std::make_unique<TfrmImport>(*session);
  }
  void TearDown() override {
    frm.reset();
    SetMsgBoxPresenter(previous);
    fs::remove_all(root);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  void Check(QCheckBox* box, bool on) {
    if (box->isChecked() != on) box->click();
  }
  void ToPageTwo(bool invoicing, bool mail) {
    Check(frm->cbxNKImport, invoicing);
    Check(frm->cbxPkImport, mail);
    frm->btnNext01->click();
    ASSERT_EQ(frm->pctMain->currentIndex(), 1);
  }
  static bool Shown(QWidget* w) { return w->isVisibleTo(w->window()); }
  void Screenshot(const char* name) {
    QByteArray dir = qgetenv("NV_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    frm->grab().save(QString::fromUtf8(dir) + "/" + name);
  }

  fs::path root;
  std::unique_ptr<WizardSession> session;
  std::unique_ptr<TfrmImport> frm;
  std::vector<MsgBoxRequest> boxes;
  MsgBoxPresenter previous;
};

TEST_F(ImportWindow, StartPageWithRegisteredKassero90) {
  EXPECT_EQ(frm->windowTitle(),
            QString::fromUtf8("Datenübernahme von Top-Kassero 7.0 und Norvane-Postkontor 2.0 vom 09.12.2009"));
  EXPECT_EQ(frm->size(), QSize(700, 545));
  EXPECT_EQ(frm->minimumSize(), QSize(700, 545));
  EXPECT_EQ(frm->maximumSize(), QSize(700, 545)) << "fixed: the pages do not stretch";
  EXPECT_EQ(frm->pctMain->currentIndex(), 0);
  EXPECT_EQ(frm->cbxNKImport->text(), QString::fromUtf8("Übernahme von Top-&Kassero 7.0-Daten nach Norvane-Kassero 9.0"));
  EXPECT_EQ(frm->cbxPkImport->text(),
            QString::fromUtf8("Übernahme von Norvane-&Postkontor 2.0-Daten nach Norvane-Postkontor 3.0"));
  EXPECT_TRUE(frm->lblTopInfo->caption().contains("<B>Norvane-Kassero 9.0</B>"));
  EXPECT_FALSE(frm->btnNext01->isEnabled());
  EXPECT_FALSE(Shown(frm->panFirstHint));

  frm->cbxNKImport->click();
  Screenshot("page1.png");
  EXPECT_TRUE(frm->btnNext01->isEnabled());
  EXPECT_TRUE(Shown(frm->panFirstHint));
  EXPECT_TRUE(frm->lblFirstHint->caption().contains("<B>Norvane Kassero 9.0</B>"));
  frm->cbxPkImport->click();
  EXPECT_EQ(frm->State().ImportMode(), 17);
  EXPECT_FALSE(Shown(frm->panFirstHint));
  frm->cbxNKImport->click();
  frm->cbxPkImport->click();
  EXPECT_FALSE(frm->btnNext01->isEnabled());
  frm->btnNext01Click();  // without a mode: a beep and nothing else
  EXPECT_EQ(frm->pctMain->currentIndex(), 0);
}

TEST_F(ImportWindow, PageTwoLayoutPerMode) {
  ToPageTwo(true, false);
  EXPECT_EQ(frm->gbxPaths->title(), "Quelle: Top-Kassero 7.0");
  EXPECT_FALSE(Shown(frm->edtMailDataPath));
  EXPECT_FALSE(Shown(frm->edtUserPath));
  const int formTop = frm->edtDataPath->y() + frm->edtDataPath->height() + 3;
  EXPECT_EQ(frm->edtFormPath->y(), formTop);
  EXPECT_EQ(frm->lblFormPath->y(), formTop + 2);
  EXPECT_EQ(frm->btnFormPath->y(), formTop);
  EXPECT_EQ(frm->edtDataPath->currentText(), "C:\\Programme\\TopKass\\Daten\\");
  EXPECT_EQ(frm->edtDBServer->currentText(), "192.0.2.7");
  EXPECT_TRUE(frm->lblImportHint->caption().startsWith(
      QString::fromUtf8("Wenn beim Import Fehler auftreten, führen Sie bitte in <B>Top-Kassero 7.0</B>\r\n")));

  frm->btnBack02->click();
  EXPECT_EQ(frm->pctMain->currentIndex(), 0);
  ToPageTwo(true, true);
  EXPECT_EQ(frm->gbxPaths->title(), "Quelle: Top-Kassero 7.0 und Norvane Postkontor 2.0");
  EXPECT_TRUE(Shown(frm->edtMailDataPath));
  EXPECT_FALSE(Shown(frm->lblUserPath));
  const int mailTop = frm->edtDataPath->y() + frm->edtDataPath->height() + 3;
  EXPECT_EQ(frm->edtMailDataPath->y(), mailTop);
  EXPECT_EQ(frm->edtFormPath->y(), mailTop + frm->edtMailDataPath->height() + 3);
  EXPECT_EQ(frm->edtMailDataPath->currentText(), "C:\\Programme\\Postkontor\\Maildaten");
  // The histories of the settings file: "localhost" first, then the file's
  // entries up to the first gap.
  EXPECT_EQ(frm->edtDBServer->count(), 2);
  EXPECT_EQ(frm->edtDBServer->itemText(1), "dbserver");
  EXPECT_EQ(frm->edtDataPath->count(), 1);
  Screenshot("page2.png");
}

TEST_F(ImportWindow, FailedCheckFocusesTheBoxAndShowsAnErrorBox) {
  ToPageTwo(false, true);
  frm->edtMailDataPath->setCurrentText(" C:\\Fehlt\\ ");
  frm->btnNext02->click();
  EXPECT_EQ(frm->pctMain->currentIndex(), 1);
  EXPECT_EQ(frm->focusWidget(), frm->edtMailDataPath);
  EXPECT_EQ(frm->edtMailDataPath->currentText(), "C:\\Fehlt");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 0x40010u);
  EXPECT_EQ(boxes[0].text, "Das Maildatenverzeichnis von Norvane Postkontor 2.0 ist nicht vorhanden: \"C:\\Fehlt\".");

  frm->edtMailDataPath->setCurrentText("C:\\Programme\\Postkontor\\Maildaten");
  frm->edtDBName->setCurrentText("");
  frm->edtDBServer->setCurrentText("");
  frm->btnNext02->click();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Der Datenbankname von Norvane Postkontor 3.0 ist nicht vorhanden.");
  EXPECT_EQ(frm->focusWidget(), frm->edtDBName);
  EXPECT_EQ(frm->edtDBServer->currentText(), "localhost");
}

TEST_F(ImportWindow, PageThreeHeadersCountersAndSavedHistories) {
  ToPageTwo(true, true);
  frm->edtDBServer->setCurrentText("");
  frm->btnNext02->click();
  ASSERT_TRUE(boxes.empty()) << boxes[0].text;
  ASSERT_EQ(frm->pctMain->currentIndex(), 2);
  EXPECT_EQ(frm->lblHeader1->caption(), QString::fromUtf8("Datenübernahme von:  \r\n\r\nnach:  "));
  EXPECT_EQ(frm->lblHeader2->caption(),
            "<C:clMaroon>C:\\Programme\\TopKass\\Daten</C>\r\n<C:clMaroon>C:\\Programme\\Postkontor\\Maildaten</C>\r\n"
            "<C:clNavy>192.0.2.7:C:\\Norvane\\Daten\\NORVANE.FDB</C>.");
  EXPECT_EQ(frm->lblHeader2->x(), frm->lblHeader1->x() + frm->lblHeader1->width());
  for (const char* name : {"panKun", "panKunAnz", "panGrp", "panSalutTotal", "panEMails", "panFibuArchivAnz"}) {
    QLabel* panel = frm->CounterPanel(name);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_TRUE(panel->text().isEmpty()) << name;
  }
  EXPECT_EQ(frm->CounterPanel("panGrpAnz"), nullptr);
  EXPECT_FALSE(Shown(frm->tshImportKassero->findChild<QLabel*>("lblEMail2ndRun")));
  EXPECT_TRUE(frm->btnImport->isEnabled());
  EXPECT_TRUE(frm->cbxCache->isChecked());
  frm->ImportKeyProgress("K-10042");
  Screenshot("page3.png");
  frm->ImportKeyProgress("");

  // The run starts by saving the settings; the target here is a local file
  // that does not exist (so no connection leaves the machine), and the
  // database's message is shown.
  frm->btnBack03->click();
  frm->edtDBServer->setCurrentText("embedded");
  frm->edtDBName->setCurrentText(QString::fromStdString((root / "missing.fdb").string()));
  frm->btnNext02->click();
  ASSERT_EQ(frm->pctMain->currentIndex(), 2);
  frm->btnImport->click();
  IniFile saved(session->settingsFile);
  EXPECT_EQ(saved.ReadString("DataPath", "00"), "C:\\Programme\\TopKass\\Daten");
  EXPECT_EQ(saved.ReadString("DataPath", "01"), "C:\\Alt");
  EXPECT_EQ(saved.ReadString("DBServer", "00"), "embedded");
  EXPECT_EQ(saved.ReadString("DBServer", "01"), "localhost");
  EXPECT_EQ(saved.ReadString("DBServer", "02"), "dbserver");
  EXPECT_EQ(saved.ReadString("Main", "UseCache"), "1");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("missing.fdb"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(frm->btnImport->isEnabled()) << "the run ended before its preparation disabled anything";

  frm->btnBack03->click();
  EXPECT_EQ(frm->pctMain->currentIndex(), 1);
}

TEST_F(ImportWindow, DebugSettingsCreateTheKeyLogAndNameTheMailLog) {
  EXPECT_EQ(frm->DebugLog(), nullptr);
  EXPECT_EQ(frm->PkLogFileName(), "");
  Write("bin/ImportTK2NK.ini", "[Main]\r\nDebug=1\r\nDebugPkImport=0x1\r\nUseCache=0\r\n");
  frm = std::make_unique<TfrmImport>(*session);
  ASSERT_NE(frm->DebugLog(), nullptr);
  EXPECT_EQ(frm->PkLogFileName(), (root / "bin" / "PkImport.log").string());
  EXPECT_FALSE(frm->cbxCache->isChecked());
  frm->ImportKeyProgress("K-1");
  frm->ImportKeyProgress("");  // clears the label, writes nothing
  EXPECT_TRUE(frm->lblKeyValue->text().isEmpty());
  std::ifstream log(root / "bin" / "ImportTK2NK.log", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "KeyValue: K-1\r\n");
}

TEST_F(ImportWindow, UnwritableSettingsFileIsReportedWhenTheRunStarts) {
  Write("blocker", "a file where a folder would be");
  session->settingsFile = root / "blocker" / "ImportTK2NK.ini";
  ToPageTwo(true, false);
  frm->btnNext02->click();
  ASSERT_EQ(frm->pctMain->currentIndex(), 2);
  frm->btnImport->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Nach " + session->settingsFile.string() + " kann nicht geschrieben werden.");
}

TEST_F(ImportWindow, UnknownProductShowsItsErrorOnPageTwoWithTheSourcesFilled) {
  session->registry.LoadBytes(
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero]\r\n\"Letzte Version\"=\"7.5\"\r\n");
  frm = std::make_unique<TfrmImport>(*session);
  frm->edtDBServer->setCurrentText("vorher");
  ToPageTwo(true, false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unbekanntes Produkt");
  EXPECT_EQ(frm->edtDataPath->currentText(), "C:\\Programme\\TopKass\\Daten\\");
  EXPECT_EQ(frm->edtDBServer->currentText(), "vorher");
}

TEST_F(ImportWindow, UnknownProductGoesThroughTheExceptionDialog) {
  session->registry.LoadBytes(
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero]\r\n\"Letzte Version\"=\"7.5\"\r\n");
  Registry userRegistry;
  TExceptionManager manager(&userRegistry, root / "Log");
  std::vector<std::string> dialogs;
  manager.OnDialogCreated = [&](TExceptionDialog& dialog) {
    dialogs.push_back(dialog.TextLabel->toPlainText().toStdString());
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.btnOk->click(); });
  };
  frm = std::make_unique<TfrmImport>(*session);
  ToPageTwo(true, false);
  EXPECT_TRUE(boxes.empty()) << "no plain message box";
  EXPECT_EQ(dialogs, std::vector<std::string>{"Unbekanntes Produkt."});
  EXPECT_EQ(frm->pctMain->currentIndex(), 1);
}

// Every control the user can focus has a name, so the exception report's
// list of active controls names them.
TEST_F(ImportWindow, EveryFocusableControlAndItsParentsHaveNames) {
  std::vector<std::string> unnamed;
  for (QWidget* w : frm->findChildren<QWidget*>()) {
    if (w->focusPolicy() == Qt::NoFocus || w->window() != frm.get()) continue;
    for (QWidget* p = w; p; p = p->parentWidget())
      if (p->objectName().isEmpty())
        unnamed.push_back(std::string(p->metaObject()->className()) + " in " + w->metaObject()->className() + " \"" +
                          w->objectName().toStdString() + "\"");
  }
  EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
}

// Only the old products are registered: page 1 names the successors'
// default versions, and the mail migration reaches page 3.
TEST_F(ImportWindow, OnlyOldProductsRegistered) {
  Write("old.reg",
        "REGEDIT4\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\TopKassero\\7.0]\r\n\"Pfad\"=\"C:\\\\Programme\\\\TopKass\"\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\2.0]\r\n\"Pfad\"=\"C:\\\\Programme\\\\Postkontor\"\r\n");
  WizardOptions options = session->options;
  options.RegistryFiles = {(root / "old.reg").string()};
  auto env = std::make_unique<FakeEnvironment>();
  env->executable = root / "bin" / "ImportTK2NK";
  env->ipv4 = "192.0.2.7";
  frm.reset();
  session = std::make_unique<WizardSession>(OpenWizardSession(options, std::move(env)));
  frm = std::make_unique<TfrmImport>(*session);
  EXPECT_EQ(frm->cbxPkImport->text(),
            QString::fromUtf8("Übernahme von Norvane-&Postkontor 2.0-Daten nach Norvane-Postkontor 3.0"));
  EXPECT_TRUE(frm->lblTopInfo->caption().contains("<B>Norvane-Postkontor 3.0</B>"));
  ToPageTwo(false, true);
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  EXPECT_EQ(frm->edtMailDataPath->currentText(), "C:\\Programme\\Postkontor\\Maildaten");
  frm->edtDBName->setCurrentText("C:\\Norvane\\NORVANE.FDB");
  frm->btnNext02->click();
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  EXPECT_EQ(frm->pctMain->currentIndex(), 2);
}

// Both faces take the same location options: they replace the detected
// defaults on page 2 and reach the connection and the page 3 header.
TEST_F(ImportWindow, LocationOptionsFillPageTwo) {
  Write("opt/Daten/Kunden.DB", "");
  Write("opt/Mail/MailEingang.DB", "");
  Write("opt/Formulare/Brief.LSV", "");
  WizardOptions options = session->options;
  options.DataPath = (root / "opt" / "Daten").string();
  options.MailDataPath = (root / "opt" / "Mail").string();
  options.FormPath = (root / "opt" / "Formulare").string();
  options.DBServer = "embedded";
  options.DBName = (root / "ziel.fdb").string();
  auto env = std::make_unique<FakeEnvironment>();
  env->executable = root / "bin" / "ImportTK2NK";
  env->ipv4 = "192.0.2.7";
  frm.reset();
  session = std::make_unique<WizardSession>(OpenWizardSession(options, std::move(env)));
  frm = std::make_unique<TfrmImport>(*session);
  for (bool invoicing : {true, false}) {
    ToPageTwo(invoicing, !invoicing);
    EXPECT_EQ(frm->edtDataPath->currentText().toStdString(), *options.DataPath);
    if (!invoicing) {
      EXPECT_EQ(frm->edtMailDataPath->currentText().toStdString(), *options.MailDataPath);
    }
    EXPECT_EQ(frm->edtFormPath->currentText().toStdString(), *options.FormPath);
    EXPECT_EQ(frm->edtDBServer->currentText(), "embedded");
    EXPECT_EQ(frm->edtDBName->currentText().toStdString(), *options.DBName);
    frm->btnNext02->click();
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    ASSERT_EQ(frm->pctMain->currentIndex(), 2);
    EXPECT_TRUE(frm->lblHeader2->caption().contains(QString::fromStdString("<C:clNavy>" + *options.DBName + "</C>")))
        << frm->lblHeader2->caption().toStdString();
    frm->btnBack03->click();
    frm->btnBack02->click();
  }
}

// The database layer's trace lies in the log folder; when it cannot be
// made there the window shows the message in a box (flags 0).
TEST_F(ImportWindow, DiagnosticTraceInTheLogFolderAndItsFailureInABox) {
  WizardOptions options = session->options;
  options.LogFolder = (root / "logs").string();
  auto env = std::make_unique<FakeEnvironment>();
  env->executable = root / "bin" / "ImportTK2NK";
  frm.reset();
  session = std::make_unique<WizardSession>(OpenWizardSession(options, std::move(env)));
  frm = std::make_unique<TfrmImport>(*session);
  TDiagnosys& trace = TDiagnosys::Instance();
  trace.Finish();
  EXPECT_EQ(trace.LogFolder(), root / "logs");
  ToPageTwo(true, false);
  frm->edtDBServer->setCurrentText("dbserver");
  frm->edtDBName->setCurrentText("D:\\Daten\\NORVANE.FDB");
  frm->btnNext02->click();
  ASSERT_EQ(frm->pctMain->currentIndex(), 2);
  trace.DoGetRecordsException(std::runtime_error("Fehler beim Lesen"), 3, "SELECT 1 FROM RDB$DATABASE");
  const fs::path file = trace.FileName();
  EXPECT_EQ(file.parent_path(), root / "logs");
  EXPECT_EQ(file.filename().string().rfind("DGS ", 0), 0u);
  trace.Finish();
  std::ifstream in(file, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header names the program, its build, the computer and the database.
  for (const char* part : {"Name=\"ImportTK2NK\"", "Build=\"09.12.2009\"", "Computername=\"TESTPC\"",
                           ">dbserver</DB-Server>", ">D:\\Daten\\NORVANE.FDB</DB-Name>"})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  EXPECT_TRUE(boxes.empty());

  Write("blocked", "a file where the log folder would be");
  trace.SetLogFolder(root / "blocked");
  trace.DoGetRecordsException(std::runtime_error("Fehler beim Lesen"), 3, "SELECT 1 FROM RDB$DATABASE");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 0u);
  EXPECT_EQ(boxes[0].text.rfind("Die Protokolldatei " + (root / "blocked").string() + "/DGS ", 0), 0u) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("Daher werden keine\r\nDiagnoseinformationen aufgezeichnet."), std::string::npos);
  frm.reset();
  trace.SetLogFolder({});
}

// Every caption fits its label and no two labels of a page overlap, on
// page 2 in each mode and on page 3 with the "2. Lauf" labels shown. The
// window has no maximise box; Qt's own dialogs speak German.
TEST_F(ImportWindow, NothingTouchingOrCut) {
  EXPECT_FALSE(frm->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(frm->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Suchen in:"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Abbrechen"));

  auto checkPage = [](QWidget* page, const std::string& label) {
    std::vector<QLabel*> labels;
    for (QLabel* l : page->findChildren<QLabel*>()) {
      if (l->text().isEmpty() || l->wordWrap() || !l->isVisibleTo(page)) continue;
      labels.push_back(l);
      if (l->textFormat() != Qt::RichText && !l->text().contains('\n')) {
        EXPECT_LE(l->sizeHint().width(), l->width() + 2) << label << ": cut: " << l->text().toStdString();
      }
    }
    for (size_t i = 0; i < labels.size(); ++i)
      for (size_t j = i + 1; j < labels.size(); ++j) {
        if (labels[i]->parentWidget() != labels[j]->parentWidget()) continue;
        // The text's own extent, not the label's box.
        auto ink = [](QLabel* l) {
          QRect r = l->geometry();
          const int w = std::min(r.width(), l->fontMetrics().horizontalAdvance(l->text()) + 2);
          if (l->alignment() & Qt::AlignRight) r.setLeft(r.right() - w);
          else r.setWidth(w);
          return r;
        };
        EXPECT_FALSE(ink(labels[i]).adjusted(-3, 0, 3, 0).intersects(ink(labels[j])))
            << label << ": " << labels[i]->text().toStdString() << " touches " << labels[j]->text().toStdString();
      }
  };
  for (bool invoicingOnly : {true, false}) {
    ToPageTwo(true, !invoicingOnly);
    checkPage(frm->tshAuswahl, invoicingOnly ? "page 2, mode 1" : "page 2, mode 17");
    // No empty row in the source box: it ends below its last visible row.
    EXPECT_LE(frm->gbxPaths->height(), frm->edtFormPath->y() + frm->edtFormPath->height() + 16);
    EXPECT_GT(frm->gbxZiel->y(), frm->gbxPaths->y() + frm->gbxPaths->height());
    EXPECT_GT(frm->panImportHint->y(), frm->gbxZiel->y() + frm->gbxZiel->height());
    frm->btnBack02->click();
  }
  ToPageTwo(true, true);
  frm->btnNext02->click();
  ASSERT_EQ(frm->pctMain->currentIndex(), 2);
  for (QLabel* pass : frm->tshImportKassero->findChildren<QLabel*>())
    if (pass->objectName().endsWith("Pass") || pass->objectName() == "lblEMail2ndRun") pass->setVisible(true);
  for (QLabel* panel : frm->tshImportKassero->findChildren<QLabel*>())
    if (panel->objectName().startsWith("pan")) panel->setText("1234567");
  checkPage(frm->tshImportKassero, "page 3");
  for (QWidget* w : frm->tshImportKassero->findChildren<QWidget*>())
    EXPECT_LE(w->geometry().right(), frm->width() - 10) << w->objectName().toStdString();
}

// A whole run from the window: the small sample installation into an
// embedded development database.
class ImportWindowRun : public ImportWindow {};

TEST_F(ImportWindowRun, StartButtonRunsTheMigrationAndDrivesPageThree) {
  const auto installation = sample::WriteSmallInstallation(root / "alt");
  nv::testing::TempDatabase target(nv::testing::TempDatabase::TargetSchema());
  auto env = std::make_unique<FakeEnvironment>();
  env->executable = root / "bin" / "ImportTK2NK";
  env->userDocuments = root / "docs";
  env->ipv4 = "192.0.2.7";
  WizardOptions options;
  options.RegistryFiles = {installation.RegistryFile.string()};
  options.Drives = {{"C:", (root / "alt").string()}};
  frm.reset();
  session = std::make_unique<WizardSession>(OpenWizardSession(options, std::move(env)));
  frm = std::make_unique<TfrmImport>(*session);

  ToPageTwo(true, true);
  frm->edtDBServer->setCurrentText("embedded");
  frm->edtDBName->setCurrentText(QString::fromStdString(target.path().string()));
  frm->btnNext02->click();
  ASSERT_TRUE(boxes.empty()) << boxes[0].text;
  ASSERT_EQ(frm->pctMain->currentIndex(), 2);
  frm->btnImport->click();

  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().headline, "Import abgeschlossen.") << boxes.back().text;
  EXPECT_EQ(frm->CounterPanel("panKun")->text(), "13");
  EXPECT_EQ(frm->CounterPanel("panKunAnz")->text(), "13");
  EXPECT_EQ(frm->CounterPanel("panMab")->text(), "3");
  EXPECT_EQ(frm->CounterPanel("panAP")->text(), "6");
  EXPECT_EQ(frm->CounterPanel("panKon")->text(), "10");
  EXPECT_TRUE(Shown(frm->tshImportKassero->findChild<QLabel*>("lblKunPass")));
  // The mail import's lines, driven by its events.
  EXPECT_EQ(frm->CounterPanel("panUser")->text(), "3");
  EXPECT_EQ(frm->CounterPanel("panUserTotal")->text(), "3");
  EXPECT_EQ(frm->CounterPanel("panUserRights")->text(), "633");
  EXPECT_EQ(frm->CounterPanel("panMailFolder")->text(), "9");
  EXPECT_EQ(frm->CounterPanel("panAccounts")->text(), "3");
  EXPECT_EQ(frm->CounterPanel("panAccountsTotal")->text(), "4");
  EXPECT_FALSE(frm->btnImport->isEnabled()) << "one import per session";
  EXPECT_FALSE(frm->btnBack03->isEnabled());
  EXPECT_FALSE(frm->cbxCache->isEnabled());
  EXPECT_TRUE(frm->btnCheckPKLog->isEnabled());
  EXPECT_TRUE(frm->lblKeyValue->text().isEmpty()) << "the key label is cleared after the run";
  // The run's report, reachable from page 3.
  ASSERT_TRUE(Shown(frm->lblShowReport));
  ASSERT_EQ(frm->LastReport().filename(), "Migrationsbericht.html");
  EXPECT_TRUE(fs::exists(frm->LastReport()));
  std::vector<fs::path> opened;
  frm->OpenFile = [&opened](const fs::path& p) { opened.push_back(p); };
  emit frm->lblShowReport->linkActivated("#");
  EXPECT_EQ(opened, std::vector<fs::path>{frm->LastReport()});
  Screenshot("page3-after-run.png");
}

TEST_F(ImportWindowRun, PreflightLinkChecksWithoutWritingAndStaysOnPageTwo) {
  const auto installation = sample::WriteSmallInstallation(root / "alt");
  nv::testing::TempDatabase target(nv::testing::TempDatabase::TargetSchema());
  auto env = std::make_unique<FakeEnvironment>();
  env->executable = root / "bin" / "ImportTK2NK";
  env->userDocuments = root / "docs";
  env->ipv4 = "192.0.2.7";
  WizardOptions options;
  options.RegistryFiles = {installation.RegistryFile.string()};
  options.Drives = {{"C:", (root / "alt").string()}};
  frm.reset();
  session = std::make_unique<WizardSession>(OpenWizardSession(options, std::move(env)));
  frm = std::make_unique<TfrmImport>(*session);
  std::vector<fs::path> opened;
  frm->OpenFile = [&opened](const fs::path& p) { opened.push_back(p); };

  ToPageTwo(true, true);
  frm->edtDBServer->setCurrentText("embedded");
  frm->edtDBName->setCurrentText(QString::fromStdString(target.path().string()));
  EXPECT_TRUE(Shown(frm->lblPreflight));
  const QString data = frm->edtDataPath->currentText();
  frm->edtDataPath->setCurrentText("C:\\Gibt\\Es\\Nicht");
  EXPECT_FALSE(Shown(frm->lblPreflight)) << "only shown while the locations pass the checks";
  frm->edtDataPath->setCurrentText(data);
  ASSERT_TRUE(Shown(frm->lblPreflight));

  const fs::path page = frm->lblPreflightClick();
  ASSERT_EQ(page.filename(), "Vorabprüfung.html");
  EXPECT_TRUE(fs::exists(page));
  EXPECT_EQ(opened, std::vector<fs::path>{page});
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE((boxes.back().headline + boxes.back().text).find("Vorabpr"), std::string::npos) << boxes.back().headline << "|" << boxes.back().text;
  // The box names the page as it is called and counts the findings.
  EXPECT_NE(boxes.back().text.find("\r\n" + page.string() + "\r\n"), std::string::npos) << boxes.back().text;
  EXPECT_NE(boxes.back().text.find(" Fehler, "), std::string::npos) << boxes.back().text;
  EXPECT_NE(boxes.back().text.find(" Hinweise"), std::string::npos) << boxes.back().text;
  // And the page can be opened again beside the link.
  EXPECT_EQ(frm->LastPreflightReport(), page);
  ASSERT_NE(frm->lblPreflight->text().indexOf("Bericht anzeigen"), -1) << frm->lblPreflight->text().toStdString();
  emit frm->lblPreflight->linkActivated("#bericht");
  EXPECT_EQ(opened, (std::vector<fs::path>{page, page}));
  EXPECT_EQ(frm->pctMain->currentIndex(), 1) << "the check leaves the wizard on page 2";
  auto p = target.MakeDbxProvider();
  auto q = p->CreateQuery("SELECT COUNT(*) FROM ADRESSEN");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsInteger(), 0) << "nothing written";
}

TEST_F(ImportWindowRun, AfterAFailedRunTheWindowOffersTheStateBeforeTheImportAndRestoresIt) {
  const auto installation = sample::WriteSmallInstallation(root / "alt");
  // The inbox is damaged: the run fails after the invoicing steps.
  for (const auto& entry : fs::recursive_directory_iterator(root / "alt"))
    if (entry.path().filename() == "MailEingang.DB") fs::resize_file(entry.path(), 100);
  nv::testing::TempDatabase target(nv::testing::TempDatabase::TargetSchema());
  auto provider = target.MakeDbxProvider();
  provider->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR, NAME) VALUES (900001, 'K', 'A1', 'Vorher')");
  const auto before = nv::testing::TableDigests(*provider);
  provider->Close();
  auto env = std::make_unique<FakeEnvironment>();
  env->executable = root / "bin" / "ImportTK2NK";
  env->userDocuments = root / "docs";
  env->ipv4 = "192.0.2.7";
  WizardOptions options;
  options.RegistryFiles = {installation.RegistryFile.string()};
  options.Drives = {{"C:", (root / "alt").string()}};
  frm.reset();
  session = std::make_unique<WizardSession>(OpenWizardSession(options, std::move(env)));
  frm = std::make_unique<TfrmImport>(*session);
  ToPageTwo(true, true);
  frm->edtDBServer->setCurrentText("embedded");
  frm->edtDBName->setCurrentText(QString::fromStdString(target.path().string()));
  frm->btnNext02->click();
  ASSERT_EQ(frm->pctMain->currentIndex(), 2);

  // The restore question is answered yes, every other box with its first button.
  SetMsgBoxPresenter([this](const MsgBoxRequest& r) {
    boxes.push_back(r);
    return r.text.find("Stand vor dem Import zurückgesetzt werden?") != std::string::npos ? IDYES : 1;
  });
  frm->btnImport->click();
  const auto question = std::find_if(boxes.begin(), boxes.end(), [](const MsgBoxRequest& r) {
    return r.text.find("Stand vor dem Import zurückgesetzt werden?") != std::string::npos;
  });
  ASSERT_NE(question, boxes.end());
  EXPECT_EQ(question->flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_HTML);
  EXPECT_NE(question->text.find((root / "bin").string() + "/Ziel vor dem Import "), std::string::npos) << question->text;
  ASSERT_NE(question + 1, boxes.end());
  EXPECT_EQ((question + 1)->text, "Die Zieldatenbank ist auf den Stand vor dem Import zurückgesetzt.");

  provider = target.MakeDbxProvider();
  EXPECT_EQ(nv::testing::TableDigests(*provider), before);
  // The report shows the command that does the same.
  std::ifstream report(frm->LastReport(), std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("tk7import --restore"), std::string::npos);
}

}  // namespace
}  // namespace nv
