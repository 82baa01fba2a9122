#include <gtest/gtest.h>

#include "platform/registry.h"
#include "wizard/db_connect.h"
#include "wizard/version_number.h"

namespace nv {
namespace {

TEST(VersionNumber, ReadsUpToFourPartsAndTreatsBadPartsAsZero) {
  struct Case {
    const char* text;
    TVersionNumber expected;
  } cases[] = {
      {"8.5", {8, 5, 0, 0}},         {"", {0, 0, 0, 0}},           {" 10 . 0 ", {10, 0, 0, 0}},
      {"1.2.3.4.5", {1, 2, 3, 4}},   {"0x0A.1", {10, 1, 0, 0}},    {"9.x.2", {9, 0, 2, 0}},
      {"70000.1", {0, 1, 0, 0}},     {"-1.2", {0, 2, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(TVersionNumber::FromText(c.text), c.expected) << c.text;
  EXPECT_EQ(TVersionNumber::FromText("11.0").ToText(), "11.0");
}

TEST(VersionNumber, OrdersByPartsNotByText) {
  EXPECT_GT(TVersionNumber::FromText("10.0"), TVersionNumber::FromText("9.0"));
  EXPECT_GT(TVersionNumber::FromText("8.0.0.1"), TVersionNumber::FromText("8.0"));
  EXPECT_EQ(SortVersionNamesDescending({"8.0", "10.0", "9.0", "8.5"}),
            (std::vector<std::string>{"10.0", "9.0", "8.5", "8.0"}));
}

TEST(ReadLastVersion, PrefersLetzteVersionThenHighestSubkey) {
  Registry registry;
  registry.LoadBytes(
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\8.0]\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\9.0]\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\10.0]\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor]\r\n"
      "\"Letzte Version\"=\"3.5\"\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\4.0]\r\n");
  EXPECT_EQ(ReadLastVersion(registry, "Kassero"), (TVersionNumber{10, 0, 0, 0}));
  EXPECT_EQ(ReadLastVersion(registry, "Postkontor"), (TVersionNumber{3, 5, 0, 0}));
  EXPECT_TRUE(ReadLastVersion(registry, "Fehlt").IsZero());
  EXPECT_TRUE(ReadLastVersion(Registry(), "Kassero").IsZero());
}

// With only the old products registered, the old mail product's key
// "Postkontor\2.0" must not pass for the installed successor: the wizard
// then assumes 3.0, and modes 16 and 17 find the product in its table.
TEST(ReadLastVersion, OldMailProductKeysDoNotCountAsItsSuccessor) {
  struct Case {
    const char* subkeys;
    TVersionNumber expected;
  } cases[] = {
      {"2.0", {}},
      {"1.5|2.0", {}},
      {"2.0|3.5", {3, 5}},
      {"3.0|2.9", {3, 0}},
      {"4.0|2.0|3.5", {4, 0}},
  };
  for (const Case& c : cases) {
    std::string lines = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\TopKassero\\7.0]\r\n";
    std::string names = c.subkeys;
    for (size_t start = 0; start <= names.size();) {
      size_t bar = names.find('|', start);
      if (bar == std::string::npos) bar = names.size();
      lines += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Postkontor\\" + names.substr(start, bar - start) +
               "]\r\n\"Pfad\"=\"C:\\\\PK\"\r\n";
      start = bar + 1;
    }
    Registry registry;
    registry.LoadBytes(lines);
    EXPECT_EQ(ReadLastVersion(registry, "Postkontor"), c.expected) << c.subkeys;
  }
  // The invoicing product has no such twin: its subkeys count as they are.
  Registry registry;
  registry.LoadBytes("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\2.0]\r\n");
  EXPECT_EQ(ReadLastVersion(registry, "Kassero"), (TVersionNumber{2, 0}));
}

}  // namespace
}  // namespace nv
