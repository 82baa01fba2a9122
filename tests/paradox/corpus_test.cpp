// Reads every table of the shared corpus of real Paradox files and compares
// each value with the independent reader's dump in expected/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paradox/password.h"
#include "paradox/table.h"
#include "platform/cp1252.h"

namespace fs = std::filesystem;
using namespace nv::paradox;

namespace {

const fs::path kCorpus = NV_CORPUS_DIR;

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Splits a dump line at "|" that is not escaped and undoes \r, \n, \|.
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      const char n = line[i + 1];
      if (n == 'r') { out.back() += '\r'; ++i; continue; }
      if (n == 'n') { out.back() += '\n'; ++i; continue; }
      if (n == '|') { out.back() += '|'; ++i; continue; }
    }
    if (c == '|') { out.emplace_back(); continue; }
    out.back() += c;
  }
  return out;
}

std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Checks one value; returns a description of the difference or "".
std::string Compare(const Field& f, const std::string& type, const std::string& expected) {
  if (expected == "NULL") return f.IsNull() ? "" : "expected NULL, got " + nv::Cp1252ToUtf8(f.AsString());
  if (f.IsNull()) return "unexpected NULL, expected " + expected;
  if (type == "VARCHAR" || type == "MEMO") {
    const std::string got = nv::Cp1252ToUtf8(f.AsString());
    return got == expected ? "" : "got \"" + got + "\"";
  }
  if (type == "FORMATTED_MEMO") {
    // The dump shows these bytes through a DOS code page; compare length and
    // the ASCII bytes.
    const std::string got = f.AsBytes();
    const std::u32string want = CodePoints(expected);
    if (want.size() != got.size()) return "length " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i)
      if (want[i] < 0x80 && static_cast<unsigned char>(got[i]) != want[i]) return "byte " + std::to_string(i) + " differs";
    return "";
  }
  if (type == "NUMBER" || type == "BCD") {
    const double want = std::stod(expected);
    const double got = f.AsFloat();
    return std::fabs(got - want) <= 1e-9 * std::max(1.0, std::fabs(want)) ? "" : "got " + std::to_string(got);
  }
  if (type == "LONG" || type == "AUTO_INCREMENT") {
    return std::to_string(f.AsInteger()) == expected ? "" : "got " + std::to_string(f.AsInteger());
  }
  if (type == "BOOLEAN") return (f.AsBoolean() ? "true" : "false") == expected ? "" : "differs";
  if (type == "DATE" || type == "TIME" || type == "TIMESTAMP") {
    const nv::DateParts p = nv::DecodeDateTime(f.AsDateTime());
    const std::string date = std::to_string(p.year) + "-" + TwoDigits(p.month) + "-" + TwoDigits(p.day);
    const std::string time = TwoDigits(p.hour) + ":" + TwoDigits(p.minute) + ":" + TwoDigits(p.second);
    std::string got = type == "DATE" ? date : type == "TIME" ? time : date + " " + time + "." + std::to_string(p.millisecond / 100);
    return got == expected ? "" : "got " + got;
  }
  if (type == "GRAPHIC" || type == "OLE" || type == "BYTES") {
    const std::string bytes = f.AsBytes();
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(bytes));
    const std::string got = "bytes[" + std::to_string(bytes.size()) + "]:" + crc;
    return got == expected ? "" : "got " + got;
  }
  return "unknown type " + type;
}

class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, EveryValueMatchesTheDump) {
  const std::string name = GetParam();  // FOLDER__TABLE
  if (name == "absent") GTEST_SKIP() << "paradox corpus not found at " << kCorpus;
  const auto sep = name.find("__");
  const fs::path dir = kCorpus / "tables" / name.substr(0, sep);
  std::ifstream in(kCorpus / "expected" / (name + ".txt"), std::ios::binary);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  std::vector<std::string> types;
  std::vector<std::string> names;
  for (const std::string& col : SplitLine(line)) {
    const auto colon = col.rfind(':');
    names.push_back(col.substr(0, colon));
    types.push_back(col.substr(colon + 1));
  }
  nv::paradox::ClearPasswords();
  Table table(dir, name.substr(sep + 2));
  ASSERT_EQ(table.FieldCount(), static_cast<int>(names.size()));
  for (int i = 0; i < table.FieldCount(); ++i) EXPECT_EQ(nv::Cp1252ToUtf8(table.FieldAt(i).Name()), names[static_cast<size_t>(i)]);
  int64_t row = 0;
  int failures = 0;
  table.First();
  while (std::getline(in, line)) {
    ASSERT_FALSE(table.Eof()) << "table ends before record " << row;
    const auto values = SplitLine(line);
    ASSERT_EQ(values.size(), names.size()) << "record " << row;
    for (size_t c = 0; c < values.size() && failures < 20; ++c) {
      const std::string diff = Compare(table.FieldAt(static_cast<int>(c)), types[c], values[c]);
      if (!diff.empty()) {
        ++failures;
        ADD_FAILURE() << name << " record " << row << " field " << names[c] << ": " << diff;
      }
    }
    ++row;
    table.Next();
  }
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.RecordCount(), row);
}

std::vector<std::string> CorpusTables() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kCorpus / "expected", ec))
    if (e.path().extension() == ".txt") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  if (out.empty()) out.push_back("absent");
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tables, CorpusTest, ::testing::ValuesIn(CorpusTables()),
                         [](const auto& info) { return info.param; });

}  // namespace
