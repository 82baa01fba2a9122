#pragma once
// The way back from a run: before the first write, the target is backed up
// through the database's services manager into the run's log folder, beside
// the table counts the run's report records as "before"; a restore puts that
// backup back over the target and checks the restored counts against them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/tdatetime.h"

namespace nv {

class TRQDBProvider;

// A backup or restore that failed; the text says why, in German.
class ETargetBackup : public Error {
 public:
  using Error::Error;
};

// "Ziel vor dem Import 2026-12-14 013005.fbk"
std::string TargetBackupFileName(TDateTime when);
// The file of table counts beside a backup: "... .fbk" -> "... Zeilen.txt".
std::filesystem::path BackupCountsFile(const std::filesystem::path& backup);

// What a backup of the target is expected to take on disk: the pages the
// database uses, less the share indexes and free space take (a backup holds
// neither).
int64_t EstimateBackupBytes(TRQDBProvider& db);

// Called as the bytes go: written (or read) so far, and the total expected.
using TransferProgress = std::function<void(int64_t done, int64_t expected)>;

// Backs the target `db` connects to up into `folder` as
// TargetBackupFileName(when) and writes `counts` (the target's table counts
// before the run) beside it. Checks the folder's free space first. A backup
// that fails leaves no file and raises ETargetBackup naming the reason.
std::filesystem::path BackUpTarget(TRQDBProvider& db, const std::filesystem::path& folder, TDateTime when,
                                   const std::map<std::string, int64_t>& counts, const TransferProgress& progress);

// Attachments to the target other than `db`'s own (the new products, another
// import); only those of the same login show to a login without admin rights.
int OtherAttachments(TRQDBProvider& db);

struct RestoreResult {
  std::map<std::string, int64_t> expected;  // from the counts file; empty when it is missing
  std::map<std::string, int64_t> restored;  // counted after the restore
  // "TABLE: 12 statt 10" per recorded table whose count differs, "TABLE: fehlt"
  // per recorded table the target lacks.
  std::vector<std::string> differences;
  bool CountsChecked() const { return !expected.empty(); }
};

// Restores `backup` over the target `db` connects to (replacing it) and
// counts its tables. Refuses (ETargetBackup) while other attachments use the
// target. `db` is closed for the restore and left open afterwards.
RestoreResult RestoreTarget(TRQDBProvider& db, const std::filesystem::path& backup, const TransferProgress& progress);

std::map<std::string, int64_t> ReadBackupCounts(const std::filesystem::path& countsFile);

// The command line that restores `backup` over the target a run used:
// tk7import --restore "FILE" --db-server "S" --db-name "N" --settings "F".
std::string RestoreCommand(const std::filesystem::path& backup, const std::string& dbServer,
                           const std::string& dbName, const std::filesystem::path& settingsFile);

}  // namespace nv
