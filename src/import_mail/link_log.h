#pragma once
// The link log "Log.txt": the references between old e-mails that could not
// be translated into new keys, one fixed-width line each, below a head that
// names the old directories. The log check reads the lines back by position,
// so the widths are part of the format. Lines are windows-1252.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

class TosLogfile;

// The head: "MailDir: ...", "UserDir: ..." (only when not empty), an empty
// line, the title, an empty line, the column titles and a rule of 76 "=".
std::vector<std::string> LinkLogHead(std::string_view mailDir, std::string_view userDir);

// One entry: table name padded to 15, old number right-aligned to 11, field
// name padded to 20, referenced number right-aligned to 11, three blanks
// between; longer values are not cut.
std::string LinkLogEntry(std::string_view tableName, long long oldNumber, std::string_view fieldName,
                         long long referencedNumber);

// Writes the head before the first entry of a run.
class LinkLogWriter {
 public:
  LinkLogWriter(std::string fileName, std::string mailDir, std::string userDir);
  ~LinkLogWriter();
  void Write(std::string_view tableName, long long oldNumber, long long referencedNumber,
             std::string_view fieldName);
  int Entries() const { return entries_; }

 private:
  std::string fileName_, mailDir_, userDir_;
  std::unique_ptr<TosLogfile> log_;
  int entries_ = 0;
};

}  // namespace nv
