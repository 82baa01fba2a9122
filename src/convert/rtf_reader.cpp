#include "convert/rtf_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/rtf_errors.h"
#include "platform/cp1252.h"

namespace nv {
namespace {

constexpr size_t npos = std::string::npos;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of a control word whose name starts at `p`: letters of both cases,
// then an optional number with an optional "-" before it.
size_t WordEnd(std::string_view text, size_t p) {
  while (p < text.size() && IsLetter(text[p])) ++p;
  if (p + 1 < text.size() && text[p] == '-' && IsDigit(text[p + 1])) ++p;
  while (p < text.size() && IsDigit(text[p])) ++p;
  return p;
}

// Compared character by character: most words differ in the first.
bool StartsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

// An optional "-" and at least one digit, nothing else; saturates instead
// of overflowing.
bool ParseNumber(std::string_view text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    v = std::min<long long>(v * 10 + (text[i] - '0'), 1000000000LL);
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

// The number after `prefix` in a word; false when the rest is no number.
bool WordNumber(std::string_view word, size_t prefix, int& value) {
  return ParseNumber(word.substr(prefix), value);
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `w` can be in a word list by its first letter and its length:
// most control words in a text are not in the lists, and this tells it
// without comparing.
constexpr uint64_t ShapeBit(std::string_view w) { return uint64_t{1} << (((w[0] & 31) * 17 + w.size()) & 63); }

template <size_t N>
constexpr uint64_t Shapes(const std::string_view (&words)[N]) {
  uint64_t mask = 0;
  for (std::string_view w : words) mask |= ShapeBit(w);
  return mask;
}

template <size_t N>
bool InWordList(std::string_view w, const std::string_view (&words)[N], uint64_t shapes) {
  if (w.empty() || !(shapes & ShapeBit(w))) return false;
  return std::find(std::begin(words), std::end(words), w) != std::end(words);
}

bool IsReaderSkippedDestination(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "bkmkstart", "bkmkend",   "filetbl",  "footer",     "footerf", "footerl",  "footerr",
      "footnote",  "header",    "headerf",  "headerl",    "headerr", "info",     "levelnumbers",
      "leveltext", "list",      "listlevel", "listname",  "listoverridetable", "listtable", "pict",
      "pntext",    "revtbl",    "sp",       "template",  "upr"};
  static constexpr uint64_t kShapes = Shapes(kWords);
  return InWordList(w, kWords, kShapes);
}

bool IsTableSkippedDestination(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "bkmkstart", "bkmkend",  "filetbl",   "footer",   "footerf", "footerl", "footerr",
      "footnote",  "header",   "headerf",   "headerl",  "headerr", "levelnumbers", "leveltext",
      "list",      "listlevel", "listname", "listoverridetable", "listtable", "pict", "pntxtb",
      "pntxta",    "revtbl",   "sp",        "template",  "upr"};
  static constexpr uint64_t kShapes = Shapes(kWords);
  return InWordList(w, kWords, kShapes);
}

// Words that write text. A style's control words only format: these are
// passed over when a style is applied, so a style reference cannot repeat
// text taken from the style sheet.
bool IsTextWord(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "par",     "sect",    "line",      "page",      "tab",       "emdash",   "endash",
      "emspace", "enspace", "lquote",    "rquote",    "ldblquote", "rdblquote"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

std::string ColorText(int red, int green, int blue) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                std::clamp(blue, 0, 255));
  return text;
}

int ColorComponent(std::string_view entry, std::string_view name) {
  const size_t at = entry.find(name);
  if (at == std::string_view::npos) return 0;
  size_t end = at + name.size();
  while (end < entry.size() && IsDigit(entry[end])) ++end;
  int value = 0;
  return ParseNumber(entry.substr(at + name.size(), end - at - name.size()), value) ? value : 0;
}

// The last digit 1 to 9 of `name` from index `from` on, or 0.
int LevelDigit(const std::string& name, size_t from) {
  int level = 0;
  for (size_t i = from; i < name.size(); ++i) {
    if (name[i] >= '1' && name[i] <= '9') level = name[i] - '0';
  }
  return level;
}

std::vector<std::string> SplitWords(const std::string& words) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < words.size()) {
    size_t next = words.find('\\', pos + 1);
    if (next == npos) next = words.size();
    out.push_back(words.substr(pos, next - pos));
    pos = next;
  }
  return out;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether HTML text shows anything besides tags and blanks.
bool ShowsText(std::string_view html) {
  bool inTag = false;
  for (char c : html) {
    if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
    } else if (!inTag && c != ' ') {
      return true;
    }
  }
  return false;
}

bool IsIndentWord(const std::string& w) {
  return (StartsWith(w, "\\fi") || StartsWith(w, "\\li")) && w.size() > 3 &&
         (IsDigit(w[3]) || w[3] == '-');
}

}  // namespace

std::string MergeStyleWords(const std::string& base, const std::string& words) {
  static constexpr std::string_view kDropped[] = {"\\widctlpar", "\\adjustright", "\\nowidctlpar",
                                                  "\\keepn", "\\cgrid", "\\widctl"};
  static constexpr std::string_view kDroppedPrefixes[] = {
      "\\sbasedon", "\\snext", "\\sa", "\\sb", "\\lang", "\\slmult", "\\sl",
      "\\outlinelevel", "\\kerning", "\\expndtw", "\\expnd", "\\tx"};
  std::string own;
  bool ownIndent = false;
  for (const std::string& w : SplitWords(words)) {
    const std::string lower = LowerAscii(w);
    if (std::find(std::begin(kDropped), std::end(kDropped), lower) != std::end(kDropped)) continue;
    bool dropped = false;
    for (std::string_view prefix : kDroppedPrefixes) dropped = dropped || StartsWith(w, prefix);
    if (dropped) continue;
    ownIndent = ownIndent || IsIndentWord(w);
    own += w;
  }
  std::string inherited;
  if (own.find(base) == npos) {
    bool baseIndent = false;
    for (const std::string& w : SplitWords(base)) baseIndent = baseIndent || IsIndentWord(w);
    for (const std::string& w : SplitWords(base)) {
      if (baseIndent && ownIndent && IsIndentWord(w)) continue;
      inherited += w;
    }
  }
  std::string merged = inherited + own;
  if (merged.size() > Tr2hReader::kMaxStyleWordsLength) {
    merged.resize(merged.rfind('\\', Tr2hReader::kMaxStyleWordsLength));
  }
  return merged;
}

