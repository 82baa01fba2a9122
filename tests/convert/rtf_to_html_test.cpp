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

// Documents written by word processors rather than rich-edit controls: no
// text lost, none garbled, and the output's tags nest.
INSTANTIATE_TEST_SUITE_P(
    WordProcessors, RtfCases,
    testing::Values(
        Case{"BinaryDataCountsLineEnds", "{\\rtf1 a{\\pict\\bin6 \r\n{}\r\n}b\\bin2 {}c}",
             "a<P>\n[*** picture ***]<P>\nbc\n"},
        Case{"StyleAboveLimitIgnored", R"({\rtf1{\stylesheet{\s301\b Gro\'df;}{\s1\i Klein;}}\s301 a\s1 b})",
             "a<I>b</I>\n"},
        Case{"ColourWithoutTableIgnored", R"({\rtf1 \cf1 x\cb2 y})", "xy\n"},
        Case{"MixedCaseControlWords",
             R"({\rtf1{\mmathPr\mmathFont34\mbrkBin0\mbrkBinSub0}\trftsWidthB3\clwWidth2197 Text\B\Xyz-5 x})",
             "Textx\n"},
        Case{"LongLineCutAtBlankOnly", "{\\rtf1 " + std::string(60, 'w') + " " + std::string(40, 'v') + "{\\b k}alorienarm}",
             std::string(60, 'w') + "\n" + std::string(40, 'v') + "<B>k</B>alorienarm\n"},
        Case{"LongLineNotCutInsideTag",
             R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\f0 )" + std::string(120, 'x') + "}",
             "<FONT FACE=\"Times New Roman\">" + std::string(120, 'x') + "</FONT>\n"},
        Case{"TableClosedAtGroupEnd", R"({\rtf1{\trowd\cellx1\pard\intbl A\cell\row}danach})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD></TR></TABLE>danach\n"},
        Case{"TableClosedAtDocumentEnd", R"({\rtf1\trowd\pard\intbl A\cell B)",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD><TD>B</TD></TR></TABLE>\n"},
        Case{"TableLeftAtFirstParagraphOutside", R"({\rtf1\trowd\pard\intbl A\cell\row\pard danach})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD></TR></TABLE><BR>\ndanach\n"},
        Case{"TableKeptWhenIntblFollowsLater",
             R"({\rtf1\trowd\pard\intbl A\cell\row\pard \ltrpar\ql{\*\x y}{\headerl z}\intbl B\cell\row\pard danach})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD></TR><TR><TD>B</TD></TR></TABLE><BR>\ndanach\n"},
        Case{"BackslashLineEndIsParagraph", "{\\rtf1 one\\\r\ntwo\\\nthree}", "one<BR>\ntwo<BR>\nthree\n"},
        Case{"ParInCellBeforeRowDefinition",
             R"({\rtf1\trowd\pard\intbl A\cell\row\pard\intbl one\par two\cell\trowd\row})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD></TR><TR><TD>one<BR>\ntwo</TD></TR></TABLE>\n"},
        Case{"UnicodeCharacters", R"({\rtf1 \u8364?\u9731?\uc2\u228 xy\uc0\u252 b{\uc1\u-10179?\u-8704?}\u65?})",
             "\x80&#9731;&auml;&uuml;b&#128512;A?\n"},
        Case{"UnicodeFallbackEndsWithGroup", R"({\rtf1\uc3{\u9731 a}b})", "&#9731;b\n"},
        Case{"UnicodeSkipCountEndsWithGroup", R"({\rtf1{\uc0 x}\u9731?})", "x&#9731;\n"},
        Case{"DocumentCodePage", R"({\rtf1\ansi\ansicpg1251 \'c0\'e4\'41})", "&#1040;&#1076;A\n"},
        Case{"CentralEuropeanCodePage", R"({\rtf1\ansicpg1250 \'e4\'b9})", "&auml;&#261;\n"},
        Case{"DoubleByteCodePage", R"({\rtf1\ansicpg932 \'82\'a0\'b1})", "&#12354;&#65393;\n"},
        Case{"OtherHeadersAndFooters",
             R"({\rtf1{\headerl L}{\headerr R}{\headerf F}{\footerl l}{\footerr r}{\footerf f}a})", "a\n"},
        Case{"UprIsSkippedNotSuperscript", R"({\rtf1 a{\upr{b}{\*\ud{b}}}c\up6 d})", "ac<SUP>d</SUP>\n"},
        Case{"ZeroByteWritesNothing", R"({\rtf1 a\'00b})", "ab\n"},
        Case{"DiscardedCellClosesItsTags", R"({\rtf1\trowd\pard\intbl A\cell\b\v x\row\pard\plain danach})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD></TR></TABLE><BR>\ndanach\n"},
        Case{"TextAfterLastCellKept", R"({\rtf1\trowd\pard\intbl A\cell{\b B}\row\pard x})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD><TD><B>B</B></TD></TR></TABLE><BR>\nx\n"},
        Case{"AlignmentClosedWhereItWasOpened", R"({\rtf1{\qc a}b\par c{\qr\par}d})",
             "<CENTER>ab</CENTER><BR>\nc<BR>\nd\n"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The first unbalanced tag of `html` ("" when every closing tag closes the
// innermost open tag and nothing stays open). Empty elements (BR, HR, P) are
// left out: HTML needs no closing tag for them.
std::string FirstUnbalancedTag(const std::string& html) {
  std::vector<std::string> open;
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const size_t end = html.find_first_of(" >", at);
    const bool closing = html[at + 1] == '/';
    const std::string name = html.substr(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1));
    if (name == "BR" || name == "HR" || name == "P" || name == "HTML" || name == "HEAD" || name == "BODY") continue;
    if (!closing) {
      open.push_back(name);
    } else if (open.empty() || open.back() != name) {
      return "</" + name + "> at " + std::to_string(at);
    } else {
      open.pop_back();
    }
  }
  return open.empty() ? "" : "<" + open.back() + "> left open";
}

TEST(RtfToHtml, TablesCellsAndAlignmentLeaveNoTagOpen) {
  const char* documents[] = {
      R"({\rtf1\trowd\pard\intbl\qc A\cell\b\v x\row\pard\plain danach})",
      R"({\rtf1\trowd\pard\intbl\b A\cell\i B\row\trowd\pard\intbl\qr C\cell\ul D)",
      R"({\rtf1{\trowd\pard\intbl A\cell\row\pard\intbl\b one\par two\cell\trowd\row}\qc after})",
      R"({\rtf1\qc{\b a}\par{\qr b}\par c{\qc\i d}})",
      R"({\rtf1\trowd\pard\intbl A\cell\row\pard\intbl{\b B}\row\row\pard x})",
  };
  for (const char* rtf : documents) EXPECT_EQ(FirstUnbalancedTag(RtfToHtmlString(rtf)), "") << rtf;
}

TEST(RtfToHtml, FontCodePages) {
  const std::string rtf =
      R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Courier;}{\f2\fcharset2 Symbol;})"
      R"({\f3\fcharset161\cpg1250 X;}}\'e4\f1\'e4\f2\'b7\f3\'b9})";
  EXPECT_EQ(Body(rtf, {"noFonts"}), "&auml;&#1076;&middot;&#261;\n");
  // A font table in an unknown code page is read as windows-1252.
  EXPECT_EQ(Body(R"({\rtf1\ansicpg99999 \'e4})"), "&auml;\n");
}

