#include "convert/rtf_format.h"

namespace nv {

void ResetFormat(Tr2hFormat& f, Tr2hReset scope) {
  if (scope != Tr2hReset::Par) {
    f.Hidden = f.Caps = f.Bold = f.Italic = f.Underline = false;
    f.Superscript = f.Subscript = f.Strike = false;
    f.FontNumber = -1;
    f.TextFont = -1;
    f.Color = "none";
    f.FontSize = -1;
  }
  if (scope != Tr2hReset::Text) {
    f.AlignRight = false;
    f.AlignCenter = false;
  }
}

bool FormatsDiffer(const Tr2hFormat& a, const Tr2hFormat& b) {
  return a.Hidden != b.Hidden || a.Bold != b.Bold || a.Italic != b.Italic ||
         a.Underline != b.Underline || a.Superscript != b.Superscript ||
         a.Subscript != b.Subscript || a.Strike != b.Strike || a.FontNumber != b.FontNumber ||
         a.Color != b.Color || a.FontSize != b.FontSize || a.AlignRight != b.AlignRight ||
         a.AlignCenter != b.AlignCenter;
}

}  // namespace nv
