#pragma once
// The small markup of the system's captions and message texts: "<B>", "</B>",
// "<I>", "</I>", "<U>", "</U>", "<c:NAME>" and "</C>" (tags without regard to
// case), line breaks and tabs. There are no other tags and no entities: "<br>"
// and "&amp;" are text. Tags do not nest: one "</B>" ends bold however many
// "<B>" came before. The style carries on from one line to the next.
//
// Everything here is pure: parsing, the colour table, the line layout with
// tab stops, alignment and cutting with "...". The label widget measures text
// through a TextMeasurer and draws what LayoutMarkup computes. Texts are UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv::markup {

// Colours as 0x00BBGGRR; 0xFF0000nn is system colour nn, kDefaultColor the
// control's default colour, kNoColor "none".
inline constexpr uint32_t kDefaultColor = 0x20000000;
inline constexpr uint32_t kNoColor = 0x1FFFFFFF;
bool IsSystemColor(uint32_t color);

// The 82 named colours (first entry of a name wins), without regard to case.
std::optional<uint32_t> ColorFromTable(std::string_view name);
// The colour of a "<c:NAME>" tag: "cl" is put in front unless NAME begins
// with "$" or already with "cl"; then the table, then a number (decimal, or
// hexadecimal after "$"); nothing when none applies (the colour stays).
std::optional<uint32_t> TagColor(std::string_view name);
int ColorTableSize();

struct Style {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::optional<uint32_t> color;  // nothing: the label's base colour
  bool operator==(const Style&) const = default;
};

// A piece of one line: a run of text in one style, or a tab.
struct Piece {
  enum class Kind { Text, Tab } kind = Kind::Text;
  std::string text;
  Style style;
};

// The caption split at its line breaks ("\r\n", "\n" or "\r") into lines of
// pieces; `start` is the style in force at the first character.
std::vector<std::vector<Piece>> ParseMarkup(std::string_view caption, Style start = {});

// The caption without tags: "<B>", "</B>", "<I>", "</I>", "<U>", "</U>" and
// "</C>" removed, then every "<c:" up to and including the next ">".
std::string PlainText(std::string_view caption);

// The next tab stop after x: the next multiple of tabWidth (from a multiple,
// a full tabWidth on).
int NextTabStop(int x, int tabWidth);

// Text measuring in the drawing facility's units.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual int Width(std::string_view text, const Style& style) const = 0;
  // Height of "Wg" in the label's font.
  virtual int LineHeight() const = 0;
};

enum class Alignment { Left, Right, Center };
enum class Layout { Top, Center, Bottom };

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};

// One run to draw at (x, y) (y is the line's top).
struct PlacedRun {
  int x = 0;
  int y = 0;
  std::string text;
  Style style;
  bool operator==(const PlacedRun&) const = default;
};

struct LayoutOptions {
  Alignment alignment = Alignment::Left;
  Layout layout = Layout::Top;
  int tabWidth = 10;
};

// A line's width: its runs and tabs read from x = 0 without cutting, plus 2.
int LineWidth(const std::vector<Piece>& line, const TextMeasurer& measurer, int tabWidth);

// Every run of the caption placed in `client`: lines by Layout and Alignment
// (halves rounded toward zero), tabs to their stops, a run that would pass the
// right edge cut character by character and ended with "..." (or "..." alone
// when not even that fits).
std::vector<PlacedRun> LayoutMarkup(std::string_view caption, const TextMeasurer& measurer,
                                    const Rect& client, const LayoutOptions& options);

// The size AutoSize gives: the widest line's width, lines × line height.
struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};
Size AutoSizeOf(std::string_view caption, const TextMeasurer& measurer, int tabWidth);

}  // namespace nv::markup
