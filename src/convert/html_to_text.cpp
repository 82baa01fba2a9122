#include "convert/html_to_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/cp1252.h"

namespace nv {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

// Characters that take no room and show nothing.
bool IsZeroWidth(char32_t cp) { return cp == 0x200B || cp == 0x200C || cp == 0x200D || cp == 0x2060 || cp == 0xFEFF; }

// The length of the valid UTF-8 sequence at `i`, or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) return 1;
  size_t len;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return len;
}

// Valid UTF-8 with at least one character outside ASCII.
bool LooksLikeUtf8(std::string_view text) {
  bool wide = false;
  for (size_t i = 0; i < text.size();) {
    const size_t len = Utf8SequenceLength(text, i);
    if (len == 0) return false;
    wide = wide || len > 1;
    i += len;
  }
  return wide;
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// UTF-8 text with every malformed byte replaced, as browsers read it.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t len = Utf8SequenceLength(text, i);
    if (len == 0) {
      out += kReplacementUtf8;
      ++i;
    } else {
      out.append(text, i, len);
      i += len;
    }
  }
  return out;
}

// Text of any charset the system library knows to UTF-8; a byte that is no
// character there becomes U+FFFD and the rest still follows.
std::string IconvToUtf8(std::string_view text, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return Cp1252ToUtf8(text);
  std::string out;
  char buffer[16384];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    // A byte that is no character (or an incomplete one at the end).
    out += kReplacementUtf8;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

// windows-1252 to UTF-8, runs of ASCII copied as they stand.
std::string Cp1252TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
    out.append(text, i, end - i);
    if (end == text.size()) break;
    const char32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(text[end]));
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    i = end + 1;
  }
  return out;
}

// The document as UTF-8 in the charset it was detected in.
std::string DecodeToUtf8(std::string_view html, const std::string& charset) {
  if (charset == "UTF-8") {
    if (html.substr(0, 3) == "\xEF\xBB\xBF") html.remove_prefix(3);
    return ValidUtf8(html);
  }
  // The five bytes windows-1252 leaves undefined are kept as the control
  // characters of the same number, so that they cannot end the text.
  if (charset == "WINDOWS-1252") return Cp1252TextToUtf8(html);
  if (charset == "UTF-16LE" || charset == "UTF-16BE") html.remove_prefix(std::min<size_t>(2, html.size()));
  return ValidUtf8(IconvToUtf8(html, charset));
}

// Outlook's conditional markers (<![if ...]>, <![endif]>) and the markers
// of CDATA sections are no text: they are dropped, the content between them
// stays.
std::string DropMarkers(std::string text) {
  if (text.find("<![") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t at = text.find("<![", pos); at != std::string::npos; at = text.find("<![", pos)) {
    out.append(text, pos, at - pos);
    const std::string head = LowerAscii(std::string_view(text).substr(at + 3, 8));
    if (head.rfind("cdata[", 0) == 0) {
      pos = at + 9;
      const size_t end = text.find("]]>", pos);
      if (end != std::string::npos) {
        out.append(text, pos, end - pos);
        pos = end + 3;
      }
    } else if (head.rfind("if", 0) == 0 || head.rfind("endif", 0) == 0) {
      const size_t end = text.find("]>", at + 3);
      pos = end == std::string::npos ? text.size() : end + 2;
    } else {
      out.append("<![");
      pos = at + 3;
    }
  }
  out.append(text, pos);
  return out;
}

// UTF-8 to windows-1252 with every line feed made CR LF. U+0080 to U+009F
// stand for the windows-1252 bytes of the same value, as browsers read
// "&#128;"; characters without a byte become "?".
std::string ToCp1252WithCrLf(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16);
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      // A run of ASCII goes out as it stands, up to the next line feed.
      size_t end = i + 1;
      while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80 && utf8[end] != '\n') ++end;
      if (b == '\n') {
        out += "\r\n";
        out.append(utf8, i + 1, end - i - 1);
      } else {
        out.append(utf8, i, end - i);
      }
      i = end;
      continue;
    }
    char32_t cp;
    size_t len;
    if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    if (IsZeroWidth(cp)) continue;
    if (cp >= 0x80 && cp <= 0x9F) {
      out += static_cast<char>(cp);
    } else {
      const int byte = CodePointToCp1252(cp);
      out += byte < 0 ? '?' : static_cast<char>(byte);
    }
  }
  return out;
}

