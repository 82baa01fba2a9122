#pragma once
// The tables that hang off the documents and the program's settings: open
// items ("Offpos.db", "OffPosBe.db"), payments ("Umsatz.db", "UmsatzBe.db"),
// bookkeeping ("Fibu.db", "Fibuarchiv.db"), tax rates ("StSatz.db"), the two
// single-row settings tables ("Setup.DB", "Setup2.DB") and the print-form
// list ("Formular.db") with its form folder of form and sketch files.
#include <filesystem>

#include "sample_install/generated_data.h"
#include "sample_install/sample_install.h"

namespace nv::sample {

// The small fixture's records, each noted with what it shows.
void WriteSmallLedgerTables(const std::filesystem::path& dataDir, const std::filesystem::path& formDir,
                            SampleReport& report);

// A generated installation: open items and payments for a share of the
// documents, `BookkeepingRecords` and `ArchivedBookkeepingRecords` rows, every
// setting, and one print form per known module and type.
void WriteGeneratedLedgerTables(const std::filesystem::path& dataDir, const std::filesystem::path& formDir,
                                const SampleOptions& options, const Generator& g, SampleReport& report);

}  // namespace nv::sample
