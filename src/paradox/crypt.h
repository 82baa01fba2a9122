#pragma once
// Table encryption of the Paradox format. The header keeps a checksum of the
// master password; the cipher that scrambles data blocks and blob chunks is
// derived from that checksum alone, which is why protected tables can be read
// without their password.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nv::paradox {

// The key this engine stores for tables it writes with a password. (The
// BDE's own password checksum is not publicly documented; reading never
// needs it.)
uint32_t PasswordChecksum(std::string_view password);

// Data blocks of the .DB and index files, by their block number (1 = first).
void DecryptDataBlock(uint32_t checksum, unsigned char* data, size_t length, uint32_t blockNumber);
void EncryptDataBlock(uint32_t checksum, unsigned char* data, size_t length, uint32_t blockNumber);

// 4 KiB chunks of the .MB file, by their offset in the file.
void DecryptBlobChunk(uint32_t checksum, unsigned char* data, size_t length, uint64_t fileOffset);
void EncryptBlobChunk(uint32_t checksum, unsigned char* data, size_t length, uint64_t fileOffset);

}  // namespace nv::paradox
