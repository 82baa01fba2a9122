#pragma once
// The embedded database engine's own account of its memory, read through the
// monitoring tables on an attachment of the benchmark's own, so that the
// process's growth can be set beside what the engine holds.
#include <cstdint>

#include "db/fb_client.h"

namespace nv::bench {

struct EngineMemory {
  bool read = false;
  int64_t used = 0;          // bytes in use by the database's pools
  int64_t allocated = 0;     // bytes the engine took from the system for the database
  int64_t pageBuffers = 0;   // configured page cache, in pages
  int64_t pageSize = 0;      // bytes per page
  int64_t PageCacheBytes() const { return pageBuffers * pageSize; }
};

// One snapshot in a transaction of its own: monitoring tables are frozen per
// transaction. Group 0 of the memory usage is the database as a whole.
EngineMemory ReadEngineMemory(nv::fb::Attachment& att);

}  // namespace nv::bench
