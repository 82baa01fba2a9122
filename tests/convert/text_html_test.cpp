#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "convert/html_to_text.h"
#include "convert/rtf_to_html.h"
#include "convert/text_to_html.h"

namespace nv {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PlainTextToHtml, FillsTheTemplateAndEscapesEveryLine) {
  const std::string html =
      PlainTextToHtml("a\xE4.\r\n\nx  y   z\tq", "Norvane Postkontor 3.0", 10, "Arial", "iso-8859-1");
  EXPECT_EQ(html,
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN//\">\r\n"
            "<HTML>\r\n"
            "<HEAD>\r\n"
            "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; CHARSET=iso-8859-1\">\r\n"
            "<META NAME=\"GENERATOR\" Content=\"Norvane Postkontor 3.0\">\r\n"
            "<STYLE TYPE=\"text/css\">\r\n"
            "<!--\r\n"
            "p.Normal, div.Normal\r\n"
            "{\r\n"
            "  font-family: \"Arial\";\r\n"
            "  font-size:   10pt;\r\n"
            "  margin:      0cm;\r\n"
            "}\r\n"
            "//-->\r\n"
            "</STYLE>\r\n"
            "</HEAD>\r\n"
            "<BODY>\r\n"
            "<p class=Normal>a&#XE4;&#X2E;</p>\r\n"
            "<p class=Normal>&nbsp;</p>\r\n"
            "<p class=Normal>x&#XA0; y&#XA0;&#XA0; z&nbsp;&nbsp;&nbsp; q</p>\r\n"
            "\r\n"
            "</BODY>\r\n"
            "</HTML>");
  EXPECT_NE(PlainTextToHtml("<b>&\"", "G", 10, "A", "c").find("<p class=Normal>&#X3C;b&#X3E;&#X26;&#X22;</p>"),
            std::string::npos);
}

TEST(HtmlToPlainText, EntitiesAndCharsets) {
  // Undeclared text is windows-1252; &#128; means the euro sign as in browsers.
  EXPECT_EQ(HtmlToPlainText("<p>Gr&uuml;&szlig;e &amp; &lt;Tags&gt; &euro; &#128; \x80 &nbsp;x</p>"),
            "Gr\xFC\xDF" "e & <Tags> \x80 \x80 \x80 \xA0x");
  EXPECT_EQ(HtmlToPlainText("<html><head><meta charset=\"utf-8\"><title>T</title></head>"
                            "<body>Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xCE\xA9</body></html>"),
            "Gr\xFC\xDF" "e \x80 ?");
  EXPECT_EQ(HtmlToPlainText("<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\"><p>\x80\xE4</p>"),
            "\x80\xE4");
  EXPECT_EQ(DetectHtmlCharset("<META CONTENT=\"text/html; CHARSET=Latin1\">"), "WINDOWS-1252");
  EXPECT_EQ(DetectHtmlCharset("\xEF\xBB\xBFx"), "UTF-8");
  EXPECT_EQ(DetectHtmlCharset("<meta charset=no-such-charset>"), "WINDOWS-1252");
  EXPECT_EQ(HtmlToPlainText(""), "");
  EXPECT_NE(HtmlToPlainText("<<<>>>&&&").find(">>>&&&"), std::string::npos);
}

