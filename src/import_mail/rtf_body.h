#pragma once
// Bodies the old mail product stored as RTF become HTML for the new one. The
// old product first let the operating system's rich-edit control load and
// save the RTF, which normalised it; here that step is an interface whose
// standard implementation passes the RTF on unchanged. The conversion runs
// in memory and never raises: a body the RTF reader refuses gives the HTML
// written up to that point and the rest of the text as plain paragraphs,
// together with the reader's message, so that the
// e-mail is still written and the message can be logged.
#include <string>
#include <string_view>

namespace nv {

class RichEditRoundTrip {
 public:
  virtual ~RichEditRoundTrip() = default;
  // The RTF as the rich-edit control would save it again; the body is
  // handed over, not copied.
  virtual std::string Normalise(std::string rtf) = 0;
};

// Without a rich-edit control the stored RTF goes to the converter as it is.
class PassThroughRichEdit final : public RichEditRoundTrip {
 public:
  std::string Normalise(std::string rtf) override { return rtf; }
};

struct RtfBody {
  std::string html;   // windows-1252 HTML, possibly cut short by an error
  std::string error;  // the reader's message; empty when the conversion succeeded
};

RtfBody ConvertRtfBody(RichEditRoundTrip& richEdit, std::string rtf);

}  // namespace nv
