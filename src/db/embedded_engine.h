#pragma once
// What the database engine may keep in memory when it runs inside this
// process (a bare file path, no server). A server's settings are its
// administrator's; these entries go only with attachments to a file.
//
// The engine's own default cache is 2048 pages (16 MiB at the target's page
// size of 8192), sized for a server many users share. A migration writes each
// row once and reads back little besides the indexes it is filling, and the
// operating system keeps the file's pages anyway: a cache of 512 pages
// (4 MiB) writes as fast (measured with bench/migration, rows per second
// beside the raw insert loop) and leaves 12 MiB to the rest of the process.
//
// The entries travel as per-database configuration in each attachment; all
// attachments of this process to one file share one cache, which the first
// attachment sizes.
#include <string>

namespace nv::fb {

// Pages of a database file the engine in this process caches.
constexpr int kEmbeddedCachePages = 512;

// The configuration text given with every attachment to a file.
inline std::string EmbeddedEngineConfig() {
  return "DefaultDbCachePages = " + std::to_string(kEmbeddedCachePages);
}

}  // namespace nv::fb
