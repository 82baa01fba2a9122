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
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "convert/html_scan.h"
#include "convert/html_text_builder.h"
#include "platform/cp1252.h"

namespace nv {
namespace {

using html_text::IsSpace;
using html_text::Tag;
using html_text::TagOf;
using html_text::TextBuilder;

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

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

// The end of the run of ASCII from `i` on, looked at eight bytes at a time.
size_t AsciiRunEnd(std::string_view text, size_t i) {
  for (uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Valid UTF-8 throughout; `wide` tells whether a character lies outside
// ASCII.
bool IsValidUtf8(std::string_view text, bool& wide) {
  wide = false;
  for (size_t i = AsciiRunEnd(text, 0); i < text.size(); i = AsciiRunEnd(text, i)) {
    const size_t len = Utf8SequenceLength(text, i);
    if (len == 0) return false;
    wide = true;
    i += len;
  }
  return true;
}

// Valid UTF-8 with at least one character outside ASCII.
bool LooksLikeUtf8(std::string_view text) {
  bool wide = false;
  return IsValidUtf8(text, wide) && wide;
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

// The next "<meta" in any case from `from` on.
size_t FindMetaTag(std::string_view text, size_t from) {
  for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 5 > text.size()) break;
    const auto lower = [&](size_t i) {
      return static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
    };
    if (lower(at + 1) == 'm' && lower(at + 2) == 'e' && lower(at + 3) == 't' && lower(at + 4) == 'a') return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string DetectHtmlCharset(std::string_view html) {
  // A byte order mark decides first, then a declaration, then the bytes.
  if (html.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
  if (html.substr(0, 2) == "\xFF\xFE") return "UTF-16LE";
  if (html.substr(0, 2) == "\xFE\xFF") return "UTF-16BE";
  // The declaration is looked for in the first 4096 bytes; only the <meta>
  // tags found there are lowered.
  const std::string_view head = html.substr(0, 4096);
  for (size_t meta = FindMetaTag(head, 0); meta != std::string::npos; meta = FindMetaTag(head, meta + 5)) {
    const size_t end = head.find('>', meta);
    const std::string tag = LowerAscii(head.substr(meta, end == std::string::npos ? std::string::npos : end - meta));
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

namespace {

// The text of a document of the simple kind read as it stands, without a
// copy in UTF-8: a document in windows-1252, or in valid UTF-8. Anything
// else, and a document the scanner declines, takes the general path, which
// gives the same text for these.
std::optional<std::string> ScanAsItStands(std::string_view html, const std::string& charset) {
  if (charset == "WINDOWS-1252") {
    TextBuilder builder(html.size() / 2, html_text::TextEncoding::Windows1252);
    if (html_text::ScanSimpleHtml(html, builder)) return builder.Finish();
  } else if (charset == "UTF-8") {
    if (html.substr(0, 3) == "\xEF\xBB\xBF") html.remove_prefix(3);
    bool wide = false;
    if (!IsValidUtf8(html, wide)) return std::nullopt;
    TextBuilder builder(html.size() / 2);
    if (html_text::ScanSimpleHtml(html, builder)) return builder.Finish();
  }
  return std::nullopt;
}

std::string PlainText(std::string_view html, bool scanner) {
  if (html.empty()) return {};
  const std::string charset = DetectHtmlCharset(html);
  // Most documents are of the simple kind the scanner reads alone.
  if (scanner) {
    if (std::optional<std::string> text = ScanAsItStands(html, charset)) return std::move(*text);
  }
  // The parser gets UTF-8 that is known to be valid, whatever the document
  // declares: a byte its own decoder refuses would end the text there.
  const std::string utf8 = DropMarkers(DecodeToUtf8(html, charset));
  if (utf8.empty()) return {};
  if (scanner) {
    // Outlook's markers dropped, a document may be of that kind too.
    TextBuilder builder(utf8.size() / 2);
    if (html_text::ScanSimpleHtml(utf8, builder)) return builder.Finish();
  }
  // libxml2 sets itself up once, before any thread parses: bodies are also
  // converted on a reader's thread.
  static const bool parserReady = (xmlInitParser(), true);
  (void)parserReady;
  htmlSAXHandler sax{};
  sax.startElement = OnStart;
  sax.endElement = OnEnd;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.cdataBlock = OnCData;
  TextBuilder builder(utf8.size() / 2);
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

}  // namespace

std::string HtmlToPlainText(std::string_view html) { return PlainText(html, true); }

std::string HtmlToPlainTextParsed(std::string_view html) { return PlainText(html, false); }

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
