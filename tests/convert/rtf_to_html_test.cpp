#include "convert/rtf_to_html.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace nv {
namespace {

const std::string kHead =
    "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n"
    "<BODY TEXT=\"#000000\" BGCOLOR=\"#FFFFFF\" LINK=\"#3333FF\" VLINK=\"#999999\" ALINK=\"#FF0000\">\r\n";
const std::string kTail = "</BODY>\r\n</HTML>\r\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The lines between the frame's head and tail, joined by "\n".
std::string Body(const std::string& rtf, const std::vector<std::string>& options = {}) {
  const std::string html = RtfToHtmlString(rtf, options);
  EXPECT_EQ(html.substr(0, kHead.size()), kHead);
  EXPECT_GE(html.size(), kHead.size() + kTail.size());
  EXPECT_EQ(html.substr(html.size() - kTail.size()), kTail);
  std::string body = html.substr(kHead.size(), html.size() - kHead.size() - kTail.size());
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    out += body[i];
  }
  return out;
}

class RtfGolden : public testing::TestWithParam<const char*> {};

// Rich-edit output of the kinds the old mail product stored; the expected
// HTML is written by hand, line by line.
TEST_P(RtfGolden, ConvertsAsWrittenByHand) {
  const std::filesystem::path dir = std::filesystem::path(NV_SOURCE_DIR) / "tests/convert/golden";
  const std::string rtf = ReadFile(dir / (std::string(GetParam()) + ".rtf"));
  const std::string expected = WithCrLf(ReadFile(dir / (std::string(GetParam()) + ".html")));
  ASSERT_FALSE(rtf.empty());
  EXPECT_EQ(RtfToHtmlString(rtf), expected);
}

INSTANTIATE_TEST_SUITE_P(RichEdit, RtfGolden,
                         testing::Values("richedit_fonts", "richedit_lists", "richedit_table"));

struct Case {
  const char* name;
  std::string rtf;
  std::string body;
};

class RtfCases : public testing::TestWithParam<Case> {};

TEST_P(RtfCases, GiveTheExpectedBody) { EXPECT_EQ(Body(GetParam().rtf), GetParam().body); }

const std::string kX150(150, 'x');

