#pragma once
// The table printed at the end of a headless run: per counter line the
// source records and the records processed with the seconds it took, and per
// target table the rows written and refused.
#include <cstdio>

#include "import_invoicing/invoicing_import.h"

namespace nv {

class RejectLogFile;

void PrintRunSummary(std::FILE* out, const InvoicingImport& engine, const RejectLogFile& applied);

}  // namespace nv
