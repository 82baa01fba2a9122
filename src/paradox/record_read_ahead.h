#pragma once
// Values derived from a table's records, worked out on a thread of its own
// ahead of a consumer that scans the same table in the table's own order.
//
// Each reader opens a Table of its own on the same file, scans it in the
// chain's order and hands `prepare`'s value for each of its records, with
// the record's place in the scan, through a bounded queue of its own. The consumer still
// reads every record from its own table as before and takes, per record,
// the value prepared for that place; where the reader has none (it declined
// the record, met an error, or stopped), the consumer works the value out
// itself, so what it does with a record never depends on the reader. The
// consumer should check that a value belongs to its record (prepare a key
// along with it): both tables read the same file, but nothing locks it.
//
// `prepare` runs on a reader's thread: it may touch only the record and
// what it owns. It returns none to decline a record, and may raise to end
// its reader; the consumer then prepares every later record of that reader
// itself.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "paradox/read_ahead_queue.h"
#include "paradox/table.h"

namespace nv::paradox {

template <class T>
class RecordReadAhead {
 public:
  // A reader's own table, opened on the reader's thread.
  using Open = std::function<std::unique_ptr<Table>()>;
  using Prepare = std::function<std::optional<T>(Table& table)>;
  // Gives each reader its own `prepare`, with whatever state it keeps.
  using MakePrepare = std::function<Prepare()>;
  // Bytes a prepared value holds, for the queues' bound.
  using Size = std::function<size_t(const T& value)>;

  // Per reader: enough to keep it busy while the consumer writes; more
  // would only hold memory.
  static constexpr size_t kMaxItems = 64;
  static constexpr size_t kMaxBytes = 2u << 20;

  // `readers` threads share the records by place (reader k takes the places
  // k, k + readers, ...), each scanning the table on its own: where the
  // consumer waits for the values, the waiting core prepares them too.
  RecordReadAhead(Open open, MakePrepare makePrepare, Size size, int readers = 1)
      : open_(std::move(open)), makePrepare_(std::move(makePrepare)), size_(std::move(size)) {
    const int n = readers < 1 ? 1 : readers;
    lanes_.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) lanes_.push_back(std::make_unique<Lane>());
    for (int k = 0; k < n; ++k) lanes_[static_cast<size_t>(k)]->thread = std::thread([this, k, n] { Read(k, n); });
  }
  // Stops the readers (a record one is preparing is finished first) and waits for them.
  ~RecordReadAhead() {
    for (auto& lane : lanes_) lane->queue.Cancel();
    for (auto& lane : lanes_) lane->thread.join();
  }
  RecordReadAhead(const RecordReadAhead&) = delete;
  RecordReadAhead& operator=(const RecordReadAhead&) = delete;

  // The value prepared for the record at place `ordinal` of the scan
  // (0 the first), taken over; none where the readers have none. Places
  // must be asked in ascending order; places skipped are dropped.
  std::optional<T> Take(int64_t ordinal) {
    if (ordinal < 0) return std::nullopt;
    Lane& lane = *lanes_[static_cast<size_t>(ordinal % static_cast<int64_t>(lanes_.size()))];
    while (!lane.ended && (!lane.held || lane.held->first < ordinal)) {
      lane.held = lane.queue.Pop();
      if (!lane.held) lane.ended = true;
    }
    if (!lane.held || lane.held->first != ordinal) return std::nullopt;
    std::optional<T> value = std::move(lane.held->second);
    lane.held.reset();
    return value;
  }

 private:
  using Item = std::pair<int64_t, std::optional<T>>;
  struct Lane {
    ReadAheadQueue<Item> queue{kMaxItems, kMaxBytes};
    std::optional<Item> held;
    bool ended = false;
    std::thread thread;
  };

  void Read(int k, int n) {
    Lane& lane = *lanes_[static_cast<size_t>(k)];
    try {
      Prepare prepare = makePrepare_();
      std::unique_ptr<Table> table = open_();
      int64_t ordinal = 0;
      for (table->First(); !table->Eof(); table->Next(), ++ordinal) {
        if (ordinal % n != k) continue;
        std::optional<T> value = prepare(*table);
        const size_t bytes = value ? size_(*value) : 0;
        if (!lane.queue.Push(Item(ordinal, std::move(value)), bytes)) return;
      }
    } catch (...) {
      // The consumer meets whatever this was itself, or prepares the rest.
    }
    lane.queue.Finish();
  }

  Open open_;
  MakePrepare makePrepare_;
  Size size_;
  // Each lane is complete before its thread starts.
  std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace nv::paradox