INSTANTIATE_TEST_SUITE_P(
    ControlWords, RtfCases,
    testing::Values(
        Case{"GroupClosesBold", R"({\rtf1 {\b bold} plain})", "<B>bold</B> plain\n"},
        Case{"EscapesMarkup", R"({\rtf1 a<b&c>})", "a&lt;b&amp;c&gt;\n"},
        Case{"HexCodes", R"({\rtf1 \'e4\caps\'e4\'fcx\caps0 \'e9\'C4\'df\'b7\'B7})",
             "&auml;&Auml;&Uuml;X\xE9\xC4&szlig;&middot;\xB7\n"},
        Case{"HexMarkupBecomesEntities", R"({\rtf1 \'3c\'3e\'26\'22})", "&lt;&gt;&amp;&quot;\n"},
        Case{"WordEndsAtLineEnd", "{\\rtf1\\b\r\nx}", "<B>x</B>\n"},
        Case{"BoldOffReopensTheRest", R"({\rtf1\b\i ab\b0 c})", "<B><I>ab</I></B><I>c</I>\n"},
        Case{"TagOrder",
             R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red255\green0\blue0;}\b\i\cf1\f0 x})",
             "<B><I><FONT COLOR=\"#FF0000\"><FONT FACE=\"Arial\">x</FONT></FONT></I></B>\n"},
        Case{"AllInlineTags", R"({\rtf1\ul\sub\super\strike x\ulnone\nosupersub\strike0 y})",
             "<U><SUB><SUP><S>x</S></SUP></SUB></U>y\n"},
        Case{"ColourBeyondTableIsEntryZero", R"({\rtf1{\colortbl;\red1\green2\blue3;\red4\green5\blue6;}\cf5 x})",
             "<FONT COLOR=\"#000000\">x</FONT>\n"},
        Case{"FontAlternativeName", R"({\rtf1{\fonttbl{\f3\fnil{\*\panose 0}Foo{\*\falt Bar}ignored;}}\f3 x})",
             "<FONT FACE=\"Bar\">x</FONT>\n"},
        Case{"FontNameEscapedInAttribute", R"({\rtf1{\fonttbl{\f0\fnil A"b<c http://x;}}\f0 x})",
             "<FONT FACE=\"A&quot;b&lt;c http&#58;//x\">x</FONT>\n"},
        Case{"FirstIndentBeforeLeft", R"({\rtf1\fi-360\li720 x})", "<UL><UL>x</UL></UL>\n"},
        Case{"FirstIndentAfterLeft", R"({\rtf1\li720\fi-360 x})", "<UL><UL><UL>x</UL></UL></UL>\n"},
        Case{"ListsReopenedAtSameDepthRunOn", R"({\rtf1\li200 a\par\pard\li200 b\par\pard c})",
             "<UL>a<BR>\nb<BR>\n</UL>c\n"},
        Case{"ShortUncleanedTailStays", R"({\rtf1\li200 \pard\li200 x})", "<UL></UL><UL>x</UL>\n"},
        Case{"Bullets", R"({\rtf1\pard{\*\pn\pnlvlblt{\pntxtb\'B7}}a\par b\par\pard c})",
             "<UL><LI type=disc>a</LI><LI type=disc>b</LI></UL>c\n"},
        Case{"BulletItemStartingWithUmlaut", R"({\rtf1\pard{\*\pn\pnlvlblt}a\par\'c4\par\pard})",
             "<UL><LI type=disc>a</LI><LI type=disc>&Auml;</LI></UL>\n"},
        Case{"NumberingWordsInAnyOrder", R"({\rtf1\pard{\*\pn\pnlvlbody\pnstart3\pndec{\pntxtb(}{\pntxta)}}a\par b\par\pard c})",
             "(3)a<BR>\n(4)b<BR>\nc\n"},
        Case{"Alignment", R"({\rtf1\pard\qc a\par\pard\qr b\par\pard c})",
             "<CENTER>a</CENTER><BR>\n<DIV ALIGN=right>b</DIV><BR>\nc\n"},
        Case{"SpecialCharacters", R"({\rtf1 a\tab b\emdash\endash\lquote\rdblquote\~\_\emspace\\\{\}})",
             "a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b---'\"&nbsp;-&nbsp;&nbsp;\\{}\n"},
        Case{"LineAndPage", R"({\rtf1 a\line b\page c})", "a<BR>\nb<BR>\n<HR><BR>\nc\n"},
        Case{"HiddenTextWritesOwedTagsOnly", R"({\rtf1\b\v x\v0 y})", "<B>y</B>\n"},
        Case{"CapsOutlivesItsGroup", R"({\rtf1{\caps a}b})", "AB\n"},
        Case{"SkippedDestinations", R"({\rtf1{\*\generator Riched20;}{\info{\title T}}{\header H}a{\footnote F}})", "a\n"},
        Case{"BinaryDataInSkippedGroup", "{\\rtf1{\\*\\x\\bin3 }}}}b}", "b\n"},
        Case{"BookmarkMarksParagraphOnce", R"({\rtf1 a{\*\bkmkstart x}{\*\bkmkend x}b})", "a<P>\nb\n"},
        Case{"HeadingAnchorAndTocLink", R"({\rtf1{\stylesheet{\s1 heading 1;}{\s2 toc 1;}}\s1 Kap\par\s2 Verweis\par})",
             "<A NAME=\"1-1\">K</A>ap<BR>\n<A HREF=\"#1-1\">Verweis</A><BR>\n\n"},
        Case{"StyleWordsApplied", R"({\rtf1{\stylesheet{\s3\b\fs24\tab Fett;}}\s3 x})",
             "<B><FONT SIZE=+0>x</FONT></B>\n"},
        Case{"StyleBasedOn", R"({\rtf1{\stylesheet{\s1\i\li200 Basis;}{\s2\b\sbasedon1 Abgeleitet;}}\s2 x})",
             "<UL><B><I>x</I></B></UL>\n"},
        Case{"LinkWithComma", R"({\rtf1 see http://example.com/x, ok\par})",
             "see <A HREF=\"http://example.com/x\">http://example.com/x</A>, ok<BR>\n\n"},
        Case{"LinkInLastLineStaysPlain", R"({\rtf1 http://a.de})", "http://a.de\n"},
        Case{"LongPendingEndingInBoldIsWritten", "{\\rtf1{\\b " + kX150 + "}z}",
             "<B>" + kX150 + "</B>\nz\n"},
        Case{"LongPendingEndingInListWaits", "{\\rtf1 " + kX150 + "\\li200 z}",
             kX150 + "<UL>z</UL>\n"},
        Case{"CutAfterParagraphBeforeLineBreak", R"({\rtf1\trowd\cellx1\pard\intbl A\cell x\par y{\pict 00}z\cell\row})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD><TD>x<BR>y<P>\n[*** picture ***]<P>\nz</TD></TR>\n"},
        Case{"TableLeftAtSecondPard", R"({\rtf1\trowd\cellx1\pard\intbl A\cell B\cell\row\pard x\par\pard y\par})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD><TD>B</TD></TR></TABLE><BR>\nx<BR>\ny<BR>\n\n"},
        Case{"TwoRows", R"({\rtf1\trowd\pard\intbl A\cell B\cell\row\trowd\pard\intbl C\cell D\cell\row\pard\pard z})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD><TD>B</TD></TR><TR><TD>C</TD><TD>D</TD></TR></TABLE><BR>\nz\n"},
        Case{"ExtraBraceEndsEarly", R"({\rtf1 a}b)", "a\n"},
        Case{"MissingBraceEndsAtInputEnd", R"({\rtf1 {\b a)", "<B>a</B>\n"},
        Case{"TextAfterOutermostGroupIgnored", R"({\rtf1 a}{\rtf1 b})", "a\n"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RtfToHtml, FontSizes) {
  const std::pair<const char*, const char*> cases[] = {
      {"fs24", "+0"}, {"fs22", "-1"}, {"fs16", "-2"}, {"fs26", "+1"}, {"fs32", "+2"}, {"fs42", "+3"}, {"fs58", "+4"}};
  for (const auto& [word, step] : cases) {
    EXPECT_EQ(Body(std::string("{\\rtf1\\") + word + " x}"), std::string("<FONT SIZE=") + step + ">x</FONT>\n")
        << word;
  }
}

