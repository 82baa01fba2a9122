#include "convert/rtf_plain_text.h"

#include <algorithm>
#include <string>

#include "platform/cp1252.h"

namespace nv {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSkippedDestination(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "fonttbl", "colortbl", "stylesheet", "info",    "pict",    "header",  "headerl",
      "headerr", "headerf",  "footer",     "footerl", "footerr", "footerf", "footnote",
      "filetbl", "listtable", "listoverridetable", "revtbl", "pntext", "template", "object",
      "upr",     "xmlnstbl", "themedata",  "datastore", "latentstyles", "rsidtbl", "generator"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

void AppendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '"': out += "&quot;"; break;
    default:
      if (c >= 0x20 || c == '\t') out += static_cast<char>(c);
  }
}

class PlainReader {
 public:
  explicit PlainReader(std::string_view rtf) : in_(rtf) {}

  std::vector<std::string> Run() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        if (DestinationFollows()) SkipGroup();
      } else if (c == '}') {
        ++pos_;
      } else if (c == '\\') {
        Escape();
      } else {
        if (c != '\r' && c != '\n') Text(static_cast<unsigned char>(c));
        ++pos_;
      }
    }
    EndParagraph();
    return std::move(paragraphs_);
  }

 private:
  // A group that starts with "\*" or with a destination word holds no text of
  // the body.
  bool DestinationFollows() {
    size_t p = pos_;
    while (p < in_.size() && (in_[p] == '\r' || in_[p] == '\n')) ++p;
    if (p + 1 >= in_.size() || in_[p] != '\\') return false;
    if (in_[p + 1] == '*') return true;
    size_t end = p + 1;
    while (end < in_.size() && IsLetter(in_[end])) ++end;
    return IsSkippedDestination(in_.substr(p + 1, end - p - 1));
  }

  void SkipGroup() {
    int depth = 0;
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++depth;
        ++pos_;
      } else if (c == '}') {
        ++pos_;
        if (depth-- == 0) return;
      } else if (c == '\\') {
        ++pos_;
        if (pos_ < in_.size() && IsLetter(in_[pos_])) {
          std::string word;
          long long number = 0;
          bool hasNumber = false;
          ReadWord(word, number, hasNumber);
          if (word == "bin" && hasNumber && number > 0) {
            pos_ += static_cast<size_t>(std::min<long long>(number, static_cast<long long>(in_.size() - pos_)));
          }
        } else if (pos_ < in_.size()) {
          ++pos_;
        }
      } else {
        ++pos_;
      }
    }
  }

  void ReadWord(std::string& word, long long& number, bool& hasNumber) {
    const size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
    word.assign(in_.substr(start, pos_ - start));
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    hasNumber = false;
    number = 0;
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasNumber = true;
      number = std::min<long long>(number * 10 + (in_[pos_] - '0'), 1000000000LL);
      ++pos_;
    }
    if (negative) number = -number;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
  }

  void Escape() {
    ++pos_;
    if (pos_ >= in_.size()) return;
    const char n = in_[pos_];
    if (n == '\\' || n == '{' || n == '}') {
      Text(static_cast<unsigned char>(n));
      ++pos_;
    } else if (n == '\r' || n == '\n') {
      EndParagraph();
      ++pos_;
    } else if (n == '~') {
      Text(0xA0);
      ++pos_;
    } else if (n == '\'') {
      ++pos_;
      const int high = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
      const int low = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
      if (high >= 0 && low >= 0) {
        pos_ += 2;
        if (skipFallback_ > 0) {
          --skipFallback_;
        } else if (high * 16 + low != 0) {
          Text(static_cast<unsigned char>(high * 16 + low));
        }
      }
    } else if (IsLetter(n)) {
      std::string word;
      long long number = 0;
      bool hasNumber = false;
      ReadWord(word, number, hasNumber);
      Word(word, number, hasNumber);
    } else {
      ++pos_;
    }
  }

  void Word(const std::string& w, long long number, bool hasNumber) {
    if (w == "bin" && hasNumber) {
      if (number > 0) pos_ += static_cast<size_t>(std::min<long long>(number, static_cast<long long>(in_.size() - pos_)));
    } else if (w == "par" || w == "line" || w == "row" || w == "sect" || w == "page") {
      EndParagraph();
    } else if (w == "cell" || w == "tab") {
      Text(' ');
    } else if (w == "uc" && hasNumber) {
      fallbackCount_ = static_cast<int>(std::clamp<long long>(number, 0, 10));
    } else if (w == "u" && hasNumber) {
      long long code = number < 0 ? number + 65536 : number;
      if (code > 0 && code <= 0x10FFFF) {
        const int byte = CodePointToCp1252(static_cast<char32_t>(code));
        if (byte >= 0) {
          Text(static_cast<unsigned char>(byte));
        } else {
          current_ += "&#" + std::to_string(code) + ";";
        }
      }
      skipFallback_ = fallbackCount_;
      return;
    } else if (w == "emdash" || w == "endash") {
      Text(w == "emdash" ? 0x97 : 0x96);
    } else if (w == "bullet") {
      Text(0x95);
    }
  }

  void Text(unsigned char c) {
    if (skipFallback_ > 0) {
      --skipFallback_;
      return;
    }
    AppendEscaped(current_, c);
  }

  void EndParagraph() {
    skipFallback_ = 0;
    const size_t first = current_.find_first_not_of(" \t");
    if (first != std::string::npos) {
      const size_t last = current_.find_last_not_of(" \t");
      paragraphs_.push_back(current_.substr(first, last - first + 1));
    }
    current_.clear();
  }

  std::string_view in_;
  size_t pos_ = 0;
  int fallbackCount_ = 1;
  int skipFallback_ = 0;
  std::string current_;
  std::vector<std::string> paragraphs_;
};

}  // namespace

std::vector<std::string> RtfPlainHtmlParagraphs(std::string_view rtf) { return PlainReader(rtf).Run(); }

}  // namespace nv
