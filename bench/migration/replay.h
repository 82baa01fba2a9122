#pragma once
// The yardstick of the whole migration: writing its own result again. Every
// user table of a migrated target is read into memory (blobs included); then,
// timed, exactly those rows go into an empty target of the same schema by the
// simplest efficient loop: per table one prepared INSERT with every column,
// blobs created in segments of 64 KiB, a commit every 1,000 rows. Replay
// seconds beside migration seconds say how close the migration comes to
// "just writing its result": reading, converting, lookups and second passes
// are what the difference costs.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "db/fb_client.h"

namespace nv::bench {

struct TargetSnapshot;
struct TargetSnapshotDeleter {
  void operator()(TargetSnapshot* s) const;
};
using TargetSnapshotPtr = std::unique_ptr<TargetSnapshot, TargetSnapshotDeleter>;

// Every user table's rows of the database, held in memory.
TargetSnapshotPtr ReadTarget(const nv::fb::AttachParams& p);

struct ReplayResult {
  double seconds = 0;
  int64_t rows = 0;
  uint64_t blobBytes = 0;
  uint64_t commits = 0;
  uint64_t pageWrites = 0;  // embedded only: pages written to the file during the loop
  std::map<std::string, int64_t> rowsByTable;  // as counted in the target afterwards
};

// Creates the database `p` describes with `schema` (untimed) and writes the
// snapshot's rows into it (timed).
ReplayResult Replay(const TargetSnapshot& snapshot, const nv::fb::AttachParams& p, const std::string& schema);

// The snapshot's rows per table, to compare with what the replay wrote.
std::map<std::string, int64_t> SnapshotRows(const TargetSnapshot& snapshot);

}  // namespace nv::bench

namespace nv::bench {

// Reads the target `migrated` that a migration of `migrationSeconds` wrote
// `migrationRows` rows into, replays it into the new database `replayTarget`
// and prints the replay beside the migration, labelled `what`; false when
// the replay's rows per table differ from the migration's.
bool PrintReplay(const char* what, double migrationSeconds, int64_t migrationRows, const nv::fb::AttachParams& migrated,
                 const nv::fb::AttachParams& replayTarget, const std::string& schema);

}  // namespace nv::bench
