#include <gtest/gtest.h>

#include "wizard/db_connect.h"
#include "wizard/password_scrambler.h"
#include "wizard/product_config.h"
#include "wizard_fixture.h"

namespace nv {
namespace {

class DBConnectTest : public test::WizardFixture {
 protected:
  TDBConnect Loaded(int mode) {
    TDBConnect db(registry, paths, env);
    db.DetectVersions();
    db.ConnectMode = mode;
    db.LoadTargetSettings();
    return db;
  }
};

TEST_F(DBConnectTest, LocalhostAndEmptyServerBecomeTheInjectedAddress) {
  TDBConnect db(registry, paths, env);
  for (const char* name : {"", "localhost", "LocalHost"}) {
    db.SetServerName(name);
    EXPECT_EQ(db.ServerName, "192.0.2.7") << name;
  }
  db.SetServerName("127.0.0.1");
  EXPECT_EQ(db.ServerName, "127.0.0.1");
  db.SetServerName("dbserver");
  db.DatabaseFile = "C:\\Daten\\NORVANE.FDB";
  EXPECT_EQ(db.DatabasePath(), "dbserver:C:\\Daten\\NORVANE.FDB");
  // "embedded" opens the file without a server: the bare path.
  db.SetServerName("Embedded");
  EXPECT_EQ(db.ServerName, "");
  EXPECT_EQ(db.DatabasePath(), "C:\\Daten\\NORVANE.FDB");
}

TEST_F(DBConnectTest, NothingConfiguredGivesDefaultVersionsAndTheBuiltInDriver) {
  TDBConnect db = Loaded(1);
  EXPECT_EQ(db.KasseroVersion, (TVersionNumber{8, 0}));
  EXPECT_EQ(db.PostkontorVersion, (TVersionNumber{3, 0}));
  EXPECT_EQ(db.ServerName, "192.0.2.7");
  EXPECT_EQ(db.DatabaseFile, "");
  EXPECT_EQ(db.DriverLibrary, "dbxint30.dll");
  EXPECT_EQ(db.DriverFunc, "getSQLDriverINTERBASE");
  EXPECT_EQ(db.LoginName, "Norvane03");
  // The built-in password is kept scrambled, 25 digits, and descrambles.
  EXPECT_EQ(std::string(kDefaultScrambledPassword).size(), 25u);
  EXPECT_EQ(ScramblePassword(db.LoginPassword), kDefaultScrambledPassword);
}

TEST_F(DBConnectTest, RegistryThenProductIniThenDataIniWithMandant) {
  LoadRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero]\r\n\"Letzte Version\"=\"9.0\"\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\9.0]\r\n"
      "\"Pfad\"=\"C:\\\\Kassero\"\r\n\"DBServer\"=\"regserver\"\r\n\"DBName\"=\"C:\\\\reg.fdb\"\r\n");
  // The installation's ini names the server database folder and the client.
  Write("c/Kassero/kassero.INI",
        "[bueropc]\r\nPfadzurServerDB=C:\\Server\r\nMandant=MD-Zwei\r\nDBXLibraryName=dbxfb.dll\r\n"
        "DBXGetDriverFunc=getSQLDriverFB\r\n");
  Write("c/Server/Data.ini",
        "[Net]\r\nDBServer= netserver \r\nDBName=C:\\net.fdb\r\n[MD-Zwei]\r\nDBName=C:\\zwei.fdb\r\n");
  Write("c/Kassero/DBXFB.DLL", "");
  TDBConnect db = Loaded(1);
  EXPECT_EQ(db.KasseroVersion, (TVersionNumber{9, 0}));
  EXPECT_EQ(db.ServerName, "netserver");  // trimmed
  EXPECT_EQ(db.DatabaseFile, "C:\\zwei.fdb");
  EXPECT_EQ(db.DriverLibrary, "C:\\Kassero\\DBXFB.DLL");  // found in the installation folder
  EXPECT_EQ(db.DriverFunc, "getSQLDriverFB");
}

