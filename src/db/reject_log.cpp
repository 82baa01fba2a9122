#include "db/reject_log.h"

#include "platform/cp1252.h"

namespace nv {

std::string DescribeRowKey(const RejectedRow& row) {
  // A number stored right-aligned is named without its blanks.
  if (const size_t b = row.key.find_first_not_of(' '); b != std::string::npos) {
    std::string out = row.key.substr(b, row.key.find_last_not_of(' ') - b + 1);
    for (const auto& [name, value] : row.columns)
      if (name == "LFDNR") out += ", LFDNR=" + value;
    return out;
  }
  static const char* const kKeyColumns[] = {"LFDNR", "NR", "ARTIKELNR", "AUFTRAGNR", "KURZBEZ"};
  std::string out;
  for (const char* key : kKeyColumns) {
    for (const auto& [name, value] : row.columns) {
      if (name != key) continue;
      if (!out.empty()) out += ", ";
      out += name + "=" + value;
    }
  }
  return out;
}

void RejectLogFile::Rejected(const RejectedRow& row) {
  std::lock_guard lock(mutex_);
  ++perTable_[row.table];
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  if (!out) return;  // the count still reaches the summary
  std::string message = Utf8ToCp1252(row.message);
  for (char& c : message)
    if (c == '\r' || c == '\n') c = ' ';
  out << "Abgewiesen: " << row.table << " (" << DescribeRowKey(row) << "): " << message << "\r\n";
  for (const auto& [name, value] : row.columns) out << "  " << name << " = " << value << "\r\n";
}

void RejectLogFile::Written(const std::string& table, int rows) {
  std::lock_guard lock(mutex_);
  written_[table] += rows;
}

int RejectLogFile::Total() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& [table, count] : perTable_) n += count;
  return n;
}

}  // namespace nv
