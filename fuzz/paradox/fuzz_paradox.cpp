// Feeds arbitrary bytes to the table, blob and index readers. Input: two
// 4-byte little-endian lengths D and M, then D bytes of .DB file, M bytes of
// .MB file, the rest is a secondary index file (.XG0). Every value is read,
// the indexes searched and ranged; the engine may raise its own errors but
// must not crash, hang or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../fuzz_files.h"
#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "read_table.h"

namespace {

const std::filesystem::path& Dir() {
  static const std::filesystem::path dir = nv::fuzz::PrivateDir("nv_fuzz_paradox");
  return dir;
}

void WriteFile(const std::filesystem::path& p, const uint8_t* data, size_t size) { nv::fuzz::WriteFile(p, data, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nv::paradox;
  if (size < 8) return 0;
  auto le32 = [](const uint8_t* p) {
    return static_cast<size_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<size_t>(p[3]) << 24);
  };
  size_t dbSize = le32(data), mbSize = le32(data + 4);
  data += 8;
  size -= 8;
  if (dbSize > size) dbSize = size;
  if (mbSize > size - dbSize) mbSize = size - dbSize;
  WriteFile(Dir() / "F.DB", data, dbSize);
  WriteFile(Dir() / "F.MB", data + dbSize, mbSize);
  WriteFile(Dir() / "F.XG0", data + dbSize + mbSize, size - dbSize - mbSize);
  try {
    Table t(Dir(), "F.DB");
    fuzzing::ReadEverything(t);
  } catch (const ParadoxError&) {
  }
  return 0;
}
