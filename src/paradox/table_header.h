#pragma once
// The header block shared by .DB tables and their .PX/.Xnn/.Ynn/.XGn/.YGn
// index files: record layout, block size, field descriptors and names.
#include <cstdint>
#include <string>
#include <vector>

#include "paradox/field_type.h"

namespace nv::paradox {

enum class FileKind : uint8_t {
  KeyedTable = 0,
  PrimaryIndex = 1,
  Table = 2,
  SecondaryData = 3,        // .Xnn, single field
  SecondaryIndex = 4,       // .Ynn
  SecondaryDataInc = 5,     // .Xnn, incrementing
  GroupSecondaryData = 6,   // .XGn (composite or case-insensitive)
  GroupSecondaryIndex = 7,  // .YGn
  GroupSecondaryDataInc = 8,
};

struct FieldInfo {
  std::string name;        // windows-1252 (converted from the table's code page)
  std::string storedName;  // the bytes of the table's code page
  FieldType type = FieldType::Alpha;
  int declaredSize = 0;  // the header's size byte
  int size = 0;          // bytes in the record
  int offset = 0;        // from the start of the record
};

struct TableHeader {
  int recordSize = 0;
  int headerSize = 0;
  FileKind kind = FileKind::Table;
  int blockSize = 0;
  uint32_t recordCount = 0;
  int fileBlocks = 0;
  int firstBlock = 0;
  int lastBlock = 0;
  int primaryKeyFields = 0;
  int version = 0;  // 3 = 3.0, 4 = 3.5, 5..9 = 4.x, 10/11 = 5.x, 12 = 7
  uint32_t encryption = 0;  // password checksum; 0 when not encrypted
  int codePage = 437;
  int indexFieldNumber = 0;  // .Xnn: the table field it indexes (1-based)
  // .XGn files: false only when the file says so (this engine's writer marks
  // case-sensitive composite indexes; the BDE keeps case-sensitive single
  // fields in .Xnn files, composite and case-insensitive ones in .XGn).
  bool caseInsensitive = false;
  std::string tableName;
  std::string sortOrder;   // "ANSIINTL", "ascii", ... (data and .Xnn files)
  std::string indexName;   // .XGn files: the name the index was given
  std::vector<int> fieldNumbers;  // .Xnn/.XGn files: table field numbers (1-based)
  std::vector<FieldInfo> fields;

  // The product version the file format belongs to: "3.0", "3.5", "4.0",
  // "5.0" or "7.0".
  const char* ProductVersion() const {
    if (version <= 3) return "3.0";
    if (version == 4) return "3.5";
    if (version <= 9) return "4.0";
    if (version <= 11) return "5.0";
    return "7.0";
  }

  bool IsDataFile() const {
    return kind == FileKind::KeyedTable || kind == FileKind::Table || kind == FileKind::SecondaryData ||
           kind == FileKind::SecondaryDataInc || kind == FileKind::GroupSecondaryData ||
           kind == FileKind::GroupSecondaryDataInc;
  }
};

// Reads and checks a header. `data` holds the first bytes of the file (at
// least 0x80 or the whole file when shorter); `fileSize` is the file's size.
// Raises ParadoxError naming `path` when the header is damaged.
TableHeader ParseHeader(const unsigned char* data, size_t size, uint64_t fileSize, const std::string& path);

// Offsets of the fixed header fields this engine reads and writes.
namespace hdr {
constexpr int kRecordSize = 0x00;
constexpr int kHeaderSize = 0x02;
constexpr int kFileType = 0x04;
constexpr int kBlockSizeCode = 0x05;
constexpr int kRecordCount = 0x06;
constexpr int kUsedBlocks = 0x0A;
constexpr int kFileBlocks = 0x0C;
constexpr int kFirstBlock = 0x0E;
constexpr int kLastBlock = 0x10;
constexpr int kIndexFieldNumber = 0x15;
constexpr int kIndexRoot = 0x1E;
constexpr int kIndexLevels = 0x20;
constexpr int kFieldCount = 0x21;
constexpr int kPrimaryKeyFields = 0x23;
constexpr int kEncryption1 = 0x25;
constexpr int kSortOrder = 0x29;
constexpr int kCaseRule = 0x2B;  // this engine's marker in .XGn files: 1 ignores case, 2 respects it
constexpr int kVersion = 0x39;
constexpr int kAutoInc = 0x49;
constexpr int kExtVersion1 = 0x58;
constexpr int kExtVersion2 = 0x5A;
constexpr int kEncryption2 = 0x5C;
constexpr int kHiFieldId = 0x64;
constexpr int kCodePage = 0x6A;
constexpr int kFieldInfoOld = 0x58;
constexpr int kFieldInfoNew = 0x78;
}  // namespace hdr

}  // namespace nv::paradox
