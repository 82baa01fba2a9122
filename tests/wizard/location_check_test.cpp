#include <gtest/gtest.h>

#include "wizard/location_check.h"
#include "wizard_fixture.h"

namespace nv {
namespace {

class LocationCheck : public test::WizardFixture {
 protected:
  // A complete, valid installation below C:\ in every mode.
  LocationTexts Valid() {
    Write("c/TK/Daten/KUNDEN.db", "");
    Write("c/TK/Mail/MailEingang.DB", "");
    Write("c/TK/Forms/rechnung.lsv", "");
    LocationTexts t;
    t.DataPath = "C:\\TK\\Daten";
    t.MailDataPath = "C:\\TK\\Mail";
    t.FormPath = "C:\\TK\\Forms";
    t.DBServer = "dbhost";
    t.DBName = "D:\\Norvane\\NORVANE.FDB";
    return t;
  }
  std::optional<LocationProblem> Check(LocationTexts& t, int mode) {
    return CheckLocations(t, mode, versions, [this](const std::string& s) {
      return paths.ToLocal(s).value_or(std::filesystem::path());
    });
  }
  TargetVersions versions{TVersionNumber{9, 0}, TVersionNumber{3, 5}};
};

TEST_F(LocationCheck, ValidInstallationPassesInEveryMode) {
  for (int mode : {1, 16, 17}) {
    LocationTexts t = Valid();
    EXPECT_FALSE(Check(t, mode).has_value()) << mode;
  }
}

TEST_F(LocationCheck, EachFailureGivesItsMessageAndFieldPerMode) {
  const char* tk = "Top-Kassero 7.0";
  const char* pk = "Norvane Postkontor 2.0";
  const char* both = "Top-Kassero 7.0/Norvane Postkontor 2.0";
  struct Case {
    const char* what;
    std::function<void(LocationTexts&)> spoil;
    LocationField field;
    std::function<std::string(int)> message;
  };
  auto product = [&](int mode) { return std::string(mode == 1 ? tk : mode == 16 ? pk : both); };
  MakeDir("c/Leer");
  Write("c/NurText/liesmich.txt", "");
  std::vector<Case> cases = {
      {"data missing", [](LocationTexts& t) { t.DataPath = "C:\\Fehlt"; }, LocationField::DataPath,
       [&](int m) { return "Das Datenverzeichnis von " + product(m) + " ist nicht vorhanden: \"C:\\Fehlt\"."; }},
      {"data without Kunden.DB", [](LocationTexts& t) { t.DataPath = "C:\\Leer"; }, LocationField::DataPath,
       [&](int m) { return "\"C:\\Leer\" ist kein gültiges Datenverzeichnis von " + product(m) + "."; }},
      {"form missing", [](LocationTexts& t) { t.FormPath = "C:\\Fehlt"; }, LocationField::FormPath,
       [&](int m) { return "Das Formularverzeichnis von " + product(m) + " ist nicht vorhanden: \"C:\\Fehlt\"."; }},
      {"form without forms", [](LocationTexts& t) { t.FormPath = "C:\\NurText"; }, LocationField::FormPath,
       [&](int m) { return "\"C:\\NurText\" ist kein gültiges Formularverzeichnis von " + product(m) + "."; }},
      {"database name empty", [](LocationTexts& t) { t.DBName = ""; }, LocationField::DBName, [](int m) {
         return std::string(m == 1    ? "Der Datenbankname von Norvane Kassero 9.0 ist nicht vorhanden."
                            : m == 16 ? "Der Datenbankname von Norvane Postkontor 3.5 ist nicht vorhanden."
                                      : "Der Datenbankname von Norvane Kassero 9.0/Postkontor 3.5 ist nicht vorhanden.");
       }},
  };
  for (int mode : {1, 16, 17}) {
    for (const Case& c : cases) {
      LocationTexts t = Valid();
      c.spoil(t);
      auto problem = Check(t, mode);
      ASSERT_TRUE(problem.has_value()) << c.what << " mode " << mode;
      EXPECT_EQ(problem->Field, c.field) << c.what;
      EXPECT_EQ(problem->Message, c.message(mode)) << c.what << " mode " << mode;
    }
  }
}

TEST_F(LocationCheck, MailDirectoryIsCheckedOnlyWhenMailIsChosen) {
  MakeDir("c/Leer");
  for (int mode : {1, 16, 17}) {
    LocationTexts missing = Valid();
    missing.MailDataPath = "C:\\Fehlt\\";
    auto p1 = Check(missing, mode);
    LocationTexts invalid = Valid();
    invalid.MailDataPath = "C:\\Leer";
    auto p2 = Check(invalid, mode);
    if (mode == 1) {
      EXPECT_FALSE(p1 || p2);
      continue;
    }
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->Field, LocationField::MailDataPath);
    EXPECT_EQ(p1->Message, "Das Maildatenverzeichnis von Norvane Postkontor 2.0 ist nicht vorhanden: \"C:\\Fehlt\".");
    EXPECT_EQ(p2->Message, "\"C:\\Leer\" ist kein gültiges Maildatenverzeichnis von Norvane Postkontor 2.0.");
  }
}

TEST_F(LocationCheck, NormalisesTextsAndKeepsThemOnLaterFailure) {
  LocationTexts t = Valid();
  t.DataPath = "  C:\\TK\\Daten\\  ";
  t.FormPath = " C:\\TK\\Forms\\";
  t.DBName = "";
  ASSERT_TRUE(Check(t, 1).has_value());
  EXPECT_EQ(t.DataPath, "C:\\TK\\Daten");
  EXPECT_EQ(t.FormPath, "C:\\TK\\Forms");
}

TEST_F(LocationCheck, FormDirectoryRules) {
  Write("c/Nur/A.LBL", "");
  Write("c/Upper/B.LST", "");
  for (const char* form : {"", "C:\\Nur", "C:\\Upper", "C:\\TK\\Forms"}) {
    LocationTexts t = Valid();
    t.FormPath = form;
    EXPECT_FALSE(Check(t, 17).has_value()) << form;
  }
}

TEST_F(LocationCheck, EmptyServerBecomesLocalhostAndServerPrefixIsStripped) {
  LocationTexts t = Valid();
  t.DBServer = "";
  t.DBName = "LocalHost:C:\\db\\x.fdb";
  EXPECT_FALSE(Check(t, 1).has_value());
  EXPECT_EQ(t.DBServer, "localhost");
  EXPECT_EQ(t.DBName, "C:\\db\\x.fdb");

  t = Valid();
  t.DBServer = "DBHOST";
  t.DBName = "dbhost:/var/lib/firebird/x.fdb";
  EXPECT_FALSE(Check(t, 16).has_value());
  EXPECT_EQ(t.DBName, "/var/lib/firebird/x.fdb");

  t = Valid();
  t.DBName = "other:C:\\x.fdb";  // another server's prefix stays
  EXPECT_FALSE(Check(t, 16).has_value());
  EXPECT_EQ(t.DBName, "other:C:\\x.fdb");
}

TEST(LocationTextHelpers, NormaliseAndStrip) {
  EXPECT_EQ(NormaliseDirectoryText(" C:\\A\\\\ "), "C:\\A\\");
  EXPECT_EQ(NormaliseDirectoryText("/srv/daten/"), "/srv/daten");
  EXPECT_EQ(NormaliseDirectoryText("/"), "/");
  EXPECT_EQ(NormaliseDirectoryText(" \\ "), "");
  EXPECT_EQ(NormaliseDirectoryText("\\\\"), "\\");
  EXPECT_EQ(StripServerPrefix("Server:x", "SERVER"), "x");
  EXPECT_EQ(StripServerPrefix("Serverx", "SERVER"), "Serverx");
}

}  // namespace
}  // namespace nv