Tr2hReader::Tr2hReader(std::string input, Tr2hState& state, Tr2hWriter& writer)
    : buf_(std::move(input)), state_(state), writer_(writer) {}

void Tr2hReader::Run(Tr2hFormat& top) {
  pos_ = 0;
  depth_ = 0;
  Read(top);
}

// ---------------------------------------------------------------- helpers

std::string_view Tr2hReader::ReadWord() {
  const size_t start = pos_;
  pos_ = WordEnd(buf_, pos_);
  const std::string_view word = std::string_view(buf_).substr(start, pos_ - start);
  if (pos_ < buf_.size() && buf_[pos_] == ' ') ++pos_;
  return word;
}

// The two characters after \' (line ends are nothing and passed over).
std::string Tr2hReader::ReadHexCode() {
  std::string code;
  while (code.size() < 2 && pos_ < buf_.size()) {
    const char c = buf_[pos_++];
    if (!IsLineEnd(c)) code += c;
  }
  if (code.size() < 2) {
    throw ERtfConvertError("Ungültiges RTF: das Zeichen nach \"\\'\" fehlt am Ende des Textes.");
  }
  return code;
}

void Tr2hReader::SkipLineEnds() {
  while (pos_ < buf_.size() && IsLineEnd(buf_[pos_])) ++pos_;
}

// Passes over the rest of the current group and stops at its closing brace.
void Tr2hReader::SkipGroup() {
  int depth = 0;
  while (pos_ < buf_.size()) {
    const char c = buf_[pos_];
    if (c == '{') {
      ++depth;
      ++pos_;
    } else if (c == '}') {
      if (depth == 0) return;
      --depth;
      ++pos_;
    } else if (c == '\\') {
      if (pos_ + 1 < buf_.size() && IsLetter(buf_[pos_ + 1])) {
        ++pos_;
        SkipBinary(ReadWord());
      } else {
        pos_ += 2;
      }
    } else {
      ++pos_;
    }
  }
  pos_ = std::min(pos_, buf_.size());
}

bool Tr2hReader::SkipBinary(std::string_view word) {
  int count = 0;
  if (word.size() < 4 || !StartsWith(word, "bin") || !WordNumber(word, 3, count)) return false;
  // Binary data: exactly the next `count` bytes, whatever they are.
  if (count > 0) pos_ += std::min(static_cast<size_t>(count), buf_.size() - pos_);
  return true;
}

// A character that stands in for the \uN before it is passed over.
bool Tr2hReader::SkipFallback() {
  if (skipFallback_ <= 0) return false;
  --skipFallback_;
  return true;
}

// Words of the document's header that choose code pages.
bool Tr2hReader::DocumentWord(std::string_view w) {
  int n = 0;
  if (StartsWith(w, "ansicpg") && WordNumber(w, 7, n)) {
    documentCodePage_ = n > 0 ? n : kCodePageAnsi;
  } else if (StartsWith(w, "deff") && WordNumber(w, 4, n)) {
    defaultFont_ = n;
  } else if (w == "mac") {
    documentCodePage_ = 10000;
  } else if (w == "pc") {
    documentCodePage_ = 437;
  } else if (w == "pca") {
    documentCodePage_ = 850;
  } else {
    return false;
  }
  return true;
}

int Tr2hReader::CodePageOf(const Tr2hFormat& f) const {
  const int font = f.TextFont >= 0 ? f.TextFont : defaultFont_;
  const auto it = codePages_.find(font);
  const int codePage = it == codePages_.end() ? 0 : it->second;
  return codePage > 0 ? codePage : documentCodePage_;
}

namespace {

// The token for one character: its windows-1252 byte as a hexadecimal token
// (so that the named umlauts stay), or a numeric entity.
Tr2hToken CharacterToken(char32_t c, std::string& text) {
  const int byte = CodePointToCp1252(c);
  if (byte >= 0) {
    static constexpr char kDigits[] = "0123456789abcdef";
    text = {kDigits[byte >> 4], kDigits[byte & 15]};
    return Tr2hToken{Tr2hToken::Hex, text};
  }
  text = "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
  return Tr2hToken{Tr2hToken::Html, text};
}

}  // namespace

// The token of an escape \'xx under the code page of the font in use; false
// when it writes nothing (a fallback, the first byte of a two-byte
// character, a zero byte). A code that is no hexadecimal number stays as it
// is, for the writer to refuse.
bool Tr2hReader::ResolveHex(const std::string& code, const Tr2hFormat& f, Tr2hToken& token) {
  if (SkipFallback()) return false;
  tokenText_ = code;
  token = Tr2hToken{Tr2hToken::Hex, tokenText_};
  const int high = HexValue(code[0]);
  const int low = HexValue(code[1]);
  if (high < 0 || low < 0) return true;
  const int byte = high * 16 + low;
  if (byte == 0) return false;
  const int codePage = CodePageOf(f);
  if (codePage == kCodePageAnsi) return true;
  const char32_t c = decoder_.Decode(codePage, static_cast<unsigned char>(byte));
  if (c == 0) return false;
  token = CharacterToken(c, tokenText_);
  return true;
}

// \uN (N a signed 16-bit number, or larger): the character, then the
// fallback characters after it are passed over. A surrogate pair given as two
// words makes one character.
bool Tr2hReader::ResolveUnicode(std::string_view w, const Tr2hFormat& f, Tr2hToken& token) {
  int n = 0;
  if (w.size() < 2 || w[0] != 'u' || !(IsDigit(w[1]) || w[1] == '-') || !WordNumber(w, 1, n)) return false;
  skipFallback_ = f.UnicodeSkip;
  long long code = n < 0 ? n + 65536LL : n;
  if (code >= 0xD800 && code <= 0xDBFF) {
    highSurrogate_ = static_cast<char32_t>(code);
    return false;
  }
  if (code >= 0xDC00 && code <= 0xDFFF) {
    if (highSurrogate_ == 0) return false;
    code = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00);
  }
  highSurrogate_ = 0;
  if (code <= 0 || code > 0x10FFFF) return false;
  token = CharacterToken(static_cast<char32_t>(code), tokenText_);
  return true;
}

