#pragma once
// The table printed at the end of a headless run: per counter line the
// source records and the records processed with the seconds it took; per
// table the rows inserted, updated, refused, discarded, unresolved, cut and
// the unreadable values; then the logs that hold the details.
#include <cstdio>

#include <vector>

#include "import_invoicing/invoicing_import.h"
#include "import_mail/mail_hand_over.h"

namespace nv {

class RunLogs;

// `mailLines`: the counter lines of the mail import, after the invoicing ones.
void PrintRunSummary(std::FILE* out, const InvoicingImport& engine, const RunLogs& logs,
                     const std::vector<MailCounterLine>& mailLines = {});

}  // namespace nv
