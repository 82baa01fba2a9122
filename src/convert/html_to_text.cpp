#include "convert/html_to_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>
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

// UTF-8 to windows-1252. U+0080 to U+009F stand for the windows-1252 bytes of
// the same value, as browsers read "&#128;"; characters without a byte
// become "?".
std::string ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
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
    if (cp >= 0x80 && cp <= 0x9F) {
      out += static_cast<char>(cp);
    } else {
      const int byte = CodePointToCp1252(cp);
      out += byte < 0 ? '?' : static_cast<char>(byte);
    }
  }
  return out;
}

// Builds the text from the parser's events.
class TextBuilder {
 public:
  static constexpr size_t kMaxTracked = 256;  // nesting followed for lists and links

  void Start(const std::string& name, const xmlChar** attributes) {
    if (IsHidden(name)) {
      ++hidden_;
      return;
    }
    if (hidden_ > 0) return;
    if (name == "br") {
      LineBreak();
    } else if (name == "p" || name == "pre" || name == "blockquote" || name == "table" || name == "dl" ||
               name == "address" || name == "center" || name == "form" || name == "fieldset" ||
               (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
      Break(2);
      if (name == "pre") ++pre_;
    } else if (name == "ul" || name == "ol" || name == "menu") {
      Break(lists_.empty() ? 2 : 1);
      if (lists_.size() < kMaxTracked) lists_.push_back(List{name == "ol", 0});
      else ++listOverflow_;
    } else if (name == "li") {
      Break(1);
      const size_t depth = lists_.empty() ? 1 : lists_.size();
      std::string marker(2 * (depth - 1), ' ');
      if (!lists_.empty() && lists_.back().ordered) {
        marker += std::to_string(++lists_.back().counter) + ". ";
      } else {
        marker += "* ";
      }
      Raw(marker);
    } else if (name == "tr") {
      Break(1);
      cell_ = 0;
    } else if (name == "td" || name == "th") {
      if (cell_++ > 0) Raw("\t");
    } else if (name == "hr") {
      Break(1);
      Raw("--------------------");
      Break(1);
    } else if (name == "img") {
      const std::string alt = Attribute(attributes, "alt");
      if (!alt.empty()) Raw("[" + alt + "]");
    } else if (name == "a") {
      if (links_.size() < kMaxTracked) links_.push_back(Link{Attribute(attributes, "href"), out_.size()});
      else ++linkOverflow_;
    } else if (IsBlock(name)) {
      Break(1);
    }
  }

  void End(const std::string& name) {
    if (IsHidden(name)) {
      if (hidden_ > 0) --hidden_;
      return;
    }
    if (hidden_ > 0) return;
    if (name == "p" || name == "pre" || name == "blockquote" || name == "table" || name == "dl" ||
        name == "address" || name == "center" || name == "form" || name == "fieldset" ||
        (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
      Break(2);
      if (name == "pre" && pre_ > 0) --pre_;
    } else if (name == "ul" || name == "ol" || name == "menu") {
      if (listOverflow_ > 0) --listOverflow_;
      else if (!lists_.empty()) lists_.pop_back();
      Break(lists_.empty() ? 2 : 1);
    } else if (name == "a") {
      if (linkOverflow_ > 0) {
        --linkOverflow_;
      } else if (!links_.empty()) {
        const Link link = links_.back();
        links_.pop_back();
        EndLink(link);
      }
    } else if (name == "tr" || name == "li" || IsBlock(name)) {
      Break(1);
    }
  }

  void Characters(const char* text, size_t length) {
    if (hidden_ > 0) return;
    for (size_t i = 0; i < length; ++i) {
      const char c = text[i];
      if (pre_ > 0) {
        if (c == '\r') continue;
        if (c == '\n') {
          LineBreak();
        } else {
          Put(c);
        }
      } else if (IsSpace(c)) {
        space_ = true;
      } else {
        Put(c);
      }
    }
  }

  std::string Finish() {
    while (!out_.empty() && IsSpace(out_.back())) out_.pop_back();
    std::string text;
    for (char c : ToCp1252(out_)) {
      if (c == '\n') text += '\r';
      text += c;
    }
    return text;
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

  static bool IsHidden(const std::string& name) {
    return name == "script" || name == "style" || name == "head" || name == "title" || name == "template" ||
           name == "noscript";
  }

  static bool IsBlock(const std::string& name) {
    static const char* const kBlocks[] = {"div", "dt", "dd", "section", "article", "header", "footer", "nav",
                                          "main", "aside", "caption", "figure", "figcaption", "body", "tbody",
                                          "thead", "tfoot", "frame", "iframe"};
    return std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const char* b) { return name == b; });
  }

  static std::string Attribute(const xmlChar** attributes, const char* wanted) {
    for (size_t i = 0; attributes && attributes[i]; i += 2) {
      if (LowerAscii(reinterpret_cast<const char*>(attributes[i])) == wanted) {
        return attributes[i + 1] ? reinterpret_cast<const char*>(attributes[i + 1]) : "";
      }
    }
    return {};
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
  static_cast<TextBuilder*>(parser->_private)
      ->Start(LowerAscii(reinterpret_cast<const char*>(name)), attributes);
}

void OnEnd(void* ctx, const xmlChar* name) {
  auto* parser = static_cast<htmlParserCtxtPtr>(ctx);
  static_cast<TextBuilder*>(parser->_private)->End(LowerAscii(reinterpret_cast<const char*>(name)));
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
  if (label.empty()) return "WINDOWS-1252";
  xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(label.c_str());
  if (!handler) return "WINDOWS-1252";
  xmlCharEncCloseFunc(handler);
  std::string upper = label;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return upper;
}

}  // namespace

std::string DetectHtmlCharset(std::string_view html) {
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
    if (q > p) return CanonicalCharset(tag.substr(p, q - p));
  }
  return "WINDOWS-1252";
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
  TextBuilder builder;
  htmlParserCtxtPtr parser = htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
  if (!parser) return {};
  parser->_private = &builder;
  // Deep nesting must not end the document silently: the parser's own depth
  // limit is lifted, and the events need no stack of ours.
  htmlCtxtUseOptions(parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                 HTML_PARSE_NOBLANKS * 0 | XML_PARSE_HUGE);
  if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(charset.c_str())) {
    xmlSwitchToEncoding(parser, handler);
  }
  constexpr size_t kChunk = 1 << 16;
  for (size_t pos = 0; pos < html.size(); pos += kChunk) {
    const size_t n = std::min(kChunk, html.size() - pos);
    htmlParseChunk(parser, html.data() + pos, static_cast<int>(n), 0);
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
