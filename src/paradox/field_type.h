#pragma once
// Field types as the Paradox file format codes them in the table header.
#include <cstdint>
#include <string_view>

namespace nv::paradox {

enum class FieldType : uint8_t {
  Alpha = 0x01,
  Date = 0x02,
  Short = 0x03,
  Long = 0x04,
  Money = 0x05,
  Number = 0x06,
  Logical = 0x09,
  Memo = 0x0C,
  Blob = 0x0D,  // binary
  FmtMemo = 0x0E,
  Ole = 0x0F,
  Graphic = 0x10,
  Time = 0x14,
  Timestamp = 0x15,
  AutoInc = 0x16,
  Bcd = 0x17,
  Bytes = 0x18,
};

// True for a code the reader knows.
bool IsKnownFieldType(uint8_t code);

// Memo, formatted memo, binary, OLE and graphic values live in the .MB file.
bool IsBlobType(FieldType type);

// The type letter Paradox shows ("A", "N", "$", "M", ...).
std::string_view FieldTypeLetter(FieldType type);

// Bytes a field of this type takes in the record; `declared` is the size byte
// of the header (length of alpha and bytes fields, leader length + 10 of blob
// fields, digits after the point for BCD). 0 when the combination is invalid.
int FieldStorageSize(FieldType type, int declared);

}  // namespace nv::paradox
