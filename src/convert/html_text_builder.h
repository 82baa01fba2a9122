#pragma once
// The plain text of an HTML document, built from the events of a parser
// (element starts and ends, runs of characters): paragraphs, line breaks,
// lists, table rows and link targets become text with CR LF line ends.
// libxml2's HTML parser drives it, or the scanner for documents of the
// simple kind the RTF conversion writes (convert/html_scan.h).
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nv::html_text {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Characters that take no room and show nothing.
inline bool IsZeroWidth(char32_t cp) {
  return cp == 0x200B || cp == 0x200C || cp == 0x200D || cp == 0x2060 || cp == 0xFEFF;
}

// UTF-8 to windows-1252 with every line feed made CR LF. U+0080 to U+009F
// stand for the windows-1252 bytes of the same value, as browsers read
// "&#128;"; characters without a byte become "?".
std::string ToCp1252WithCrLf(std::string_view utf8);

// Every line feed of `text` made CR LF, in place.
void ExpandLineFeeds(std::string& text);

// The encoding of the characters the builder is given. A document read in
// windows-1252 as it stands holds no character without a byte there (the
// scanner leaves such references to the UTF-8 path), so its text needs no
// conversion at the end.
enum class TextEncoding { Utf8, Windows1252 };

// The elements the text builder treats apart; every other element is
// `Other`.
enum class Tag { Other, Br, Para, Pre, List, OrderedList, Li, Tr, Cell, Hr, Img, A, Block, Hidden };

// The kind of an element from its name, in any case.
Tag TagOf(const char* name);

bool EqualsLowerAscii(const char* text, const char* lower);
std::string LowerAscii(std::string_view text);

// Builds the text from the parser's events.
class TextBuilder {
 public:
  static constexpr size_t kMaxTracked = 256;  // nesting followed for lists and links

  explicit TextBuilder(size_t expected, TextEncoding encoding = TextEncoding::Utf8) : encoding_(encoding) {
    out_.reserve(expected);
  }

  TextEncoding Encoding() const { return encoding_; }

  void Start(Tag tag, const unsigned char** attributes) {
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

  // Runs of blanks become one blank between words; inside <pre> the line
  // ends are kept.
  void Characters(const char* text, size_t length) {
    if (hidden_ > 0) return;
    if (pre_ > 0) PreformattedCharacters(text, length);
    else Words(text, length);
  }

  // The text in windows-1252 with CR LF line ends, trailing blanks dropped.
  std::string Finish() {
    while (!out_.empty() && IsSpace(out_.back())) out_.pop_back();
    if (encoding_ == TextEncoding::Utf8) return ToCp1252WithCrLf(out_);
    ExpandLineFeeds(out_);
    return std::move(out_);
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

  static std::string Attribute(const unsigned char** attributes, const char* wanted) {
    for (size_t i = 0; attributes && attributes[i]; i += 2) {
      if (EqualsLowerAscii(reinterpret_cast<const char*>(attributes[i]), wanted)) {
        return attributes[i + 1] ? reinterpret_cast<const char*>(attributes[i + 1]) : "";
      }
    }
    return {};
  }

  // An attribute holding a whole number (bounded so that counting on cannot
  // overflow).
  static bool NumberAttribute(const unsigned char** attributes, const char* wanted, int& value) {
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

  void Words(const char* text, size_t length);
  void PreformattedCharacters(const char* text, size_t length);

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

  TextEncoding encoding_;
  std::string out_;  // in `encoding_`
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

}  // namespace nv::html_text
