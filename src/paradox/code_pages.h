#pragma once
// The code page a table's header names (437, 850, 866, 1250..1258, ..., or
// code page 0 with the Roman-8 sort order) and the conversions of its text:
// to windows-1252, which the rest of the system works with, and straight to
// UTF-8 for tools that show the table's own characters.
#include <memory>
#include <string>
#include <string_view>

namespace nv::paradox {

class CodePage {
 public:
  // `sortOrder` is the sort order's name from the header ("BLROM800" marks
  // HP Roman-8 where the code page is 0).
  static std::shared_ptr<const CodePage> Of(int number, std::string_view sortOrder = {});

  int Number() const { return number_; }
  // The name the system's converter knows it by ("CP866", "HP-ROMAN8"); empty
  // when the code page is not known: its bytes above 0x7F are then taken as
  // characters without an equivalent.
  const std::string& Name() const { return name_; }
  bool IsKnown() const { return !name_.empty(); }

  // A character windows-1252 lacks becomes '?'; `lossy` (when given) is set
  // when that happened. windows-1252 text passes unchanged.
  std::string ToCp1252(std::string_view text, bool* lossy = nullptr) const;
  // The same conversion in the string itself (a memo of megabytes is not
  // copied for it).
  void ConvertToCp1252(std::string& text, bool* lossy = nullptr) const;
  // The table's characters as UTF-8; undefined bytes become U+FFFD.
  std::string ToUtf8(std::string_view text) const;
  // The reverse of ToCp1252, used by the writer ('?' where the code page lacks
  // the character).
  std::string FromCp1252(std::string_view text) const;

  CodePage(int number, std::string name);

 private:
  int number_;
  std::string name_;
  bool identity_ = false;       // windows-1252 itself
  bool multiByte_ = false;      // lead bytes combine with the next byte
  char32_t high_[128] = {};     // code points of 0x80..0xFF; 0 = none
  int toCp1252_[128] = {};      // windows-1252 bytes of 0x80..0xFF; -1 = none
};

// The converter's name for a header's code page and sort order; empty when
// the code page is not one the format names.
std::string CodePageName(int number, std::string_view sortOrder = {});

// Conveniences over CodePage::Of(codePage).
std::string ToCp1252(std::string_view text, int codePage);
std::string FromCp1252(std::string_view text, int codePage);

}  // namespace nv::paradox
