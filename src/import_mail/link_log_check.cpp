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

constexpr size_t kTableColumn = 15;

std::vector<std::string> LoadLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return SplitLinkLogLines(text.str());
}

void SaveLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  const std::string text = JoinLinkLogLines(lines);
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
