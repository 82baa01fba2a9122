#include "paradox/field_type.h"

namespace nv::paradox {

bool IsKnownFieldType(uint8_t code) {
  switch (code) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x09:
    case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x14: case 0x15:
    case 0x16: case 0x17: case 0x18:
      return true;
    default:
      return false;
  }
}

bool IsBlobType(FieldType type) {
  switch (type) {
    case FieldType::Memo: case FieldType::Blob: case FieldType::FmtMemo:
    case FieldType::Ole: case FieldType::Graphic:
      return true;
    default:
      return false;
  }
}

std::string_view FieldTypeLetter(FieldType type) {
  switch (type) {
    case FieldType::Alpha: return "A";
    case FieldType::Date: return "D";
    case FieldType::Short: return "S";
    case FieldType::Long: return "I";
    case FieldType::Money: return "$";
    case FieldType::Number: return "N";
    case FieldType::Logical: return "L";
    case FieldType::Memo: return "M";
    case FieldType::Blob: return "B";
    case FieldType::FmtMemo: return "F";
    case FieldType::Ole: return "O";
    case FieldType::Graphic: return "G";
    case FieldType::Time: return "T";
    case FieldType::Timestamp: return "@";
    case FieldType::AutoInc: return "+";
    case FieldType::Bcd: return "#";
    case FieldType::Bytes: return "Y";
  }
  return "?";
}

int FieldStorageSize(FieldType type, int declared) {
  switch (type) {
    case FieldType::Alpha:
    case FieldType::Bytes:
      return declared >= 1 ? declared : 0;
    case FieldType::Short: return 2;
    case FieldType::Date:
    case FieldType::Long:
    case FieldType::Time:
    case FieldType::AutoInc:
      return 4;
    case FieldType::Money:
    case FieldType::Number:
    case FieldType::Timestamp:
      return 8;
    case FieldType::Logical: return 1;
    case FieldType::Bcd: return 17;
    case FieldType::Memo:
      return declared >= 11 ? declared : 0;
    case FieldType::FmtMemo:
    case FieldType::Blob:
    case FieldType::Ole:
    case FieldType::Graphic:
      return declared >= 10 ? declared : 0;
  }
  return 0;
}

}  // namespace nv::paradox