TEST_F(DBConnectTest, IniBesideTheProgramWinsOverTheInstallationAndSharedDocumentsComeLast) {
  LoadRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\3.0]\r\n\"Pfad\"=\"C:\\\\PK\"\r\n");
  Write("c/PK/Postkontor.ini", "[BUEROPC]\r\nDBXGetDriverFunc=fromInstall\r\n");
  Write("bin/Postkontor.ini", "[BUEROPC]\r\nDBXGetDriverFunc=fromProgram\r\nDBXLibraryName=libdbx.so\r\n");
  Write("docs/Norvane-Data/Postkontor.ini", "[BUEROPC]\r\nDBXLibraryName=shared.so\r\n");
  Write("bin/Data.ini", "[Net]\r\nDBServer=localhost\r\nDBName=/var/lib/firebird/pk.fdb\r\n");
  Write("path1/shared.so", "");
  env.variables["PATH"] = (root / "nowhere").string() + ":" + (root / "path1").string();
  TDBConnect db = Loaded(16);
  EXPECT_EQ(db.DriverFunc, "fromProgram");
  EXPECT_EQ(db.DriverLibrary, (root / "path1" / "shared.so").string());
  EXPECT_EQ(db.ServerName, "192.0.2.7");
  EXPECT_EQ(db.DatabaseFile, "/var/lib/firebird/pk.fdb");
}

TEST_F(DBConnectTest, DriverNotFoundFallsBackToTheBuiltInDriverAndFunction) {
  Write("bin/Kassero.ini", "[BUEROPC]\r\nDBXLibraryName=fehlt.dll\r\nDBXGetDriverFunc=getOther\r\n");
  TDBConnect db = Loaded(1);
  EXPECT_EQ(db.DriverLibrary, "dbxint30.dll");
  EXPECT_EQ(db.DriverFunc, "getSQLDriverINTERBASE");
}

TEST_F(DBConnectTest, FoundDriverKeepsAnEmptyConfiguredFunction) {
  Write("bin/Kassero.ini", "[BUEROPC]\r\nDBXLibraryName=dbx.so\r\n");
  Write("path/dbx.so", "");
  env.variables["PATH"] = (root / "path").string();
  TDBConnect db = Loaded(1);
  EXPECT_EQ(db.DriverLibrary, (root / "path" / "dbx.so").string());
  EXPECT_EQ(db.DriverFunc, "");
}

TEST_F(DBConnectTest, UnknownRegisteredVersionIsRefused) {
  LoadRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor]\r\n\"Letzte Version\"=\"3.7\"\r\n");
  TDBConnect db(registry, paths, env);
  db.DetectVersions();
  db.ConnectMode = 17;
  try {
    db.LoadTargetSettings();
    FAIL() << "no error";
  } catch (const EUnknownProduct& e) {
    EXPECT_STREQ(e.what(), "Unbekanntes Produkt");
  }
  db.ConnectMode = 1;  // the invoicing product 8.0 is known
  EXPECT_NO_THROW(db.LoadTargetSettings());
}

TEST_F(DBConnectTest, StoredPasswordMayBeScrambledOrClear) {
  TDBConnect db(registry, paths, env);
  db.ConnectMode = 1;
  db.StoredPassword = ScramblePassword("Geheim");
  db.LoadTargetSettings();
  EXPECT_EQ(db.LoginPassword, "Geheim");
  db.StoredPassword = "Klartext";
  db.LoadTargetSettings();
  EXPECT_EQ(db.LoginPassword, "Klartext");
  env.variables[kPasswordVariable] = "AusDerUmgebung";
  db.LoadTargetSettings();
  EXPECT_EQ(db.LoginPassword, "AusDerUmgebung");
}

TEST(PasswordScrambler, RoundTripsAndHasTheDocumentedShape) {
  for (std::string clear : {std::string("a"), std::string("Norvane03"), std::string("zehn Zeich"),
                            std::string("Passwort mit \xFC und mehr als zehn Zeichen"), std::string(255, 'x')}) {
    std::string scrambled = ScramblePassword(clear);
    EXPECT_EQ(scrambled.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(scrambled.size() % 5, 0u);
    EXPECT_GE(scrambled.size(), 25u);
    EXPECT_EQ(UnscramblePassword(scrambled), clear);
  }
  EXPECT_EQ(ScramblePassword("kurz").size(), 25u);
  EXPECT_EQ(ScramblePassword("").size(), 25u);
  EXPECT_EQ(UnscramblePassword(ScramblePassword("")), "");
  EXPECT_EQ(ScramblePassword("abc", 40).size(), 40u);
  EXPECT_EQ(UnscramblePassword(ScramblePassword("abc", 40)), "abc");
  EXPECT_EQ(UnscramblePassword("kein Passwort"), "kein Passwort");
  EXPECT_EQ(UnscramblePassword("123"), "123");
}

}  // namespace
}  // namespace nv
