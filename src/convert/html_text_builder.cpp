#include "convert/html_text_builder.h"

#include <array>
#include <cstring>

#include "platform/cp1252.h"

namespace nv::html_text {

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
void ExpandLineFeeds(std::string& text) {
  size_t feeds = 0;
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));
       ++p) {
    ++feeds;
  }
  if (feeds == 0) return;
  // From the end backwards, line by line, so that every byte moves once.
  size_t from = text.size();
  text.resize(text.size() + feeds);
  char* const data = text.data();
  size_t to = text.size();
  while (to > from) {
    const void* feed = memrchr(data, '\n', from);
    const size_t lineStart = static_cast<size_t>(static_cast<const char*>(feed) - data) + 1;
    const size_t length = from - lineStart;
    to -= length;
    std::memmove(data + to, data + lineStart, length);
    data[--to] = '\n';
    data[--to] = '\r';
    from = lineStart - 1;
  }
}

namespace {

constexpr std::array<bool, 256> kSpaces = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view(" \t\n\r\f")) t[c] = true;
  return t;
}();

bool IsSpaceByte(char c) { return kSpaces[static_cast<unsigned char>(c)]; }

}  // namespace

void TextBuilder::Words(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && IsSpaceByte(text[i])) {
    space_ = true;
    ++i;
  }
  if (i == length) return;
  // The first character goes out with the line ends and the blank owed
  // before it.
  Put(text[i++]);
  // From here on the text ends in a word, so a gap of blanks before a
  // further word is one blank: stretches whose gaps are single blanks
  // already go out as they stand.
  while (i < length) {
    size_t end = i;
    while (end < length) {
      if (!IsSpaceByte(text[end])) {
        ++end;
      } else if (text[end] == ' ' && end + 1 < length && !IsSpaceByte(text[end + 1])) {
        end += 2;
      } else {
        break;
      }
    }
    out_.append(text + i, end - i);
    if (end == length) return;
    while (end < length && IsSpaceByte(text[end])) ++end;
    if (end == length) {
      space_ = true;
      return;
    }
    out_ += ' ';
    i = end;
  }
}

// Inside <pre> a run without line ends goes out at once.
void TextBuilder::PreformattedCharacters(const char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    const char c = text[i];
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c == '\n') {
      LineBreak();
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    Put(c);
    out_.append(text + i + 1, end - i - 1);
    i = end;
  }
}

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

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

}  // namespace nv::html_text
