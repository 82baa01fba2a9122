// E-mails: the rows of the mail tables, the second pass over their
// references and the root numbers of their folders.
#include "import_mail/mail_import.h"

namespace nv {

void TdmMailImport::ImportMails() {}

}  // namespace nv
