// Mail rules and tasks.
#include "import_mail/mail_import.h"

namespace nv {

void TdmMailImport::ImportMailRules() {}

void TdmMailImport::ImportTasks() {}

}  // namespace nv
