// What a session takes from the shared options before the wizard starts:
// the Wine prefix's shared documents folder, where the new products keep
// their "Norvane-Data" ini files, and the log folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "wizard/wizard_session.h"
#include "wizard/wizard_state.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("nv-session-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& relative, const std::string& bytes) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  fs::path root;
};

// A Wine prefix: system.reg beside dosdevices/c: -> ../drive_c. The new mail
// product's shared ini lies in drive_c/users/Public/Documents/Norvane-Data
// and points at the folder whose Data.ini names server and database.
TEST_F(SessionTest, WinePrefixGivesTheCommonDocumentsFolder) {
  Write("wine/system.reg",
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
        "[Software\\\\Norvane\\\\Postkontor\\\\3.0] 1700000000\n\"Pfad\"=\"C:\\\\Programme\\\\Postkontor\"\n");
  fs::create_directories(root / "wine" / "drive_c" / "Programme" / "Postkontor");
  fs::create_directories(root / "wine" / "dosdevices");
  fs::create_directory_symlink("../drive_c", root / "wine" / "dosdevices" / "c:");
  Write("wine/drive_c/users/Public/Documents/Norvane-Data/Postkontor.ini",
        "[BUEROPC]\r\nPfadzurServerDB=C:\\Norvane\\Server\r\n");
  Write("wine/drive_c/Norvane/Server/Data.ini", "[Net]\r\nDBServer=dbsrv\r\nDBName=D:\\Daten\\NORVANE.FDB\r\n");

  WizardOptions options;
  options.RegistryFiles = {(root / "wine" / "system.reg").string()};
  options.ComputerName = "BUEROPC";
  WizardSession session = OpenWizardSession(options);
  ASSERT_TRUE(session.environment->CommonDocumentsFolder().has_value());
  EXPECT_TRUE(fs::equivalent(*session.environment->CommonDocumentsFolder(),
                             root / "wine" / "drive_c" / "users" / "Public" / "Documents"));

  WizardState state(session.registry, session.paths, *session.environment, nullptr);
  state.Create();
  state.SetChecks(false, true);
  ASSERT_TRUE(state.Next01());
  EXPECT_EQ(state.Locations().DBServer, "dbsrv");
  EXPECT_EQ(state.Locations().DBName, "D:\\Daten\\NORVANE.FDB");

  // The option wins over the prefix.
  options.CommonDocuments = (root / "elsewhere").string();
  EXPECT_EQ(OpenWizardSession(options).environment->CommonDocumentsFolder(), root / "elsewhere");
}

TEST_F(SessionTest, LogFolderFromTheOption) {
  WizardOptions options;
  options.LogFolder = (root / "logs").string();
  WizardSession session = OpenWizardSession(options);
  EXPECT_EQ(session.logFolder, root / "logs");
  EXPECT_EQ(session.debugLogFile.parent_path(), root / "logs");
}

}  // namespace
}  // namespace nv
