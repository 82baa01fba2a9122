#pragma once
// RTF to HTML, as the old mail product's bodies and boilerplates need it: a
// best-effort streaming converter for the RTF that word processors and
// rich-text controls write. Input and output are windows-1252 bytes; the
// HTML is upper-case HTML 3.2 with CR LF line ends.
//
// Options: "noFonts" (no font faces), "optimize" (clean empty and redundant
// tag pairs), "onlyDefiniteOpt" (with optimize, never join runs of different
// fonts). Other texts are ignored; the mail import passes none.
//
// Errors (all ERtfToHtml, see rtf_errors.h): ERtfConvertError for a bad
// \' escape or groups nested too deeply, ERtfRangeError for more than 201
// fonts or a style number above 300, ERtfListIndexError for a colour
// reference without colour table, ERtfFileError for files that cannot be
// read or written. The HTML written up to the error is finished first.
#include <string>
#include <string_view>
#include <vector>

#include "convert/rtf_errors.h"

namespace nv {

// Converts the file `inputFile` into `outputFile` (created or overwritten).
void RtfToHtml(const std::string& inputFile, const std::string& outputFile,
               const std::vector<std::string>& options = {});

// The same conversion in memory.
std::string RtfToHtmlString(std::string_view rtf, const std::vector<std::string>& options = {});

// The result of a conversion that keeps what it can.
struct RtfBodyResult {
  std::string html;   // always a complete HTML document
  std::string error;  // empty when the conversion was clean, else the reader's message (UTF-8 German)
};

// Converts a stored mail body without options and never raises for a
// conversion error: when the reader still gives up, `html` holds the HTML
// produced up to that point followed by the body's remaining text as plain
// paragraphs, and `error` says why. Only running out of memory passes.
RtfBodyResult RtfToHtmlSalvaged(std::string_view rtf);

}  // namespace nv
