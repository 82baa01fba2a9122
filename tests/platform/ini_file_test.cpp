#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace nv {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() / ("nv-ini-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

TEST(IniFile, ReadsLikeWindows) {
  const auto ini = IniFile::FromText(
      "; comment=ignored\r\n"
      "[Pfade]\r\n"
      "PfadDaten=C:\\Programme\\TopKass\\Daten\\\r\n"
      "PfadFormulare = D:\\2009\\temp\\new \r\n"
      "Name=\"M\xFCller, Hans\"\r\n"
      "Quoted='  x  '\r\n"
      "pfaddaten=second occurrence loses\r\n"
      "no equals sign here\n"
      "[ pfade ]\n"
      "Extra=from the second section, never read\n"
      "[Main]\n"
      "Debug=1\n"
      "Hex=0x10\n"
      "Zero=0\n"
      "Bad=yes\n");
  EXPECT_EQ(ini.ReadString("PFADE", "pfaddaten"), "C:\\Programme\\TopKass\\Daten\\");
  EXPECT_EQ(ini.ReadString("Pfade", "PfadFormulare"), "D:\\2009\\temp\\new");
  EXPECT_EQ(ini.ReadString("Pfade", "Name"), "M\xFCller, Hans");
  EXPECT_EQ(ini.ReadString("Pfade", "Quoted"), "  x  ");
  EXPECT_EQ(ini.ReadString("Pfade", "Extra", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nope", "x", "dflt"), "dflt");
  EXPECT_FALSE(ini.ValueExists("Pfade", "no equals sign here"));
  EXPECT_TRUE(ini.ReadBool("main", "DEBUG", false));
  EXPECT_EQ(ini.ReadInteger("Main", "Hex", 0), 16);
  EXPECT_FALSE(ini.ReadBool("Main", "Zero", true));
  EXPECT_TRUE(ini.ReadBool("Main", "Bad", true));
  EXPECT_FALSE(ini.ReadBool("Main", "Missing", false));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Pfade", "Main"}));
  EXPECT_EQ(ini.ReadSection("Pfade"),
            (std::vector<std::string>{"PfadDaten", "PfadFormulare", "Name", "Quoted"}));
}

TEST(IniFile, CaseInsensitiveForGermanLetters) {
  const auto ini = IniFile::FromText("[\xC4nderung]\nGr\xD6\xDF" "e=1\n");
  EXPECT_EQ(ini.ReadString("\xE4nderung", "gr\xF6\xDF" "e"), "1");
}

TEST(IniFile, ReadsUtf16WithBom) {
  std::string bytes = "\xFF\xFE";
  for (char c : std::string("[Path]\r\nData=C:\\Daten\\\xFC\r\n")) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  const std::string chinese = std::string("N\0=\0\x2D\x4E\r\0\n\0", 10);  // "N=" U+4E2D
  bytes += chinese;
  auto ini = IniFile::FromText(bytes);
  EXPECT_EQ(ini.ReadString("path", "data"), "C:\\Daten\\\xFC");
  EXPECT_EQ(ini.ReadString("path", "n"), "?");
  EXPECT_EQ(ini.ToBytes(), bytes);
  // Writing another key keeps the character that windows-1252 lacks.
  ini.WriteString("Path", "Data", "D:\\");
  EXPECT_NE(ini.ToBytes().find(chinese), std::string::npos);
  EXPECT_EQ(IniFile::FromText(ini.ToBytes()).ReadString("Path", "Data"), "D:\\");
}

TEST(IniFile, WritingKeepsOtherLinesAndUsesCrLf) {
  TempDir dir;
  const auto file = dir.path() / "wizard.ini";
  std::ofstream(file, std::ios::binary) << "; settings\n[Main]\nDebug=0\n\n[DataPath]\n00=C:\\a\n01=C:\\b\n[Other]\nx=1\n";
  IniFile ini(file);
  ini.WriteString("main", "DEBUG", "1");
  ini.WriteString("Main", "UseCache", "0");
  ini.EraseSection("datapath");
  ini.WriteString("DataPath", "00", "C:\\neu\\");
  ini.WriteString("New", "k", "\xE4");
  EXPECT_EQ(ReadAll(file),
            "; settings\r\n[Main]\r\nDEBUG=1\r\nUseCache=0\r\n\r\n[Other]\r\nx=1\r\n"
            "[DataPath]\r\n00=C:\\neu\\\r\n[New]\r\nk=\xE4\r\n");
  IniFile again(file);
  EXPECT_EQ(again.ReadString("DataPath", "00"), "C:\\neu\\");
  EXPECT_FALSE(again.ValueExists("DataPath", "01"));
}

TEST(IniFile, ChangeSetSavesOnceOnCommitAndNothingWithout) {
  TempDir dir;
  const auto file = dir.path() / "wizard.ini";
  const std::string old = "[Main]\r\nDebug=0\r\n";
  std::ofstream(file, std::ios::binary) << old;
  IniFile ini(file);
  {
    IniFile::ChangeSet outer(ini);
    ini.WriteString("Main", "Debug", "1");
    {
      IniFile::ChangeSet inner(ini);
      ini.EraseSection("Main");
      ini.WriteString("Main", "UseCache", "0");
      inner.Commit();
    }
    EXPECT_EQ(ReadAll(file), old);  // the outer set is still open
    outer.Commit();
  }
  EXPECT_EQ(ReadAll(file), "[Main]\r\nUseCache=0\r\n");
  {
    IniFile::ChangeSet dropped(ini);  // left by an error before Commit()
    ini.WriteString("Main", "UseCache", "1");
  }
  EXPECT_EQ(ReadAll(file), "[Main]\r\nUseCache=0\r\n");
  // A symbolic link stays a link; the file it names gets the new text.
  const auto link = dir.path() / "link.ini";
  std::filesystem::create_symlink(file, link);
  IniFile viaLink(link);
  viaLink.WriteString("Main", "Debug", "1");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(file), "[Main]\r\nUseCache=0\r\nDebug=1\r\n");
}

TEST(IniFile, MissingFileIsEmptyAndUnwritableFileRaises) {
  TempDir dir;
  IniFile missing(dir.path() / "none.ini");
  EXPECT_EQ(missing.ReadString("Main", "Debug", "d"), "d");

  IniFile unwritable(dir.path() / "no-such-folder" / "x.ini");
  try {
    unwritable.WriteString("Main", "UseCache", "1");
    FAIL() << "no error";
  } catch (const IniFileWriteError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Nach " + (dir.path() / "no-such-folder" / "x.ini").string() + " kann nicht geschrieben werden.");
  }
}

}  // namespace
}  // namespace nv
