// Address lists and header values on arbitrary text: no errors at all, and
// formatting a parsed list and parsing it again must not fail either.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/email_address.h"
#include "convert/header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nv::TosEMailAddressList list;
  list.AllowDuplicates = size % 2 == 0;
  list.Parse(text);
  const std::string formatted = list.Format(1);
  for (int i = 0; i < list.Count(); ++i) (void)list.Items(i).DisplayText();
  list.Parse(formatted);
  (void)list.Format(1);
  (void)nv::GetHeaderValue(text, "Message-Id");
  nv::TosHeaders headers;
  headers.SetText(text);
  (void)headers.Text();
  return 0;
}
