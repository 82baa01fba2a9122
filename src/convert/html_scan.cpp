#include "convert/html_scan.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp1252.h"

namespace nv::html_text {
namespace {

// The elements the scanner knows, in the order of kElements.
enum Element : int {
  kHtml, kHead, kBody, kTitle, kMeta, kP, kBr, kB, kI, kU, kS, kSub, kSup, kFont, kCenter, kDiv, kUl, kOl,
  kLi, kA, kTable, kTr, kTd, kTh, kSpan, kStrong, kEm, kHr, kImg, kTbody, kH1, kH2, kH3, kPre, kBlockquote,
  kElementCount
};

constexpr uint64_t Bit(Element e) { return uint64_t{1} << e; }

struct ElementInfo {
  std::string_view name;
  bool empty;         // no content and no end tag: ends where it starts
  int endPriority;    // an end tag is ignored when an element of higher priority is open above its element
  uint64_t closes;    // the open elements its start tag closes first
};

// How libxml2's HTML parser treats these elements: which open element a
// start tag closes, and which open elements keep an end tag from closing
// anything.
constexpr std::array<ElementInfo, kElementCount> kElements = {{
    {"html", false, 220, 0},
    {"head", false, 200, 0},
    {"body", false, 200, 0},
    {"title", false, 100, 0},
    {"meta", true, 100, 0},
    {"p", false, 100, Bit(kP) | Bit(kB) | Bit(kI) | Bit(kU) | Bit(kS) | Bit(kH1) | Bit(kH2) | Bit(kH3)},
    {"br", true, 100, 0},
    {"b", false, 100, 0},
    {"i", false, 100, 0},
    {"u", false, 100, 0},
    {"s", false, 100, 0},
    {"sub", false, 100, 0},
    {"sup", false, 100, 0},
    {"font", false, 100, 0},
    {"center", false, 100, Bit(kP) | Bit(kB) | Bit(kI) | Bit(kFont)},
    {"div", false, 150, Bit(kP)},
    {"ul", false, 100, Bit(kP) | Bit(kOl) | Bit(kPre)},
    {"ol", false, 100, Bit(kP) | Bit(kUl)},
    {"li", false, 100, Bit(kP) | Bit(kLi) | Bit(kH1) | Bit(kH2) | Bit(kH3) | Bit(kPre)},
    {"a", false, 100, Bit(kA)},
    {"table", false, 190, Bit(kP) | Bit(kA) | Bit(kH1) | Bit(kH2) | Bit(kH3) | Bit(kPre)},
    {"tr", false, 170, Bit(kP) | Bit(kTr) | Bit(kTd) | Bit(kTh)},
    {"td", false, 160,
     Bit(kP) | Bit(kB) | Bit(kI) | Bit(kU) | Bit(kFont) | Bit(kA) | Bit(kTd) | Bit(kTh) | Bit(kSpan)},
    {"th", false, 160,
     Bit(kP) | Bit(kB) | Bit(kI) | Bit(kU) | Bit(kFont) | Bit(kA) | Bit(kTd) | Bit(kTh) | Bit(kSpan)},
    {"span", false, 100, 0},
    {"strong", false, 100, 0},
    {"em", false, 100, 0},
    {"hr", true, 100, Bit(kP)},
    {"img", true, 100, 0},
    {"tbody", false, 180, Bit(kP) | Bit(kTr) | Bit(kTd) | Bit(kTh) | Bit(kTbody)},
    {"h1", false, 100, Bit(kP)},
    {"h2", false, 100, Bit(kP)},
    {"h3", false, 100, Bit(kP)},
    {"pre", false, 100, Bit(kP) | Bit(kUl)},
    {"blockquote", false, 100, Bit(kP)},
}};

constexpr size_t kMaxDepth = 200;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A lower-case name of at most eight characters packed into a number, so
// that a name is classified by one switch instead of comparisons.
constexpr uint64_t NameKey(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < name.size() && i < 8; ++i) key |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return key;
}

// The element of a lower-case name of at most eight characters by its key.
int ElementOf(uint64_t key) {
  switch (key) {
    case NameKey("html"): return kHtml;
    case NameKey("head"): return kHead;
    case NameKey("body"): return kBody;
    case NameKey("title"): return kTitle;
    case NameKey("meta"): return kMeta;
    case NameKey("p"): return kP;
    case NameKey("br"): return kBr;
    case NameKey("b"): return kB;
    case NameKey("i"): return kI;
    case NameKey("u"): return kU;
    case NameKey("s"): return kS;
    case NameKey("sub"): return kSub;
    case NameKey("sup"): return kSup;
    case NameKey("font"): return kFont;
    case NameKey("center"): return kCenter;
    case NameKey("div"): return kDiv;
    case NameKey("ul"): return kUl;
    case NameKey("ol"): return kOl;
    case NameKey("li"): return kLi;
    case NameKey("a"): return kA;
    case NameKey("table"): return kTable;
    case NameKey("tr"): return kTr;
    case NameKey("td"): return kTd;
    case NameKey("th"): return kTh;
    case NameKey("span"): return kSpan;
    case NameKey("strong"): return kStrong;
    case NameKey("em"): return kEm;
    case NameKey("hr"): return kHr;
    case NameKey("img"): return kImg;
    case NameKey("tbody"): return kTbody;
    case NameKey("h1"): return kH1;
    case NameKey("h2"): return kH2;
    case NameKey("h3"): return kH3;
    case NameKey("pre"): return kPre;
    default: return -1;
  }
}

// Letters and digits of a name, lowered; 0 for every other byte.
constexpr std::array<char, 256> kNameCharacters = [] {
  std::array<char, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 32] = static_cast<char>(c);
  return t;
}();

