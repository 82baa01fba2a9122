// Feeds arbitrary bytes to the table and blob reader. Input: a 4-byte
// little-endian length L, then L bytes of .DB file, the rest is the .MB file.
// The .DB bytes also serve as a secondary index file (.XG0). Every value is
// read, the indexes searched and ranged; the engine may raise its own errors
// but must not crash, hang or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "paradox/paradox_error.h"
#include "paradox/table.h"

namespace {

const std::filesystem::path& Dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("nv_fuzz_paradox_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void WriteFile(const std::filesystem::path& p, const uint8_t* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nv::paradox;
  if (size < 4) return 0;
  size_t dbSize = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<size_t>(data[3]) << 24);
  data += 4;
  size -= 4;
  if (dbSize > size) dbSize = size;
  WriteFile(Dir() / "F.DB", data, dbSize);
  WriteFile(Dir() / "F.MB", data + dbSize, size - dbSize);
  WriteFile(Dir() / "F.XG0", data, dbSize);
  try {
    Table t(Dir(), "F.DB");
    int rows = 0;
    std::vector<FieldValue> firstKey;
    for (t.First(); !t.Eof() && rows < 100000; t.Next(), ++rows) {
      for (int i = 0; i < t.FieldCount(); ++i) {
        const Field& f = t.FieldAt(i);
        try {
          (void)f.IsNull();
          (void)f.AsString();
          (void)f.Value();
          (void)f.AsFloat();
        } catch (const ParadoxError&) {
        }
      }
      if (rows == 0)
        for (int k : t.IndexFields()) firstKey.push_back(t.FieldAt(k).Value());
    }
    if (!t.IndexFields().empty()) {
      try {
        (void)t.FindKey(firstKey);
        t.SetRange(std::vector<FieldValue>(firstKey.begin(), firstKey.begin() + (firstKey.empty() ? 0 : 1)));
        for (t.First(); !t.Eof(); t.Next()) (void)t.FieldAt(0).AsString();
      } catch (const ParadoxError&) {
      }
    }
    for (const IndexInfo& ix : t.SecondaryIndexes()) {
      try {
        t.SetIndexName(ix.name);
        t.First();
        if (!t.Eof()) {
          const FieldValue v = t.FieldAt(ix.fields.front()).Value();
          t.SetRange({v});
          for (; !t.Eof(); t.Next()) (void)t.FieldAt(0).AsString();
        }
      } catch (const ParadoxError&) {
      }
    }
  } catch (const ParadoxError&) {
  }
  return 0;
}
