#pragma once
// Output side of the RTF to HTML converter: turns text tokens into HTML under
// the current format, tracks the open inline tags, cuts the produced text into
// lines, turns web addresses into links and writes the HTML frame.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/rtf_format.h"
#include "convert/rtf_state.h"

namespace nv {

// Receives finished output lines; the line end (CR LF) is the sink's.
class RtfLineSink {
 public:
  virtual ~RtfLineSink() = default;
  virtual void WriteLine(std::string_view line) = 0;
};

// A text token of the reader.
struct Tr2hToken {
  enum Kind {
    Char,     // one character of text
    Hex,      // two characters from an escape \'xx
    Entity,   // a pseudo-entity: "&pict;", "&tab;", "&quote;", ...
    Literal,  // list numbering text, written as it stands (escaped)
    Html,     // finished HTML text such as a numeric entity, written unchanged
  };
  Kind kind;
  std::string_view text;
};

class Tr2hWriter {
 public:
  Tr2hWriter(Tr2hState& state, RtfLineSink& sink);

  // With "optimize": starts the cleaning pattern list with the empty size pairs.
  void PrepareCleaning();
  // With "optimize": the empty pair of a colour or font, registered by the tables.
  void RegisterColorPattern(const std::string& color);
  void RegisterFontPattern(const std::string& name);

  // HTML text for one token under `format`; owed closing/opening tags, the
  // alignment tag, table-of-contents links and heading anchors come first.
  std::string WriteToken(Tr2hToken token, const Tr2hFormat& format);
  // The same, added to `out`.
  void WriteTokenTo(Tr2hToken token, const Tr2hFormat& format, std::string& out);
  std::string WriteToken(char c, const Tr2hFormat& format) {
    return WriteToken(Tr2hToken{Tr2hToken::Char, std::string_view(&c, 1)}, format);
  }

  // The closing tags of everything open, newest first; nothing stays open.
  std::string CloseAllTags();
  void CloseAllTagsTo(std::string& out);
  // The closing tag of the paragraph's alignment tag when one is open.
  std::string CloseAlignment();

  // Adds text to the pending output and writes every complete line.
  void Append(std::string_view text);
  // The same for a run of plain characters (no markup characters, no line
  // ends): the lines come out exactly as if each character were appended on
  // its own, at a fraction of the work.
  void AppendPlain(std::string_view run);

  void WriteHead();
  // Closes what is open and writes the rest and the frame's tail.
  void WriteTail(const Tr2hFormat& topLevel);
  // The two halves of WriteTail, for a caller that adds lines in between:
  // closes what is open and writes the pending rest; then the frame's tail.
  void FinishBody(const Tr2hFormat& topLevel);
  void WriteFrameEnd();
  // Writes one finished line as it stands; the pending output must be empty.
  void WriteRawLine(std::string_view line) { sink_.WriteLine(line); }

 private:
  void OpeningTags(const Tr2hFormat& format, std::string& out);
  const std::string& FontName(int number) const;
  // `firstClose` is the position of the first ">" in `text` (or npos).
  void AppendCleaned(std::string_view text, size_t firstClose);
  void ScanForBlanks();
  void RewindScan();
  void WriteLineWithLinks(std::string_view line);
  void RegisterPattern(std::string pattern);
  void NotePattern(const std::string& lowerPattern);

  Tr2hState& state_;
  RtfLineSink& sink_;
  std::vector<const char*> tagStack_;  // closing tags of the open inline tags, oldest first
  // The pending output, always cleaned. `raw_` keeps the uncleaned text for
  // as long as the pending text is short and not written (`rawValid_`).
  std::string pending_;
  std::string raw_;
  std::string before_;  // the pending text before an append, while it may be needed
  bool rawValid_ = false;
  bool rawSame_ = false;  // with rawValid_: nothing was cleaned away, `raw_` is unused and equals pending_
  size_t removals_ = 0;   // patterns cleaned away so far
  size_t minLength_ = 0;  // shortest length of pending_ during one append
  // Where a long pending line may be cut: pending_ is scanned up to
  // `scanned_`, `inTag_` tells whether that point is inside a tag, and
  // `lastBlank_` is the last blank outside tags before it.
  size_t scanned_ = 0;
  bool inTag_ = false;
  size_t lastBlank_ = std::string::npos;
  std::string openAlignment_;  // closing tag of the open alignment tag
  // The opening tag of the last font face written, for its font number
  // and the size of the font table then.
  std::string faceTag_;
  int faceFont_ = -1;
  int faceFontCount_ = -1;
  std::vector<std::string> fixed_;       // lower case, checked in order
  std::vector<std::string> registered_;  // lower case, checked newest first
  // The characters, in both cases, that stand before the closing ">" of a pattern.
  std::array<bool, 256> beforeCloseOfPattern_{};
};

// The HTML text of a two-digit hexadecimal code such as "e4"; raises
// ERtfConvertError when a character is not a hexadecimal digit.
std::string HexTokenText(std::string_view code, bool caps);
void AppendHexTokenText(std::string_view code, bool caps, std::string& out);

}  // namespace nv