// Font tables as newer word processors write them: control words and a
// panose group, with blanks between them, before the name. Every word is
// read for the code page, and the name is the text after the last one.
TEST(RtfToHtml, FontEntriesWithWordsAfterABlank) {
  const std::pair<const char*, const char*> cases[] = {
      // Eastern European text in windows-1250: \'c8 is "Č", not "È".
      {R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304})"
       R"(Times New Roman;}{\f663\fbidi \fswiss\fcharset238\fprq2 Calibri CE;}}\f663 \'c8esk\'fd})",
       "<FONT FACE=\"Calibri CE\">&#268;esk\xFD</FONT>\n"},
      {R"({\rtf1{\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}}\f0 x})",
       "<FONT FACE=\"Times New Roman\">x</FONT>\n"},
      {R"({\rtf1{\fonttbl{\f1 \fswiss Arial;}}\f1 x})", "<FONT FACE=\"Arial\">x</FONT>\n"},
      {"{\\rtf1{\\fonttbl{\\f1\\fnil\r\n \\fcharset204 Courier;}}\\f1 \\'e4}",
       "<FONT FACE=\"Courier\">&#1076;</FONT>\n"},
      // As before: a name after the first blank, a group, or none at all.
      {R"({\rtf1{\fonttbl{\f2\fswiss\fcharset0 Arial;}}\f2 x})", "<FONT FACE=\"Arial\">x</FONT>\n"},
      {R"({\rtf1{\fonttbl{\f2\fnil\fcharset134 \'cb\'ce;}}\f2 \'cb\'ce})", "<FONT FACE=\"\">&#23435;</FONT>\n"},
  };
  for (const auto& [rtf, expected] : cases) EXPECT_EQ(Body(rtf), expected) << rtf;
}

