#include "convert/text_to_html.h"

#include <cstdio>
#include <vector>

#include "platform/delphi_format.h"

namespace nv {

const char* const kDefaultHeadHtml =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN//\">\r\n"
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; CHARSET=%1:s\">\r\n"
    "<META NAME=\"GENERATOR\" Content=\"%0:s\">\r\n"
    "<STYLE TYPE=\"text/css\">\r\n"
    "<!--\r\n"
    "p.Normal, div.Normal\r\n"
    "{\r\n"
    "  font-family: \"%2:s\";\r\n"
    "  font-size:   %3:dpt;\r\n"
    "  margin:      0cm;\r\n"
    "}\r\n"
    "//-->\r\n"
    "</STYLE>\r\n"
    "</HEAD>";

namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string EscapeLine(std::string_view line) {
  std::string out;
  for (char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "&nbsp;&nbsp;&nbsp; ";
    } else if (c == ' ' || c == '@' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "&#X%02X;", b);
      out += code;
    }
  }
  // Each pair of blanks becomes a non-breaking space and a blank, until no
  // two blanks stand together.
  while (out.find("  ") != std::string::npos) {
    std::string next;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == ' ' && i + 1 < out.size() && out[i + 1] == ' ') {
        next += "&#XA0; ";
        ++i;
      } else {
        next += out[i];
      }
    }
    out = std::move(next);
  }
  return out;
}

}  // namespace

std::string PlainTextToHtml(std::string_view text, std::string_view generator, int fontSize,
                            std::string_view fontFamily, std::string_view charset) {
  std::string html = Format(kDefaultHeadHtml, {generator, charset, fontFamily, fontSize});
  html += "\r\n<BODY>\r\n";
  for (std::string_view line : SplitLines(text)) {
    std::string escaped = EscapeLine(line);
    if (escaped.empty()) escaped = "&nbsp;";
    html += "<p class=Normal>" + escaped + "</p>\r\n";
  }
  html += "\r\n</BODY>\r\n</HTML>";
  return html;
}

}  // namespace nv