// The elements the text builder treats apart; every other element is
// `Other`.
enum class Tag { Other, Br, Para, Pre, List, OrderedList, Li, Tr, Cell, Hr, Img, A, Block, Hidden };

// The kind of an element from its name, in any case, without building a
// string: no name the builder knows is longer than ten characters.
Tag TagOf(const char* name) {
  char lower[12];
  size_t n = 0;
  for (; name[n]; ++n) {
    if (n == sizeof lower - 1) return Tag::Other;
    const char c = name[n];
    lower[n] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  const std::string_view w(lower, n);
  struct Entry {
    std::string_view name;
    Tag tag;
  };
  static constexpr Entry kTags[] = {
      {"br", Tag::Br},           {"p", Tag::Para},          {"pre", Tag::Pre},
      {"blockquote", Tag::Para}, {"table", Tag::Para},      {"dl", Tag::Para},
      {"address", Tag::Para},    {"center", Tag::Para},     {"form", Tag::Para},
      {"fieldset", Tag::Para},   {"ul", Tag::List},         {"menu", Tag::List},
      {"ol", Tag::OrderedList},  {"li", Tag::Li},           {"tr", Tag::Tr},
      {"td", Tag::Cell},         {"th", Tag::Cell},         {"hr", Tag::Hr},
      {"img", Tag::Img},         {"a", Tag::A},             {"script", Tag::Hidden},
      {"style", Tag::Hidden},    {"head", Tag::Hidden},     {"title", Tag::Hidden},
      {"template", Tag::Hidden}, {"noscript", Tag::Hidden}, {"div", Tag::Block},
      {"dt", Tag::Block},        {"dd", Tag::Block},        {"section", Tag::Block},
      {"article", Tag::Block},   {"header", Tag::Block},    {"footer", Tag::Block},
      {"nav", Tag::Block},       {"main", Tag::Block},      {"aside", Tag::Block},
      {"caption", Tag::Block},   {"figure", Tag::Block},    {"figcaption", Tag::Block},
      {"body", Tag::Block},      {"tbody", Tag::Block},     {"thead", Tag::Block},
      {"tfoot", Tag::Block},     {"frame", Tag::Block},     {"iframe", Tag::Block}};
  if (n == 2 && w[0] == 'h' && w[1] >= '1' && w[1] <= '6') return Tag::Para;
  for (const Entry& e : kTags)
    if (e.name == w) return e.tag;
  return Tag::Other;
}

bool EqualsLowerAscii(const char* text, const char* lower) {
  for (; *text && *lower; ++text, ++lower)
    if ((*text >= 'A' && *text <= 'Z' ? *text + 32 : *text) != *lower) return false;
  return *text == *lower;
}

// Builds the text from the parser's events.
class TextBuilder {
 public:
  static constexpr size_t kMaxTracked = 256;  // nesting followed for lists and links

  explicit TextBuilder(size_t expected) { out_.reserve(expected); }

  void Start(Tag tag, const xmlChar** attributes) {
    if (tag == Tag::Hidden) {
      ++hidden_;
      return;
    }
    if (hidden_ > 0) return;
    switch (tag) {
      case Tag::Br:
        LineBreak();
        break;
      case Tag::Para:
      case Tag::Pre:
        Break(2);
        if (tag == Tag::Pre) ++pre_;
        break;
      case Tag::List:
      case Tag::OrderedList: {
        Break(lists_.empty() ? 2 : 1);
        const bool ordered = tag == Tag::OrderedList;
        int start = 1;
        if (ordered && !NumberAttribute(attributes, "start", start)) start = 1;
        if (lists_.size() < kMaxTracked) lists_.push_back(List{ordered, start - 1});
        else ++listOverflow_;
        break;
      }
      case Tag::Li: {
        Break(1);
        const size_t depth = lists_.empty() ? 1 : lists_.size();
        std::string marker(2 * (depth - 1), ' ');
        if (!lists_.empty() && lists_.back().ordered) {
          int value = 0;
          if (NumberAttribute(attributes, "value", value)) lists_.back().counter = value - 1;
          marker += std::to_string(++lists_.back().counter) + ". ";
        } else {
          marker += "* ";
        }
        Raw(marker);
        break;
      }
      case Tag::Tr:
        Break(1);
        cell_ = 0;
        break;
      case Tag::Cell:
        if (cell_++ > 0) Raw("\t");
        break;
      case Tag::Hr:
        Break(1);
        Raw("--------------------");
        Break(1);
        break;
      case Tag::Img: {
        const std::string alt = Attribute(attributes, "alt");
        if (!alt.empty()) Raw("[" + alt + "]");
        break;
      }
      case Tag::A:
        if (links_.size() < kMaxTracked) links_.push_back(Link{Attribute(attributes, "href"), out_.size()});
        else ++linkOverflow_;
        break;
      case Tag::Block:
        Break(1);
        break;
      default:
        break;
    }
  }

  void End(Tag tag) {
    if (tag == Tag::Hidden) {
      if (hidden_ > 0) --hidden_;
      return;
    }
    if (hidden_ > 0) return;
    switch (tag) {
      case Tag::Para:
      case Tag::Pre:
        Break(2);
        if (tag == Tag::Pre && pre_ > 0) --pre_;
        break;
      case Tag::List:
      case Tag::OrderedList:
        if (listOverflow_ > 0) --listOverflow_;
        else if (!lists_.empty()) lists_.pop_back();
        Break(lists_.empty() ? 2 : 1);
        break;
      case Tag::A:
        if (linkOverflow_ > 0) {
          --linkOverflow_;
        } else if (!links_.empty()) {
          const Link link = std::move(links_.back());
          links_.pop_back();
          EndLink(link);
        }
        break;
      case Tag::Tr:
      case Tag::Li:
      case Tag::Block:
        Break(1);
        break;
      default:
        break;
    }
  }

  // A run of characters without line ends (inside <pre>) or without blanks
  // (elsewhere) goes out at once: after its first character nothing is owed.
  void Characters(const char* text, size_t length) {
    if (hidden_ > 0) return;
    size_t i = 0;
    while (i < length) {
      const char c = text[i];
      if (pre_ > 0) {
        if (c == '\r') {
          ++i;
          continue;
        }
        if (c == '\n') {
          LineBreak();
          ++i;
          continue;
        }
      } else if (IsSpace(c)) {
        space_ = true;
        ++i;
        continue;
      }
      size_t end = i + 1;
      if (pre_ > 0) {
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
      } else {
        while (end < length && !IsSpace(text[end])) ++end;
      }
      Put(text[i]);
      out_.append(text + i + 1, end - i - 1);
      i = end;
    }
  }

  // The text in windows-1252 with CR LF line ends, trailing blanks dropped.
  std::string Finish() {
    while (!out_.empty() && IsSpace(out_.back())) out_.pop_back();
    return ToCp1252WithCrLf(out_);
  }

 private:
  struct List {
    bool ordered;
    int counter;
  };
  struct Link {
    std::string href;
    size_t textStart;
  };

  static std::string Attribute(const xmlChar** attributes, const char* wanted) {
    for (size_t i = 0; attributes && attributes[i]; i += 2) {
      if (EqualsLowerAscii(reinterpret_cast<const char*>(attributes[i]), wanted)) {
        return attributes[i + 1] ? reinterpret_cast<const char*>(attributes[i + 1]) : "";
      }
    }
    return {};
  }

  // An attribute holding a whole number (bounded so that counting on cannot
  // overflow).
  static bool NumberAttribute(const xmlChar** attributes, const char* wanted, int& value) {
    const std::string text = Attribute(attributes, wanted);
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return false;
    const bool negative = text[i] == '-';
    if (negative || text[i] == '+') ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 1000000000LL);
    value = static_cast<int>(negative ? -v : v);
    return true;
  }

  void EndLink(const Link& link) {
    std::string href = link.href;
    while (!href.empty() && IsSpace(href.back())) href.pop_back();
    href.erase(0, std::min(href.size(), href.find_first_not_of(" \t\r\n")));
    const std::string lower = LowerAscii(href);
    if (href.empty() || href[0] == '#' || lower.rfind("javascript:", 0) == 0) return;
    std::string shown = lower.rfind("mailto:", 0) == 0 ? href.substr(7) : href;
    const std::string text = out_.substr(std::min(link.textStart, out_.size()));
    if (text.find(shown) != std::string::npos) return;
    Raw(" <" + shown + ">");
  }

  // Asks for line ends before the next text: 1 a new line, 2 an empty line.
  void Break(int lines) {
    if (out_.empty()) return;
    breaks_ = std::max(breaks_, lines);
    space_ = false;
  }

  void LineBreak() {
    if (out_.empty()) return;
    space_ = false;
    // A line break right after a block's end is that end's break: the block
    // already starts a new line.
    if (breaks_ > 0) {
      FlushBreaks();
      return;
    }
    out_ += '\n';
  }

  void FlushBreaks() {
    if (breaks_ == 0) return;
    int present = 0;
    for (size_t i = out_.size(); i > 0 && out_[i - 1] == '\n' && present < 2; --i) ++present;
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    for (int i = present; i < breaks_; ++i) out_ += '\n';
    breaks_ = 0;
  }

  void Put(char c) {
    FlushBreaks();
    if (space_ && !out_.empty() && out_.back() != '\n' && out_.back() != ' ' && out_.back() != '\t') out_ += ' ';
    space_ = false;
    out_ += c;
  }

  void Raw(const std::string& text) {
    FlushBreaks();
    if (space_ && !out_.empty() && out_.back() != '\n' && text[0] != '\t') out_ += ' ';
    space_ = false;
    out_ += text;
  }

  std::string out_;  // UTF-8
  int breaks_ = 0;
  bool space_ = false;
  int hidden_ = 0;
  int pre_ = 0;
  int cell_ = 0;
  std::vector<List> lists_;
  size_t listOverflow_ = 0;
  std::vector<Link> links_;
  size_t linkOverflow_ = 0;
};

