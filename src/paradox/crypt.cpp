#include "paradox/crypt.h"

namespace nv::paradox {

uint32_t PasswordChecksum(std::string_view) { return 0; }
void DecryptDataBlock(uint32_t, unsigned char*, size_t, uint32_t) {}
void EncryptDataBlock(uint32_t, unsigned char*, size_t, uint32_t) {}
void DecryptBlobChunk(uint32_t, unsigned char*, size_t, uint64_t) {}
void EncryptBlobChunk(uint32_t, unsigned char*, size_t, uint64_t) {}

}  // namespace nv::paradox
