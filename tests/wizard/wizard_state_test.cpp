#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "wizard/target_connection.h"
#include "wizard/wizard_state.h"
#include "wizard_fixture.h"

namespace nv {
namespace {

struct RecordingConnection : TargetConnection {
  void Configure(const TargetConnectionSettings& s) override {
    ++calls;
    last = s;
  }
  int calls = 0;
  TargetConnectionSettings last;
};

class WizardFlow : public test::WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    LoadRegistry(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\TopKassero\\7.0]\r\n\"Pfad\"=\"C:\\\\TK7\\\\\"\r\n"
        // The old mail product's key lies below the new one's: without
        // "Letzte Version" its "2.0" would count as the installed version.
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor]\r\n\"Letzte Version\"=\"3.0\"\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\2.0]\r\n\"Pfad\"=\"C:\\\\PK2\"\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\9.0]\r\n"
        "\"DBServer\"=\"localhost\"\r\n\"DBName\"=\"C:\\\\NK\\\\NORVANE.FDB\"\r\n");
    Write("c/TK7/TOPKASS.INI", "[Pfade]\r\nPfadDaten=C:\\TK7\\Daten\\\r\nPfadFormulare=C:\\TK7\\Form\r\n");
    Write("c/TK7/Daten/Kunden.DB", "");
    Write("c/TK7/Form/a.lst", "");
    Write("c/PK2/Postkontor.ini", "[Path]\r\nData=C:\\PK2\\Daten\r\nForms=\r\n[AECPath]\r\nData=C:\\PK2\\Mail\r\n");
    Write("c/PK2/Daten/Kunden.DB", "");
    Write("c/PK2/Mail/MailEingang.DB", "");
  }
  RecordingConnection connection;
};

TEST_F(WizardFlow, InvoicingRunFromDefaultsToPageThree) {
  WizardState w(registry, paths, env, &connection);
  w.Create();
  EXPECT_EQ(w.Versions().Kassero, (TVersionNumber{9, 0}));
  EXPECT_EQ(w.Caption(kNkImportCaption), "Übernahme von Top-&Kassero 7.0-Daten nach Norvane-Kassero 9.0");

  EXPECT_FALSE(w.Next01());  // no mode: the face beeps
  EXPECT_EQ(w.Page(), WizardPage::Start);
  w.SetChecks(true, false);
  ASSERT_TRUE(w.Next01());
  EXPECT_EQ(w.Page(), WizardPage::Locations);
  EXPECT_EQ(w.Locations().DataPath, "C:\\TK7\\Daten\\");
  EXPECT_EQ(w.Locations().FormPath, "C:\\TK7\\Form");
  EXPECT_EQ(w.Locations().DBServer, "192.0.2.7");
  EXPECT_EQ(w.Locations().DBName, "C:\\NK\\NORVANE.FDB");

  ASSERT_FALSE(w.Next02().has_value());
  EXPECT_EQ(w.Page(), WizardPage::Import);
  EXPECT_EQ(w.Locations().DataPath, "C:\\TK7\\Daten");
  EXPECT_EQ(connection.calls, 1);
  EXPECT_EQ(connection.last.Database, "192.0.2.7:C:\\NK\\NORVANE.FDB");
  EXPECT_EQ(connection.last.UserName, "Norvane03");
  EXPECT_EQ(connection.last.LibraryName, "dbxint30.dll");
  EXPECT_EQ(connection.last.ServerCharSet, "ISO8859_1");
  EXPECT_EQ(w.HeaderRight(), "<C:clMaroon>C:\\TK7\\Daten</C>\r\n<C:clNavy>192.0.2.7:C:\\NK\\NORVANE.FDB</C>.");
}

TEST_F(WizardFlow, LocalhostStaysInTheBoxWhileThePathUsesTheAddress) {
  WizardState w(registry, paths, env, &connection);
  w.Create();
  w.SetChecks(true, false);
  w.Next01();
  w.Locations().DBServer = "";
  ASSERT_FALSE(w.Next02().has_value());
  EXPECT_EQ(w.Locations().DBServer, "localhost");
  EXPECT_EQ(w.DBConnect().DatabasePath(), "192.0.2.7:C:\\NK\\NORVANE.FDB");
}

TEST_F(WizardFlow, BackAndForwardAgainReplacesTypedPaths) {
  WizardState w(registry, paths, env, &connection);
  w.Create();
  w.SetChecks(false, true);
  w.Next01();
  EXPECT_EQ(w.Locations().DataPath, "C:\\PK2\\Daten");
  EXPECT_EQ(w.Locations().MailDataPath, "C:\\PK2\\Mail");
  w.Locations().DataPath = "getippt";
  w.Back();
  EXPECT_EQ(w.Page(), WizardPage::Start);
  w.SetChecks(true, true);  // mode 17 takes its sources from the mail product
  w.Next01();
  EXPECT_EQ(w.Locations().DataPath, "C:\\PK2\\Daten");
  EXPECT_EQ(w.Locations().FormPath, "");
}

