#pragma once
// HTML to plain text. The new mail product keeps a plain-text alternative of
// every HTML body. The conversion runs in-process on libxml2's HTML parser,
// streamed (no document tree), so deep nesting and large documents cost
// neither stack nor more memory than the text itself.
//
// `RequestConversion` keeps the contract of the maker's conversion service:
// the file is converted in place (or into `destinationPath`), 0 means
// success, other codes failure. `HtmlToText` works on a private temporary
// file through it, as the mail import expects.
#include <string>
#include <string_view>

#include "platform/error.h"

namespace nv {

class EHtmlToText : public Error {
 public:
  using Error::Error;
};

// Readable windows-1252 text with CR LF line ends: paragraphs separated by an
// empty line, line breaks kept, list items as "* " or "1. ", table rows as
// lines with the cells separated by tabs, link targets in angle brackets after
// the link text, entities decoded, scripts, styles and the head dropped,
// Outlook's conditional markers and zero-width characters too. The charset is
// read as browsers read it: a byte order mark decides first, then a <meta>
// declaration ("unicode" and the UTF-16 labels on a document without byte
// order mark mean UTF-8; "iso-8859-1", "latin1" and "us-ascii" mean
// windows-1252), then the bytes: valid UTF-8 is UTF-8, anything else
// windows-1252. No byte ends the text: one that is no character in the
// charset becomes "?", and the five bytes windows-1252 leaves undefined stay.
std::string HtmlToPlainText(std::string_view html);

// The same text, always through libxml2's HTML parser (HtmlToPlainText
// reads documents of a simple kind with a scanner of its own that gives the
// same events); for comparing the two.
std::string HtmlToPlainTextParsed(std::string_view html);

// The charset label `HtmlToPlainText` reads a document in ("WINDOWS-1252",
// "UTF-8", ...).
std::string DetectHtmlCharset(std::string_view html);

enum ConversionResult : int {
  kConversionDone = 0,
  kConversionSourceUnreadable = 1,
  kConversionDestinationUnwritable = 2,
  kConversionServiceUnavailable = 3,
  kConversionTooLarge = 4,
};

// Documents above this size are refused (kConversionTooLarge).
constexpr size_t kMaxHtmlToTextInput = 256u << 20;

// Converts the HTML file `sourcePath` into plain text, written to
// `destinationPath` or, when that is empty, over the source file.
int RequestConversion(const std::string& sourcePath, const std::string& destinationPath);

// The plain text of `html`, empty when it could not be converted. The
// temporary file is created exclusively and removed in every case; errors
// writing, reading or removing it raise EHtmlToText.
std::string HtmlToText(std::string_view html);

}  // namespace nv
