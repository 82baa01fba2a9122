#pragma once
// The table printed at the end of a headless run: per counter line the
// source records and the records processed with the seconds it took; per
// table the rows inserted, updated, refused, discarded, unresolved, cut and
// the unreadable values; then the logs that hold the details.
#include <cstdio>

#include "import_invoicing/invoicing_import.h"

namespace nv {

class RunLogs;

void PrintRunSummary(std::FILE* out, const InvoicingImport& engine, const RunLogs& logs);

}  // namespace nv
