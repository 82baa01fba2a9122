#include "support/markup.h"

#include <algorithm>

namespace nv::markup {
namespace {

struct NamedColor {
  const char* name;
  uint32_t value;
};

// In table order; "clSkyBlue" occurs twice with the same value.
constexpr NamedColor kColors[] = {
    {"clBlack", 0x0},           {"clMaroon", 0x80},          {"clGreen", 0x8000},
    {"clOlive", 0x8080},        {"clNavy", 0x800000},        {"clPurple", 0x800080},
    {"clTeal", 0x808000},       {"clGray", 0x808080},        {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF},            {"clLime", 0xFF00},          {"clYellow", 0xFFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},     {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},      {"clMoneyGreen", 0xC0DCC0},  {"clSkyBlue", 0xFFC800},
    {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},     {"clDarkGreen", 0x3000},
    {"clDarkOlive", 0x3030},    {"clBrown", 0x3090},         {"clOrange", 0x68FF},
    {"clLightOrange", 0x98FF},  {"clGold", 0xC8FF},          {"clNight", 0x303030},
    {"clDarkTeal", 0x603000},   {"clPlum", 0x603090},        {"clSeaGreen", 0x609830},
    {"clIndigo", 0x903030},     {"clBlueGray", 0x906060},    {"clMetal", 0x909090},
    {"clLightYellow", 0x90FFFF}, {"clTan", 0xA0C8FF},        {"clCream2", 0xF4F9FD},
    {"clIslandGreen", 0xCC99},  {"clRose", 0xD098FF},        {"clLightGreen", 0xD0FFD0},
    {"clLightBlue", 0xFF6830},  {"clLavender", 0xFF98C0},    {"clSkyBlue", 0xFFC800},
    {"clPaleBlue", 0xFFC890},   {"clLightTurquoise", 0xFFFFC0}, {"clSoftYellow", 0xE1FFFF},
    {"clGray80", 0x333333},     {"clGray50", 0x808080},      {"clGray40", 0x999999},
    {"clGray25", 0xC0C0C0},     {"clAquaMarine", 0xCCCC33},  {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002}, {"clAppWorkSpace", 0xFF00000C}, {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},  {"clBtnHighlight", 0xFF000014}, {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},  {"clCaptionText", 0xFF000009}, {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B}, {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011}, {"clHighlight", 0xFF00000D}, {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A}, {"clInactiveBorder", 0xFF00000B}, {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013}, {"clInfoBk", 0xFF000018}, {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},     {"clMenuBar", 0xFF00001E},   {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007}, {"clNone", 0x1FFFFFFF},      {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016}, {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006}, {"clWindowText", 0xFF000008},
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

// Delphi's StrToInt: optional sign, decimal, or hexadecimal after "$" or "0x".
std::optional<uint32_t> StrToInt(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && Lower(c) >= 'a' && Lower(c) <= 'f') d = Lower(c) - 'a' + 10;
    else return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(negative ? (0 - value) : value);
}

enum class Tag { None, BoldOn, BoldOff, ItalicOn, ItalicOff, UnderlineOn, UnderlineOff, Color, ColorOff };

// The tag at text[i], and its length; Tag::None for ordinary text.
Tag TagAt(std::string_view text, size_t i, size_t& length, std::string_view& colorName) {
  static constexpr struct {
    const char* text;
    Tag tag;
  } kSimple[] = {{"<B>", Tag::BoldOn},      {"</B>", Tag::BoldOff},      {"<I>", Tag::ItalicOn},
                 {"</I>", Tag::ItalicOff},  {"<U>", Tag::UnderlineOn},  {"</U>", Tag::UnderlineOff},
                 {"</C>", Tag::ColorOff}};
  const std::string_view rest = text.substr(i);
  for (const auto& s : kSimple) {
    if (StartsWithIgnoringCase(rest, s.text)) {
      length = std::string_view(s.text).size();
      return s.tag;
    }
  }
  if (StartsWithIgnoringCase(rest, "<c:")) {
    const size_t close = rest.find('>', 3);
    // Without a closing ">" the text is drawn as it stands.
    if (close == std::string_view::npos) return Tag::None;
    colorName = rest.substr(3, close - 3);
    length = close + 1;
    return Tag::Color;
  }
  return Tag::None;
}

size_t Utf8CharLength(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  return std::min(n, s.size() - i);
}

}  // namespace

bool IsSystemColor(uint32_t color) { return (color & 0xFF000000u) == 0xFF000000u; }

int ColorTableSize() { return static_cast<int>(std::size(kColors)); }

std::optional<uint32_t> ColorFromTable(std::string_view name) {
  for (const auto& c : kColors) {
    if (EqualIgnoringCase(c.name, name)) return c.value;
  }
  return std::nullopt;
}

std::optional<uint32_t> TagColor(std::string_view name) {
  std::string full(name);
  if (!(StartsWithIgnoringCase(name, "$") || StartsWithIgnoringCase(name, "cl"))) full = "cl" + full;
  if (auto c = ColorFromTable(full)) return c;
  return StrToInt(full);
}

std::vector<std::vector<Piece>> ParseMarkup(std::string_view caption, Style start) {
  std::vector<std::vector<Piece>> lines;
  Style style = start;
  size_t pos = 0;
  while (pos < caption.size()) {
    size_t end = caption.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = caption.size();
    const std::string_view text = caption.substr(pos, end - pos);
    if (end == caption.size()) pos = end;
    else if (caption[end] == '\r' && end + 1 < caption.size() && caption[end + 1] == '\n') pos = end + 2;
    else pos = end + 1;

    std::vector<Piece> line;
    std::string pending;
    auto flush = [&] {
      if (!pending.empty()) line.push_back(Piece{Piece::Kind::Text, std::move(pending), style});
      pending.clear();
    };
    for (size_t i = 0; i < text.size();) {
      if (text[i] == '<') {
        size_t length = 0;
        std::string_view colorName;
        const Tag tag = TagAt(text, i, length, colorName);
        if (tag != Tag::None) {
          flush();
          switch (tag) {
            case Tag::BoldOn: style.bold = true; break;
            case Tag::BoldOff: style.bold = false; break;
            case Tag::ItalicOn: style.italic = true; break;
            case Tag::ItalicOff: style.italic = false; break;
            case Tag::UnderlineOn: style.underline = true; break;
            case Tag::UnderlineOff: style.underline = false; break;
            case Tag::ColorOff: style.color.reset(); break;
            case Tag::Color:
              if (auto c = TagColor(colorName)) style.color = *c;
              break;
            case Tag::None: break;
          }
          i += length;
          continue;
        }
      }
      if (text[i] == '\t') {
        flush();
        line.push_back(Piece{Piece::Kind::Tab, {}, style});
        ++i;
        continue;
      }
      pending.push_back(text[i]);
      ++i;
    }
    flush();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string PlainText(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size();) {
    if (caption[i] == '<') {
      size_t length = 0;
      std::string_view colorName;
      if (TagAt(caption, i, length, colorName) != Tag::None) {
        i += length;
        continue;
      }
    }
    out.push_back(caption[i++]);
  }
  return out;
}

int NextTabStop(int x, int tabWidth) {
  if (tabWidth <= 0) return x;
  return (x / tabWidth + 1) * tabWidth;
}

int LineWidth(const std::vector<Piece>& line, const TextMeasurer& measurer, int tabWidth) {
  int x = 0;
  for (const Piece& p : line) {
    x = p.kind == Piece::Kind::Tab ? NextTabStop(x, tabWidth) : x + measurer.Width(p.text, p.style);
  }
  return x + 2;
}

std::vector<PlacedRun> LayoutMarkup(std::string_view caption, const TextMeasurer& measurer, const Rect& client,
                                    const LayoutOptions& options) {
  std::vector<PlacedRun> runs;
  const auto lines = ParseMarkup(caption);
  const int n = static_cast<int>(lines.size());
  const int h = measurer.LineHeight();
  for (int i = 0; i < n; ++i) {
    const auto& line = lines[static_cast<size_t>(i)];
    int y = client.top + i * h;
    if (options.layout == Layout::Center) y = client.top + (client.height - n * h) / 2 + i * h;
    if (options.layout == Layout::Bottom) y = client.bottom() - (n - i) * h;
    int x = client.left;
    if (options.alignment != Alignment::Left) {
      const int w = LineWidth(line, measurer, options.tabWidth);
      x = options.alignment == Alignment::Right ? client.right() - w : client.left + (client.width - w) / 2;
    }
    for (const Piece& p : line) {
      if (p.kind == Piece::Kind::Tab) {
        x = client.left + NextTabStop(x - client.left, options.tabWidth);
        continue;
      }
      const int width = measurer.Width(p.text, p.style);
      if (x + width <= client.right()) {
        runs.push_back(PlacedRun{x, y, p.text, p.style});
        x += width;
        continue;
      }
      // Cut: characters while they end before room for "..." remains.
      const int limit = client.right() - measurer.Width("...", p.style);
      std::string shown;
      int cx = x;
      for (size_t k = 0; k < p.text.size();) {
        const size_t len = Utf8CharLength(p.text, k);
        const int cw = measurer.Width(std::string_view(p.text).substr(k, len), p.style);
        if (cx + cw > limit) break;
        shown.append(p.text, k, len);
        cx += cw;
        k += len;
      }
      runs.push_back(PlacedRun{x, y, shown + "...", p.style});
      break;  // the rest of the line lies beyond the edge
    }
  }
  return runs;
}

Size AutoSizeOf(std::string_view caption, const TextMeasurer& measurer, int tabWidth) {
  Size size;
  const auto lines = ParseMarkup(caption);
  for (const auto& line : lines) size.width = std::max(size.width, LineWidth(line, measurer, tabWidth));
  size.height = static_cast<int>(lines.size()) * measurer.LineHeight();
  return size;
}

}  // namespace nv::markup
