#pragma once
// Which form the formatted text of an old text module has. The new product
// keeps HTML only, so RTF is converted, HTML kept and plain text wrapped into
// a page; the first rule that applies decides.
#include <string_view>

namespace nv {

enum class FormattedTextKind { Empty, Rtf, Html, Plain };

// Empty: nothing to store. Rtf: the trimmed text begins with "{\rtf". Html:
// the text contains "<HTML" anywhere. Letter case is ignored.
FormattedTextKind FormattedTextKindOf(std::string_view text);

}  // namespace nv
