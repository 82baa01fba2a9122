#pragma once
// An e-mail's body as the new product stores it (FORMAT, TEXT, TEXTALTERN),
// worked out from the old row's Format and Text alone, so that it can be
// worked out ahead of the row on another thread: RTF becomes HTML, and HTML
// bodies of every table but the outbox get their plain-text part. What could
// not be converted is carried along as messages for the row's warnings.
#include <cstdint>
#include <optional>
#include <string>

namespace nv {

class RichEditRoundTrip;

struct MailBody {
  std::optional<std::string> format;  // FORMAT
  // False for an RTF e-mail without text: TEXT and TEXTALTERN stay as they are.
  bool setText = true;
  std::optional<std::string> text;  // TEXT
  // The plain-text part, worked out where FORMAT is "HTM": none for an empty one.
  bool alternativeTried = false;
  std::optional<std::string> alternative;
  std::string rtfError;          // the RTF reader's message; the rest became text
  std::string alternativeError;  // why there is no plain-text part
  // The old body's bytes, and the time its conversions took (wall clock and
  // the converting thread's processor time).
  int64_t sourceBytes = 0;
  double seconds = 0, cpuSeconds = 0;
  // Bytes held, for bounding what is converted ahead.
  size_t Bytes() const;
};

// `plainTextPart`: whether an HTML body gets its plain-text part (not in the outbox).
MailBody ConvertMailBody(RichEditRoundTrip& richEdit, const std::optional<std::string>& format,
                         std::optional<std::string> text, bool plainTextPart);
// The plain-text part of an HTML body into `body` (its time included).
void AddPlainTextPart(MailBody& body);

}  // namespace nv
