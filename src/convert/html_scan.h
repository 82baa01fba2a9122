#pragma once
// A single-pass scanner for HTML of the simple kind the RTF conversion
// writes and most mail programs send: an <html> element with an optional
// head of <meta> and <title> and a body of a fixed set of common elements,
// attributes without character references, and the usual named and numeric
// references in the text. For such a document it gives the text builder
// exactly the events libxml2's HTML parser gives (the same elements closed
// implicitly, the same end tags ignored), at a fraction of the cost. Anything
// else it declines at the first sign, and the caller parses the document
// with libxml2.
#include <string_view>

#include "convert/html_text_builder.h"

namespace nv::html_text {

// Feeds `builder` with the events of the document `html`, whose bytes are
// in the builder's encoding; false (with the builder in an unknown state)
// when the document is not of that kind.
bool ScanSimpleHtml(std::string_view html, TextBuilder& builder);

}  // namespace nv::html_text
