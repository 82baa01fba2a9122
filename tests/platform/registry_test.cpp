#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/utf16.h"

namespace nv {
namespace {

constexpr const char* kKassero = "SOFTWARE\\Norvane\\Kassero";

std::string Utf16File(const std::string& cp1252) { return "\xFF\xFE" + Cp1252ToUtf16Le(cp1252); }

// The same installation written by regedit (both versions) and by Wine. The
// old products are 32-bit, so their keys sit below WOW6432Node.
const std::string kRegEdit4 =
    "REGEDIT4\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\9.0]\r\n"
    "\"Pfad\"=\"C:\\\\Programme\\\\Norvane\\\\Kassero \\\"neu\\\"\\\\\"\r\n"
    "\"DBServer\"=\"m\xFCller-pc\"\r\n"
    "\"DBName\"=hex(2):43,3a,5c,44,42,5c,4b,41,53,53,2e,46,44,42,\\\r\n"
    "  00\r\n"
    "\"Port\"=dword:00000bea\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\10.0]\r\n"
    "@=\"default\"\r\n"
    "[HKLM\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\8.0]\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\7.5]\r\n"
    "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\7.5]\r\n";

const std::string kRegEdit5 =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\9.0]\r\n"
    "\"Pfad\"=\"C:\\\\Programme\\\\Norvane\\\\Kassero \\\"neu\\\"\\\\\"\r\n"
    "\"DBServer\"=\"m\xFCller-pc\"\r\n"
    "\"DBName\"=hex(2):43,00,3a,00,5c,00,44,00,42,00,5c,00,4b,00,41,00,53,00,53,00,\\\r\n"
    "  2e,00,46,00,44,00,42,00,00,00\r\n"
    "\"Port\"=dword:00000bea\r\n"
    "\"Gone\"=\"x\"\r\n"
    "\"Gone\"=-\r\n"
    "this line is garbage\r\n"
    "\"Broken\"=\"no closing quote\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\10.0]\r\n"
    "@=\"default\"\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Kassero\\8.0]\r\n";

const std::string kWine =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n\n"
    "#arch=win64\n\n"
    "[Software\\\\Wow6432Node\\\\Norvane\\\\Kassero\\\\9.0] 1700000000\n"
    "#time=1da0b0b0b0b0b0b\n"
    "\"Pfad\"=\"C:\\\\Programme\\\\Norvane\\\\Kassero \\\"neu\\\"\\\\\"\n"
    "\"DBServer\"=\"m\\xfcller-pc\"\n"
    "\"DBName\"=str(2):\"C:\\\\DB\\\\KASS.FDB\"\n"
    "\"Port\"=dword:00000bea\n\n"
    "[Software\\\\Wow6432Node\\\\Norvane\\\\Kassero\\\\10.0] 1700000000\n"
    "@=\"default\"\n\n"
    "[Software\\\\Wow6432Node\\\\Norvane\\\\Kassero\\\\8.0] 1700000000\n";

class AllFormats : public ::testing::TestWithParam<std::string> {};

TEST_P(AllFormats, GiveTheSameValues) {
  Registry reg;
  const std::string& name = GetParam();
  reg.LoadBytes(name == "regedit4" ? kRegEdit4 : name == "regedit5" ? Utf16File(kRegEdit5) : kWine);

  // Asked without WOW6432Node, found through the twin.
  const RegistryKey* key = reg.OpenKeyReadOnly(RegistryRoot::LocalMachine, "Software\\Norvane\\Kassero\\9.0");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadString("pfad"), "C:\\Programme\\Norvane\\Kassero \"neu\"\\");
  EXPECT_EQ(key->ReadString("DBSERVER"), "m\xFC" "ller-pc");
  EXPECT_EQ(key->ReadString("DBName"), "C:\\DB\\KASS.FDB");
  EXPECT_EQ(key->Value("Port")->number, 0xBEAu);
  EXPECT_EQ(key->ReadString("Port"), "");  // not a string value
  EXPECT_FALSE(key->ValueExists("Gone"));
  EXPECT_FALSE(key->ValueExists("Broken"));

