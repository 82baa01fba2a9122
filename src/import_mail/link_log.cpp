#include "import_mail/link_log.h"

#include "platform/cp1252.h"
#include "support/logfile.h"

namespace nv {

namespace {

std::string PadRight(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string PadLeft(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

std::vector<std::string> LinkLogHead(std::string_view mailDir, std::string_view userDir) {
  std::vector<std::string> lines;
  lines.push_back("MailDir: " + std::string(mailDir));
  if (!userDir.empty()) lines.push_back("UserDir: " + std::string(userDir));
  lines.emplace_back();
  lines.push_back(Utf8ToCp1252("Folgende E-Mail-Verknüpfungen konnten nicht gefunden werden."));
  lines.emplace_back();
  lines.push_back("Originaltabelle | " + PadRight("Lfdnr", 11) + " | " + PadRight(Utf8ToCp1252("Verknüpfung"), 20) +
                  " | " + Utf8ToCp1252("Lfdnr der Verknüpfung"));
  lines.push_back(std::string(76, '='));
  return lines;
}

std::string LinkLogEntry(std::string_view tableName, long long oldNumber, std::string_view fieldName,
                         long long referencedNumber) {
  return PadRight(tableName, 15) + "   " + PadLeft(std::to_string(oldNumber), 11) + "   " +
         PadRight(fieldName, 20) + "   " + PadLeft(std::to_string(referencedNumber), 11);
}

LinkLogWriter::LinkLogWriter(std::string fileName, std::string mailDir, std::string userDir)
    : fileName_(std::move(fileName)), mailDir_(std::move(mailDir)), userDir_(std::move(userDir)) {}

LinkLogWriter::~LinkLogWriter() = default;

void LinkLogWriter::Write(std::string_view tableName, long long oldNumber, long long referencedNumber,
                          std::string_view fieldName) {
  if (!log_) {
    log_ = std::make_unique<TosLogfile>(fileName_);
    for (const std::string& line : LinkLogHead(mailDir_, userDir_)) log_->Log(line);
  }
  log_->Log(LinkLogEntry(tableName, oldNumber, fieldName, referencedNumber));
  ++entries_;
}

}  // namespace nv