// Real mails: undeclared UTF-8, Outlook's declarations and markers, bytes
// windows-1252 leaves undefined. No text may end early or show markup.
TEST(HtmlToPlainText, CharsetsAsBrowsersReadThem) {
  struct Case {
    const char* html;
    const char* charset;
    const char* text;
  };
  const Case cases[] = {
      // Undeclared, valid UTF-8 with an emoji: UTF-8, the emoji has no byte.
      {"<p>Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 und mehr</p>", "UTF-8", "Gr\xFC\xDF" "e ? und mehr"},
      // Undeclared, not UTF-8: windows-1252; undefined bytes do not end the text.
      {"<p>a\x81" "b\x8D" "c\x8F" "d\x90" "e\x9D" "f \xE4\x80</p>", "WINDOWS-1252",
       "a\x81" "b\x8D" "c\x8F" "d\x90" "e\x9D" "f \xE4\x80"},
      // Outlook declares "unicode" on a byte-oriented document.
      {"<meta http-equiv=Content-Type content=\"text/html; charset=unicode\"><p>\xC3\xA4</p>", "UTF-8", "\xE4"},
      {"<meta charset=\"utf-16\"><p>\xC3\xA4</p>", "UTF-8", "\xE4"},
      // A declaration wins over the bytes; a byte order mark over a declaration.
      {"<meta charset=iso-8859-1><p>\xC3\xA4</p>", "WINDOWS-1252", "\xC3\xA4"},
      {"\xEF\xBB\xBF<meta charset=iso-8859-1><p>\xC3\xA4</p>", "UTF-8", "\xE4"},
      {"<meta charset=iso-8859-2><p>\xB1\xE4</p>", "ISO-8859-2", "?\xE4"},
      // Declared UTF-8 with a stray byte: the rest still arrives.
      {"<meta charset=utf-8><p>a\xFF" "b\xC3\xA4</p>", "UTF-8", "a?b\xE4"},
      {"<meta charset=no-such-charset><p>\xC3\xA4</p>", "UTF-8", "\xE4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectHtmlCharset(c.html), c.charset) << c.html;
    EXPECT_EQ(HtmlToPlainText(c.html), c.text) << c.html;
  }
  const std::string utf16 = std::string("\xFF\xFE<\0p\0>\0\xE4\0 \0\x3D\xD8\x00\xDE", 16);
  EXPECT_EQ(DetectHtmlCharset(utf16), "UTF-16LE");
  EXPECT_EQ(HtmlToPlainText(utf16), "\xE4 ?");
}

TEST(HtmlToPlainText, OutlookMarkupAndListNumbers) {
  EXPECT_EQ(HtmlToPlainText("<p class=MsoListParagraph><![if !supportLists]><span>1.<span>&nbsp; </span></span>"
                            "<![endif]>Erster Punkt</p><p><![CDATA[roh]]> Text</p>"),
            "1.\xA0 Erster Punkt\r\n\r\nroh Text");
  EXPECT_EQ(HtmlToPlainText("<ol start=5><li>e</li><li>f</li></ol><ol start=\"x\"><li>a</li><li value=7>g</li>"
                            "<li>h</li></ol>"),
            "5. e\r\n6. f\r\n\r\n1. a\r\n7. g\r\n8. h");
  EXPECT_EQ(HtmlToPlainText("<p>Zero\xE2\x80\x8Bwidth&#8203;space</p>"), "Zerowidthspace");
  EXPECT_EQ(HtmlToPlainText("<p>a <![ b</p>"), "a <![ b");
}

TEST(HtmlToPlainText, ParagraphsListsTablesAndLinks) {
  const std::string html =
      "<h1>Titel</h1><p>Absatz eins<br>Zeile   zwei</p>"
      "<ul><li>A</li><li>B<ol><li>x</li><li>y</li></ol></li></ul>"
      "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"
      "<p>Siehe <a href=\"http://x.de/\">hier</a>, <a href=\"http://y.de\">http://y.de</a>.</p>"
      "<script>var a = '<p>nein</p>';</script><style>p { color: red }</style>";
  EXPECT_EQ(HtmlToPlainText(html),
            "Titel\r\n\r\nAbsatz eins\r\nZeile zwei\r\n\r\n* A\r\n* B\r\n  1. x\r\n  2. y\r\n\r\n"
            "a\tb\r\nc\td\r\n\r\nSiehe hier <http://x.de/>, http://y.de.");
}

TEST(HtmlToPlainText, OwnRtfOutputWithTable) {
  const std::string html = RtfToHtmlString(
      R"({\rtf1\trowd\pard\intbl A\cell B\cell\row\pard Gr\'fc\'dfe {\b fett}\par http://x.de\par})");
  EXPECT_EQ(HtmlToPlainText(html), "A\tB\r\n\r\nGr\xFC\xDF" "e fett\r\nhttp://x.de");
}

TEST(HtmlToPlainText, DeepNestingKeepsTheRestOfTheDocument) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<div>";
  html += "tief";
  for (int i = 0; i < 100000; ++i) html += "</div>";
  html += "<p>danach</p>";
  EXPECT_EQ(HtmlToPlainText(html), "tief\r\n\r\ndanach");
  std::string lists;
  for (int i = 0; i < 5000; ++i) lists += "<ul><li><a href=\"#\">";
  EXPECT_NE(HtmlToPlainText(lists + "x").find("* x"), std::string::npos);
}

class ConversionService : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("nv_h2t_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    oldTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (oldTmp_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    }
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string oldTmp_;
};

TEST_F(ConversionService, ConvertsInPlaceOrIntoADestination) {
  const auto source = dir_ / "a.html";
  std::ofstream(source, std::ios::binary) << "<p>eins</p><p>zwei</p>";
  EXPECT_EQ(RequestConversion(source.string(), (dir_ / "b.txt").string()), kConversionDone);
  EXPECT_EQ(ReadFile(dir_ / "b.txt"), "eins\r\n\r\nzwei");
  EXPECT_EQ(RequestConversion(source.string(), ""), kConversionDone);
  EXPECT_EQ(ReadFile(source), "eins\r\n\r\nzwei");
  EXPECT_EQ(RequestConversion((dir_ / "missing.html").string(), ""), kConversionSourceUnreadable);
  EXPECT_EQ(RequestConversion(source.string(), (dir_ / "no/dir/x.txt").string()), kConversionDestinationUnwritable);
}

TEST_F(ConversionService, HtmlToTextLeavesNoTemporaryFile) {
  EXPECT_EQ(HtmlToText("<b>fett</b> &amp; mager"), "fett & mager");
  EXPECT_EQ(HtmlToText(""), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace nv
