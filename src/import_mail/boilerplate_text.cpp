#include "import_mail/boilerplate_text.h"

#include <string>

#include "platform/cp1252.h"
#include "platform/windows_paths.h"

namespace nv {

FormattedTextKind FormattedTextKindOf(std::string_view text) {
  if (text.empty()) return FormattedTextKind::Empty;
  const std::string upper = UpperIso8859_1(Trim(text));
  if (upper.rfind("{\\RTF", 0) == 0) return FormattedTextKind::Rtf;
  if (UpperIso8859_1(text).find("<HTML") != std::string::npos) return FormattedTextKind::Html;
  return FormattedTextKind::Plain;
}

}  // namespace nv
