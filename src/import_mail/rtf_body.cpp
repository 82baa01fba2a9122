#include "import_mail/rtf_body.h"

#include "convert/rtf_to_html.h"

namespace nv {

RtfBody ConvertRtfBody(RichEditRoundTrip& richEdit, std::string_view rtf) {
  RtfBodyResult result = RtfToHtmlSalvagedMoving(richEdit.Normalise(rtf));
  return {std::move(result.html), std::move(result.error)};
}

}  // namespace nv
