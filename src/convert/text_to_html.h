#pragma once
// Plain text to HTML for boilerplates the old mail product stored as text.
#include <string>
#include <string_view>

namespace nv {

// The page template "DEFAULT_HEAD_HTML": CR LF line ends, no line end after
// the last line; %0:s generator, %1:s character set, %2:s font family,
// %3:d font size in points.
extern const char* const kDefaultHeadHtml;

// Every line of `text` (CR LF, CR or LF) becomes one paragraph
// "<p class=Normal>...</p>"; characters other than letters, digits, "@" and
// the blank are written as "&#Xhh;" (windows-1252 code), tabs as three
// non-breaking spaces and a blank, and runs of blanks keep their width.
std::string PlainTextToHtml(std::string_view text, std::string_view generator, int fontSize,
                            std::string_view fontFamily, std::string_view charset);

}  // namespace nv