// When nothing is owed (tags, anchors, links, list items or numbers), plain
// characters are written as they stand: they go to the writer as one run.
// Escapes \'xx of the windows-1252 code page join the run with their HTML
// text, which holds neither a tag bracket nor a line end, as they would
// come out one by one. False when there was no such run at the reader's
// position.
bool Tr2hReader::AppendPlainRun(const Tr2hFormat& f) {
  const Tr2hState& s = state_;
  if (s.FormatChanged || s.NewParagraph || s.HeadingAnchorPending || (s.TocEntry && s.TocLinkPending) ||
      s.ListItemPending || f.Hidden || f.Caps || skipFallback_ > 0) {
    return false;
  }
  static constexpr auto kEndsRun = [] {
    std::array<bool, 256> ends{};
    for (unsigned char c : std::string_view("\\{}<>&\r\n")) ends[c] = true;
    return ends;
  }();
  const size_t size = buf_.size();
  size_t end = pos_;
  size_t copied = pos_;  // the input up to here is in runHtml_
  bool escapes = false;
  int codePage = 0;
  for (;;) {
    while (end < size && !kEndsRun[static_cast<unsigned char>(buf_[end])]) ++end;
    if (end + 3 >= size || buf_[end] != '\\' || buf_[end + 1] != '\'') break;
    const int high = HexValue(buf_[end + 2]);
    const int low = HexValue(buf_[end + 3]);
    if (high < 0 || low < 0 || high * 16 + low == 0) break;
    if (codePage == 0) codePage = CodePageOf(f);
    if (codePage != kCodePageAnsi) break;
    if (!escapes) runHtml_.clear();
    escapes = true;
    runHtml_.append(buf_, copied, end - copied);
    AppendHexTokenText(std::string_view(buf_).substr(end + 2, 2), false, runHtml_);
    end += 4;
    copied = end;
  }
  if (end == pos_) return false;
  if (escapes) {
    runHtml_.append(buf_, copied, end - copied);
    writer_.AppendPlain(runHtml_);
  } else {
    writer_.AppendPlain(std::string_view(buf_).substr(pos_, end - pos_));
  }
  pos_ = end;
  return true;
}

void Tr2hReader::CloseTocLink() {
  if (state_.TocLinkOpen) {
    writer_.Append("</A>");
    state_.TocLinkOpen = false;
  }
}

// An owed list item or paragraph number goes before the first text of a
// paragraph, whatever kind of token that text is.
void Tr2hReader::BeforeText(const Tr2hFormat& f) {
  if (state_.ListItemPending) {
    writer_.Append("<LI type=disc>");
    state_.ListItemPending = false;
  }
  if (state_.NumberedList && state_.NewParagraph && !state_.NumberText.empty()) {
    const std::string number = std::move(state_.NumberText);
    state_.NumberText.clear();
    writer_.Append(writer_.WriteToken(Tr2hToken{Tr2hToken::Literal, number}, f));
  }
}

std::string Tr2hReader::Token(Tr2hToken token, const Tr2hFormat& f, bool inReader) {
  if (inReader) BeforeText(f);
  return writer_.WriteToken(token, f);
}

void Tr2hReader::TextToken(Tr2hToken token, const Tr2hFormat& f) {
  BeforeText(f);
  tokenHtml_.clear();
  writer_.WriteTokenTo(token, f, tokenHtml_);
  writer_.Append(tokenHtml_);
}

// ---------------------------------------------------------------- reader

void Tr2hReader::Read(Tr2hFormat& f) {
  if (++depth_ > kMaxDepth) {
    throw ERtfConvertError("Ungültiges RTF: die Gruppen sind tiefer als " + std::to_string(kMaxDepth) +
                           " Ebenen verschachtelt.");
  }
  const bool topLevel = depth_ == 1;
  while (pos_ < buf_.size()) {
    const char c = buf_[pos_];
    if (IsLineEnd(c)) {
      ++pos_;
    } else if (c == '{') {
      ++pos_;
      skipFallback_ = 0;
      CloseTocLink();
      const Tr2hFormat saved = f;
      Read(f);
      if (FormatsDiffer(f, saved)) {
        closing_.clear();
        writer_.CloseAllTagsTo(closing_);
        state_.FormatChanged = true;
        writer_.Append(closing_);
        f = saved;
      }
      f.UnicodeSkip = saved.UnicodeSkip;
      f.TextFont = saved.TextFont;
      if (topLevel) break;  // the outermost group is closed: the document ends
    } else if (c == '}') {
      ++pos_;
      skipFallback_ = 0;
      CloseTocLink();
      break;
    } else if (c == '\\') {
      ReadEscape(f);
    } else if (!AppendPlainRun(f)) {
      if (!SkipFallback()) TextToken(Tr2hToken{Tr2hToken::Char, std::string_view(&buf_[pos_], 1)}, f);
      ++pos_;
      AppendPlainRun(f);
    }
  }
  --depth_;
}

void Tr2hReader::ReadEscape(Tr2hFormat& f) {
  if (pos_ + 1 >= buf_.size()) {
    pos_ = buf_.size();
    return;
  }
  const char n = buf_[pos_ + 1];
  if (n == '\\' || n == '{' || n == '}') {
    const std::string text(1, n);
    pos_ += 2;
    if (!f.Hidden && !SkipFallback()) TextToken(Tr2hToken{Tr2hToken::Char, text}, f);
  } else if (n == '~') {
    pos_ += 2;
    if (!f.Hidden && !SkipFallback()) TextToken(Tr2hToken{Tr2hToken::Entity, "&nbsp;"}, f);
  } else if (n == '_') {
    pos_ += 2;
    if (!f.Hidden && !SkipFallback()) TextToken(Tr2hToken{Tr2hToken::Char, "-"}, f);
  } else if (n == '\'') {
    pos_ += 2;
    const std::string code = ReadHexCode();
    Tr2hToken token{Tr2hToken::Hex, code};
    if (ResolveHex(code, f, token)) TextToken(token, f);
  } else if (n == '*') {
    pos_ += 2;
    ReadDestination(f);
  } else if (IsLetter(n)) {
    ++pos_;
    ReadControlWord(ReadWord(), f);
  } else if (IsLineEnd(n)) {
    pos_ += 2;  // a backslash before a line end ends the paragraph
    ReadControlWord("par", f);
  } else {
    pos_ += 2;  // "\-" and everything else: nothing
  }
}