// The Macintosh code pages a document names, by \cpg, \fcharset or
// \ansicpg, are decoded; characters outside windows-1252 become numeric
// references.
TEST(RtfToHtml, MacintoshCodePages) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({\rtf1\mac{\fonttbl{\f0\fnil\fcharset89 Geneva CY;}}\f0\'80\'e0})", "&#1040;&#1072;\n"},       // Cyrillic
      {R"({\rtf1\mac{\fonttbl{\f0\fnil\fcharset88 Geneva CE;}}\f0\'89\'8a})", "&#268;&auml;\n"},        // East European
      {R"({\rtf1{\fonttbl{\f0\fnil\cpg10007 X;}}\f0\'e0})", "&#1072;\n"},
      {R"({\rtf1\ansicpg10001 \'82\'a0})", "&#12354;\n"},                                                  // Japanese
      {R"({\rtf1{\fonttbl{\f0\fnil\fcharset78 Osaka;}}\f0\'82\'a0})", "&#12354;\n"},
      {R"({\rtf1\mac \'8a})", "&auml;\n"},                                                                 // Roman
  };
  for (const auto& [rtf, expected] : cases) EXPECT_EQ(Body(rtf, {"noFonts"}), expected) << rtf;
}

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
        // A line end between "</B>" and "z" would show as a blank: a word is never cut.
        Case{"LongWordIsNotCut", "{\\rtf1{\\b " + kX150 + "}z}", "<B>" + kX150 + "</B>z\n"},
        Case{"LongPendingEndingInListWaits", "{\\rtf1 " + kX150 + "\\li200 z}",
             kX150 + "<UL>z</UL>\n"},
        Case{"CutAfterParagraphBeforeLineBreak", R"({\rtf1\trowd\cellx1\pard\intbl A\cell x\par y{\pict 00}z\cell\row})",
             "<BR>\n<TABLE BORDER=2><TR><TD>A</TD><TD>x<BR>y<P>\n[*** picture ***]<P>\nz</TD></TR></TABLE>\n"},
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
  EXPECT_THROW(RtfToHtmlString(std::string(100000, '{') + "x"), ERtfConvertError);
  EXPECT_THROW(RtfToHtmlString("{\\rtf1\\trowd" + std::string(100000, '{') + "x"), ERtfConvertError);

  auto fonts = [](int count) {
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < count; ++i) rtf += "{\\f" + std::to_string(i) + "\\fnil F" + std::to_string(i) + ";}";
    return rtf + "}\\f200 x}";
  };
  // More fonts than the table holds: the extra ones are not applied.
  EXPECT_EQ(Body(fonts(201)), "<FONT FACE=\"F200\">x</FONT>\n");
  EXPECT_EQ(Body(fonts(202)), "<FONT FACE=\"F200\">x</FONT>\n");
  EXPECT_EQ(Body(fonts(202), {"noFonts"}), "x\n");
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

  // Binary data in the rest is passed over exactly, even outside a group.
  EXPECT_EQ(RtfToHtmlSalvaged("{\\rtf1 \\'zz\\bin3 x\r\ny}").html, kHead + "\r\n<P>y</P>\r\n" + kTail);

  const RtfBodyResult deep = RtfToHtmlSalvaged("{\\rtf1 vorher" + std::string(1000, '{') + "tief\\par danach}");
  EXPECT_NE(deep.error, "");
  EXPECT_NE(deep.html.find("vorher"), std::string::npos);
  EXPECT_NE(deep.html.find("<P>tief</P>\r\n<P>danach</P>"), std::string::npos);
}

}  // namespace
}  // namespace nv
