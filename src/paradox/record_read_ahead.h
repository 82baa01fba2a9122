#pragma once
// Values derived from a table's records, worked out on a thread of its own
// ahead of a consumer that scans the same table in the table's own order.
//
// The reader opens a Table of its own on the same file, scans it in the
// chain's order and hands `prepare`'s value for each record, with the
// record's place in the scan, through a bounded queue. The consumer still
// reads every record from its own table as before and takes, per record,
// the value prepared for that place; where the reader has none (it declined
// the record, met an error, or stopped), the consumer works the value out
// itself, so what it does with a record never depends on the reader. The
// consumer should check that a value belongs to its record (prepare a key
// along with it): both tables read the same file, but nothing locks it.
//
// `prepare` runs on the reader's thread: it may touch only the record and
// what it owns. It returns none to decline a record, and may raise to end
// the reader; the consumer then prepares every later record itself.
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

#include "paradox/read_ahead_queue.h"
#include "paradox/table.h"

namespace nv::paradox {

template <class T>
class RecordReadAhead {
 public:
  // The reader's own table, opened on the reader's thread.
  using Open = std::function<std::unique_ptr<Table>()>;
  using Prepare = std::function<std::optional<T>(Table& table)>;
  // Bytes a prepared value holds, for the queue's bound.
  using Size = std::function<size_t(const T& value)>;

  // Enough to keep the reader busy while the consumer writes; more would
  // only hold memory.
  static constexpr size_t kMaxItems = 64;
  static constexpr size_t kMaxBytes = 2u << 20;

  RecordReadAhead(Open open, Prepare prepare, Size size)
      : open_(std::move(open)), prepare_(std::move(prepare)), size_(std::move(size)), thread_([this] { Read(); }) {}
  // Stops the reader (a record it is preparing is finished first) and waits for it.
  ~RecordReadAhead() {
    queue_.Cancel();
    thread_.join();
  }
  RecordReadAhead(const RecordReadAhead&) = delete;
  RecordReadAhead& operator=(const RecordReadAhead&) = delete;

  // The value prepared for the record at place `ordinal` of the scan
  // (0 the first), taken over; none where the reader has none. Places must
  // be asked in ascending order; places skipped are dropped.
  std::optional<T> Take(int64_t ordinal) {
    while (!ended_ && (!held_ || held_->first < ordinal)) {
      held_ = queue_.Pop();
      if (!held_) ended_ = true;
    }
    if (!held_ || held_->first != ordinal) return std::nullopt;
    std::optional<T> value = std::move(held_->second);
    held_.reset();
    return value;
  }

 private:
  using Item = std::pair<int64_t, std::optional<T>>;

  void Read() {
    try {
      std::unique_ptr<Table> table = open_();
      int64_t ordinal = 0;
      for (table->First(); !table->Eof(); table->Next(), ++ordinal) {
        std::optional<T> value = prepare_(*table);
        const size_t bytes = value ? size_(*value) : 0;
        if (!queue_.Push(Item(ordinal, std::move(value)), bytes)) return;
      }
    } catch (...) {
      // The consumer meets whatever this was itself, or prepares the rest.
    }
    queue_.Finish();
  }

  Open open_;
  Prepare prepare_;
  Size size_;
  ReadAheadQueue<Item> queue_{kMaxItems, kMaxBytes};
  std::optional<Item> held_;
  bool ended_ = false;
  // Last, so that the reader starts once everything it uses is there.
  std::thread thread_;
};

}  // namespace nv::paradox
