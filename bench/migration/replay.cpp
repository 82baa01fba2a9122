#include "replay.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "raw_insert.h"
#include "target_rows.h"

namespace nv::bench {

using namespace Firebird;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRowsPerCommit = 1000;
constexpr size_t kBlobSegment = 65535;  // the largest segment one put takes

// Where one column sits in a message and how many bytes of it count.
struct Slot {
  unsigned type = 0;  // SQL_* without the null flag
  unsigned length = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

std::vector<Slot> SlotsOf(IMessageMetadata* meta) {
  return nv::fb::Call([&](ThrowStatusWrapper* st) {
    std::vector<Slot> slots(meta->getCount(st));
    for (unsigned i = 0; i < slots.size(); ++i) {
      slots[i].type = meta->getType(st, i) & ~1u;
      slots[i].length = meta->getLength(st, i);
      slots[i].offset = meta->getOffset(st, i);
      slots[i].nullOffset = meta->getNullOffset(st, i);
    }
    return slots;
  });
}


std::string ReadWholeBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
  return nv::fb::Call([&](ThrowStatusWrapper* st) {
    std::string data;
    nv::fb::Ref<IBlob> blob(att->openBlob(st, tra, &id, 0, nullptr));
    std::vector<char> chunk(kBlobSegment);
    for (;;) {
      unsigned got = 0;
      const int rc = blob->getSegment(st, static_cast<unsigned>(chunk.size()), chunk.data(), &got);
      if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT) break;
      data.append(chunk.data(), got);
    }
    blob->close(st);
    blob.detach();
    return data;
  });
}

}  // namespace

// One table as read: its column names and types, and per row the values
// packed one after the other (a null byte, then the bytes that count: a
// text's length and characters, a blob's number in `blobs`, any other
// value's fixed bytes).
struct TableSnapshot {
  std::string name;
  std::vector<std::string> columns;
  std::vector<Slot> slots;  // offsets of the reading statement's message
  std::vector<std::string> rows;
  std::vector<std::string> blobs;
};

struct TargetSnapshot {
  std::vector<TableSnapshot> tables;
};

void TargetSnapshotDeleter::operator()(TargetSnapshot* s) const { delete s; }

TargetSnapshotPtr ReadTarget(const nv::fb::AttachParams& p) {
  TargetSnapshotPtr snapshot(new TargetSnapshot);
  auto att = nv::fb::Attachment::Attach(p);
  auto tra = att->StartTransaction(true);
  for (const auto& name : UserTables(*att, tra.get())) {
    TableSnapshot t;
    t.name = name;
    // Columns in their stored order; computed ones cannot be written.
    {
      nv::fb::Statement q(*att, tra.get(),
                          "SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                          "WHERE RF.RDB$RELATION_NAME = '" + name + "' AND F.RDB$COMPUTED_BLR IS NULL "
                          "ORDER BY RF.RDB$FIELD_POSITION");
      auto rs = q.OpenCursor(tra.get());
      while (nv::fb::FetchNext(rs.get(), q.output())) t.columns.push_back(q.output().Get(0, att->get(), tra.get()).AsString());
    }
    std::string list;
    for (const auto& c : t.columns) list += (list.empty() ? "\"" : ", \"") + c + "\"";
    nv::fb::Statement q(*att, tra.get(), "SELECT " + list + " FROM \"" + name + "\"");
    t.slots = SlotsOf(q.output().meta());
    auto rs = q.OpenCursor(tra.get());
    const unsigned char* msg = q.output().data();
    while (nv::fb::FetchNext(rs.get(), q.output())) {
      std::string row;
      for (const Slot& s : t.slots) {
        const bool null = *reinterpret_cast<const short*>(msg + s.nullOffset) != 0;
        row.push_back(null ? 0 : 1);
        if (null) continue;
        const char* v = reinterpret_cast<const char*>(msg + s.offset);
        if (s.type == SQL_VARYING) {
          unsigned short n = 0;
          std::memcpy(&n, v, 2);
          row.append(v, 2 + static_cast<size_t>(n));
        } else if (s.type == SQL_BLOB) {
          ISC_QUAD id;
          std::memcpy(&id, v, sizeof id);
          const auto number = static_cast<uint32_t>(t.blobs.size());
          t.blobs.push_back(ReadWholeBlob(att->get(), tra.get(), id));
          row.append(reinterpret_cast<const char*>(&number), sizeof number);
        } else {
          row.append(v, s.length);
        }
      }
      t.rows.push_back(std::move(row));
    }
    snapshot->tables.push_back(std::move(t));
  }
  nv::fb::Call([&](ThrowStatusWrapper* st) { tra->commit(st); });
  tra.detach();
  att->Detach();
  return snapshot;
}

std::map<std::string, int64_t> SnapshotRows(const TargetSnapshot& snapshot) {
  std::map<std::string, int64_t> rows;
  for (const auto& t : snapshot.tables) rows[t.name] = static_cast<int64_t>(t.rows.size());
  return rows;
}

