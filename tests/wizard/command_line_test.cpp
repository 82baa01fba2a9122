#include <gtest/gtest.h>

#include "wizard/command_line.h"

namespace nv {
namespace {

TEST(WizardOptions, ReadsSharedOptionsAndPassesTheRestOn) {
  std::vector<std::string> rest;
  WizardOptions o = ParseWizardOptions(
      {"--registry", "a.reg", "--mode=17", "--registry=system.reg", "--drive", "c:=/srv/c", "--drive",
       "\\\\server\\share\\=/mnt/s", "--settings", "/tmp/x.ini", "--computer-name", "BUERO", "--data-path",
       "C:\\Daten", "--db-server=127.0.0.1", "--db-name", "/var/lib/firebird/x.fdb", "-platform", "offscreen"},
      &rest);
  EXPECT_EQ(o.RegistryFiles, (std::vector<std::string>{"a.reg", "system.reg"}));
  ASSERT_EQ(o.Drives.size(), 2u);
  EXPECT_EQ(o.Drives[0].Drive, "C:");
  EXPECT_EQ(o.Drives[0].Folder, "/srv/c");
  EXPECT_EQ(o.Drives[1].Drive, "\\\\server\\share");
  EXPECT_EQ(o.SettingsFile.value_or(""), "/tmp/x.ini");
  EXPECT_EQ(o.ComputerName.value_or(""), "BUERO");
  EXPECT_EQ(o.DataPath.value_or(""), "C:\\Daten");
  EXPECT_FALSE(o.MailDataPath.has_value());
  EXPECT_EQ(o.DBServer.value_or(""), "127.0.0.1");
  EXPECT_EQ(o.DBName.value_or(""), "/var/lib/firebird/x.fdb");
  EXPECT_EQ(rest, (std::vector<std::string>{"--mode=17", "-platform", "offscreen"}));
}

TEST(WizardOptions, LocalPathsAreTakenNormalised) {
  const WizardOptions o = ParseWizardOptions({"--registry", "/p/tools/../demo-data/alt/Norvane.reg", "--drive",
                                              "C:=/p/tools/../demo-data/alt", "--log-dir", "/p/tools/../demo-data/./log",
                                              "--settings", "tools/../x.ini", "--db-name", "/p/tools/../demo-data/ziel.fdb",
                                              "--data-path", "C:\\Alt\\..\\Daten"},
                                             nullptr);
  EXPECT_EQ(o.RegistryFiles, std::vector<std::string>{"/p/demo-data/alt/Norvane.reg"});
  EXPECT_EQ(o.Drives.at(0).Folder, "/p/demo-data/alt");
  EXPECT_EQ(o.LogFolder.value_or(""), "/p/demo-data/log");
  EXPECT_EQ(o.SettingsFile.value_or(""), "x.ini");
  EXPECT_EQ(o.DBName.value_or(""), "/p/demo-data/ziel.fdb");
  EXPECT_EQ(o.DataPath.value_or(""), "C:\\Alt\\..\\Daten") << "a path of the old PC stays as given";
}

TEST(WizardOptions, RefusesMissingValuesAndBadDrives) {
  EXPECT_THROW(ParseWizardOptions({"--settings"}, nullptr), EWizardOptionError);
  for (const char* bad : {"C:", "=/x", "CD:=/x", "1:=/x", "C:="}) {
    EXPECT_THROW(ParseDriveMapping(bad), EWizardOptionError) << bad;
  }
  try {
    ParseWizardOptions({"--db-name"}, nullptr);
  } catch (const EWizardOptionError& e) {
    EXPECT_STREQ(e.what(), "Die Option --db-name braucht einen Wert.");
  }
}

}  // namespace
}  // namespace nv