TEST_F(WizardFlow, FailedCheckStaysOnPageTwoAndConfiguresNothing) {
  WizardState w(registry, paths, env, &connection);
  w.Create();
  w.SetChecks(true, false);
  w.Next01();
  w.Locations().DBName = "";
  auto problem = w.Next02();
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->Field, LocationField::DBName);
  EXPECT_EQ(w.Page(), WizardPage::Locations);
  EXPECT_EQ(connection.calls, 0);
}

TEST_F(WizardFlow, RegistryPathWithoutIniFillsNothing) {
  std::filesystem::remove(root / "c/TK7/TOPKASS.INI");
  WizardState w(registry, paths, env, &connection);
  w.Create();
  w.SetChecks(true, false);
  EXPECT_NO_THROW(w.Next01());
  EXPECT_EQ(w.Locations().DataPath, "");
  EXPECT_EQ(w.Locations().FormPath, "");
}

TEST_F(WizardFlow, UnknownProductKeepsTheTargetBoxesAndFillsTheSources) {
  LoadRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero]\r\n\"Letzte Version\"=\"7.5\"\r\n");
  WizardState w(registry, paths, env, &connection);
  w.Create();
  w.SetChecks(true, false);
  w.Locations().DBServer = "vorher";
  EXPECT_THROW(w.Next01(), EUnknownProduct);
  EXPECT_EQ(w.Page(), WizardPage::Locations);
  EXPECT_EQ(w.Locations().DataPath, "C:\\TK7\\Daten\\");
  EXPECT_EQ(w.Locations().DBServer, "vorher");
}

TEST_F(WizardFlow, CommandLineLocationsReplaceTheDefaults) {
  WizardState w(registry, paths, env, &connection);
  WizardOptions options;
  options.DataPath = "/srv/Büro";
  options.DBServer = "127.0.0.1";
  w.SetOverrides(options);
  w.Create();
  w.SetChecks(true, false);
  w.Next01();
  EXPECT_EQ(w.Locations().DataPath, "/srv/B\xFCro");  // held as windows-1252
  EXPECT_EQ(w.Locations().FormPath, "C:\\TK7\\Form");
  EXPECT_EQ(w.Locations().DBServer, "127.0.0.1");
}

TEST_F(WizardFlow, SettingsRoundTripThroughTheState) {
  auto file = root / "bin" / "ImportTK2NK.ini";
  Write("bin/ImportTK2NK.ini", "[Main]\r\nUseCache=0\r\n[Ziel]\r\nPasswort=Klartext\r\n[DBName]\r\n00=alt.fdb\r\n");
  WizardState w(registry, paths, env, &connection);
  w.Create();
  w.LoadSettings(IniFile(file));
  EXPECT_FALSE(w.UseCache);
  w.SetChecks(true, false);
  w.Next01();
  EXPECT_EQ(w.DBConnect().LoginPassword, "Klartext");
  IniFile ini(file);
  w.SaveSettings(ini);
  IniFile reread(file);
  EXPECT_EQ(reread.ReadString("DataPath", "00"), "C:\\TK7\\Daten\\");
  EXPECT_EQ(reread.ReadString("DBName", "00"), "C:\\NK\\NORVANE.FDB");
  EXPECT_EQ(reread.ReadString("DBName", "01"), "alt.fdb");
  EXPECT_EQ(reread.ReadString("Ziel", "Passwort"), "Klartext");  // left as it was
  EXPECT_EQ(w.History(LocationField::DBName).size(), 2u);
}

// Only the two old products are registered (no new product yet): the
// captions name the successors' default versions and modes 16 and 17 reach
// page 3 instead of stopping at "Unbekanntes Produkt".
TEST_F(WizardFlow, OnlyOldProductsRegistered) {
  registry = Registry();
  LoadRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\TopKassero\\7.0]\r\n\"Pfad\"=\"C:\\\\TK7\\\\\"\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\2.0]\r\n\"Pfad\"=\"C:\\\\PK2\"\r\n");
  WizardState w(registry, paths, env, &connection);
  w.Create();
  EXPECT_TRUE(w.Versions().AreDefaults());
  EXPECT_EQ(w.Caption(kPkImportCaption), kPkImportCaption);
  for (bool invoicing : {false, true}) {
    w.SetChecks(invoicing, true);
    ASSERT_NO_THROW(w.Next01()) << invoicing;
    EXPECT_EQ(w.Locations().MailDataPath, "C:\\PK2\\Mail");
    w.Locations().DBName = "C:\\NK\\NORVANE.FDB";
    ASSERT_FALSE(w.Next02().has_value());
    EXPECT_EQ(w.Page(), WizardPage::Import);
    w.Back();
    w.Back();
  }
}

}  // namespace
}  // namespace nv
