#include "support/markup.h"

#include <gtest/gtest.h>

namespace nv::markup {
namespace {

// Every character is 5 pixels wide, bold ones 6; lines are 13 high.
class FixedMeasurer : public TextMeasurer {
 public:
  int Width(std::string_view text, const Style& style) const override {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n * (style.bold ? 6 : 5);
  }
  int LineHeight() const override { return 13; }
};

std::string Texts(const std::vector<Piece>& line) {
  std::string out;
  for (const auto& p : line) out += p.kind == Piece::Kind::Tab ? std::string("|TAB|") : "[" + p.text + "]";
  return out;
}

TEST(Markup, StylesDoNotNestAndTagsIgnoreCase) {
  const auto lines = ParseMarkup("Wirklich <b>löschen</B>? <B><B>zwei</B>normal <i><U>iu</u></I>");
  ASSERT_EQ(lines.size(), 1u);
  const auto& l = lines[0];
  EXPECT_EQ(Texts(l), "[Wirklich ][löschen][? ][zwei][normal ][iu]");
  EXPECT_FALSE(l[0].style.bold);
  EXPECT_TRUE(l[1].style.bold);
  EXPECT_FALSE(l[2].style.bold);
  EXPECT_TRUE(l[3].style.bold);
  EXPECT_FALSE(l[4].style.bold);  // one closing tag ends bold opened twice
  EXPECT_TRUE(l[5].style.italic && l[5].style.underline);
}

TEST(Markup, Colours) {
  const auto l = ParseMarkup("<c:clMaroon>a</C><C:Maroon>b</c><c:$0000FF>c<c:Quatsch>d</C>e<c:clInfoBk>f")[0];
  EXPECT_EQ(Texts(l), "[a][b][c][d][e][f]");
  EXPECT_EQ(l[0].style.color, 0x80u);
  EXPECT_EQ(l[1].style.color, 0x80u);
  EXPECT_EQ(l[2].style.color, 0xFFu);  // $0000FF read as 0x00BBGGRR: red
  EXPECT_EQ(l[3].style.color, 0xFFu);  // unknown name: colour unchanged
  EXPECT_EQ(l[4].style.color, std::nullopt);
  EXPECT_EQ(l[5].style.color, 0xFF000018u);
  EXPECT_EQ(ColorTableSize(), 82);
  EXPECT_EQ(TagColor("skyblue"), 0xFFC800u);
  EXPECT_EQ(TagColor("clNone"), kNoColor);
  EXPECT_EQ(TagColor("255"), std::nullopt);  // becomes "cl255"
}

TEST(Markup, NoOtherTagsNoEntitiesLinesAndStyleCarriesOn) {
  const auto lines = ParseMarkup("a<br>b &amp; <x>\r\n<B>fett\nnoch fett</B>\r\nc<c:ohne Ende");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Texts(lines[0]), "[a<br>b &amp; <x>]");
  EXPECT_TRUE(lines[2][0].style.bold);
  EXPECT_EQ(Texts(lines[3]), "[c<c:ohne Ende]");
  EXPECT_EQ(ParseMarkup("x\r\n").size(), 1u);
  EXPECT_TRUE(ParseMarkup("").empty());
}

TEST(Markup, PlainText) {
  EXPECT_EQ(PlainText("<B>fett</b> <c:clRed>rot</C>"), "fett rot");
  EXPECT_EQ(PlainText("<i>a</I><u>b</U><br>&amp;"), "ab<br>&amp;");
  EXPECT_EQ(PlainText("<C:clMaroon>%0:s</C>\r\n<C:clNavy>%1:s</C>."), "%0:s\r\n%1:s.");
}

TEST(Markup, TabStops) {
  EXPECT_EQ(NextTabStop(25, 10), 30);
  EXPECT_EQ(NextTabStop(30, 10), 40);
  EXPECT_EQ(NextTabStop(0, 10), 10);
  FixedMeasurer m;
  // "abcde" is 25 wide: the tab goes to 30; "abcdef" is 30 wide: to 40.
  auto runs = LayoutMarkup("abcde\tX\r\nabcdef\tY", m, Rect{0, 0, 200, 100}, LayoutOptions{});
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[1], (PlacedRun{30, 0, "X", {}}));
  EXPECT_EQ(runs[3], (PlacedRun{40, 13, "Y", {}}));
}

TEST(Markup, AlignmentLayoutAndWidths) {
  FixedMeasurer m;
  const std::string caption = "ab<b>cd</b>\r\nx";  // widths 10+12+2 = 24 and 5+2 = 7
  EXPECT_EQ(AutoSizeOf(caption, m, 10), (Size{24, 26}));
  LayoutOptions o;
  o.alignment = Alignment::Right;
  o.layout = Layout::Bottom;
  auto runs = LayoutMarkup(caption, m, Rect{0, 0, 101, 100}, o);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (PlacedRun{77, 74, "ab", {}}));
  EXPECT_EQ(runs[1].x, 87);
  EXPECT_EQ(runs[2], (PlacedRun{94, 87, "x", {}}));
  o.alignment = Alignment::Center;
  o.layout = Layout::Center;
  runs = LayoutMarkup(caption, m, Rect{0, 0, 101, 101}, o);
  EXPECT_EQ(runs[0].x, 38);  // (101 - 24) / 2 rounded toward zero
  EXPECT_EQ(runs[0].y, 37);  // (101 - 26) / 2
  EXPECT_EQ(runs[2].x, 47);
  EXPECT_EQ(runs[2].y, 50);
}

TEST(Markup, CutsWithEllipsis) {
  FixedMeasurer m;
  // 50 wide: "..." needs 15, so characters fit up to x = 35: seven of them.
  auto runs = LayoutMarkup("abcdefghijklmnop next", m, Rect{0, 0, 50, 13}, LayoutOptions{});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "abcdefg...");
  // A run starting where even "..." does not fit shows "..." alone.
  runs = LayoutMarkup("abcdefghi<b>jk</b>", m, Rect{0, 0, 50, 13}, LayoutOptions{});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], (PlacedRun{45, 0, "...", Style{true}}));
  // Umlauts are cut as whole characters.
  runs = LayoutMarkup("ääääääääääää", m, Rect{0, 0, 50, 13}, LayoutOptions{});
  EXPECT_EQ(runs[0].text, "äääääää...");
}

}  // namespace
}  // namespace nv::markup
