#pragma once
// Errors of the RTF to HTML converter. In every case the HTML written so far
// is finished (open tags and lists closed, frame tail written) before the
// error leaves the converter.
#include <string>

#include "platform/error.h"

namespace nv {

class ERtfToHtml : public Error {
 public:
  using Error::Error;
};

// Malformed input: an escape \' without two hexadecimal digits, groups nested
// deeper than the converter follows.
class ERtfConvertError : public ERtfToHtml {
 public:
  using ERtfToHtml::ERtfToHtml;
};

// More fonts than the font table holds, or a style number above 300. The
// converter no longer raises it (such entries are not applied); the type
// stays for callers that name it.
class ERtfRangeError : public ERtfToHtml {
 public:
  using ERtfToHtml::ERtfToHtml;
};

// A colour reference in a document without a colour table. No longer raised:
// such a reference applies no colour.
class ERtfListIndexError : public ERtfToHtml {
 public:
  using ERtfToHtml::ERtfToHtml;
};

// The input file cannot be opened or read, or the output cannot be written.
class ERtfFileError : public ERtfToHtml {
 public:
  using ERtfToHtml::ERtfToHtml;
};

}  // namespace nv