// After "\*": list numbering, a bookmark, or a group to pass over.
void Tr2hReader::ReadDestination(Tr2hFormat& f) {
  size_t p = pos_;
  while (p < buf_.size() && (buf_[p] == ' ' || IsLineEnd(buf_[p]))) ++p;
  if (p < buf_.size() && buf_[p] == '\\') {
    const std::string_view rest = std::string_view(buf_).substr(p + 1);
    if (StartsWith(rest, "pn") && rest.size() > 2 &&
        (rest[2] == ' ' || rest[2] == '\\' || IsLineEnd(rest[2]))) {
      pos_ = p;
      ReadNumbering(f);
      return;
    }
    if (StartsWith(rest, "bkmk") && !state_.BookmarkMarked) {
      writer_.Append("<P>");
      state_.BookmarkMarked = true;
    }
  }
  SkipGroup();
}

void Tr2hReader::ReadControlWord(std::string_view word, Tr2hFormat& f) {
  if (word == "fonttbl") {
    ReadFontTable();
  } else if (word == "colortbl") {
    ReadColorTable();
  } else if (word == "stylesheet") {
    ReadStyleSheet();
  } else if (word.size() > 1 && word[0] == 's' && IsDigit(word[1])) {
    int number = 0;
    if (WordNumber(word, 1, number)) StyleReference(number, f);
  } else if (word == "trowd") {
    writer_.Append(writer_.CloseAllTags());
    std::string lists;
    if (state_.BulletList && !state_.ListItemPending) lists += "</LI>";
    for (int i = 0; i < state_.ListDepth; ++i) lists += "</UL>";
    state_.ListDepth = 0;
    writer_.Append(lists);
    ReadTable();
  } else if (IsReaderSkippedDestination(word)) {
    SkipGroup();
    if (word == "pict") TextToken(Tr2hToken{Tr2hToken::Entity, "&pict;"}, f);
  } else if (SkipBinary(word) || DocumentWord(word)) {
  } else if (Tr2hToken token{Tr2hToken::Char, {}}; ResolveUnicode(word, f, token)) {
    if (!f.Hidden) TextToken(token, f);
  } else {
    CloseTocLink();
    writer_.Append(ApplyWord(word, f, true));
  }
}

// The font, size and colour words come first: they are the most frequent.
std::string Tr2hReader::ApplyWord(std::string_view w, Tr2hFormat& f, bool inReader) {
  Tr2hState& s = state_;
  int n = 0;
  if (w.size() > 1 && w[0] == 'f' && IsDigit(w[1])) {
    if (WordNumber(w, 1, n)) f.TextFont = n;
    if (!s.options.noFonts && WordNumber(w, 1, n) && f.FontNumber != n) {
      f.FontNumber = n;
      s.FormatChanged = true;
    }
  } else if (StartsWith(w, "fs")) {
    if (WordNumber(w, 2, n) && f.FontSize != n / 2) {
      f.FontSize = n / 2;
      s.FormatChanged = true;
    }
  } else if (StartsWith(w, "cf")) {
    // Without a colour table there is no colour to apply.
    if (WordNumber(w, 2, n) && !s.ColorTable.empty()) {
      const std::string& color =
          n >= 0 && static_cast<size_t>(n) < s.ColorTable.size() ? s.ColorTable[n] : s.ColorTable[0];
      if (f.Color != color) {
        f.Color = color;
        s.FormatChanged = true;
      }
    }
  } else {
    return ApplyOtherWord(w, f, inReader);
  }
  return {};
}

// The end of a paragraph (\par, \sect): what is open is closed, and the
// next text starts a new line or list item.
std::string Tr2hReader::ParagraphEnd() {
  Tr2hState& s = state_;
  std::string out;
  writer_.CloseAllTagsTo(out);
  out += writer_.CloseAlignment();
  s.FormatChanged = s.TocLinkPending = s.NewParagraph = true;
  if (s.BulletList) {
    out += "</LI>";
    s.ListItemPending = true;
  } else {
    out += "<BR>";
    s.BookmarkMarked = false;
    if (s.NumberCounter >= 0 && s.NumberCounter < 1000000000) {
      ++s.NumberCounter;
      s.NumberText = s.NumberBefore + std::to_string(s.NumberCounter) + s.NumberAfter;
    }
  }
  return out;
}

// The words are told apart by their first letter first: a word is compared
// only with the words that start like it.
std::string Tr2hReader::ApplyOtherWord(std::string_view w, Tr2hFormat& f, bool inReader) {
  Tr2hState& s = state_;
  auto set = [&](bool& field, bool value) {
    if (field != value) {
      field = value;
      s.FormatChanged = true;
    }
  };
  auto entity = [&](const char* name) -> std::string {
    if (f.Hidden) return {};
    return Token(Tr2hToken{Tr2hToken::Entity, name}, f, inReader);
  };
  int n = 0;
  if (w.empty()) return {};

  switch (w[0]) {
    case 'b':
      if (w == "b") set(f.Bold, true);
      else if (w == "b0") set(f.Bold, false);
      break;
    case 'c':
      if (w == "caps") f.Caps = true;
      else if (w == "caps0") f.Caps = false;
      break;
    case 'd':
      if (w == "dn" || (StartsWith(w, "dn") && IsDigit(w[2]))) set(f.Subscript, true);
      break;
    case 'e':
      if (w == "emdash") return entity("&emdash;");
      if (w == "endash") return entity("&endash;");
      if (w == "emspace") return entity("&emspace;");
      if (w == "enspace") return entity("&enspace;");
      break;
    case 'f':
      if (StartsWith(w, "fi") && w.size() > 2 && (IsDigit(w[2]) || w[2] == '-')) {
        if (s.IndentOpen && WordNumber(w, 2, n)) {
          s.IndentTotal = std::clamp(s.IndentTotal + n, -1000000000, 1000000000);
        }
      }
      break;
    case 'i':
      if (w == "i") set(f.Italic, true);
      else if (w == "i0") set(f.Italic, false);
      break;
    case 'l':
      if (w == "line") return "<BR>";
      if (w == "lquote") return entity("&quote;");
      if (w == "ldblquote") return entity("&dblquote;");
      if (StartsWith(w, "li") && w.size() > 2 && IsDigit(w[2])) {
        if (s.IndentOpen && WordNumber(w, 2, n)) {
          s.IndentTotal = std::clamp(s.IndentTotal + n, -1000000000, 1000000000);
          s.IndentOpen = false;
          std::string out;
          while (s.ListDepth <= 20 && s.ListDepth * Tr2hState::kIndentStep < s.IndentTotal) {
            out += "<UL>";
            ++s.ListDepth;
          }
          return out;
        }
      }
      break;
    case 'n':
      if (w == "nosupersub") {
        set(f.Superscript, false);
        set(f.Subscript, false);
      }
      break;
    case 'p':
      if (w == "plain") {
        ResetFormat(f, Tr2hReset::Text);
        s.FormatChanged = true;
        return writer_.CloseAllTags();
      }
      if (w == "pard") return ParagraphDefaults(f);
      if (w == "par") return ParagraphEnd();
      if (w == "page") return "<BR><HR><BR>";
      break;
    case 'q':
      if (w == "qc") f.AlignCenter = true;
      else if (w == "qr") f.AlignRight = true;
      break;
    case 'r':
      if (w == "rquote") return entity("&quote;");
      if (w == "rdblquote") return entity("&dblquote;");
      break;
    case 's':
      if (w == "sectd") return ParagraphDefaults(f);
      if (w == "sect") return ParagraphEnd();
      if (w == "super") set(f.Superscript, true);
      else if (w == "sub") set(f.Subscript, true);
      else if (w == "strike" || w == "strikedl") set(f.Strike, true);
      else if (w == "strike0" || w == "strikedl0") set(f.Strike, false);
      break;
    case 't':
      if (w == "tab") return entity("&tab;");
      break;
    case 'u':
      if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" || w == "uldb" ||
          w == "ulth" || w == "ulwave") {
        set(f.Underline, true);
      } else if (w == "ulnone" || w == "ul0") {
        set(f.Underline, false);
      } else if (w == "up" || (StartsWith(w, "up") && IsDigit(w[2]))) {
        // \upN and \dnN raise and lower; \upr is a destination, no superscript.
        set(f.Superscript, true);
      } else if (StartsWith(w, "uc") && w.size() > 2 && IsDigit(w[2])) {
        if (WordNumber(w, 2, n)) f.UnicodeSkip = std::clamp(n, 0, 16);
      }
      break;
    case 'v':
      if (w == "v") f.Hidden = true;
      else if (w == "v0") f.Hidden = false;
      break;
    default:
      break;
  }
  return {};
}

