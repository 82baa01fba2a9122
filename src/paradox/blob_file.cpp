#include "paradox/blob_file.h"

#include <vector>

#include "paradox/paradox_error.h"
#include "paradox/stored_values.h"
#include "platform/delphi_format.h"

namespace nv::paradox {
namespace {
constexpr uint64_t kChunk = 4096;
}

BlobFile::BlobFile(const std::filesystem::path& path, Decrypt decrypt) : file_(path), decrypt_(std::move(decrypt)) {
  if (file_.size() < kChunk) ThrowCorrupt(file_.path(), "der Kopf der Blob-Datei fehlt");
}

// Reads whole chunks so that encrypted files can be decrypted chunk by chunk,
// then returns the wanted bytes.
void BlobFile::ReadChunks(uint64_t offset, unsigned char* out, size_t length) const {
  if (!decrypt_) {
    file_.ReadAt(offset, out, length, "Ein Blob");
    return;
  }
  const uint64_t first = offset / kChunk * kChunk;
  const uint64_t end = offset + length;
  std::vector<unsigned char> chunk(kChunk);
  for (uint64_t c = first; c < end; c += kChunk) {
    file_.ReadAt(c, chunk.data(), kChunk, "Ein Blob");
    decrypt_(chunk.data(), kChunk, c);
    const uint64_t from = std::max(c, offset);
    const uint64_t to = std::min(c + kChunk, end);
    std::copy(chunk.begin() + static_cast<std::ptrdiff_t>(from - c), chunk.begin() + static_cast<std::ptrdiff_t>(to - c),
              out + (from - offset));
  }
}

std::string BlobFile::Read(uint32_t pointer, uint32_t length, uint32_t prefix) const {
  const uint32_t index = pointer & 0xFF;
  const uint64_t block = pointer & 0xFFFFFF00u;
  if (block == 0 || block >= file_.size())
    ThrowCorrupt(path(), Format("ein Blob-Verweis (%d) zeigt außerhalb der Datei", {static_cast<int64_t>(pointer)}));
  if (length > file_.size()) ThrowCorrupt(path(), Format("ein Blob ist länger als die Datei (%d Bytes)", {static_cast<int64_t>(length)}));
  unsigned char head[12];
  ReadChunks(block, head, 12);
  std::string out(length, '\0');
  if (index == 0xFF) {
    if (head[0] != 2) ThrowCorrupt(path(), Format("an Position %d steht kein Einzel-Blob", {static_cast<int64_t>(block)}));
    const uint32_t stored = ReadLe32(head + 3);
    const uint64_t capacity = static_cast<uint64_t>(ReadLe16(head + 1)) * kChunk;
    if (stored < length || 9 + static_cast<uint64_t>(prefix) + length > capacity)
      ThrowCorrupt(path(), Format("die Länge des Blobs an Position %d stimmt nicht", {static_cast<int64_t>(block)}));
    if (length > 0) ReadChunks(block + 9 + prefix, reinterpret_cast<unsigned char*>(out.data()), length);
    return out;
  }
  if (head[0] != 3 || index > 63)
    ThrowCorrupt(path(), Format("an Position %d steht kein unterteilter Blob-Block", {static_cast<int64_t>(block)}));
  unsigned char entry[5];
  ReadChunks(block + 12 + 5 * index, entry, 5);
  const uint64_t dataOffset = static_cast<uint64_t>(entry[0]) * 16;
  const uint64_t chunks = entry[1];
  const uint64_t stored = chunks == 0 ? 0 : (chunks - 1) * 16 + entry[4];
  if (entry[0] == 0 || stored != length || dataOffset + length > kChunk)
    ThrowCorrupt(path(), Format("der Blob-Eintrag %0:d an Position %1:d ist ungültig",
                                {static_cast<int64_t>(index), static_cast<int64_t>(block)}));
  if (length > 0) ReadChunks(block + dataOffset, reinterpret_cast<unsigned char*>(out.data()), length);
  return out;
}

}  // namespace nv::paradox