ReplayResult Replay(const TargetSnapshot& snapshot, const nv::fb::AttachParams& p, const std::string& schema) {
  CreateDatabase(p, schema);
  ReplayResult r;
  auto att = nv::fb::Attachment::Attach(p);
  const bool embedded = !att->Remote();
  const uint64_t pagesBefore = embedded ? PageWrites(*att) : 0;
  ThrowStatusWrapper st(nv::fb::Master()->getStatus());
  struct Disposer {
    ThrowStatusWrapper& s;
    ~Disposer() { s.dispose(); }
  } disposer{st};
  const auto start = Clock::now();
  try {
    auto tra = att->StartTransaction();
    int sinceCommit = 0;
    for (const TableSnapshot& t : snapshot.tables) {
      if (t.rows.empty()) continue;
      std::string list, marks;
      for (const auto& c : t.columns) {
        list += (list.empty() ? "\"" : ", \"") + c + "\"";
        marks += marks.empty() ? "?" : ", ?";
      }
      nv::fb::Statement insert(*att, tra.get(), "INSERT INTO \"" + t.name + "\" (" + list + ") VALUES (" + marks + ")");
      IMessageMetadata* meta = insert.input().meta();
      const std::vector<Slot> in = SlotsOf(meta);
      if (in.size() != t.slots.size()) throw std::runtime_error("replay: the columns of " + t.name + " differ");
      for (size_t c = 0; c < in.size(); ++c)
        if (in[c].type != t.slots[c].type || in[c].length != t.slots[c].length)
          throw std::runtime_error("replay: column " + t.columns[c] + " of " + t.name + " has another type");
      std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
      for (const std::string& row : t.rows) {
        const char* v = row.data();
        for (const Slot& s : in) {
          short* null = reinterpret_cast<short*>(&buf[s.nullOffset]);
          if (*v++ == 0) {
            *null = -1;
            continue;
          }
          *null = 0;
          unsigned char* out = &buf[s.offset];
          if (s.type == SQL_VARYING) {
            unsigned short n = 0;
            std::memcpy(&n, v, 2);
            std::memcpy(out, v, 2 + static_cast<size_t>(n));
            v += 2 + n;
          } else if (s.type == SQL_BLOB) {
            uint32_t number = 0;
            std::memcpy(&number, v, sizeof number);
            v += sizeof number;
            const std::string& data = t.blobs[number];
            ISC_QUAD id{};
            nv::fb::Ref<IBlob> blob(att->get()->createBlob(&st, tra.get(), &id, 0, nullptr));
            for (size_t pos = 0; pos < data.size(); pos += kBlobSegment) {
              const auto n = static_cast<unsigned>(std::min(kBlobSegment, data.size() - pos));
              blob->putSegment(&st, n, data.data() + pos);
            }
            blob->close(&st);
            blob.detach();
            std::memcpy(out, &id, sizeof id);
            r.blobBytes += data.size();
          } else {
            std::memcpy(out, v, s.length);
            v += s.length;
          }
        }
        insert.get()->execute(&st, tra.get(), meta, buf.data(), nullptr, nullptr);
        ++r.rows;
        if (++sinceCommit == kRowsPerCommit) {
          tra->commit(&st);
          tra.detach();
          ++r.commits;
          tra = att->StartTransaction();
          sinceCommit = 0;
        }
      }
    }
    tra->commit(&st);
    tra.detach();
    ++r.commits;
  } catch (const FbException& e) {
    nv::fb::RaiseStatus(e.getStatus());
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (embedded) r.pageWrites = PageWrites(*att) - pagesBefore;
  att->Detach();
  r.rowsByTable = CountRows(p);
  return r;
}

}  // namespace nv::bench

namespace nv::bench {

bool PrintReplay(const char* what, double migrationSeconds, int64_t migrationRows, const nv::fb::AttachParams& migrated,
                 const nv::fb::AttachParams& replayTarget, const std::string& schema) {
  const std::map<std::string, int64_t> migratedRows = CountRows(migrated);
  const TargetSnapshotPtr snapshot = ReadTarget(migrated);
  const ReplayResult r = Replay(*snapshot, replayTarget, schema);
  std::printf("%-34s %9lld rows %8.2f s %9.0f rows/s %7llu commits %8llu page writes, %.1f MB of blobs\n", what,
              static_cast<long long>(r.rows), r.seconds, r.seconds > 0 ? r.rows / r.seconds : 0.0,
              static_cast<unsigned long long>(r.commits), static_cast<unsigned long long>(r.pageWrites),
              r.blobBytes / 1e6);
  std::vector<std::string> differing;
  for (const auto& [table, rows] : migratedRows) {
    const auto it = r.rowsByTable.find(table);
    if (it == r.rowsByTable.end() || it->second != rows) differing.push_back(table);
  }
  for (const auto& [table, rows] : r.rowsByTable)
    if (!migratedRows.count(table) && rows != 0) differing.push_back(table);
  const bool same = differing.empty() && TotalRows(r.rowsByTable) == migrationRows;
  std::printf("=> replay / migration: %.2f (%.2f s of %.2f s); replay rows per table %s the migration's",
              migrationSeconds > 0 ? r.seconds / migrationSeconds : 0.0, r.seconds, migrationSeconds,
              same ? "equal" : "DIFFER FROM");
  for (const auto& t : differing) std::printf(" %s", t.c_str());
  std::printf("\n");
  std::fflush(stdout);
  return same;
}

}  // namespace nv::bench
