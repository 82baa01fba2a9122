// The link log ("Log.txt") as its check reads it: the head, the title and
// rule lines and every entry, each entry's referenced number searched in a
// small old mail table the way the check searches the real ones. A log the
// check accepts must, saved and checked again, give the same entries (an
// earlier check's result is dropped). No input may crash, hang or read out
// of bounds; a broken entry is an ELinkLogEntryError naming it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz_files.h"
#include "import_mail/link_log_lines.h"
#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "paradox/table_writer.h"

namespace {

using namespace nv;

paradox::Table& MailTable() {
  static const std::unique_ptr<paradox::Table> table = [] {
    const auto dir = fuzz::PrivateDir("nv_fuzz_link_log");
    {
      paradox::TableWriter w(dir, "MailGesendet.DB",
                             {{"LfdNr", paradox::FieldType::Long},
                              {"Benutzer", paradox::FieldType::Short},
                              {"Betreff", paradox::FieldType::Alpha, 20}},
                             {.primaryKeyFields = 1});
      for (int n : {-7, 0, 1, 15, 16, 255, 4711, 65537, 2147483647})
        w.Append({n, n % 300, "Betreff " + std::to_string(n)});
      w.Close();
    }
    auto t = std::make_unique<paradox::Table>(dir, "MailGesendet.DB");
    t->SetIndexName("");
    return t;
  }();
  return *table;
}

std::string Find(int64_t number) {
  paradox::Table& t = MailTable();
  if (!t.FindKey({paradox::FieldValue(number)})) return "nicht gefunden";
  return "gefunden " + t.FieldByName("Benutzer").AsString();
}

// The entries of a checked log: everything after the rule line.
std::vector<std::string> Entries(const std::vector<std::string>& lines, size_t titleIndex) {
  if (titleIndex + 2 >= lines.size()) return {};
  return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(titleIndex + 2), lines.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = SplitLinkLogLines(text);
  for (const std::string& line : lines) {
    (void)LinkLogEntryPart(line);
    try {
      (void)Find(LinkLogReferencedNumber(line));
    } catch (const ELinkLogEntryError&) {
    }
  }
  if (lines.size() <= 3) return 0;
  const LinkLogHead head = ReadLinkLogHead(lines, "/alt/mail", "/alt/benutzer");
  try {
    CheckLinkLogLines(lines, head.titleIndex, "14.12.2026 01:02:03", Find);
  } catch (const ELinkLogEntryError&) {
    return 0;
  }
  const std::vector<std::string> first = Entries(lines, head.titleIndex);
  std::vector<std::string> again = SplitLinkLogLines(JoinLinkLogLines(lines));
  if (again.size() != lines.size()) fuzz::Fail("a saved log reads back with other lines");
  const LinkLogHead head2 = ReadLinkLogHead(again, "/alt/mail", "/alt/benutzer");
  if (head2.titleIndex != head.titleIndex) fuzz::Fail("a checked log's head reads differently");
  try {
    CheckLinkLogLines(again, head2.titleIndex, "14.12.2026 01:02:04", Find);
  } catch (const ELinkLogEntryError&) {
    fuzz::Fail("a checked log cannot be checked again");
  }
  if (Entries(again, head2.titleIndex) != first) fuzz::Fail("a second check changes the entries");
  return 0;
}
