#include "import_mail/rtf_body.h"

#include "convert/rtf_to_html.h"

namespace nv {

RtfBody ConvertRtfBody(RichEditRoundTrip& richEdit, std::string rtf) {
  RtfBodyResult result = RtfToHtmlSalvagedMoving(richEdit.Normalise(std::move(rtf)));
  return {std::move(result.html), std::move(result.error)};
}

}  // namespace nv