  EXPECT_EQ(reg.ReadString(RegistryRoot::LocalMachine, "SOFTWARE\\NORVANE\\Kassero\\10.0", ""), "default");
  EXPECT_EQ(reg.ReadString(RegistryRoot::LocalMachine, kKassero, "Letzte Version"), std::nullopt);
  const RegistryKey* product = reg.OpenKeyReadOnly(RegistryRoot::LocalMachine, kKassero);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->SubKeyNames(), (std::vector<std::string>{"9.0", "10.0", "8.0"}));
  EXPECT_EQ(reg.OpenKeyReadOnly(RegistryRoot::CurrentUser, kKassero), nullptr);
  EXPECT_EQ(reg.OpenKeyReadOnly(RegistryRoot::LocalMachine, "Software\\Norvane\\TopKassero\\7.0"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Registry, AllFormats, ::testing::Values("regedit4", "regedit5", "wine"));

TEST(Registry, KeyAsGivenWinsOverItsTwinAndTwinWorksBothWays) {
  Registry reg;
  reg.LoadBytes(
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\2.0]\r\n\"Pfad\"=\"native\"\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Norvane\\Postkontor\\2.0]\r\n\"Pfad\"=\"wow\"\r\n"
      "\"Only\"=\"wow only\"\r\n");
  EXPECT_EQ(reg.ReadString(RegistryRoot::LocalMachine, "Software\\Norvane\\Postkontor\\2.0", "Pfad"), "native");
  EXPECT_EQ(reg.ReadString(RegistryRoot::LocalMachine, "Software\\Norvane\\Postkontor\\2.0", "Only"), "wow only");
  EXPECT_EQ(Wow6432Twin("Software\\WOW6432Node\\X"), "Software\\X");
  EXPECT_EQ(Wow6432Twin("System\\X"), std::nullopt);
}

// A value type is a 32-bit number; a longer one marks a damaged line, which
// is skipped like any other (its neighbours still read).
TEST(Registry, ValueTypesBeyondThirtyTwoBitsAreDamagedLines) {
  Registry reg;
  reg.LoadBytes(
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Lang\"=hex(ffffffffffff):41,00\r\n\"Neun\"=hex(100000001):41\r\n"
      "\"Acht\"=hex(80000001):41\r\n\"Text\"=hex(1):41,42,00\r\n");
  const RegistryKey* key = reg.OpenKeyReadOnly(RegistryRoot::LocalMachine, "A");
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->ValueExists("Lang"));
  EXPECT_FALSE(key->ValueExists("Neun"));
  ASSERT_TRUE(key->ValueExists("Acht"));
  EXPECT_EQ(key->Value("Acht")->type, RegistryValueType::Other);
  EXPECT_EQ(key->Value("Acht")->bytes, "A");
  EXPECT_EQ(key->ReadString("Text"), "AB");
}

TEST(Registry, WithoutFilesEverythingIsMissing) {
  Registry reg;
  EXPECT_FALSE(reg.LoadFile("/nonexistent/norvane.reg"));
  EXPECT_FALSE(reg.KeyExists(RegistryRoot::LocalMachine, "Software"));
  EXPECT_EQ(reg.ReadString(RegistryRoot::LocalMachine, "Software\\Norvane", "Pfad"), std::nullopt);
}

TEST(Registry, UserValuesGoToThePerUserStore) {
  const auto dir = std::filesystem::temp_directory_path() / ("nv-reg-" + std::to_string(::getpid()));
  const auto store = dir / "sub" / "registry.ini";
  constexpr const char* kKey = "Software\\Norvane\\Postkontor\\3.5\\ExceptionDialog";
  {
    Registry reg;
    reg.SetUserStore(store);
    EXPECT_EQ(reg.ReadString(RegistryRoot::CurrentUser, kKey, "SavePath"), std::nullopt);
    reg.WriteString(RegistryRoot::CurrentUser, kKey, "SavePath", "/home/u/Berichte");
    EXPECT_THROW(reg.WriteString(RegistryRoot::LocalMachine, kKey, "SavePath", "x"), Error);
  }
  Registry later;
  later.SetUserStore(store);
  EXPECT_EQ(later.ReadString(RegistryRoot::CurrentUser, "software\\norvane\\postkontor\\3.5\\exceptiondialog",
                             "savepath"),
            "/home/u/Berichte");
  std::filesystem::remove_all(dir);
}

TEST(Registry, ReadsFilesFromDisk) {
  const auto file = std::filesystem::temp_directory_path() / ("nv-reg-file-" + std::to_string(::getpid()) + ".reg");
  std::ofstream(file, std::ios::binary) << Utf16File(kRegEdit5);
  Registry reg;
  EXPECT_TRUE(reg.LoadFile(file));
  EXPECT_TRUE(reg.KeyExists(RegistryRoot::LocalMachine, "Software\\Norvane\\Kassero\\8.0"));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace nv