// \pard, \sectd: the paragraph's format and lists start afresh.
std::string Tr2hReader::ParagraphDefaults(Tr2hFormat& f) {
  Tr2hState& s = state_;
  ResetFormat(f, Tr2hReset::Par);
  s.NumberText.clear();
  s.TocEntry = s.BulletList = s.ListItemPending = s.NumberStyleSet = s.NumberedList = false;
  s.IndentTotal = 0;
  s.IndentOpen = true;
  s.NumberCounter = -1;
  std::string out;
  for (int i = 0; i < s.ListDepth; ++i) out += "</UL>";
  s.ListDepth = 0;
  return out;
}

// A style's words as if they stood in the text, without those that write text.
std::string Tr2hReader::ApplyStyleWords(std::string_view words, Tr2hFormat& f, bool inReader) {
  std::string out;
  size_t pos = 0;
  while (pos < words.size()) {
    if (words[pos] != '\\') {
      ++pos;
      continue;
    }
    size_t end = pos + 1;
    end = WordEnd(words, end);
    const std::string_view word = words.substr(pos + 1, end - pos - 1);
    pos = std::max(end, pos + 1);
    if (word.empty() || IsTextWord(word)) continue;
    if (word.size() > 1 && word[0] == 's' && IsDigit(word[1])) continue;
    out += ApplyWord(word, f, inReader);
  }
  return out;
}

void Tr2hReader::StyleReference(int number, Tr2hFormat& f) {
  for (int level = 1; level <= 9; ++level) {
    if (state_.TocStyles[level] == number) {
      if (state_.HeadingStyles[level] >= 0) {
        state_.TocEntry = true;
        state_.TocLinkPending = true;
        state_.TocLevel = level;
      }
      break;
    }
    if (state_.HeadingStyles[level] == number) {
      state_.HeadingAnchorPending = true;
      state_.HeadingLevel = level;
    }
  }
  if (number >= 0 && number <= Tr2hState::kMaxStyle) {
    const std::string words = state_.StyleWords(number);
    writer_.Append(ApplyStyleWords(words, f, true));
  }
}

// ---------------------------------------------------------------- tables of the header

void Tr2hReader::ReadFontTable() {
  while (pos_ < buf_.size()) {
    const char c = buf_[pos_];
    if (c == '}') return;  // the brace that ends the table ends its group
    if (c == '{') {
      ++pos_;
      ReadFontEntry(true);
    } else if (c == '\\' && pos_ + 2 < buf_.size() && buf_[pos_ + 1] == 'f' && IsDigit(buf_[pos_ + 2])) {
      ReadFontEntry(false);
    } else if (c == '\\') {
      pos_ += 2;
    } else {
      ++pos_;
    }
  }
}

