#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/ini_file.h"
#include "wizard/location_history.h"
#include "wizard/wizard_settings.h"
#include "wizard_fixture.h"

namespace nv {
namespace {

using Histories = LocationHistories;

TEST(WizardSettings, MissingFileGivesDefaults) {
  WizardSettings s = LoadWizardSettings(IniFile::FromText(""));
  EXPECT_FALSE(s.Debug);
  EXPECT_FALSE(s.DebugPkImport);
  EXPECT_TRUE(s.UseCache);
  EXPECT_FALSE(s.TargetPassword.has_value());
  for (size_t i = 0; i < s.Histories.size(); ++i)
    EXPECT_EQ(s.Histories[i], (i == 4 ? std::vector<std::string>{"localhost"} : std::vector<std::string>{}));
}

TEST(WizardSettings, HistoryStopsAtTheFirstGapAndSkipsDuplicates) {
  WizardSettings s = LoadWizardSettings(IniFile::FromText(
      "[Main]\r\nDebug=0x1\r\nDebugPkImport=7\r\nUseCache=0\r\n"
      "[datapath]\r\n00=C:\\A\r\n01=C:\\B\r\n03=C:\\D\r\n"
      "[DBServer]\r\n00=srv\r\n01=srv\r\n02=SRV\r\n"));
  EXPECT_TRUE(s.Debug);
  EXPECT_TRUE(s.DebugPkImport);
  EXPECT_FALSE(s.UseCache);
  EXPECT_EQ(s.Histories[0], (std::vector<std::string>{"C:\\A", "C:\\B"}));
  EXPECT_EQ(s.Histories[4], (std::vector<std::string>{"localhost", "srv"}));
}

TEST(WizardSettings, SavePromotesTheTextAndWritesAtMostFifteen) {
  IniFile ini = IniFile::FromText("[Main]\r\nDebug=1\r\n[DataPath]\r\n00=alt\r\n20=bleibt nicht\r\n");
  Histories histories;
  for (int i = 0; i < 20; ++i) histories[0].push_back("C:\\Pfad" + std::to_string(i));
  histories[5] = {"a.fdb", "B.FDB"};
  std::array<std::string, 6> texts = {"C:\\Neu", "", "", "", "", "b.fdb"};
  SaveWizardSettings(ini, false, histories, texts);

  EXPECT_EQ(ini.ReadString("Main", "UseCache"), "0");
  EXPECT_EQ(ini.ReadString("Main", "Debug"), "1");
  EXPECT_EQ(ini.ReadSection("DataPath").size(), 15u);
  EXPECT_EQ(ini.ReadString("DataPath", "00"), "C:\\Neu");
  EXPECT_EQ(ini.ReadString("DataPath", "0E"), "C:\\Pfad13");
  EXPECT_FALSE(ini.ValueExists("DataPath", "20"));
  // An entry equal without regard to case moves up and keeps its spelling.
  EXPECT_EQ(histories[5], (std::vector<std::string>{"B.FDB", "a.fdb"}));
  EXPECT_EQ(ini.ReadString("DBName", "00"), "B.FDB");
  EXPECT_FALSE(ini.SectionExists("MailDataPath"));

  WizardSettings again = LoadWizardSettings(IniFile::FromText(ini.ToBytes()));
  EXPECT_EQ(again.Histories[0].size(), 15u);
  EXPECT_EQ(again.Histories[5], histories[5]);
}

TEST(WizardSettings, UnwritableFileGivesTheMessage) {
  // A "folder" that is a plain file cannot hold the settings, not even for root.
  auto blocker = std::filesystem::temp_directory_path() / ("nv-blocker-" + std::to_string(::getpid()));
  { std::ofstream(blocker) << "x"; }
  IniFile ini(blocker / "ImportTK2NK.ini");
  Histories histories;
  try {
    SaveWizardSettings(ini, true, histories, {});
    ADD_FAILURE() << "no error";
  } catch (const IniFileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Nach " + (blocker / "ImportTK2NK.ini").string() + " kann nicht geschrieben werden.");
  }
  std::filesystem::remove(blocker);
}

// Files of this process cannot grow past `bytes` while it lives: a write
// beyond fails (EFBIG) the way it does on a full disk.
class DiskFullAfter {
 public:
  explicit DiskFullAfter(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullAfter() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(WizardSettings, AFullDiskLeavesTheOldFileWhole) {
  const auto dir = std::filesystem::temp_directory_path() / ("nv-full-disk-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "ImportTK2NK.ini";
  const std::string old = "[Main]\r\nUseCache=1\r\n[DataPath]\r\n00=C:\\Alt\r\n";
  { std::ofstream(file, std::ios::binary) << old; }
  auto readAll = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  IniFile ini(file);
  Histories histories;
  for (int i = 0; i < 15; ++i) histories[0].push_back("C:\\" + std::string(150, static_cast<char>('a' + i)));
  {
    DiskFullAfter full(1024);  // the new file needs about 2.4 KB
    EXPECT_THROW(SaveWizardSettings(ini, false, histories, {}), IniFileWriteError);
  }
  EXPECT_EQ(readAll(), old);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u) << "a temporary file was left";

  SaveWizardSettings(ini, false, histories, {});  // room again: the whole set arrives
  const WizardSettings again = LoadWizardSettings(IniFile(file));
  EXPECT_FALSE(again.UseCache);
  EXPECT_EQ(again.Histories[0].size(), 15u);
  std::filesystem::remove_all(dir);
}

TEST(WizardSettings, SettingsFileLiesBesideAWritableProgramElsePerUser) {
  // Writable or not (root may write to /usr/bin), an installed program
  // keeps its files per user.
  for (const char* installed : {"/usr/bin/ImportTK2NK", "/usr/local/bin/ImportTK2NK", "/usr/bin/../bin/ImportTK2NK"}) {
    FakeEnvironment env;
    env.executable = installed;
    env.userData = "/tmp/nv-fake-userdata";
    EXPECT_EQ(SettingsFilePath(env, std::nullopt), std::filesystem::path("/tmp/nv-fake-userdata/ImportTK2NK.ini"))
        << installed;
    EXPECT_EQ(FileBesideProgram(env, "Log"), std::filesystem::path("/tmp/nv-fake-userdata/Log")) << installed;
  }

  FakeEnvironment env;
  auto base = std::filesystem::temp_directory_path() / ("nv-set-" + std::to_string(::getpid()));
  env.executable = base / "bin" / "ImportTK2NK";
  env.userData = base / "user";
  std::filesystem::create_directories(base / "bin");
  EXPECT_EQ(SettingsFilePath(env, std::nullopt), base / "bin" / "ImportTK2NK.ini");
  EXPECT_EQ(SettingsFilePath(env, std::string("/x/y.ini")), std::filesystem::path("/x/y.ini"));
  env.executable = base / "fehlt" / "ImportTK2NK";
  EXPECT_EQ(SettingsFilePath(env, std::nullopt), base / "user" / "ImportTK2NK.ini");
  std::filesystem::remove_all(base);
}

TEST(LocationHistory, NamesAndKeys) {
  EXPECT_EQ(HistorySectionName("edtMailDataPath"), "MailDataPath");
  EXPECT_EQ(HistoryKey(0), "00");
  EXPECT_EQ(HistoryKey(14), "0E");
}

}  // namespace
}  // namespace nv
