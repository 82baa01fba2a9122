#pragma once
// Windows profile (ini) files read and written the way Windows does it, which
// QSettings does not: section and key names compare without regard to case and
// the first occurrence wins, blanks around names and values are trimmed and one
// pair of surrounding quotes is removed, there are no escapes (a backslash is an
// ordinary character, also at the end of a line), ";" starts a comment line.
//
// The file is windows-1252 (a UTF-16LE file with BOM is read as well and written
// back in UTF-16LE); all names and values here are windows-1252 bytes. Writing
// keeps every other line as it was and ends lines with CR LF. Outside a change
// set, every Write*, EraseSection and DeleteKey goes to disk at once, like the
// Windows API; inside one (IniFile::ChangeSet) the file is saved once when the
// set is committed. A save writes a temporary file in the same folder and
// renames it over the old one, so a failed save (a full disk) leaves the old
// file whole.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace nv {

// "Nach %s kann nicht geschrieben werden." with the file's path.
class IniFileWriteError : public Error {
 public:
  using Error::Error;
};

class IniFile {
 public:
  // Groups changes into one save. While a change set is open, changes stay
  // in memory; Commit() saves the file once (raising IniFileWriteError when
  // it cannot). A change set left without Commit() (an exception) saves
  // nothing, so the file on disk stays as it was. Change sets may nest; the
  // outermost one saves.
  class ChangeSet {
   public:
    explicit ChangeSet(IniFile& ini);
    ~ChangeSet();
    ChangeSet(const ChangeSet&) = delete;
    ChangeSet& operator=(const ChangeSet&) = delete;
    void Commit();

   private:
    IniFile& ini_;
    bool open_ = true;
  };

  // Reads the file; a missing or unreadable file is an empty one (no error).
  explicit IniFile(std::filesystem::path path);

  // An ini file held in memory only (tests, parsing); writing to it never
  // touches the disk.
  static IniFile FromText(std::string_view fileBytes);

  const std::filesystem::path& FileName() const { return path_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // The value, or `defaultValue` when the section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
  // Decimal or "0x"/"$" hexadecimal, optional sign; anything else gives the default.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  // An integer, non-zero meaning true; an unreadable value gives the default.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Names of the sections, and of the keys of one section, in file order
  // (first occurrence only).
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;

  // Replace the first occurrence of the key, or add it at the end of the
  // section, or add the section at the end of the file. Raises
  // IniFileWriteError when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

  // Removes every occurrence of the section with its lines.
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  // The file as it would be written (windows-1252 or UTF-16LE bytes, CR LF).
  std::string ToBytes() const;

 private:
  enum class Encoding { Ansi, Utf16Le, Utf8Bom };
  enum class LineKind { Other, Section, Key };
  struct Line {
    LineKind kind = LineKind::Other;
    std::string raw;    // the line as read, windows-1252, without its line end
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed and unquoted
    // A Unicode file's line as it was read, written back unchanged unless the
    // line was replaced, so characters outside windows-1252 survive.
    std::string original;
    bool keepOriginal = false;
  };

  IniFile() = default;
  void Parse(std::string_view fileBytes);
  void Save();
  // Index range [first, last) of the lines of the first occurrence of a section
  // (after its header); first == npos when absent.
  std::pair<size_t, size_t> SectionRange(std::string_view section) const;
  const Line* FindKey(std::string_view section, std::string_view key) const;

  std::filesystem::path path_;
  bool inMemory_ = false;
  int openChangeSets_ = 0;
  bool unsaved_ = false;
  Encoding encoding_ = Encoding::Ansi;
  std::vector<Line> lines_;
};

// Compares windows-1252 names without regard to case (ASCII and the letters
// of windows-1252 with an upper-case partner).
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);
// Lower-case fold of one windows-1252 name, for keys of maps.
std::string FoldCase(std::string_view name);

}  // namespace nv
