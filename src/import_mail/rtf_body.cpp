#include "import_mail/rtf_body.h"

#include <exception>

#include "convert/rtf_to_html.h"

namespace nv {

namespace {

RtfBody ConvertNormalised(std::string_view rtf) {
  try {
    return {RtfToHtmlString(rtf), {}};
  } catch (const std::exception& e) {
    return {{}, e.what()};
  }
}

}  // namespace

RtfBody ConvertRtfBody(RichEditRoundTrip& richEdit, std::string_view rtf) {
  const std::string normalised = richEdit.Normalise(rtf);
  return ConvertNormalised(normalised);
}

}  // namespace nv