// Characters of attribute names: letters, digits and "-_:.".
constexpr std::array<bool, 256> kAttributeNameCharacters = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = kNameCharacters[c] != 0;
  for (unsigned char c : std::string_view("-_:.")) t[c] = true;
  return t;
}();

// Characters an attribute value leaves to the parser: controls, character
// references and "<"; without quotes also quotes, "=", "`" and "/".
constexpr std::array<bool, 256> RefusedInValues(bool quoted) {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['&'] = t['<'] = true;
  if (!quoted) {
    for (unsigned char c : std::string_view("\"'=`/")) t[c] = true;
  }
  return t;
}

constexpr std::array<bool, 256> kRefusedInQuotedValues = RefusedInValues(true);
constexpr std::array<bool, 256> kRefusedInUnquotedValues = RefusedInValues(false);

// The builder's kind of every element, worked out once.
const std::array<Tag, kElementCount>& TagsOfElements() {
  static const std::array<Tag, kElementCount> tags = [] {
    std::array<Tag, kElementCount> t{};
    for (int i = 0; i < kElementCount; ++i) t[i] = TagOf(kElements[i].name.data());
    return t;
  }();
  return tags;
}

// What a byte means inside a run of text.
enum ByteClass : uint8_t {
  kOrdinary,  // part of the text
  kStop,      // "<" or "&": the run ends before it
  kLineBlank, // tab, line feed, carriage return
  kRefused,   // a control character (or an undefined windows-1252 byte): left to the parser
  kChecked,   // in UTF-8 the lead byte of a character that may be refused
};

using ByteClasses = std::array<ByteClass, 256>;

constexpr ByteClasses MakeByteClasses(bool utf8) {
  ByteClasses t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kRefused;
  t['\t'] = t['\n'] = t['\r'] = kLineBlank;
  t['<'] = t['&'] = kStop;
  if (utf8) {
    t[0xC2] = t[0xEF] = kChecked;
  } else {
    // They stand for the C1 controls of the same number, which the scanner
    // does not take.
    for (int c : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) t[c] = kRefused;
  }
  return t;
}

constexpr ByteClasses kUtf8Bytes = MakeByteClasses(true);
constexpr ByteClasses kCp1252Bytes = MakeByteClasses(false);

// The character of a reference's name (without "&" and ";"), or 0 for a
// name the scanner leaves to the parser.
char32_t NamedCharacter(std::string_view name) {
  struct Entry {
    std::string_view name;
    char32_t cp;
  };
  static constexpr Entry kNames[] = {{"auml", 0xE4}, {"ouml", 0xF6}, {"uuml", 0xFC}, {"Auml", 0xC4},
                                     {"Ouml", 0xD6}, {"Uuml", 0xDC}, {"szlig", 0xDF}, {"nbsp", 0xA0},
                                     {"amp", '&'},   {"lt", '<'},    {"gt", '>'},     {"quot", '"'},
                                     {"middot", 0xB7}, {"euro", 0x20AC}};
  for (const Entry& e : kNames)
    if (e.name == name) return e.cp;
  return 0;
}

