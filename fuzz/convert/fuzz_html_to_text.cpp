// HTML to text on arbitrary bytes, in every charset the detection can pick.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/html_to_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  (void)nv::HtmlToPlainText(html);
  return 0;
}
