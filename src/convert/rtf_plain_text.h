#pragma once
// The readable text of an RTF fragment as plain paragraphs, for a body the
// converter gave up on: whatever follows the point of failure still reaches
// the mail as text. Forgiving by design: it never raises, and it passes over
// what it cannot read rather than stopping.
#include <string>
#include <string_view>
#include <vector>

namespace nv {

// The paragraphs as HTML text (windows-1252, "<", ">", "&" and '"' as
// entities, characters without a windows-1252 byte as "&#N;"), in document
// order, without empty ones. Groups of destinations (the tables of the
// header, pictures, \* groups, headers and footers) are passed over; \par,
// \line, \row, \sect and a backslash before a line end end a paragraph;
// \cell and \tab become a blank.
std::vector<std::string> RtfPlainHtmlParagraphs(std::string_view rtf);

}  // namespace nv
