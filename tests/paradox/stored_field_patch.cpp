#include "stored_field_patch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "paradox/stored_values.h"
#include "paradox/table.h"

namespace nv::paradox::testing {

void PatchStoredField(const std::filesystem::path& dir, const std::string& file, const std::string& keyField,
                      const std::string& keyText, const std::string& field,
                      const std::function<void(unsigned char* bytes, int size)>& patch) {
  std::filesystem::path path;
  TableHeader header;
  int64_t ordinal = -1;
  int fieldIndex = -1;
  {
    Table t(dir, file);
    ASSERT_EQ(t.Header().encryption, 0u) << "the blocks of an encrypted table are not patched in place";
    path = t.Path();
    header = t.Header();
    Field& key = t.FieldByName(keyField);
    fieldIndex = t.FieldByName(field).Index();
    int64_t n = 0;
    for (t.First(); !t.Eof(); t.Next(), ++n)
      if (key.AsString() == keyText) {
        ordinal = n;
        break;
      }
  }
  ASSERT_GE(ordinal, 0) << keyField << " = \"" << keyText << "\" not found in " << file;
  std::vector<unsigned char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const FieldInfo& info = header.fields[static_cast<size_t>(fieldIndex)];
  uint32_t block = static_cast<uint32_t>(header.firstBlock);
  for (int guard = 0; block != 0 && guard < 65536; ++guard) {
    const size_t at = header.headerSize + static_cast<size_t>(block - 1) * static_cast<size_t>(header.blockSize);
    ASSERT_LE(at + 6, bytes.size());
    const auto add = static_cast<int16_t>(ReadLe16(bytes.data() + at + 4));
    const int64_t records = add < 0 ? 0 : add / header.recordSize + 1;
    if (ordinal < records) {
      patch(bytes.data() + at + 6 + static_cast<size_t>(ordinal) * static_cast<size_t>(header.recordSize) +
                static_cast<size_t>(info.offset),
            info.size);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      ASSERT_TRUE(out.good());
      return;
    }
    ordinal -= records;
    block = ReadLe16(bytes.data() + at);
  }
  FAIL() << "record not found in the block chain of " << file;
}

}  // namespace nv::paradox::testing