TEST(RtfToHtml, Options) {
  const std::string rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\b x\b0\b y{\b}\par})";
  EXPECT_EQ(Body(rtf), "<B><FONT FACE=\"Arial\">x</FONT></B><B><FONT FACE=\"Arial\">y</FONT></B><BR>\n\n");
  EXPECT_EQ(Body(rtf, {"noFonts"}), "<B>x</B><B>y</B><BR>\n\n");
  EXPECT_EQ(Body(rtf, {"", "noFonts", "optimize"}), "<B>xy</B><BR>\n\n");
  EXPECT_EQ(Body(rtf, {"optimize"}), "<B><FONT FACE=\"Arial\">xy</FONT></B><BR>\n\n");
  EXPECT_EQ(Body(rtf, {"optimize", "onlyDefiniteOpt"}),
            "<B><FONT FACE=\"Arial\">x</FONT><FONT FACE=\"Arial\">y</FONT></B><BR>\n\n");
  EXPECT_EQ(Body(rtf, {"Optimize", "nofonts"}), Body(rtf));  // options are case-sensitive
  // A short last line is written as it came, uncleaned.
  EXPECT_EQ(Body(R"({\rtf1\b x\b0\b y})", {"optimize"}), "<B>x</B><B>y</B>\n");
}

TEST(RtfToHtml, ErrorsFinishTheOutputFirst) {
  const auto dir = std::filesystem::temp_directory_path() / ("nv_rtf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.rtf").string();
  const std::string out = (dir / "out.htm").string();
  std::ofstream(in, std::ios::binary) << R"({\rtf1\b a\'zzb})";
  EXPECT_THROW(RtfToHtml(in, out), ERtfConvertError);
  EXPECT_EQ(ReadFile(out), kHead + "<B>a</B>\r\n" + kTail);

  std::ofstream(in, std::ios::binary) << R"({\rtf1{\colortbl;\red1\green2\blue3;}\b x})";
  RtfToHtml(in, out, {""});
  EXPECT_EQ(ReadFile(out), kHead + "<B>x</B>\r\n" + kTail);

  EXPECT_THROW(RtfToHtml((dir / "missing.rtf").string(), out), ERtfFileError);
  EXPECT_THROW(RtfToHtml(in, (dir / "no/such/dir.htm").string()), ERtfFileError);
  std::filesystem::remove_all(dir);
}

