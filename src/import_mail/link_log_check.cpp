#include "import_mail/link_log_check.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "import_mail/mail_import.h"
#include "paradox/table.h"
#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/delphi_format.h"
#include "platform/windows_paths.h"
#include "support/msg_box.h"

namespace nv {
namespace {

constexpr size_t kEntryWidth = 66;
constexpr size_t kTitleKept = 77;
constexpr size_t kGapBeforeResult = 14;
constexpr size_t kTableColumn = 15;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Start and end of the blank-separated fields of a line.
std::vector<std::pair<size_t, size_t>> Fields(std::string_view line) {
  std::vector<std::pair<size_t, size_t>> fields;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) break;
    const size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    fields.emplace_back(start, at);
  }
  return fields;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The text from the 10th character on ("MailDir: " is 9 characters).
std::string FromTenth(const std::string& line) { return line.size() > 9 ? line.substr(9) : std::string(); }

std::vector<std::string> LoadLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

void SaveLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const std::filesystem::path temporary = file.string() + ".neu";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      throw Error("Die Logdatei \"" + file.string() + "\" kann nicht geschrieben werden.");
    }
  }
  // The old content stays whole until the new one is complete.
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) throw Error("Die Logdatei \"" + file.string() + "\" kann nicht geschrieben werden.");
}

}  // namespace

std::string LinkLogEntryPart(std::string_view line) {
  const auto fields = Fields(line);
  std::string part(fields.size() >= 4 ? line.substr(0, fields[3].second) : line.substr(0, kEntryWidth));
  if (part.size() < kEntryWidth) part.append(kEntryWidth - part.size(), ' ');
  return part;
}

int64_t LinkLogReferencedNumber(std::string_view line) {
  const auto fields = Fields(line);
  const std::string text =
      fields.size() >= 4 ? std::string(line.substr(fields[3].first, fields[3].second - fields[3].first)) : "";
  std::string_view digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  } else if (digits.starts_with("$")) {
    digits.remove_prefix(1);
    base = 16;
  }
  bool negative = false;
  if (base == 10 && (digits.starts_with("-") || digits.starts_with("+"))) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  int64_t value = 0;
  bool valid = !digits.empty() && digits.size() <= 18;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) {
      valid = false;
      break;
    }
    value = value * base + digit;
  }
  if (!valid) throw ELinkLogEntryError("'" + Cp1252ToUtf8(text) + "' ist kein gültiger Integerwert");
  return negative ? -value : value;
}

LinkLogHead ReadLinkLogHead(const std::vector<std::string>& lines, const std::string& moduleMailDir,
                            const std::string& moduleUserDir) {
  LinkLogHead head;
  size_t base = 2;
  head.mailDir = lines.at(0);
  if (StartsWithIgnoringCase(lines[0], "MailDir:")) {
    head.mailDir = FromTenth(lines[0]);
    base = 3;
  }
  head.userDir = lines.at(1);
  head.titleIndex = base + 1;
  if (StartsWithIgnoringCase(lines[1], "UserDir:")) {
    head.userDir = FromTenth(lines[1]);
    head.titleIndex = base + 2;
  }
  if (head.mailDir.empty()) head.mailDir = moduleMailDir;
  if (head.userDir.empty()) head.userDir = moduleUserDir;
  return head;
}

struct OriginalFinder::Searched {
  std::string dir;
  std::string file;
  std::unique_ptr<paradox::Table> table;
};

OriginalFinder::OriginalFinder(const std::string& mailDir, const std::string& userDir, Opener open)
    : open_(std::move(open)) {
  for (const char* file : {"MailGesendet.DB", "MailEingang.DB", "MailAusgang.DB"})
    tables_.push_back({mailDir, file, nullptr});
  if (!userDir.empty()) tables_.push_back({userDir, "MailTrash.DB", nullptr});
  // The archives hold originals of references too; they are searched
  // whenever they exist.
  for (const char* file : {"MailGesendetArchiv.DB", "MailEingangArchiv.DB"})
    if (TdmMailImport::SourceExists(mailDir, file)) tables_.push_back({mailDir, file, nullptr});
}

OriginalFinder::~OriginalFinder() = default;

std::vector<std::string> OriginalFinder::SearchedFiles() const {
  std::vector<std::string> files;
  for (const Searched& s : tables_) files.push_back(s.file);
  return files;
}

std::string OriginalFinder::FindOriginal(int64_t number) {
  for (Searched& s : tables_) {
    if (!s.table) {
      s.table = open_(s.dir, s.file);
      s.table->SetIndexName("");
    }
    if (!s.table->FindKey({paradox::FieldValue(number)})) continue;
    std::string file = s.file;
    if (file.size() < kTableColumn) file.append(kTableColumn - file.size(), ' ');
    return "Original-Datensatz wurde gefunden. Tabelle: \"" + file +
           "\"  Benutzer.Nr: " + s.table->FieldByName("Benutzer").AsString();
  }
  return Utf8ToCp1252("Sorry, not found (möglicherweise ist der Original-Datensatz bereits gelöscht worden)");
}

void CheckLinkLogLines(std::vector<std::string>& lines, size_t titleIndex, const std::string& checkTime,
                       const std::function<std::string(int64_t)>& find) {
  if (titleIndex >= lines.size()) return;
  std::string& title = lines[titleIndex];
  title = title.substr(0, std::min(title.size(), kTitleKept)) + " | Check vom " + checkTime;
  if (titleIndex + 1 >= lines.size()) return;
  lines[titleIndex + 1] = std::string(title.size(), '=');
  for (size_t i = titleIndex + 2; i < lines.size(); ++i) {
    int64_t number = 0;
    try {
      number = LinkLogReferencedNumber(lines[i]);
    } catch (const ELinkLogEntryError& e) {
      throw ELinkLogEntryError("Zeile " + std::to_string(i + 1) + ": " + e.what());
    }
    lines[i] = LinkLogEntryPart(lines[i]) + std::string(kGapBeforeResult, ' ') + find(number);
  }
}

void CheckLinkLog(TdmMailImport& module, const std::function<void(const std::filesystem::path&)>& openFile) {
  const std::filesystem::path file = module.LogfileName;
  std::error_code ec;
  if (module.BusyCount.load() >= 1 || file.empty() || !std::filesystem::is_regular_file(file, ec)) return;
  ++module.BusyCount;
  std::exception_ptr failure;
  try {
    std::vector<std::string> lines = LoadLines(file);
    if (lines.size() > 3) {
      const LinkLogHead head = ReadLinkLogHead(lines, module.Pdx().MailDir(), module.Pdx().UserDir());
      OriginalFinder finder(head.mailDir, head.userDir, [&module](const std::string& dir, const std::string& name) {
        return module.OpenSource(dir, name);
      });
      const TDateTime now = Now();
      const std::string checkTime = DateToStr(now) + " " + FormatDateTime(kLongTimeFormat, now);
      CheckLinkLogLines(lines, head.titleIndex, checkTime,
                        [&finder](int64_t number) { return finder.FindOriginal(number); });
      SaveLines(file, lines);
    }
  } catch (const ELinkLogEntryError& e) {
    failure = std::make_exception_ptr(ELinkLogEntryError("Logdatei \"" + file.string() + "\", " + e.what()));
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    MsgBox("Die Überprüfung der Logdatei ist abgeschlossen.", MB_ICONINFORMATION | MB_OK);
    if (openFile) openFile(file);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  --module.BusyCount;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace nv
