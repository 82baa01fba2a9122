#include "engine_memory.h"

namespace nv::bench {

EngineMemory ReadEngineMemory(nv::fb::Attachment& att) {
  EngineMemory m;
  auto tra = att.StartTransaction(true);
  {
    nv::fb::Statement q(att, tra.get(),
                        "SELECT U.MON$MEMORY_USED, U.MON$MEMORY_ALLOCATED, D.MON$PAGE_BUFFERS, D.MON$PAGE_SIZE "
                        "FROM MON$DATABASE D JOIN MON$MEMORY_USAGE U ON U.MON$STAT_ID = D.MON$STAT_ID "
                        "WHERE U.MON$STAT_GROUP = 0");
    auto rs = q.OpenCursor(tra.get());
    if (nv::fb::FetchNext(rs.get(), q.output())) {
      auto& out = q.output();
      m.used = out.Get(0, att.get(), tra.get()).AsInteger();
      m.allocated = out.Get(1, att.get(), tra.get()).AsInteger();
      m.pageBuffers = out.Get(2, att.get(), tra.get()).AsInteger();
      m.pageSize = out.Get(3, att.get(), tra.get()).AsInteger();
      m.read = true;
    }
    nv::fb::Call([&](Firebird::ThrowStatusWrapper* st) { rs->close(st); });
    rs.detach();
  }
  nv::fb::Call([&](Firebird::ThrowStatusWrapper* st) { tra->commit(st); });
  tra.detach();
  return m;
}

}  // namespace nv::bench