// One entry {\fN ... name;}; `braced` when it has its own group, whose
// closing brace is consumed. Without braces the entry ends at its ";".
void Tr2hReader::ReadFontEntry(bool braced) {
  SkipLineEnds();
  int number = 0;
  bool valid = buf_.compare(pos_, 2, "\\f") == 0 && pos_ + 2 < buf_.size() && IsDigit(buf_[pos_ + 2]);
  if (valid) {
    pos_ += 2;
    const size_t start = pos_;
    while (pos_ < buf_.size() && IsDigit(buf_[pos_])) ++pos_;
    valid = ParseNumber(std::string_view(buf_).substr(start, pos_ - start), number);
  }
  std::string name;
  int codePage = 0;
  if (valid) {
    // Control words and groups (a panose number) come before the name, each
    // word ended by a blank or not: newer word processors write
    // "\f663\fbidi \fswiss\fcharset238\fprq2 Calibri CE;". Every one of
    // them is read for the code page, and the name follows the last.
    std::string words;
    auto delimiter = [this] {
      SkipLineEnds();
      if (pos_ < buf_.size() && buf_[pos_] == ' ') ++pos_;
    };
    delimiter();  // of the number
    while (pos_ + 1 < buf_.size()) {
      if (buf_[pos_] == '\\' && (IsLetter(buf_[pos_ + 1]) || buf_[pos_ + 1] == '*')) {
        const size_t start = pos_;
        pos_ += 2;
        while (pos_ < buf_.size() && IsLetter(buf_[pos_])) ++pos_;
        if (pos_ < buf_.size() && buf_[pos_] == '-') ++pos_;
        while (pos_ < buf_.size() && IsDigit(buf_[pos_])) ++pos_;
        if (words.size() < 4 * kMaxNameLength) words.append(buf_, start, pos_ - start);
        delimiter();
      } else if (buf_[pos_] == '{') {
        while (pos_ < buf_.size() && buf_[pos_] != '}') ++pos_;  // to its first "}"
        if (pos_ < buf_.size()) ++pos_;
      } else {
        break;
      }
    }
    codePage = FontWordsCodePage(words);
    while (pos_ < buf_.size() && buf_[pos_] != ';' && buf_[pos_] != '{' && buf_[pos_] != '\\' &&
           buf_[pos_] != '}') {
      if (!IsLineEnd(buf_[pos_]) && name.size() < kMaxNameLength) name += buf_[pos_];
      ++pos_;
    }
    static constexpr std::string_view kAlternative = "{\\*\\falt";
    if (buf_.compare(pos_, kAlternative.size(), kAlternative) == 0) {
      pos_ += kAlternative.size();
      if (pos_ < buf_.size() && buf_[pos_] == ' ') ++pos_;
      name.clear();
      while (pos_ < buf_.size() && buf_[pos_] != '}') {
        if (!IsLineEnd(buf_[pos_]) && name.size() < kMaxNameLength) name += buf_[pos_];
        ++pos_;
      }
      if (pos_ < buf_.size()) ++pos_;  // the alternative's own brace
    }
  }
  if (braced) {
    SkipGroup();
    if (pos_ < buf_.size()) ++pos_;
  } else {
    while (pos_ < buf_.size() && buf_[pos_] != ';' && buf_[pos_] != '}') ++pos_;
    if (pos_ < buf_.size() && buf_[pos_] == ';') ++pos_;
  }
  if (!valid) return;
  if (codePages_.size() < kMaxCodePageFonts) codePages_.emplace(number, codePage);
  // Fonts beyond the table's slots are not applied; the document goes on.
  if (state_.options.noFonts || state_.FontCount >= Tr2hState::kFontSlots) return;
  state_.FontTable[state_.FontCount] = Tr2hFont{name, number};
  if (++state_.FontCount <= 3) writer_.RegisterFontPattern(name);
}

void Tr2hReader::ReadColorTable() {
  constexpr size_t kRegisteredColors = 256;
  auto add = [&](std::string color) {
    if (state_.ColorTable.size() < kRegisteredColors) writer_.RegisterColorPattern(color);
    state_.ColorTable.push_back(std::move(color));
  };
  SkipLineEnds();
  if (pos_ < buf_.size() && buf_[pos_] == ';') {
    add("#000000");  // the automatic colour
    ++pos_;
  }
  while (pos_ < buf_.size()) {
    while (pos_ < buf_.size() && (IsLineEnd(buf_[pos_]) || buf_[pos_] == ' ')) ++pos_;
    if (pos_ >= buf_.size() || buf_[pos_] == '}') return;
    const size_t end = buf_.find_first_of(";}", pos_);
    if (end == npos) {
      pos_ = buf_.size();
      return;
    }
    if (buf_[end] == '}') {
      pos_ = end;  // an entry without ";" is no colour
      return;
    }
    const std::string_view entry = std::string_view(buf_).substr(pos_, end - pos_);
    add(ColorText(ColorComponent(entry, "red"), ColorComponent(entry, "green"), ColorComponent(entry, "blue")));
    pos_ = end + 1;
  }
}

void Tr2hReader::ReadStyleSheet() {
  while (pos_ < buf_.size()) {
    const char c = buf_[pos_];
    if (c == '}') return;
    if (c == '{') {
      ReadStyleEntry();
    } else if (c == '\\') {
      pos_ += 2;
    } else {
      ++pos_;
    }
  }
}

void Tr2hReader::ReadStyleEntry() {
  ++pos_;  // "{"
  SkipLineEnds();
  const std::string_view rest = std::string_view(buf_).substr(pos_);
  if (StartsWith(rest, "\\*") ||
      (StartsWith(rest, "\\ds") && (rest.size() == 3 || !IsLetter(rest[3])))) {
    SkipGroup();  // section and character styles
    if (pos_ < buf_.size()) ++pos_;
    return;
  }
  int number = 0;
  if (StartsWith(rest, "\\s") && rest.size() > 2 && IsDigit(rest[2])) {
    size_t end = 2;
    while (end < rest.size() && IsDigit(rest[end])) ++end;
    if (!ParseNumber(rest.substr(2, end - 2), number)) number = Tr2hState::kMaxStyle;
  }
  if (number > Tr2hState::kMaxStyle) {
    // A style the table cannot hold is not applied; the document goes on.
    SkipGroup();
    if (pos_ < buf_.size()) ++pos_;
    return;
  }

  std::string words;
  std::string name;
  bool nameDone = false;
  int mergeAtEnd = -1;
  while (pos_ < buf_.size()) {
    const char c = buf_[pos_];
    if (IsLineEnd(c)) {
      ++pos_;
    } else if (c == '}') {
      ++pos_;
      break;
    } else if (c == '{') {
      ++pos_;
      SkipGroup();
      if (pos_ < buf_.size()) ++pos_;
    } else if (c == '\\' && pos_ + 1 < buf_.size() && IsLetter(buf_[pos_ + 1])) {
      ++pos_;
      const size_t start = pos_;
      pos_ = WordEnd(buf_, pos_);
      const std::string word = buf_.substr(start, pos_ - start);
      const bool blank = pos_ < buf_.size() && buf_[pos_] == ' ';
      if (blank) ++pos_;
      if (words.size() + word.size() < kMaxStyleWordsLength) words += "\\" + word;
      if (!nameDone) name.clear();
      int base = -1;
      if (StartsWith(word, "sbasedon") && WordNumber(word, 8, base) && base >= 0 && base < number) {
        if (blank) {
          words = MergeStyleWords(state_.StyleWords(base), words);
        } else {
          mergeAtEnd = base;
        }
      }
    } else if (c == '\\' && pos_ + 1 < buf_.size() && buf_[pos_ + 1] == '\'') {
      pos_ += 2;
      std::string code;
      while (code.size() < 2 && pos_ < buf_.size()) code += buf_[pos_++];
      const int high = code.size() == 2 ? HexValue(code[0]) : -1;
      const int low = code.size() == 2 ? HexValue(code[1]) : -1;
      if (high >= 0 && low >= 0 && !nameDone && name.size() < kMaxNameLength) {
        name += static_cast<char>(high * 16 + low);
      }
    } else if (c == '\\') {
      if (pos_ + 1 < buf_.size() && !nameDone && name.size() < kMaxNameLength) name += buf_[pos_ + 1];
      pos_ += 2;
    } else if (c == ';') {
      nameDone = true;
      ++pos_;
    } else {
      if (!nameDone && name.size() < kMaxNameLength) name += c;
      ++pos_;
    }
  }
  if (mergeAtEnd >= 0) words = MergeStyleWords(state_.StyleWords(mergeAtEnd), words);
  state_.SetStyle(number, Tr2hStyle{name, words});
  if (name.find("toc") != npos) {
    if (const int level = LevelDigit(name, 3)) state_.TocStyles[level] = number;
  }
  if (name.find("heading") != npos) {
    if (const int level = LevelDigit(name, 7)) state_.HeadingStyles[level] = number;
  }
}

