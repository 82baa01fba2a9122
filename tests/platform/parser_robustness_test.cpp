// Damaged ini and registry files must give what can be read, never a crash:
// the fixtures below are cut and mutated at random (fixed seed) and parsed.
#include <gtest/gtest.h>

#include <random>

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/utf16.h"

namespace nv {
namespace {

const std::string kSamples[] = {
    "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Kassero\\9.0]\r\n\"Pfad\"=\"C:\\\\x\\\\\"\r\n"
    "\"B\"=hex(2):41,00,42,\\\r\n  00\r\n\"D\"=dword:0000001\r\n[-HKLM\\SOFTWARE\\X]\r\n@=\"d\"\r\n",
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n[Software\\\\A\\\\B] 17\n"
    "\"S\"=str(2):\"a\\x00e4\\\\b\\101\"\n\"M\"=str(7):\"a\\0b\\0\"\n\"H\"=hex(b):01,02\n",
    "[Main]\r\nDebug=0x1\r\n[DataPath]\r\n00=\"C:\\a\\\"\r\n01='x'\r\n; c\r\n=novalue\r\n[\r\n",
};

TEST(ParserRobustness, DamagedFilesAreReadWithoutCrashing) {
  std::mt19937 random(4711);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = kSamples[round % 3];
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t pos = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[pos] = static_cast<char>(random() % 256); break;
        case 1: bytes.erase(pos, 1 + random() % 8); break;
        case 2: bytes.insert(pos, 1, "\\\"[]=:,\r\n@-"[random() % 12]); break;
        case 3: bytes.resize(pos); break;
      }
    }
    if (round % 7 == 0) bytes = "\xFF\xFE" + Cp1252ToUtf16Le(bytes) + (round % 2 ? "\x41" : "");
    Registry reg;
    reg.LoadBytes(bytes);
    (void)reg.ReadString(RegistryRoot::LocalMachine, "Software\\Norvane\\Kassero\\9.0", "Pfad");
    const auto ini = IniFile::FromText(bytes);
    for (const auto& section : ini.ReadSections()) {
      for (const auto& key : ini.ReadSection(section)) (void)ini.ReadInteger(section, key, 0);
    }
  }
  SUCCEED();
}

}  // namespace
}  // namespace nv
