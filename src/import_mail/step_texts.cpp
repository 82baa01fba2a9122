// Boilerplates and letter salutations.
#include "import_mail/mail_import.h"

namespace nv {

void TdmMailImport::ImportBoilerplates() {}

void TdmMailImport::ImportSalutations() {}

}  // namespace nv
