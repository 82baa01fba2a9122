// Encrypted tables. The input holds the table as it reads once decrypted:
// a flag byte, two 4-byte little-endian lengths D and M, D bytes of .DB and
// M bytes of .MB. The harness encrypts them with the key the header names
// (a fixed one when it names none), padding both files to whole blocks and
// chunks, so that mutations reach the records behind the cipher; with flag
// bit 0 set the files are taken as they are (a damaged key then decrypts to
// noise). Every value is read, keys searched and ranged; the engine may
// raise its own errors but must not crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "../fuzz_files.h"
#include "paradox/crypt.h"
#include "paradox/paradox_error.h"
#include "paradox/stored_values.h"
#include "paradox/table.h"
#include "paradox/table_header.h"
#include "paradox/table_writer.h"
#include "read_table.h"

namespace {

namespace fs = std::filesystem;
using namespace nv::paradox;

constexpr size_t kBlobChunk = 4096;
constexpr uint32_t kDefaultKey = 0x5EED1234u;

// Where the header keeps the key: data files of version 4.x and later in
// their extended header, everything else in the old place.
size_t KeyOffset(const std::string& db) {
  const int version = static_cast<unsigned char>(db[hdr::kVersion]);
  const int kind = static_cast<unsigned char>(db[hdr::kFileType]);
  const bool dataFile = kind == 0 || kind == 2 || kind == 3 || kind == 5 || kind == 6 || kind == 8;
  return version >= 5 && dataFile ? hdr::kEncryption2 : hdr::kEncryption1;
}

// Applies `cipher` to the data blocks behind the header, padded to whole blocks.
template <typename Cipher>
void ForEachBlock(std::string& db, Cipher cipher) {
  const size_t headerSize = ReadLe16(reinterpret_cast<const unsigned char*>(db.data()) + hdr::kHeaderSize);
  const size_t blockSize = static_cast<size_t>(static_cast<unsigned char>(db[hdr::kBlockSizeCode])) * 1024;
  if (blockSize == 0 || headerSize < 0x78 || headerSize >= db.size()) return;
  const size_t blocks = (db.size() - headerSize + blockSize - 1) / blockSize;
  if (blocks > 64) return;
  db.resize(headerSize + blocks * blockSize, '\0');
  for (size_t n = 1; n <= blocks; ++n)
    cipher(reinterpret_cast<unsigned char*>(db.data()) + headerSize + (n - 1) * blockSize, blockSize,
           static_cast<uint32_t>(n));
}

template <typename Cipher>
void ForEachChunk(std::string& mb, Cipher cipher) {
  mb.resize((mb.size() + kBlobChunk - 1) / kBlobChunk * kBlobChunk, '\0');
  for (size_t c = 0; c < mb.size(); c += kBlobChunk)
    cipher(reinterpret_cast<unsigned char*>(mb.data()) + c, kBlobChunk, c);
}

void Encrypt(std::string& db, std::string& mb) {
  if (db.size() < 0x78) return;
  auto* key = reinterpret_cast<unsigned char*>(db.data()) + KeyOffset(db);
  uint32_t checksum = ReadLe32(key);
  if (checksum == 0) WriteLe32(key, checksum = kDefaultKey);
  ForEachBlock(db, [checksum](unsigned char* b, size_t n, uint32_t number) { EncryptDataBlock(checksum, b, n, number); });
  ForEachChunk(mb, [checksum](unsigned char* c, size_t n, uint64_t at) { EncryptBlobChunk(checksum, c, n, at); });
}

std::string Le32(size_t n) {
  std::string s(4, '\0');
  WriteLe32(reinterpret_cast<unsigned char*>(s.data()), static_cast<uint32_t>(n));
  return s;
}

// Seeds: small protected tables written by the engine, decrypted back.
void WriteSeeds(const fs::path& out) {
  const fs::path dir = nv::fuzz::PrivateDir("nv_fuzz_paradox_crypt_seeds");
  {
    TableWriter w(dir, "BENUTZER.DB",
                  {{"Nr", FieldType::Short}, {"Kuerzel", FieldType::Alpha, 3}, {"Name", FieldType::Alpha, 20},
                   {"Notiz", FieldType::Memo, 10}, {"Seit", FieldType::Date}},
                  {.primaryKeyFields = 1, .blockSizeKb = 1, .password = "geheim"});
    for (int i = 1; i <= 12; ++i)
      w.Append({i, "K" + std::to_string(i), "Name " + std::to_string(i),
                i % 6 == 0 ? std::string(300, 'x') : std::string("kurz"), FieldValue::DateTime(40000 + i)});
    w.Close();
  }
  std::string db = nv::fuzz::ReadFile(dir / "BENUTZER.DB"), mb = nv::fuzz::ReadFile(dir / "BENUTZER.MB");
  fs::create_directories(out);
  const std::string raw = std::string(1, '\1') + Le32(db.size()) + Le32(mb.size()) + db + mb;
  nv::fuzz::WriteFile(out / "encrypted.seed", raw.data(), raw.size());
  const uint32_t checksum = ReadLe32(reinterpret_cast<const unsigned char*>(db.data()) + KeyOffset(db));
  ForEachBlock(db, [checksum](unsigned char* b, size_t n, uint32_t number) { DecryptDataBlock(checksum, b, n, number); });
  ForEachChunk(mb, [checksum](unsigned char* c, size_t n, uint64_t at) { DecryptBlobChunk(checksum, c, n, at); });
  const std::string plain = std::string(1, '\0') + Le32(db.size()) + Le32(mb.size()) + db + mb;
  nv::fuzz::WriteFile(out / "decrypted.seed", plain.data(), plain.size());
  fs::remove_all(dir);
}

const fs::path& Dir() {
  static const fs::path dir = [] {
    if (const fs::path out = nv::fuzz::SeedFolder(); !out.empty()) WriteSeeds(out);
    return nv::fuzz::PrivateDir("nv_fuzz_paradox_crypt");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)Dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const bool raw = data[0] & 1;
  size_t dbSize = ReadLe32(data + 1), mbSize = ReadLe32(data + 5);
  data += 9;
  size -= 9;
  if (dbSize > size) dbSize = size;
  if (mbSize > size - dbSize) mbSize = size - dbSize;
  std::string db(reinterpret_cast<const char*>(data), dbSize);
  std::string mb(reinterpret_cast<const char*>(data + dbSize), mbSize);
  if (!raw) Encrypt(db, mb);
  nv::fuzz::WriteFile(Dir() / "F.DB", db.data(), db.size());
  nv::fuzz::WriteFile(Dir() / "F.MB", mb.data(), mb.size());
  try {
    Table t(Dir(), "F.DB");
    fuzzing::ReadEverything(t);
  } catch (const ParadoxError&) {
  }
  return 0;
}
