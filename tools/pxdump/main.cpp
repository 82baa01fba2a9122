// pxdump: shows a Paradox table's structure and records, to look at old data
// before migrating and to compare the engine with other readers.
//
//   pxdump [--structure] [--count] [--index NAME] [--password-env VAR] TABLE.DB
//
// Default output is CSV (separator ";", quotes around text that needs them),
// one record per line, the header line with the field names first; text is
// converted straight from the table's code page to UTF-8, so the table's own
// characters show even where windows-1252 lacks them. Blob fields show their
// length in bytes. A value that cannot be read is left empty and named on
// stderr; the dump goes on.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "paradox/paradox_error.h"
#include "paradox/password.h"
#include "paradox/table.h"
#include "platform/cp1252.h"
#include "platform/program_version.h"

namespace {

std::string Csv(const std::string& utf8) {
  if (utf8.find_first_of(";\"\r\n") == std::string::npos) return utf8;
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A field's name in the table's own characters.
std::string Name(const nv::paradox::Table& table, int i) {
  return table.TextCodePage().ToUtf8(table.Header().fields[static_cast<size_t>(i)].storedName);
}

// Asked for (--help): on standard output, exit 0; else a refused call.
int Usage(bool asked = false) {
  (asked ? std::cout : std::cerr)
      << "Aufruf: pxdump [--structure] [--count] [--index NAME] [--password-env VARIABLE] TABELLE.DB\n"
         "       pxdump --version\n";
  return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nv::paradox;
  bool structure = false, countOnly = false;
  std::string index, file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(true);
    if (a == "--version") {
      std::cout << nv::VersionText("pxdump");
      return 0;
    }
    if (a == "--structure") structure = true;
    else if (a == "--count") countOnly = true;
    else if (a == "--index" && i + 1 < argc) index = argv[++i];
    else if (a == "--password-env" && i + 1 < argc) {
      // The password comes from the environment, never from the command line.
      const char* p = std::getenv(argv[++i]);
      if (p != nullptr) RegisterPassword(nv::Utf8ToCp1252(p));
    } else if (!a.empty() && a[0] == '-') return Usage();
    else if (file.empty()) file = a;
    else return Usage();
  }
  if (file.empty()) return Usage();
  try {
    const std::filesystem::path path(file);
    Table table(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."), path.filename().string());
    if (!index.empty()) table.SetIndexName(nv::Utf8ToCp1252(index));
    if (structure) {
      const TableHeader& h = table.Header();
      std::cout << "Datei: " << table.Path().string() << "\n"
                << "Version: " << h.ProductVersion() << ", Codepage: " << h.codePage
                << (table.TextCodePage().IsKnown() ? " (" + table.TextCodePage().Name() + ")" : " (unbekannt)")
                << (h.sortOrder.empty() ? "" : ", Sortierfolge: " + nv::Cp1252ToUtf8(h.sortOrder))
                << ", Blockgröße: " << h.blockSize << ", Schlüsselfelder: " << h.primaryKeyFields
                << (h.encryption != 0 ? ", verschlüsselt" : "") << "\n";
      for (int i = 0; i < table.FieldCount(); ++i) {
        const Field& f = table.FieldAt(i);
        std::cout << i + 1 << "\t" << Name(table, i) << "\t" << FieldTypeLetter(f.Type()) << "\t"
                  << f.Size() << "\n";
      }
      for (const IndexInfo& ix : table.SecondaryIndexes()) {
        std::cout << "Index " << nv::Cp1252ToUtf8(ix.name) << ":";
        for (int fi : ix.fields) std::cout << " " << nv::Cp1252ToUtf8(table.FieldAt(fi).Name());
        std::cout << (ix.caseInsensitive ? " (ohne Groß-/Kleinschreibung)" : "") << "\n";
      }
    }
    if (structure || countOnly) {
      std::cout << "Datensätze: " << table.RecordCount() << "\n";
      return 0;
    }
    for (int i = 0; i < table.FieldCount(); ++i)
      std::cout << (i ? ";" : "") << Csv(Name(table, i));
    std::cout << "\n";
    bool unreadable = false;
    for (table.First(); !table.Eof(); table.Next()) {
      for (int i = 0; i < table.FieldCount(); ++i) {
        const Field& f = table.FieldAt(i);
        std::string text;
        try {
          if (!f.IsNull()) {
            const FieldType t = f.Type();
            if (IsBlobType(t) && t != FieldType::Memo)
              text = "<" + std::to_string(f.AsBytes().size()) + " Bytes>";
            else if (t == FieldType::Bytes)
              text = "<" + std::to_string(f.AsBytes().size()) + " Bytes>";
            else
              text = f.AsUtf8();
          }
        } catch (const ParadoxValueError& e) {
          std::cerr << e.what() << "\n";
          unreadable = true;
        }
        std::cout << (i ? ";" : "") << Csv(text);
      }
      std::cout << "\n";
    }
    if (unreadable) return 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