void OnStart(void* ctx, const xmlChar* name, const xmlChar** attributes) {
  auto* parser = static_cast<htmlParserCtxtPtr>(ctx);
  static_cast<TextBuilder*>(parser->_private)->Start(TagOf(reinterpret_cast<const char*>(name)), attributes);
}

void OnEnd(void* ctx, const xmlChar* name) {
  auto* parser = static_cast<htmlParserCtxtPtr>(ctx);
  static_cast<TextBuilder*>(parser->_private)->End(TagOf(reinterpret_cast<const char*>(name)));
}

void OnCharacters(void* ctx, const xmlChar* text, int length) {
  auto* parser = static_cast<htmlParserCtxtPtr>(ctx);
  static_cast<TextBuilder*>(parser->_private)->Characters(reinterpret_cast<const char*>(text), length);
}

void OnCData(void*, const xmlChar*, int) {}  // script and style bodies

std::string CanonicalCharset(std::string label) {
  label = LowerAscii(label);
  static const char* const kWindows1252[] = {"iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii", "ascii",
                                             "iso_8859-1", "windows-1252", "cp1252", "x-cp1252", "ansi_x3.4-1968"};
  if (std::any_of(std::begin(kWindows1252), std::end(kWindows1252), [&](const char* l) { return label == l; })) {
    return "WINDOWS-1252";
  }
  if (label == "utf-8" || label == "utf8") return "UTF-8";
  if (label == "unicode-1-1-utf-8" || label == "x-unicode20utf8" || label == "unicode20utf8") return "UTF-8";
  if (label.empty()) return {};
  iconv_t cd = iconv_open("UTF-8", label.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  iconv_close(cd);
  std::string upper = label;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return upper;
}

}  // namespace

