#pragma once
// The import mode: which of the two migrations the user chose on page 1.
// It is the sum of the values the two check boxes carry and is tested for
// exactly these values everywhere.

namespace nv {

constexpr int kModeNone = 0;
constexpr int kModeInvoicing = 1;  // cbxNKImport: Top-Kassero 7.0 only
constexpr int kModeMail = 16;      // cbxPkImport: Norvane Postkontor 2.0 only
constexpr int kModeBoth = 17;

inline int ImportModeFromChecks(bool invoicingChecked, bool mailChecked) {
  return (invoicingChecked ? kModeInvoicing : 0) + (mailChecked ? kModeMail : 0);
}

inline bool IsValidImportMode(int mode) {
  return mode == kModeInvoicing || mode == kModeMail || mode == kModeBoth;
}
inline bool MailMigrationChosen(int mode) { return mode == kModeMail || mode == kModeBoth; }
inline bool InvoicingMigrationChosen(int mode) { return mode == kModeInvoicing || mode == kModeBoth; }

}  // namespace nv
