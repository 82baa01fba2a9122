#include "import_mail/mail_body.h"

#include <chrono>
#include <ctime>
#include <exception>

#include "convert/html_to_text.h"
#include "import_mail/rtf_body.h"
#include "platform/ini_file.h"

namespace nv {

namespace {

// Processor time of the calling thread: on a busy machine the wall time of
// a conversion says more about the other processes than about it.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Only the conversions themselves are timed.
template <class Convert>
auto Timed(MailBody& body, Convert convert) {
  const auto started = std::chrono::steady_clock::now();
  const double cpuStarted = ThreadCpuSeconds();
  auto result = convert();
  body.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  body.cpuSeconds += ThreadCpuSeconds() - cpuStarted;
  return result;
}

}  // namespace

size_t MailBody::Bytes() const {
  return sizeof(MailBody) + (text ? text->size() : 0) + (alternative ? alternative->size() : 0) +
         (format ? format->size() : 0) + rtfError.size() + alternativeError.size();
}

void AddPlainTextPart(MailBody& body) {
  body.alternativeTried = true;
  if (!body.text) return;
  try {
    std::string alternative = Timed(body, [&] { return HtmlToPlainText(*body.text); });
    if (!alternative.empty()) body.alternative = std::move(alternative);
  } catch (const std::exception& e) {
    body.alternativeError = e.what();
  }
}

MailBody ConvertMailBody(RichEditRoundTrip& richEdit, const std::optional<std::string>& format,
                         std::optional<std::string> text, bool plainTextPart) {
  MailBody body;
  body.sourceBytes = text ? static_cast<int64_t>(text->size()) : 0;
  if (NamesEqualIgnoringCase(format.value_or(std::string()), "RTF")) {
    if (!text || text->empty()) {
      body.format = "TXT";
      body.setText = false;
      return body;
    }
    body.format = "HTM";
    RtfBody html = Timed(body, [&] { return ConvertRtfBody(richEdit, std::move(*text)); });
    body.rtfError = std::move(html.error);
    text = std::move(html.html);
  } else {
    body.format = format;
  }
  body.text = std::move(text);
  // The plain-text part is derived; a failure leaves it empty. (Where the
  // column cuts another format to "HTM", the row's writer adds it.)
  if (plainTextPart && body.text && body.format && NamesEqualIgnoringCase(*body.format, "HTM")) AddPlainTextPart(body);
  return body;
}

}  // namespace nv
