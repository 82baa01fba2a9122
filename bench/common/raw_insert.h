#pragma once
// The yardstick of the import benchmarks: rows per second of a minimal loop
// over the raw Firebird OO API (one prepared INSERT of a 20-column row,
// executed again and again, committed every `batch` rows), embedded, on a
// fresh scratch database in `folder`.
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/fb_client.h"

namespace nv::bench {

double RawInsertRate(const std::filesystem::path& folder, int rows, int batch);
// The same loop on a new database created with `p` (a bare path, or a
// server's "host/port:path" with the user and password of `p`; its
// forced-writes choice as `p` says).
// `pageWrites`, when given, receives the pages the engine wrote to the
// database's file during the loop (embedded: the writes a database with
// forced writes waits for).
double RawInsertRateOn(const nv::fb::AttachParams& p, int rows, int batch, uint64_t* pageWrites = nullptr);

// Pages the engine has written to the attachment's database file since the
// database was opened in this process (one count for all its attachments).
uint64_t PageWrites(nv::fb::Attachment& attachment);

// The 20-column table both sides insert into, and the text of one cell.
extern const char* const kBenchTableDdl;
std::string BenchText(int row, int col);

// Creates a scratch database with asynchronous writes and runs `ddl` on it.
std::filesystem::path CreateScratchDatabase(const std::filesystem::path& folder, const char* name,
                                            const std::string& ddl);

// Creates the database `p` describes and runs `ddl` on it.
void CreateDatabase(const nv::fb::AttachParams& p, const std::string& ddl);

// Peak resident memory of this process in MiB.
double PeakMemoryMiB();

}  // namespace nv::bench