// ---------------------------------------------------------------- list numbering

// The text after \pntxta or \pntxtb up to the next "}", escapes decoded.
std::string Tr2hReader::ReadNumberingText() {
  std::string text;
  while (pos_ < buf_.size() && buf_[pos_] != '}') {
    const char c = buf_[pos_];
    if (c == '\\' && pos_ + 1 < buf_.size()) {
      const char n = buf_[pos_ + 1];
      if (n == '\'') {
        pos_ += 2;
        std::string code;
        while (code.size() < 2 && pos_ < buf_.size() && buf_[pos_] != '}') code += buf_[pos_++];
        const int high = code.size() == 2 ? HexValue(code[0]) : -1;
        const int low = code.size() == 2 ? HexValue(code[1]) : -1;
        if (high >= 0 && low >= 0) text += static_cast<char>(high * 16 + low);
      } else if (IsLetter(n)) {
        ++pos_;
        ReadWord();
      } else {
        if (n != '{' && n != '}' && !IsLineEnd(n)) text += n;
        pos_ += 2;
      }
    } else if (c == '{') {
      ++pos_;
    } else {
      if (!IsLineEnd(c)) text += c;
      ++pos_;
    }
  }
  if (text.size() > kMaxNameLength) text.resize(kMaxNameLength);
  return text;
}

void Tr2hReader::ReadNumbering(Tr2hFormat& f) {
  Tr2hState& s = state_;
  s.NumberBefore.clear();
  s.NumberAfter.clear();
  std::string before, after, start;
  bool startSeen = false;
  int depth = 0;
  while (pos_ < buf_.size()) {
    const char c = buf_[pos_];
    if (c == '{') {
      ++depth;
      ++pos_;
    } else if (c == '}') {
      if (depth == 0) break;
      --depth;
      ++pos_;
    } else if (c == '\\' && pos_ + 1 < buf_.size() && IsLetter(buf_[pos_ + 1])) {
      ++pos_;
      const std::string_view w = ReadWord();
      const bool level = StartsWith(w, "pnlvl") && w.size() == 6;
      if (w == "pnlvlblt" || (level && w[5] >= '5' && w[5] <= '9')) {
        s.NumberedList = false;
        s.BulletList = true;
        ++s.ListDepth;
        writer_.Append("<UL><LI type=disc>");
      } else if (w == "pnlvlcont" || w == "pnlvlbody" || (level && w[5] >= '1' && w[5] <= '4')) {
        s.NumberedList = w == "pnlvlbody";
        s.BulletList = false;
      } else if (w == "pndec" || w == "pncard" || w == "pnucltr" || w == "pnucrm" || w == "pnlcltr" ||
                 w == "pnlcrm" || w == "pnord" || w == "pnordt") {
        s.NumberStyleSet = true;
      } else if (StartsWith(w, "pnstart")) {
        startSeen = true;
        start = w.substr(7);
      } else if (w == "pntxta") {
        after = ReadNumberingText();
      } else if (w == "pntxtb") {
        before = ReadNumberingText();
      }
    } else if (c == '\\') {
      pos_ += 2;
    } else {
      ++pos_;
    }
  }
  pos_ = std::min(pos_, buf_.size());
  // The numbering words count in any order: rich-edit controls write
  // \pnstart before the numbering style.
  if (s.NumberedList) {
    s.NumberBefore = before;
    s.NumberAfter = after;
  }
  std::string startText;
  if (startSeen && s.NumberStyleSet && s.NumberedList) {
    startText = start;
    int value = 1;
    s.NumberCounter = ParseNumber(start, value) ? value : 1;
  }
  if (s.NumberedList && !s.BulletList) {
    const std::string text = s.NumberBefore + startText + s.NumberAfter;
    if (!text.empty()) writer_.Append(writer_.WriteToken(Tr2hToken{Tr2hToken::Literal, text}, f));
  }
}

// ---------------------------------------------------------------- tables

