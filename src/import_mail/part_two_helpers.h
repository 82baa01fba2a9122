#pragma once
// Helpers the rule, task, e-mail and text steps share: the customer address
// lookup, the link registry calls, the RTF body conversion with its warning,
// and writing values that may be NULL.
#include <optional>
#include <random>
#include <string>

#include "db/client_data_set.h"
#include "import_mail/mail_import.h"

namespace nv {

// The key of the customer address (ART "K") whose NR equals `number` as
// stored, or 0; an empty number gives 0 without a lookup. Kept in memory or
// asked of the database as the module's UseCache says (customer_addresses.h).
int FindCustomerAddress(TdmMailImport& module, const std::string& number);

// Folders created after the folder step (by rules and e-mails) get their
// root key as well; rows that have one keep it.
void UpdateFolderRoots(TdmMailImport& module);

// One row of the link tables: source record of `sourceType` to target.
void AddLink(TdmMailImport& module, int sourceKey, int sourceType, int targetKey, int targetType);

// HTML of an RTF body; a body the reader refuses still gives its HTML and
// its text, and the reader's message goes to the warning log under table,
// key and column. The RTF is handed over, not copied.
std::string RtfBodyToHtml(TdmMailImport& module, std::string rtf, const std::string& table,
                          const std::string& key, const std::string& column);

// Sets a column to a text, or to NULL when the text is empty.
void SetTextOrNull(TRQClientDataSet& ds, const char* column, const std::string& text);
void SetText(TRQClientDataSet& ds, const char* column, const std::optional<std::string>& text);

// A new GUID in its 36-character form with hyphens, without braces.
std::string NewEventId(std::mt19937_64& random);

// Object type codes of the link tables.
constexpr int kLinkAddress = 10;
constexpr int kLinkTask = 30;
constexpr int kLinkContact = 50;
constexpr int kLinkEMail = 60;

}  // namespace nv