TEST(RtfToHtml, BadInputEndsWithTheNamedError) {
  EXPECT_THROW(RtfToHtmlString(R"({\rtf1 a\')"), ERtfConvertError);
  EXPECT_THROW(RtfToHtmlString(R"({\rtf1 a\'4)"), ERtfConvertError);
  EXPECT_THROW(RtfToHtmlString(R"({\rtf1 \cf1 x})"), ERtfListIndexError);
  EXPECT_THROW(RtfToHtmlString(R"({\rtf1{\stylesheet{\s301 x;}}})"), ERtfRangeError);
  EXPECT_NO_THROW(RtfToHtmlString(R"({\rtf1{\stylesheet{\s300 x;}}})"));
  EXPECT_THROW(RtfToHtmlString(std::string(100000, '{') + "x"), ERtfConvertError);
  EXPECT_THROW(RtfToHtmlString("{\\rtf1\\trowd" + std::string(100000, '{') + "x"), ERtfConvertError);

  auto fonts = [](int count) {
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < count; ++i) rtf += "{\\f" + std::to_string(i) + "\\fnil F" + std::to_string(i) + ";}";
    return rtf + "}\\f200 x}";
  };
  EXPECT_EQ(Body(fonts(201)), "<FONT FACE=\"F200\">x</FONT>\n");
  EXPECT_THROW(RtfToHtmlString(fonts(202)), ERtfRangeError);
  EXPECT_NO_THROW(RtfToHtmlString(fonts(202), {"noFonts"}));
}

TEST(RtfToHtml, HugeBinaryCountAndUnknownWordsAreHarmless) {
  EXPECT_EQ(Body("{\\rtf1{\\*\\x\\bin99999999999999 }}"), "\n");
  EXPECT_EQ(Body("{\\rtf1\\foo\\bar123\\b1 x}"), "x\n");
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// The mail import's entry point: a body the reader gives up on still arrives,
// the HTML so far followed by the rest of its text as plain paragraphs.
TEST(RtfToHtmlSalvaged, KeepsTheRestOfABodyTheReaderGivesUpOn) {
  const RtfBodyResult clean = RtfToHtmlSalvaged(R"({\rtf1\b x})");
  EXPECT_EQ(clean.error, "");
  EXPECT_EQ(clean.html, RtfToHtmlString(R"({\rtf1\b x})"));

  const RtfBodyResult bad =
      RtfToHtmlSalvaged("{\\rtf1\\b a\\'zzb\\par R\\'fcckseite {\\*\\x y}<mehr>\\\r\nZeile\\u8364?\\u9731?{\\pict 0a}}");
  EXPECT_NE(bad.error, "");
  EXPECT_EQ(bad.html, kHead + "<B>a</B>\r\n<P>b</P>\r\n<P>R\xFC" "ckseite &lt;mehr&gt;</P>\r\n"
                          "<P>Zeile\x80&#9731;</P>\r\n" + kTail);

  const RtfBodyResult deep = RtfToHtmlSalvaged("{\\rtf1 vorher" + std::string(1000, '{') + "tief\\par danach}");
  EXPECT_NE(deep.error, "");
  EXPECT_NE(deep.html.find("vorher"), std::string::npos);
  EXPECT_NE(deep.html.find("<P>tief</P>\r\n<P>danach</P>"), std::string::npos);
}

}  // namespace
}  // namespace nv
