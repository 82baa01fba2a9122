// The RTF reader and HTML writer on arbitrary input: only the converter's own
// errors may leave it, the salvaging entry point raises nothing at all, and
// the output stays proportional to the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/rtf_to_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string rtf(reinterpret_cast<const char*>(data), size);
  // The first byte picks the options, so that the cleaning runs too.
  std::vector<std::string> options;
  if (size > 0 && (data[0] & 1)) options.push_back("optimize");
  if (size > 0 && (data[0] & 2)) options.push_back("noFonts");
  if (size > 0 && (data[0] & 4)) options.push_back("onlyDefiniteOpt");
  try {
    const std::string html = nv::RtfToHtmlString(rtf, options);
    if (html.size() > 4096 + 256 * size) std::abort();
  } catch (const nv::ERtfToHtml&) {
  }
  const nv::RtfBodyResult body = nv::RtfToHtmlSalvaged(rtf);
  if (body.html.size() > 4096 + 256 * size) std::abort();
  if (body.html.find("</HTML>") == std::string::npos) std::abort();
  return 0;
}
