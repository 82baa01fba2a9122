#pragma once
// The .MB file that holds memo and blob values too long for the record's
// leader. Blocks are 4 KiB multiples: type 2 holds one blob, type 3 up to 64
// small ones behind a pointer array.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "paradox/read_only_file.h"

namespace nv::paradox {

class BlobFile {
 public:
  // `decrypt` (may be empty) decrypts one 4 KiB chunk read at a file offset.
  using Decrypt = std::function<void(unsigned char* chunk, size_t length, uint64_t fileOffset)>;
  BlobFile(const std::filesystem::path& path, Decrypt decrypt);

  // The value that a record's 10-byte descriptor points at. Graphic values
  // carry 8 more bytes in front of their data (`prefix`).
  std::string Read(uint32_t pointer, uint32_t length, uint32_t prefix = 0) const;

  const std::string& path() const { return file_.path(); }

 private:
  void ReadChunks(uint64_t offset, unsigned char* out, size_t length) const;

  ReadOnlyFile file_;
  Decrypt decrypt_;
};

}  // namespace nv::paradox