// Characters every parser takes as they stand.
bool IsPlainCharacter(char32_t cp) {
  return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

class Scanner {
 public:
  Scanner(std::string_view html, TextBuilder& builder)
      : s_(html),
        b_(builder),
        tags_(TagsOfElements()),
        utf8_(builder.Encoding() == TextEncoding::Utf8),
        bytes_(utf8_ ? kUtf8Bytes : kCp1252Bytes) {}

  bool Run() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    if (pos_ == s_.size()) return false;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      bool ok;
      if (c == '<') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') ok = EndTag();
        else if (pos_ + 1 < s_.size() && IsAlpha(s_[pos_ + 1])) ok = StartTag();
        else ok = false;
      } else if (c == '&') {
        ok = Reference();
      } else {
        ok = Text();
      }
      if (!ok) return false;
    }
    // At the end every open element is closed, the innermost first.
    while (!stack_.empty()) Pop();
    return htmlSeen_;
  }

 private:
  // Text may stand where the body's content goes; elsewhere only blanks.
  bool TextAllowedHere() const {
    return !stack_.empty() && !bodyClosed_ && stack_.back() != kHtml && stack_.back() != kHead;
  }

  bool Text() {
    const auto* p = reinterpret_cast<const unsigned char*>(s_.data());
    const size_t size = s_.size();
    size_t end = pos_;
    bool blank = true;  // only tabs and line ends so far
    for (;;) {
      const size_t from = end;
      while (end < size && bytes_[p[end]] == kOrdinary) ++end;
      if (end != from) blank = false;
      if (end == size) break;
      const ByteClass k = bytes_[p[end]];
      if (k == kStop) break;
      if (k == kRefused) return false;
      if (k == kChecked) {
        // U+0080 to U+009F and the non-characters U+FFFE, U+FFFF.
        blank = false;
        if (p[end] == 0xC2 && end + 1 < size && p[end + 1] < 0xA0) return false;
        if (p[end] == 0xEF && end + 2 < size && p[end + 1] == 0xBF && (p[end + 2] == 0xBE || p[end + 2] == 0xBF)) {
          return false;
        }
      }
      ++end;
    }
    if (!blank && !TextAllowedHere()) return false;
    if (!htmlSeen_) return false;
    b_.Characters(s_.data() + pos_, end - pos_);
    pos_ = end;
    return true;
  }

  bool Reference() {
    const size_t semicolon = s_.substr(0, pos_ + 13).find(';', pos_ + 1);
    if (semicolon == std::string_view::npos || !TextAllowedHere()) return false;
    const std::string_view name = s_.substr(pos_ + 1, semicolon - pos_ - 1);
    char32_t cp = 0;
    if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 7) return false;
      for (char d : digits) {
        int v;
        if (IsDigit(d)) v = d - '0';
        else if (hex && Lower(d) >= 'a' && Lower(d) <= 'f') v = Lower(d) - 'a' + 10;
        else return false;
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
      }
    } else {
      for (char c : name)
        if (!IsAlpha(c)) return false;
      cp = NamedCharacter(name);
    }
    if (!IsPlainCharacter(cp)) return false;
    if (utf8_) {
      std::string text;
      AppendUtf8(text, cp);
      b_.Characters(text.data(), text.size());
    } else {
      // In windows-1252 a character without a byte there, or one that
      // takes no room, is left to the UTF-8 path, which treats it apart.
      const int byte = IsZeroWidth(cp) ? -1 : CodePointToCp1252(cp);
      if (byte < 0) return false;
      const char c = static_cast<char>(byte);
      b_.Characters(&c, 1);
    }
    pos_ = semicolon + 1;
    return true;
  }

  // A name of letters and digits after `pos_`, lower case, and its element.
  int ReadElementName() {
    const size_t start = pos_;
    uint64_t key = 0;
    for (; pos_ < s_.size(); ++pos_) {
      const char c = kNameCharacters[static_cast<unsigned char>(s_[pos_])];
      if (c == 0) break;
      if (pos_ - start < 8) key |= uint64_t{static_cast<unsigned char>(c)} << (8 * (pos_ - start));
    }
    const size_t n = pos_ - start;
    if (n <= 8) return ElementOf(key);
    // Only one element has a longer name.
    static constexpr std::string_view kLong = "blockquote";
    if (n != kLong.size()) return -1;
    for (size_t i = 0; i < n; ++i)
      if (kNameCharacters[static_cast<unsigned char>(s_[start + i])] != kLong[i]) return -1;
    return kBlockquote;
  }

  bool StartTag() {
    ++pos_;
    const int e = ReadElementName();
    if (e < 0 || pos_ >= s_.size() || !(IsBlank(s_[pos_]) || s_[pos_] == '>')) return false;
    const Tag tag = tags_[e];
    const bool wantsAttributes = tag == Tag::A || tag == Tag::Img || tag == Tag::OrderedList || tag == Tag::Li;
    if (!Attributes(wantsAttributes)) return false;
    if (!StartAllowed(e)) return false;
    while (!stack_.empty() && (kElements[e].closes & Bit(static_cast<Element>(stack_.back())))) Pop();
    if (stack_.size() >= kMaxDepth) return false;
    if (wantsAttributes) {
      pointers_.clear();
      for (size_t i = 0; i < attributeNames_.size(); ++i) {
        pointers_.push_back(reinterpret_cast<const unsigned char*>(attributeNames_[i].c_str()));
        pointers_.push_back(hasValue_[i] ? reinterpret_cast<const unsigned char*>(attributeValues_[i].c_str()) : nullptr);
      }
      pointers_.push_back(nullptr);
      pointers_.push_back(nullptr);
      b_.Start(tag, attributeNames_.empty() ? nullptr : pointers_.data());
    } else {
      b_.Start(tag, nullptr);
    }
    if (kElements[e].empty) {
      b_.End(tag);
    } else {
      stack_.push_back(e);
      if (e == kHtml) htmlSeen_ = true;
      if (e == kHead) headSeen_ = true;
      if (e == kBody) bodySeen_ = true;
    }
    return true;
  }

  bool StartAllowed(int e) const {
    if (!htmlSeen_) return e == kHtml && stack_.empty();
    if (stack_.empty() || bodyClosed_) return false;
    switch (stack_.back()) {
      case kHtml: return (e == kHead && !headSeen_ && !bodySeen_) || (e == kBody && !bodySeen_);
      case kHead: return e == kMeta || e == kTitle;
      case kTitle: return false;
      default: return e > kMeta;  // only elements of the body's content
    }
  }

  // Attributes up to and with the closing ">": names of letters, digits and
  // "-_:.", values quoted or not, without character references.
  bool Attributes(bool keep) {
    if (keep) {
      attributeNames_.clear();
      attributeValues_.clear();
      hasValue_.clear();
    }
    for (;;) {
      while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == '>') {
        ++pos_;
        return true;
      }
      if (!IsAlpha(s_[pos_])) return false;
      const size_t nameStart = pos_;
      while (pos_ < s_.size() && kAttributeNameCharacters[static_cast<unsigned char>(s_[pos_])]) ++pos_;
      if (pos_ >= s_.size()) return false;
      const std::string_view name = s_.substr(nameStart, pos_ - nameStart);
      std::string_view value;
      bool hasValue = false;
      if (s_[pos_] == '=') {
        ++pos_;
        if (pos_ >= s_.size()) return false;
        const char quote = s_[pos_];
        size_t valueStart, valueEnd;
        if (quote == '"' || quote == '\'') {
          valueStart = pos_ + 1;
          valueEnd = s_.find(quote, valueStart);
          if (valueEnd == std::string_view::npos) return false;
          pos_ = valueEnd + 1;
          if (pos_ >= s_.size() || !(IsBlank(s_[pos_]) || s_[pos_] == '>')) return false;
        } else {
          valueStart = pos_;
          while (pos_ < s_.size() && !IsBlank(s_[pos_]) && s_[pos_] != '>') ++pos_;
          valueEnd = pos_;
          if (valueEnd == valueStart) return false;
        }
        value = s_.substr(valueStart, valueEnd - valueStart);
        const auto& refused = quote == '"' || quote == '\'' ? kRefusedInQuotedValues : kRefusedInUnquotedValues;
        for (char c : value)
          if (refused[static_cast<unsigned char>(c)]) return false;
        hasValue = true;
      } else if (!IsBlank(s_[pos_]) && s_[pos_] != '>') {
        return false;
      }
      if (keep) {
        std::string lower(name);
        for (char& c : lower) c = Lower(c);
        attributeNames_.push_back(std::move(lower));
        attributeValues_.emplace_back(value);
        hasValue_.push_back(hasValue);
      }
    }
  }

  bool EndTag() {
    pos_ += 2;
    const int e = ReadElementName();
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    if (e < 0 || pos_ >= s_.size() || s_[pos_] != '>' || kElements[e].empty || !htmlSeen_) return false;
    ++pos_;
    size_t at = stack_.size();
    while (at > 0 && stack_[at - 1] != e) --at;
    // An end tag without its element is ignored; that of a paragraph is
    // left to the parser.
    if (at == 0) return e != kP;
    // An element of higher priority above keeps the end tag from closing.
    for (size_t j = at; j < stack_.size(); ++j)
      if (kElements[stack_[j]].endPriority > kElements[e].endPriority) return true;
    while (stack_.size() >= at) Pop();
    return true;
  }

  void Pop() {
    const int e = stack_.back();
    stack_.pop_back();
    if (e == kBody) bodyClosed_ = true;
    b_.End(tags_[e]);
  }

  std::string_view s_;
  TextBuilder& b_;
  const std::array<Tag, kElementCount>& tags_;
  const bool utf8_;
  const ByteClasses& bytes_;
  size_t pos_ = 0;
  std::vector<int> stack_;
  bool htmlSeen_ = false;
  bool headSeen_ = false;
  bool bodySeen_ = false;
  bool bodyClosed_ = false;
  std::vector<std::string> attributeNames_;
  std::vector<std::string> attributeValues_;
  std::vector<bool> hasValue_;
  std::vector<const unsigned char*> pointers_;
};

}  // namespace

bool ScanSimpleHtml(std::string_view html, TextBuilder& builder) { return Scanner(html, builder).Run(); }

}  // namespace nv::html_text