std::string DetectHtmlCharset(std::string_view html) {
  // A byte order mark decides first, then a declaration, then the bytes.
  if (html.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
  if (html.substr(0, 2) == "\xFF\xFE") return "UTF-16LE";
  if (html.substr(0, 2) == "\xFE\xFF") return "UTF-16BE";
  const std::string head = LowerAscii(html.substr(0, 4096));
  for (size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 5)) {
    const size_t end = head.find('>', meta);
    const std::string tag = head.substr(meta, end == std::string::npos ? std::string::npos : end - meta);
    const size_t at = tag.find("charset");
    if (at == std::string::npos) continue;
    size_t p = at + 7;
    while (p < tag.size() && (IsSpace(tag[p]) || tag[p] == '=' || tag[p] == '"' || tag[p] == '\'')) ++p;
    size_t q = p;
    while (q < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[q])) || std::strchr("-_:.", tag[q]))) ++q;
    if (q == p) continue;
    const std::string label = tag.substr(p, q - p);
    // A document read byte by byte cannot be in a 16-bit encoding: "unicode"
    // (as Outlook declares it) and the UTF-16 labels mean UTF-8 there.
    static const char* const kSixteenBit[] = {"unicode", "utf-16", "utf-16le", "utf-16be", "ucs-2", "unicodefffe",
                                             "unicodefeff", "iso-10646-ucs-2", "csunicode"};
    if (std::any_of(std::begin(kSixteenBit), std::end(kSixteenBit), [&](const char* l) { return label == l; })) {
      return "UTF-8";
    }
    const std::string charset = CanonicalCharset(label);
    if (!charset.empty()) return charset;
    break;  // a label nobody knows counts as none
  }
  return LooksLikeUtf8(html) ? "UTF-8" : "WINDOWS-1252";
}

