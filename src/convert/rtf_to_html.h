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
// Limits never stop a conversion: a style number above 300, fonts beyond
// the 201 slots of the font table and colour references without a colour
// table are not applied, and the conversion goes on. Errors (all
// ERtfToHtml, see rtf_errors.h): ERtfConvertError for a bad \' escape or
// groups nested too deeply, ERtfFileError for files that cannot be read or
// written. The HTML written up to the error is finished first.
//
// Text arrives whole: \uN and escapes in other code pages (\ansicpgN,
// \fcharsetN, \cpgN) give the windows-1252 byte of the character, or a
// numeric entity "&#N;" when windows-1252 lacks it; long lines are cut only
// at blanks, where a line end shows the same in a browser.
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
// The same, taking over the RTF text instead of copying it.
RtfBodyResult RtfToHtmlSalvagedMoving(std::string rtf);

}  // namespace nv
