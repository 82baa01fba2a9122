#include "paradox/table_header.h"

#include <cstring>

#include "paradox/code_pages.h"
#include "paradox/paradox_error.h"
#include "paradox/stored_values.h"
#include "platform/delphi_format.h"

namespace nv::paradox {

void ThrowCorrupt(const std::string& path, const std::string& what) {
  throw ParadoxError(Format("Die Datei %0:s ist beschädigt: %1:s", {path, what}));
}

void ThrowUnreadableValue(const std::string& path, const std::string& field, const std::string& reason) {
  throw ParadoxValueError(
      Format("Der Wert des Feldes %0:s in der Datei %1:s ist nicht lesbar: %2:s", {field, path, reason}));
}

namespace {

bool ValidBlockSizeCode(int code) {
  return code == 1 || code == 2 || code == 3 || code == 4 || code == 8 || code == 16 || code == 32;
}

}  // namespace

TableHeader ParseHeader(const unsigned char* d, size_t size, uint64_t fileSize, const std::string& path) {
  if (size < 0x58) ThrowCorrupt(path, "der Dateikopf ist zu kurz");
  TableHeader h;
  h.recordSize = ReadLe16(d + hdr::kRecordSize);
  h.headerSize = ReadLe16(d + hdr::kHeaderSize);
  const int type = d[hdr::kFileType];
  if (type > 8) ThrowCorrupt(path, Format("unbekannter Dateityp %d", {type}));
  h.kind = static_cast<FileKind>(type);
  const int code = d[hdr::kBlockSizeCode];
  if (!ValidBlockSizeCode(code)) ThrowCorrupt(path, Format("ungültige Blockgröße %d", {code}));
  h.blockSize = code * 1024;
  h.recordCount = ReadLe32(d + hdr::kRecordCount);
  h.fileBlocks = ReadLe16(d + hdr::kFileBlocks);
  h.firstBlock = ReadLe16(d + hdr::kFirstBlock);
  h.lastBlock = ReadLe16(d + hdr::kLastBlock);
  h.indexFieldNumber = d[hdr::kIndexFieldNumber];
  const int fieldCount = ReadLe16(d + hdr::kFieldCount);
  h.primaryKeyFields = ReadLe16(d + hdr::kPrimaryKeyFields);
  h.version = d[hdr::kVersion];
  if (h.version < 3 || h.version > 12) ThrowCorrupt(path, Format("unbekannte Dateiversion %d", {h.version}));
  if (h.headerSize < 0x58 || static_cast<uint64_t>(h.headerSize) > fileSize)
    ThrowCorrupt(path, Format("ungültige Kopfgröße %d", {h.headerSize}));
  if (fieldCount < 1 || fieldCount > 255) ThrowCorrupt(path, Format("ungültige Feldanzahl %d", {fieldCount}));
  if (h.recordSize < 1 || h.recordSize > h.blockSize - 6)
    ThrowCorrupt(path, Format("ungültige Satzlänge %d", {h.recordSize}));

  const bool extended = h.version >= 5 && (h.IsDataFile());
  h.encryption = ReadLe32(d + hdr::kEncryption1);
  if (h.version >= 5) {
    if (size < 0x78) ThrowCorrupt(path, "der Dateikopf ist zu kurz");
    if (extended) {
      h.encryption = ReadLe32(d + hdr::kEncryption2);
      h.codePage = ReadLe16(d + hdr::kCodePage);
    } else if (h.encryption == 0xFF00FF00u) {
      h.encryption = 0;
    }
  }

  // Field descriptors, then (data files only) the name pointers, the table
  // name and the field names.
  size_t pos = extended ? hdr::kFieldInfoNew : hdr::kFieldInfoOld;
  const size_t limit = std::min<size_t>(size, static_cast<size_t>(h.headerSize));
  if (pos + 2 * static_cast<size_t>(fieldCount) > limit) ThrowCorrupt(path, "die Feldbeschreibungen fehlen");
  int offset = 0;
  for (int i = 0; i < fieldCount; ++i) {
    FieldInfo f;
    const uint8_t t = d[pos + 2 * i];
    f.declaredSize = d[pos + 2 * i + 1];
    if (!IsKnownFieldType(t)) ThrowCorrupt(path, Format("Feld %d hat den unbekannten Typ %d", {i + 1, static_cast<int>(t)}));
    f.type = static_cast<FieldType>(t);
    f.size = FieldStorageSize(f.type, f.declaredSize);
    if (f.size == 0) ThrowCorrupt(path, Format("Feld %d hat die ungültige Länge %d", {i + 1, f.declaredSize}));
    f.offset = offset;
    offset += f.size;
    h.fields.push_back(f);
  }
  pos += 2 * static_cast<size_t>(fieldCount);
  const bool hasNames = h.IsDataFile();
  // Index files (.PX/.Ynn) store three more words per record than the fields name.
  if (hasNames && offset != h.recordSize)
    ThrowCorrupt(path, Format("die Satzlänge %d passt nicht zu den Feldern (%d)", {h.recordSize, offset}));
  if (!hasNames) {
    if (offset + 6 != h.recordSize && offset != h.recordSize)
      ThrowCorrupt(path, Format("die Satzlänge %d passt nicht zum Index", {h.recordSize}));
    return h;
  }
  pos += 4 + 4 * static_cast<size_t>(fieldCount);
  const size_t nameLength = h.version >= 12 ? 261 : 79;
  if (pos + nameLength > limit) ThrowCorrupt(path, "der Tabellenname fehlt");
  const char* tn = reinterpret_cast<const char*>(d + pos);
  h.tableName.assign(tn, strnlen(tn, nameLength));
  pos += nameLength;
  for (int i = 0; i < fieldCount; ++i) {
    if (pos >= limit) ThrowCorrupt(path, "die Feldnamen fehlen");
    const char* s = reinterpret_cast<const char*>(d + pos);
    const size_t n = strnlen(s, limit - pos);
    if (pos + n >= limit) ThrowCorrupt(path, "die Feldnamen fehlen");
    h.fields[static_cast<size_t>(i)].name.assign(s, n);  // converted once the sort order is known
    pos += n + 1;
  }
  // Field numbers, the sort order's name and (secondary indexes) the index name.
  const bool secondary = h.kind == FileKind::SecondaryData || h.kind == FileKind::SecondaryDataInc ||
                         h.kind == FileKind::GroupSecondaryData || h.kind == FileKind::GroupSecondaryDataInc;
  if (h.encryption == 0 && pos + 2 * static_cast<size_t>(fieldCount) < limit) {
    for (int i = 0; i < fieldCount; ++i) h.fieldNumbers.push_back(ReadLe16(d + pos + 2 * static_cast<size_t>(i)));
    pos += 2 * static_cast<size_t>(fieldCount);
    auto text = [&](std::string& out) {
      if (pos >= limit) return;
      const char* s = reinterpret_cast<const char*>(d + pos);
      const size_t n = strnlen(s, limit - pos);
      out.assign(s, n);
      pos += n + 1;
    };
    text(h.sortOrder);
    if (secondary) text(h.indexName);
  }
  const auto codePage = CodePage::Of(h.codePage, h.sortOrder);
  for (auto& f : h.fields) {
    f.storedName = f.name;
    f.name = codePage->ToCp1252(f.storedName);
  }
  const bool group = h.kind == FileKind::GroupSecondaryData || h.kind == FileKind::GroupSecondaryDataInc;
  h.caseInsensitive = group && d[hdr::kCaseRule] != 2;
  if (h.primaryKeyFields > fieldCount)
    ThrowCorrupt(path, Format("ungültige Anzahl Schlüsselfelder %d", {h.primaryKeyFields}));
  return h;
}

}  // namespace nv::paradox