void Tr2hReader::ReadTable() {
  Tr2hFormat tf;
  ResetFormat(tf, Tr2hReset::All);
  std::vector<Tr2hFormat> saved;
  std::string cell;
  int state = 1;  // 1 first cell of a row, 2 a later cell, 3 after a row

  writer_.Append("<BR><TABLE BORDER=2><TR><TD>");
  auto emit = [&](const std::string& text) {
    if (state == 1) {
      writer_.Append(text);
    } else {
      cell += text;
    }
  };
  auto token = [&](Tr2hToken t) { emit(writer_.WriteToken(t, tf)); };
  auto closeCell = [&] { return writer_.CloseAllTags() + writer_.CloseAlignment() + "</TD>"; };
  // Text held for a cell that no \cell ends: written as a cell (after a row,
  // as a row) of its own when it shows anything; otherwise dropped together
  // with the tags it opened, so that no closing tag is left without its
  // opening one.
  auto flushHeldCell = [&] {
    if (ShowsText(cell)) {
      writer_.Append((state == 3 ? "<TR><TD>" : "<TD>") + cell + closeCell() + (state == 3 ? "</TR>" : ""));
    } else {
      writer_.CloseAllTags();
      writer_.CloseAlignment();
    }
    cell.clear();
  };
  auto endRow = [&] {
    if (state == 1) {
      writer_.Append(closeCell() + "</TR>");
    } else if (state == 2) {
      flushHeldCell();
      writer_.Append("</TR>");
    } else {
      flushHeldCell();
    }
    ResetFormat(tf, Tr2hReset::All);
    state = 3;
  };

  while (pos_ < buf_.size()) {
    const char c = buf_[pos_];
    if (IsLineEnd(c)) {
      ++pos_;
    } else if (c == '{') {
      if (saved.size() >= static_cast<size_t>(kMaxDepth)) {
        throw ERtfConvertError("Ungültiges RTF: die Gruppen sind tiefer als " + std::to_string(kMaxDepth) +
                               " Ebenen verschachtelt.");
      }
      ++pos_;
      skipFallback_ = 0;
      saved.push_back(tf);
    } else if (c == '}') {
      if (saved.empty()) break;  // the group around the table closes
      ++pos_;
      skipFallback_ = 0;
      if (FormatsDiffer(tf, saved.back())) {
        const std::string closing = writer_.CloseAllTags();
        state_.FormatChanged = true;
        emit(closing);
        tf = saved.back();
      }
      tf.UnicodeSkip = saved.back().UnicodeSkip;
      tf.TextFont = saved.back().TextFont;
      saved.pop_back();
    } else if (c != '\\') {
      if (!SkipFallback()) token(Tr2hToken{Tr2hToken::Char, std::string_view(&buf_[pos_], 1)});
      ++pos_;
    } else if (pos_ + 1 >= buf_.size()) {
      pos_ = buf_.size();
    } else {
      const char n = buf_[pos_ + 1];
      if (n == '\\' || n == '{' || n == '}') {
        const std::string text(1, n);
        pos_ += 2;
        if (!tf.Hidden && !SkipFallback()) token(Tr2hToken{Tr2hToken::Char, text});
      } else if (n == '~') {
        pos_ += 2;
        if (!tf.Hidden && !SkipFallback()) token(Tr2hToken{Tr2hToken::Entity, "&nbsp;"});
      } else if (n == '_') {
        pos_ += 2;
        if (!tf.Hidden && !SkipFallback()) token(Tr2hToken{Tr2hToken::Char, "-"});
      } else if (n == '\'') {
        pos_ += 2;
        const std::string code = ReadHexCode();
        Tr2hToken t{Tr2hToken::Hex, code};
        if (ResolveHex(code, tf, t)) token(t);
      } else if (n == '*') {
        pos_ += 2;
        SkipGroup();
      } else if (!IsLetter(n) && !IsLineEnd(n)) {
        pos_ += 2;
      } else {
        const size_t wordStart = pos_;
        std::string_view w = "par";  // a backslash before a line end ends the paragraph
        if (IsLineEnd(n)) {
          pos_ += 2;
        } else {
          ++pos_;
          w = ReadWord();
        }
        Tr2hToken unicode{Tr2hToken::Char, {}};
        if (IsTableSkippedDestination(w)) {
          SkipGroup();
          if (w == "pict") token(Tr2hToken{Tr2hToken::Entity, "&pict;"});
        } else if (SkipBinary(w)) {
        } else if (ResolveUnicode(w, tf, unicode)) {
          if (!tf.Hidden) token(unicode);
        } else if (w == "par" || w == "sect") {
          emit(writer_.CloseAllTags() + writer_.CloseAlignment() + "<BR>");
        } else if (w == "cell") {
          if (state == 1) {
            writer_.Append(closeCell());
          } else {
            writer_.Append((state == 2 ? "<TD>" : "<TR><TD>") + cell + closeCell());
          }
          ResetFormat(tf, Tr2hReset::All);
          cell.clear();
          state = 2;
        } else if (w == "row") {
          endRow();
        } else if (w == "trowd" && state == 3) {
          flushHeldCell();
          writer_.Append("<TR><TD>");
          ResetFormat(tf, Tr2hReset::All);
          state = 1;
        } else if (w == "pard" && state == 3 && !InsideTableAhead(pos_)) {
          // The first paragraph after the last row that is not in the table.
          flushHeldCell();
          writer_.Append("</TABLE><BR>");
          pos_ = wordStart;
          return;
        } else {
          emit(ApplyWord(w, tf, false));
        }
      }
    }
  }
  // The group around the table or the input ended inside the table.
  if (state != 3) endRow();
  flushHeldCell();
  writer_.Append("</TABLE>");
}

// Whether the paragraph that starts at `p` (after a \pard) belongs to the
// table: \intbl, or a row or cell word, comes before its first text, its end,
// the next \pard or the end of the group around it.
bool Tr2hReader::InsideTableAhead(size_t p) const {
  int depth = 0;
  // A destination shows nothing: the look goes on after its group.
  auto skipRestOfGroup = [&](size_t q) {
    for (int inner = 0; q < buf_.size(); ++q) {
      if (buf_[q] == '\\') {
        ++q;
      } else if (buf_[q] == '{') {
        ++inner;
      } else if (buf_[q] == '}' && inner-- == 0) {
        --depth;
        return q + 1;
      }
    }
    return q;
  };
  while (p < buf_.size()) {
    const char c = buf_[p];
    if (IsLineEnd(c)) {
      ++p;
    } else if (c == '{') {
      ++depth;
      ++p;
    } else if (c == '}') {
      if (--depth < 0) return false;
      ++p;
    } else if (c != '\\' || p + 1 >= buf_.size()) {
      return false;  // text
    } else if (buf_[p + 1] == '*') {
      p = skipRestOfGroup(p + 2);
      if (depth < 0) return false;
    } else if (!IsLetter(buf_[p + 1])) {
      return false;  // an escaped character, or a paragraph end
    } else {
      const size_t end = WordEnd(buf_, p + 1);
      const std::string_view w = std::string_view(buf_).substr(p + 1, end - p - 1);
      if (w == "intbl" || w == "trowd" || w == "cell" || w == "row" || w == "nestcell") return true;
      if (w == "pard" || w == "par" || w == "sect" || w == "pict" || IsTextWord(w) ||
          (w.size() > 1 && w[0] == 'u' && (IsDigit(w[1]) || w[1] == '-'))) {
        return false;
      }
      p = end < buf_.size() && buf_[end] == ' ' ? end + 1 : end;
      if (IsReaderSkippedDestination(w)) {
        p = skipRestOfGroup(p);
        if (depth < 0) return false;
      }
    }
  }
  return false;
}

}  // namespace nv
