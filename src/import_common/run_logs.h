#pragma once
// The run's own logs, shared by the invoicing and the mail import. Every value
// of the old data either arrives in the target or is named here: rows the
// database refused, texts cut to their column, rows discarded on purpose,
// references that found nothing, and values that could not be read or could
// not be stored. Each kind has its own UTF-8 file in the run's log folder;
// each run appends a header line (date, time, mode, source, target) to every
// file before anything is written to the target, so a log folder that cannot
// be written stops the run before it starts. A later write error stops it too.
//
// Texts from the old data (table, key, column, value) are windows-1252 and are
// converted here; reasons are the program's own UTF-8 texts.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "db/reject_log.h"
#include "platform/error.h"
#include "platform/tdatetime.h"

namespace nv {

// "Die Protokolldatei %s kann nicht geschrieben werden."
class ELogWrite : public Error {
 public:
  explicit ELogWrite(const std::filesystem::path& file);
};

enum class RunLogKind { Refused, Cut, Discarded, Unresolved, Warning, Count };

// What the summary counts per target (or source) table.
enum class RunCount { Inserted, Updated, Refused, Discarded, Unresolved, Cut, Unreadable, Count };

// Identifies the run in each log's header line.
struct RunLogHeader {
  std::string mode;    // "1", "16", "17"
  std::string source;  // UTF-8, e.g. the old data folders
  std::string target;  // UTF-8, server and database (never a password)
};

// The header of a migration run: the mode, the old data folders (local paths)
// and the target as "server:database" (texts from the settings in
// windows-1252; "embedded" or an empty server gives the database alone).
RunLogHeader MakeRunLogHeader(int mode, const std::vector<std::filesystem::path>& sources,
                              const std::string& server, const std::string& database);

class RunLogs : public RejectSink {
 public:
  // File names in the log folder.
  static const char* FileName(RunLogKind kind);

  // Creates `folder` when missing, opens every log for appending and writes
  // the header line. Raises ELogWrite naming the first file that fails.
  RunLogs(std::filesystem::path folder, const RunLogHeader& header, std::function<TDateTime()> clock = {});
  ~RunLogs() override;
  RunLogs(const RunLogs&) = delete;
  RunLogs& operator=(const RunLogs&) = delete;

  // A text cut to its column's declared width (counted as Cut).
  void Cut(const std::string& table, const std::string& key, const std::string& column, size_t fullLength,
           int width);
  // A source row left out on purpose, e.g. an open item whose document was
  // not imported (counted as Discarded).
  void Discarded(const std::string& table, const std::string& key, const std::string& reason);
  // A reference that found nothing; the row is written without the link or
  // dropped as the step decides (counted as Unresolved).
  void Unresolved(const std::string& table, const std::string& key, const std::string& field,
                  const std::string& value);
  // A value that could not be read from the old table (damaged memo file,
  // date out of range, ...): the record is imported without it (Unreadable).
  void Unreadable(const std::string& table, const std::string& key, const std::string& field,
                  const std::string& reason);
  // Anything else the administrator must know (a value the column cannot
  // hold, a character without windows-1252 equivalent, duplicate source
  // keys, a missing setting). Logged only; callers count what they mean.
  void Warning(const std::string& table, const std::string& key, const std::string& field,
               const std::string& reason);

  // RejectSink: refused rows with every column value, and rows taken.
  void Rejected(const RejectedRow& row) override;
  void Written(const std::string& table, int rows) override;
  // Rows changed by a second pass (not new rows).
  void Updated(const std::string& table, int rows);
  // New and changed rows of one apply. Rows applied inside the running
  // transaction count once it is committed (Committed); rows of a
  // transaction that ends otherwise never count, so the summary shows what
  // is in the database.
  void Applied(const std::string& table, int inserted, int updated, bool committed) override;
  // The running transaction was committed: its applied rows count.
  void Committed();
  // Applied rows still waiting for a commit.
  int64_t Pending() const;
  // Adds to a count without a log line (e.g. rows the summary shows).
  void Count(const std::string& table, RunCount what, int64_t n = 1);

  int64_t CountOf(const std::string& table, RunCount what) const;
  int64_t Total(RunCount what) const;
  // Every table with any count, in name order.
  std::map<std::string, std::array<int64_t, static_cast<size_t>(RunCount::Count)>> PerTable() const;
  // Lines written to a log in this run (header excluded).
  int64_t Entries(RunLogKind kind) const;
  std::filesystem::path PathOf(RunLogKind kind) const;
  // Whether the log under its name is still the file this run wrote to and
  // holds every line written (not deleted, replaced or cut since).
  bool Intact(RunLogKind kind) const;
  // Empty when every log is intact, else why not (German), naming the first
  // log that is not.
  std::string NotIntact() const;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  void Line(RunLogKind kind, const std::string& utf8Line);
  // One entry of several lines, written whole or not at all.
  void Lines(RunLogKind kind, const std::vector<std::string>& utf8Lines);
  std::filesystem::path folder_;
  std::array<std::FILE*, static_cast<size_t>(RunLogKind::Count)> files_{};
  std::array<int64_t, static_cast<size_t>(RunLogKind::Count)> entries_{};
  std::map<std::string, std::array<int64_t, static_cast<size_t>(RunCount::Count)>> counts_;
  std::map<std::string, std::pair<int64_t, int64_t>> pending_;  // inserted, updated
  mutable std::mutex mutex_;
};

}  // namespace nv
