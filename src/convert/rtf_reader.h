#pragma once
// Input side of the RTF to HTML converter: a single left-to-right pass over
// the RTF text that keeps no document tree. It reads groups, control words,
// the font, colour and style tables, list numbering and tables, and hands
// text tokens and tags to the writer as it goes.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/rtf_code_page.h"
#include "convert/rtf_format.h"
#include "convert/rtf_html_writer.h"
#include "convert/rtf_state.h"

namespace nv {

class Tr2hReader {
 public:
  // Groups nested deeper than this end the conversion with ERtfConvertError
  // instead of exhausting the stack.
  static constexpr int kMaxDepth = 500;
  // Texts taken from the document and repeated in the output are cut to this
  // length, so that a small input cannot produce an enormous output.
  static constexpr size_t kMaxNameLength = 255;
  static constexpr size_t kMaxStyleWordsLength = 1024;
  // Code pages are remembered for at most this many font numbers.
  static constexpr size_t kMaxCodePageFonts = 4096;

  Tr2hReader(std::string input, Tr2hState& state, Tr2hWriter& writer);

  // Reads the document up to the brace that closes its outermost group, or
  // to the end of the input. `top` is the top-level format.
  void Run(Tr2hFormat& top);

  // The input not yet read; after an error, what follows the point where
  // the reader stopped.
  std::string_view Rest() const { return std::string_view(buf_).substr(std::min(pos_, buf_.size())); }

 private:
  void Read(Tr2hFormat& f);
  void ReadEscape(Tr2hFormat& f);
  void ReadDestination(Tr2hFormat& f);
  void ReadControlWord(std::string_view word, Tr2hFormat& f);
  std::string ApplyWord(std::string_view word, Tr2hFormat& f, bool inReader);
  std::string ApplyOtherWord(std::string_view word, Tr2hFormat& f, bool inReader);
  std::string ParagraphEnd();
  std::string ParagraphDefaults(Tr2hFormat& f);
  std::string ApplyStyleWords(std::string_view words, Tr2hFormat& f, bool inReader);
  std::string Token(Tr2hToken token, const Tr2hFormat& f, bool inReader);
  void TextToken(Tr2hToken token, const Tr2hFormat& f);
  bool AppendPlainRun(const Tr2hFormat& f);
  void BeforeText(const Tr2hFormat& f);
  void CloseTocLink();

  void ReadFontTable();
  void ReadFontEntry(bool braced);
  void ReadColorTable();
  void ReadStyleSheet();
  void ReadStyleEntry();
  void StyleReference(int number, Tr2hFormat& f);
  void ReadNumbering(Tr2hFormat& f);
  std::string ReadNumberingText();
  void ReadTable();

  bool SkipBinary(std::string_view word);
  bool SkipFallback();
  bool DocumentWord(std::string_view word);
  int CodePageOf(const Tr2hFormat& f) const;
  bool ResolveHex(const std::string& code, const Tr2hFormat& f, Tr2hToken& token);
  bool ResolveUnicode(std::string_view word, const Tr2hFormat& f, Tr2hToken& token);
  bool InsideTableAhead(size_t from) const;
  // The control word at the reader's position, a view into the input.
  std::string_view ReadWord();
  std::string ReadHexCode();
  void SkipGroup();
  void SkipLineEnds();

  std::string buf_;
  size_t pos_ = 0;
  int depth_ = 0;
  int skipFallback_ = 0;         // fallback characters of a \uN still to pass over
  char32_t highSurrogate_ = 0;   // first half of a character given as two \uN
  int documentCodePage_ = kCodePageAnsi;
  int defaultFont_ = -1;
  std::map<int, int> codePages_;  // font number to code page, 0 = the document's
  CodePageDecoder decoder_;
  std::string tokenText_;         // text of the token ResolveHex or ResolveUnicode made
  std::string tokenHtml_;         // the HTML of a text token, reused from token to token
  std::string runHtml_;           // the HTML of a plain run with escapes, reused from run to run
  std::string closing_;           // the closing tags at a group's end, reused from group to group
  Tr2hState& state_;
  Tr2hWriter& writer_;
};

// Merges the control words of a base style into those of a style based on
// it: drops words that only matter to a word processor from `words`, drops
// the base when it is contained already and keeps only one set of indents.
std::string MergeStyleWords(const std::string& base, const std::string& words);

}  // namespace nv