std::string HtmlToPlainText(std::string_view html) {
  if (html.empty()) return {};
  const std::string charset = DetectHtmlCharset(html);
  htmlSAXHandler sax{};
  sax.startElement = OnStart;
  sax.endElement = OnEnd;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.cdataBlock = OnCData;
  TextBuilder builder(html.size() / 2);
  // The parser gets UTF-8 that is known to be valid, whatever the document
  // declares: a byte its own decoder refuses would end the text there.
  const std::string utf8 = DropMarkers(DecodeToUtf8(html, charset));
  if (utf8.empty()) return {};
  htmlParserCtxtPtr parser = htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
  if (!parser) return {};
  parser->_private = &builder;
  // Deep nesting must not end the document silently: the parser's own depth
  // limit is lifted, and the events need no stack of ours.
  htmlCtxtUseOptions(parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                 HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
  constexpr size_t kChunk = 1 << 16;
  for (size_t pos = 0; pos < utf8.size(); pos += kChunk) {
    const size_t n = std::min(kChunk, utf8.size() - pos);
    htmlParseChunk(parser, utf8.data() + pos, static_cast<int>(n), 0);
  }
  htmlParseChunk(parser, nullptr, 0, 1);
  htmlFreeParserCtxt(parser);
  return builder.Finish();
}

int RequestConversion(const std::string& sourcePath, const std::string& destinationPath) {
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) return kConversionSourceUnreadable;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return kConversionSourceUnreadable;
  if (static_cast<unsigned long long>(size) > kMaxHtmlToTextInput) return kConversionTooLarge;
  in.seekg(0);
  std::string html(static_cast<size_t>(size), '\0');
  if (!in.read(html.data(), size)) return kConversionSourceUnreadable;
  in.close();
  const std::string text = HtmlToPlainText(html);
  const std::string& target = destinationPath.empty() ? sourcePath : destinationPath;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
    return kConversionDestinationUnwritable;
  }
  return kConversionDone;
}

std::string HtmlToText(std::string_view html) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string path = (dir / "nvhtml-XXXXXX.html").string();
  const int fd = ::mkstemps(path.data(), 5);  // created exclusively, private name
  if (fd < 0) throw EHtmlToText("Die temporäre Datei für die Textfassung kann nicht angelegt werden.");
  struct Remove {
    const std::string& path;
    ~Remove() { ::unlink(path.c_str()); }
  } remove{path};
  size_t written = 0;
  while (written < html.size()) {
    const ssize_t n = ::write(fd, html.data() + written, html.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw EHtmlToText("Die temporäre Datei \"" + path + "\" kann nicht geschrieben werden.");
    }
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) throw EHtmlToText("Die temporäre Datei \"" + path + "\" kann nicht geschrieben werden.");
  if (RequestConversion(path, "") != kConversionDone) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EHtmlToText("Die temporäre Datei \"" + path + "\" kann nicht gelesen werden.");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace nv
