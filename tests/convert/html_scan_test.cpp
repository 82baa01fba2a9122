// The scanner for simple documents must give exactly the text libxml2's
// parser gives: documents of its vocabulary, well and badly nested, are
// converted both ways and compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/html_scan.h"
#include "convert/html_to_text.h"
#include "convert/rtf_to_html.h"

namespace nv::testing {
namespace {

// Documents of the scanner's elements in random order and nesting, with
// end tags that match, close several elements, or match nothing.
std::string RandomDocument(uint32_t seed) {
  static const char* const kElements[] = {"p",   "br",  "b",      "i",  "u",      "s",  "sub",   "sup",  "font",
                                          "center", "div", "ul",  "ol", "li",     "a",  "table", "tr",   "td",
                                          "th",  "span", "strong", "em", "hr",    "img", "tbody", "h1",   "h2",
                                          "h3",  "pre", "blockquote", "P", "LI",  "TD",  "FONT"};
  static const char* const kAttributes[] = {"",
                                            " href=\"http://www.example.de/x\"",
                                            " HREF='mailto:a@b.de'",
                                            " href=\"#anker\"",
                                            " alt=\"Bild\"",
                                            " start=3",
                                            " value=\"7\"",
                                            " SIZE=-1",
                                            " color=\"#FF0000\" face=\"Arial\"",
                                            " type=disc",
                                            " nowrap",
                                            " a=\"x > y\""};
  // Texts in UTF-8 and in windows-1252, references to characters windows-1252
  // has, lacks or that take no room, and a byte windows-1252 leaves undefined.
  static const char* const kTexts[] = {"Wort",     " ",  "  zwei Worte ", "\r\n", "\n",   "\t", "&auml;&ouml;&uuml;",
                                       "&szlig;", "&nbsp;", "&amp;&lt;&gt;&quot;", "&#228;", "&#x20AC;", "&euro;",
                                       "Gr\xC3\xBC\xC3\x9F" "e", "http://www.example.de", "a\rb", "&middot;", ">",
                                       "Gr\xFC\xDF" "e \x80", "&#8203;", "&#x4E2D;", "a\x81" "b"};
  uint32_t state = seed * 2654435761u + 7;
  auto next = [&](uint32_t n) { return (state = state * 1103515245u + 12345u) / 65536u % n; };
  static const char* const kHeads[] = {
      "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY TEXT=\"#000000\">\r\n",
      "<html><head><meta charset=utf-8><title>T&amp;</title></head><body>",
      "<html><head><meta charset=utf-8><title>T&amp;</title></head><body>",
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head><body>"};
  std::string doc = kHeads[next(std::size(kHeads))];
  std::vector<const char*> open;  // as written, not as the parser sees them
  const int parts = 5 + static_cast<int>(next(60));
  for (int i = 0; i < parts; ++i) {
    const uint32_t kind = next(10);
    const char* element = kElements[next(std::size(kElements))];
    if (kind < 4) {
      doc += kTexts[next(std::size(kTexts))];
    } else if (kind < 7) {
      doc += std::string("<") + element + kAttributes[next(std::size(kAttributes))] + ">";
      open.push_back(element);
    } else if (kind < 9 && !open.empty()) {
      const size_t back = std::min<size_t>(open.size() - 1, next(3));
      doc += std::string("</") + open[open.size() - 1 - back] + ">";
      open.erase(open.end() - 1 - static_cast<std::ptrdiff_t>(back));
    } else {
      doc += std::string("</") + element + ">";
    }
  }
  if (next(2)) doc += "</body>\r\n</html>\r\n";
  return doc;
}

TEST(HtmlScan, GivesTheParsersTextForDocumentsOfItsKind) {
  // Documents in UTF-8 are read by the scanner as they stand, so are those
  // in windows-1252 (declared, or detected from their bytes).
  int accepted[2] = {0, 0};
  constexpr int kDocuments = 4000;
  for (uint32_t seed = 0; seed < kDocuments; ++seed) {
    const std::string doc = RandomDocument(seed);
    const bool utf8 = DetectHtmlCharset(doc) == "UTF-8";
    html_text::TextBuilder builder(0, utf8 ? html_text::TextEncoding::Utf8 : html_text::TextEncoding::Windows1252);
    if (html_text::ScanSimpleHtml(doc, builder)) ++accepted[utf8];
    ASSERT_EQ(HtmlToPlainText(doc), HtmlToPlainTextParsed(doc)) << doc;
  }
  // Many of them are of the scanner's kind, so the comparison means something.
  EXPECT_GT(accepted[0], kDocuments / 20);
  EXPECT_GT(accepted[1], kDocuments / 20);
}

TEST(HtmlScan, LeavesOtherDocumentsToTheParser) {
  const char* const kDocuments[] = {
      "<p>ohne html</p>",
      "<html><body><p>a</body> danach",
      "<html><body>a<br/>b</body></html>",
      "<html><body>a<!-- Kommentar -->b</body></html>",
      "<html><body><xyz>a</xyz></body></html>",
      "<html><body>a &bogus; b</body></html>",
      "<html><body>a\x0c" "b</body></html>",
      "<html><body>a</p>b</body></html>",
      "<html><body><a href=\"x&amp;y\">l</a></body></html>",
      "<html><body>a < b</body></html>",
      "<html>text<body></body></html>",
  };
  for (const char* doc : kDocuments) {
    html_text::TextBuilder builder(0);
    EXPECT_FALSE(html_text::ScanSimpleHtml(doc, builder)) << doc;
    EXPECT_EQ(HtmlToPlainText(doc), HtmlToPlainTextParsed(doc)) << doc;
  }
}

TEST(HtmlScan, GivesTheParsersTextForTheRtfConversionsOutput) {
  for (const char* name : {"richedit_fonts", "richedit_lists", "richedit_table"}) {
    std::ifstream in(std::string(NV_SOURCE_DIR) + "/tests/convert/golden/" + name + ".rtf", std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(rtf.empty()) << name;
    const std::string html = RtfToHtmlSalvaged(rtf).html;
    EXPECT_EQ(HtmlToPlainText(html), HtmlToPlainTextParsed(html)) << name;
  }
}

}  // namespace
}  // namespace nv::testing
