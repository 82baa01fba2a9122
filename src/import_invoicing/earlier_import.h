#pragma once
// Whether the target already holds what an earlier run imported from the
// same old installation into the tables a run appends to (print forms and
// the mail data): a second run would add them once more. Print forms are
// recognised by the description a run gives them (their old description and
// file name), e-mails by the mark the import puts on them (created and
// changed by "ADM") together with the subject and creation time of one of
// the old installation's first e-mails. Reads only.
#include <cstdint>
#include <filesystem>
#include <string>

namespace nv {

class TRQDBProvider;

struct EarlierImport {
  int64_t forms = 0;   // print forms of this installation in the target
  int64_t emails = 0;  // imported e-mails, when e-mails of this installation are among them
  bool Found() const { return forms > 0 || emails > 0; }
  // "3 Druckformulare und 120 E-Mails"
  std::string Description() const;
};

// `dataDir` holds "Formular.db" (empty: forms not imported), `mailDataDir`
// the mail tables (empty: mail not imported).
EarlierImport FindEarlierImport(TRQDBProvider& db, const std::filesystem::path& dataDir,
                                const std::filesystem::path& mailDataDir);

// The newest backup the runs left in `folder` ("Ziel vor dem Import ...fbk"),
// empty when there is none.
std::filesystem::path NewestTargetBackup(const std::filesystem::path& folder);

}  // namespace nv
