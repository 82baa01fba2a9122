#include "import_mail/part_two_helpers.h"

#include <cstdio>
#include <random>

#include "import_common/run_logs.h"
#include "import_mail/part_two_state.h"
#include "platform/cp1252.h"

namespace nv {

int FindCustomerAddress(TdmMailImport& module, const std::string& number) {
  if (number.empty()) return 0;
  PartTwoState& state = module.PartTwo();
  if (!state.customerAddresses) state.customerAddresses = std::make_unique<CustomerAddresses>(module, module.UseCache);
  return state.customerAddresses->Find(number);
}

void UpdateFolderRoots(TdmMailImport& module) {
  module.ExecImportSQL(0,
                       "UPDATE MAILBAUM M\r\nSET M.STAMMLFDNR = (SELECT P.iParentLfdnr FROM PRC_MAILBAUM_STAMM(M.LFDNR) P)"
                       "\r\nWHERE M.STAMMLFDNR IS NULL");
}

void AddLink(TdmMailImport& module, int sourceKey, int sourceType, int targetKey, int targetType) {
  IosPkLinker& linker = module.Linker();
  linker.SetSourceLfdnr(sourceKey);
  linker.SetSourceType(sourceType);
  linker.SetTargetLfdnr(targetKey);
  linker.SetTargetType(targetType);
  linker.SetText("");
  linker.Add();
}

std::string RtfBodyToHtml(TdmMailImport& module, std::string rtf, const std::string& table,
                          const std::string& key, const std::string& column) {
  RtfBody body = ConvertRtfBody(*module.PartTwo().richEdit, std::move(rtf));
  if (!body.error.empty() && module.Logs())
    module.Logs()->Warning(table, key, column,
                           "RTF nicht vollständig lesbar, Rest als Text übernommen: " + body.error);
  return std::move(body.html);
}

void SetTextOrNull(TRQClientDataSet& ds, const char* column, const std::string& text) {
  if (text.empty())
    ds.FieldByName(column).Clear();
  else
    ds.FieldByName(column).SetAsString(text);
}

void SetText(TRQClientDataSet& ds, const char* column, const std::optional<std::string>& text) {
  if (text)
    ds.FieldByName(column).SetAsString(*text);
  else
    ds.FieldByName(column).Clear();
}

std::string NewEventId(std::mt19937_64& random) {
  const uint64_t a = random(), b = random();
  // Version 4, variant 1.
  const uint64_t hi = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  const uint64_t lo = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

}  // namespace nv
