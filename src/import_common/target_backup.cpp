#include "import_common/target_backup.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "db/db_error.h"
#include "db/fb_service.h"
#include "db/provider.h"
#include "db/query.h"
#include "import_common/run_report.h"
#include "platform/date_format.h"
#include "platform/delphi_format.h"

namespace nv {
namespace fs = std::filesystem;

namespace {

// A backup holds the rows without their indexes and without free space: on
// the target's schema a fresh backup took about half the pages' bytes
// (measured on the demo target); the estimate leaves room above that.
constexpr double kBackupShareOfPages = 0.75;
// The bytes between two progress reports: the window and the terminal
// redraw at each.
constexpr int64_t kProgressStep = 256 * 1024;

std::string MegaBytes(int64_t bytes) { return Format("%.1f MB", {static_cast<double>(bytes) / 1e6}); }

// A file that is removed again unless the work that fills it succeeds.
class PartFile {
 public:
  explicit PartFile(fs::path path) : path_(std::move(path)) {}
  ~PartFile() {
    if (!kept_) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  void Keep() { kept_ = true; }

 private:
  fs::path path_;
  bool kept_ = false;
};

void WriteCounts(const fs::path& file, const std::map<std::string, int64_t>& counts) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "# Zeilen je Tabelle der Zieldatenbank vor dem Import (wie im Migrationsbericht: vorher)\n";
  for (const auto& [table, n] : counts) out << table << '\t' << n << '\n';
  out.close();
  if (!out) throw ETargetBackup("Die Zeilenzahlen der Sicherung können nicht nach \"" + file.string() +
                                "\" geschrieben werden.");
}

// The part file becomes the backup, with its counts beside it.
fs::path Complete(const fs::path& part, const fs::path& file, int64_t bytes, const std::map<std::string, int64_t>& counts,
                  PartFile& partGuard, const TransferProgress& progress) {
  if (bytes <= 0) throw ETargetBackup("Die Sicherung der Zieldatenbank hat keine Daten geliefert.");
  WriteCounts(BackupCountsFile(file), counts);
  std::error_code ec;
  fs::rename(part, file, ec);
  if (ec) {
    fs::remove(BackupCountsFile(file), ec);
    throw ETargetBackup("Die Sicherungsdatei \"" + file.string() + "\" kann nicht angelegt werden.");
  }
  partGuard.Keep();
  if (progress) progress(bytes, bytes);
  return file;
}

}  // namespace

std::string TargetBackupFileName(TDateTime when) {
  return "Ziel vor dem Import " + FormatDateTime("yyyy-mm-dd hhnnss", when) + ".fbk";
}

fs::path BackupCountsFile(const fs::path& backup) {
  fs::path counts = backup;
  counts.replace_extension();
  counts += " Zeilen.txt";
  return counts;
}

int64_t EstimateBackupBytes(TRQDBProvider& db) {
  auto q = db.CreateQuery("SELECT MON$PAGES, MON$PAGE_SIZE FROM MON$DATABASE");
  q->Open();
  const int64_t pages = q->GetDataSet().Field(0).AsInteger();
  const int64_t pageSize = q->GetDataSet().Field(1).AsInteger();
  return static_cast<int64_t>(static_cast<double>(pages * pageSize) * kBackupShareOfPages);
}

fs::path BackUpTarget(TRQDBProvider& db, const fs::path& folder, TDateTime when,
                      const std::map<std::string, int64_t>& counts, const TransferProgress& progress) {
  int64_t expected = 0;
  try {
    expected = EstimateBackupBytes(db);
  } catch (const DbError& e) {
    throw ETargetBackup(std::string("Die Sicherung der Zieldatenbank ist fehlgeschlagen:\n") + e.what());
  }
  std::error_code ec;
  const fs::space_info space = fs::space(folder, ec);
  if (!ec && static_cast<int64_t>(space.available) < expected)
    throw ETargetBackup(Format("Im Protokollordner \"%s\" sind nur %s frei; die Sicherung der Zieldatenbank braucht "
                               "etwa %s.",
                               {folder.string(), MegaBytes(static_cast<int64_t>(space.available)), MegaBytes(expected)}));

  // Two runs within one second get files of their own.
  fs::path file = folder / TargetBackupFileName(when);
  for (int n = 2; fs::exists(file) || fs::exists(BackupCountsFile(file)); ++n) {
    std::string name = TargetBackupFileName(when);
    name.insert(name.size() - 4, Format(" (%d)", {n}));
    file = folder / name;
  }
  // The bytes go to a part file that becomes the backup only when the
  // services manager reports the backup complete.
  fs::path part = file;
  part += ".part";
  PartFile partGuard(part);
  fs::remove(part, ec);
  std::unique_ptr<fb::ServiceManager> manager;
  try {
    manager = fb::ServiceManager::For(db.AttachParameters());
  } catch (const DbError& e) {
    throw ETargetBackup(std::string("Die Sicherung der Zieldatenbank ist fehlgeschlagen:\n") + e.what());
  }
  if (manager->InProcess()) {
    // The engine runs in this process: it writes the file itself.
    try {
      manager->BackupToFile(part.string(), [&] {
        const auto size = fs::file_size(part, ec);
        if (progress && !ec) progress(static_cast<int64_t>(size), std::max(expected, static_cast<int64_t>(size)));
      });
    } catch (const DbError& e) {
      throw ETargetBackup(std::string("Die Sicherung der Zieldatenbank ist fehlgeschlagen:\n") + e.what());
    }
    return Complete(part, file, static_cast<int64_t>(fs::file_size(part, ec)), counts, partGuard, progress);
  }
  std::FILE* out = std::fopen(part.c_str(), "wb");
  if (!out) throw ETargetBackup("Die Sicherungsdatei \"" + file.string() + "\" kann nicht angelegt werden.");
  int64_t written = 0, reported = 0;
  try {
    manager->Backup([&](const unsigned char* data, size_t size) {
      if (std::fwrite(data, 1, size, out) != size)
        throw ETargetBackup("Die Sicherungsdatei \"" + file.string() + "\" kann nicht geschrieben werden (Speicherplatz?).");
      written += static_cast<int64_t>(size);
      if (progress && written - reported >= kProgressStep) {
        reported = written;
        progress(written, std::max(expected, written));
      }
    });
  } catch (const DbError& e) {
    std::fclose(out);
    throw ETargetBackup(std::string("Die Sicherung der Zieldatenbank ist fehlgeschlagen:\n") + e.what());
  } catch (...) {
    std::fclose(out);
    throw;
  }
  if (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0 || std::fclose(out) != 0)
    throw ETargetBackup("Die Sicherungsdatei \"" + file.string() + "\" kann nicht geschrieben werden (Speicherplatz?).");
  return Complete(part, file, written, counts, partGuard, progress);
}

int OtherAttachments(TRQDBProvider& db) {
  auto q = db.CreateQuery(
      "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
  q->Open();
  return static_cast<int>(q->GetDataSet().Field(0).AsInteger());
}

std::map<std::string, int64_t> ReadBackupCounts(const fs::path& countsFile) {
  std::map<std::string, int64_t> counts;
  std::ifstream in(countsFile, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    try {
      counts[line.substr(0, tab)] = std::stoll(line.substr(tab + 1));
    } catch (const std::exception&) {
      // a damaged line checks nothing; the tables it names show as missing
    }
  }
  return counts;
}

RestoreResult RestoreTarget(TRQDBProvider& db, const fs::path& backup, const TransferProgress& progress) {
  std::error_code ec;
  if (!fs::is_regular_file(backup, ec))
    throw ETargetBackup("Die Sicherungsdatei \"" + backup.string() + "\" gibt es nicht.");
  const int64_t size = static_cast<int64_t>(fs::file_size(backup, ec));
  bool opened = false;
  try {
    // A fresh attachment: the monitoring tables show the attachments as
    // they were when a transaction first read them.
    db.Close();
    db.Open();
    opened = true;
  } catch (const DbError&) {
    // A target that cannot be opened (gone, damaged) is what the backup is for.
  }
  if (opened) {
    const int others = OtherAttachments(db);
    if (others > 0)
      throw ETargetBackup(Format("Die Zieldatenbank wird gerade von %d anderen Verbindungen benutzt (zum Beispiel von "
                                 "Norvane-Kassero oder Norvane-Postkontor). Bitte beenden Sie diese Programme auf allen "
                                 "Arbeitsplätzen; die Sicherung wurde nicht zurückgeschrieben.",
                                 {others}));
  }
  const fb::AttachParams params = db.AttachParameters();
  db.Close();

  std::FILE* in = std::fopen(backup.c_str(), "rb");
  if (!in) throw ETargetBackup("Die Sicherungsdatei \"" + backup.string() + "\" kann nicht gelesen werden.");
  int64_t read = 0, reported = 0;
  try {
    auto manager = fb::ServiceManager::For(params);
    manager->Restore([&](unsigned char* data, size_t capacity) {
      const size_t n = std::fread(data, 1, capacity, in);
      read += static_cast<int64_t>(n);
      if (progress && (read - reported >= kProgressStep || n == 0)) {
        reported = read;
        progress(read, size);
      }
      return n;
    });
  } catch (const DbError& e) {
    std::fclose(in);
    throw ETargetBackup(std::string("Die Sicherung konnte nicht zurückgeschrieben werden:\n") + e.what());
  }
  std::fclose(in);

  RestoreResult result;
  result.expected = ReadBackupCounts(BackupCountsFile(backup));
  db.Open();
  result.restored = CountTargetTables(db);
  for (const auto& [table, n] : result.expected) {
    const auto it = result.restored.find(table);
    if (it == result.restored.end())
      result.differences.push_back(table + ": fehlt");
    else if (it->second != n)
      result.differences.push_back(Format("%s: %d statt %d", {table, it->second, n}));
  }
  return result;
}

std::string RestoreCommand(const fs::path& backup, const std::string& dbServer, const std::string& dbName,
                           const fs::path& settingsFile) {
  // Quoted for a POSIX shell: inside single quotes only the quote itself needs care.
  const auto quote = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  std::string command = "tk7import --restore " + quote(backup.string());
  if (!dbServer.empty()) command += " --db-server " + quote(dbServer);
  if (!dbName.empty()) command += " --db-name " + quote(dbName);
  if (!settingsFile.empty()) command += " --settings " + quote(settingsFile.string());
  return command;
}

}  // namespace nv
