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
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app_look.h"
#include "app/import_window.h"
#include "app/widgets/html_label.h"
#include "platform/environment.h"
#include "platform/ini_file.h"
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
  Screenshot("page3-after-run.png");
}

}  // namespace
}  // namespace nv
