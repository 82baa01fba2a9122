#include "platform/windows_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nv {
namespace {

namespace fs = std::filesystem;

class WindowsPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("nv-paths-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "c" / "Programme" / "TopKass" / "DATEN");
    std::ofstream(root_ / "c" / "Programme" / "TopKass" / "DATEN" / "kunden.db") << "x";
    fs::create_directories(root_ / "share");
    mapper_.AddDriveOption("c:=" + (root_ / "c").string());
    mapper_.MapDrive("\\\\Server\\Daten", root_ / "share");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  PathMapper mapper_;
};

TEST_F(WindowsPaths, MapsDrivesAndFindsNamesWithoutRegardToCase) {
  const fs::path daten = root_ / "c" / "Programme" / "TopKass" / "DATEN";
  EXPECT_EQ(mapper_.ToLocal("C:\\programme\\TOPKASS\\Daten\\"), daten);
  EXPECT_EQ(mapper_.ToLocal("c:/Programme/TopKass/Daten/Kunden.DB"), daten / "kunden.db");
  EXPECT_TRUE(mapper_.FileExists("C:\\Programme\\TopKass\\Daten\\Kunden.DB"));
  EXPECT_TRUE(mapper_.DirectoryExists("C:\\Programme\\TopKass\\Daten"));
  EXPECT_FALSE(mapper_.FileExists("C:\\Programme\\TopKass\\Daten"));
  // Missing parts stay as written, so tests on them fail as on Windows.
  EXPECT_EQ(mapper_.ToLocal("C:\\Programme\\Neu\\X.db"), root_ / "c" / "Programme" / "Neu" / "X.db");
  EXPECT_EQ(mapper_.ToLocal("\\\\SERVER\\daten\\a"), root_ / "share" / "a");
  EXPECT_EQ(mapper_.ToLocal("D:\\x"), std::nullopt);
  EXPECT_EQ(mapper_.ToLocal("relative\\x"), std::nullopt);
  EXPECT_EQ(mapper_.ToLocal("/already/local"), fs::path("/already/local"));
  EXPECT_FALSE(mapper_.DirectoryExists("D:\\x"));
  EXPECT_EQ(mapper_.ToWindows(daten / "kunden.db"), "C:\\Programme\\TopKass\\DATEN\\kunden.db");
  EXPECT_EQ(mapper_.ToWindows("/elsewhere/x"), "/elsewhere/x");
}

TEST_F(WindowsPaths, DriveOptionsAndWinePrefix) {
  PathMapper m;
  EXPECT_FALSE(m.AddDriveOption("C:"));
  EXPECT_FALSE(m.AddDriveOption("CD:=/x"));
  EXPECT_FALSE(m.HasMappings());
  fs::create_directories(root_ / "wine" / "dosdevices");
  fs::create_directories(root_ / "wine" / "drive_c");
  fs::create_symlink("../drive_c", root_ / "wine" / "dosdevices" / "c:");
  fs::create_symlink("/nonexistent-nv", root_ / "wine" / "dosdevices" / "e:");
  EXPECT_TRUE(m.AddWinePrefix(root_ / "wine"));
  EXPECT_EQ(m.DriveFolder("C"), fs::canonical(root_ / "wine" / "drive_c"));
  EXPECT_EQ(m.DriveFolder("E:"), std::nullopt);
}

TEST(WindowsPathText, Helpers) {
  EXPECT_EQ(IncludeTrailingBackslash("C:\\a"), "C:\\a\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\a\\\\"), "C:\\a\\");
  EXPECT_EQ(ExtractFilePath("C:\\a\\b.exe"), "C:\\a\\");
  EXPECT_EQ(ExtractFileName("C:\\a\\b.exe"), "b.exe");
  EXPECT_EQ(ChangeFileExt("/opt/x/tk7import", ".ini"), "/opt/x/tk7import.ini");
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\prog.exe", ".log"), "C:\\a.b\\prog.log");
  EXPECT_EQ(Trim("  C:\\x \t"), "C:\\x");
}

}  // namespace
}  // namespace nv
