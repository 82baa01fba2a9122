#pragma once
// A bounded queue between one producer thread that reads ahead and the one
// consumer that uses what it read, in the order it was read. The producer
// waits while the queue holds `maxItems` items or `maxBytes` bytes (an item
// larger than that still passes alone), so reading ahead never holds more
// than that much memory. The producer ends with Finish, optionally with the
// error that stopped it: the consumer receives that error once it has taken
// every item before it, so an error reaches the consumer at the point where
// reading without the queue would have met it, and again on every later Pop.
// Cancel (the consumer stops early) releases a waiting producer.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace nv::paradox {

template <class T>
class ReadAheadQueue {
 public:
  ReadAheadQueue(size_t maxItems, size_t maxBytes) : maxItems_(maxItems < 1 ? 1 : maxItems), maxBytes_(maxBytes) {}
  ReadAheadQueue(const ReadAheadQueue&) = delete;
  ReadAheadQueue& operator=(const ReadAheadQueue&) = delete;

  // Producer: appends `item` of `bytes` bytes, waiting for room. False when
  // the consumer has cancelled (the item is dropped; the producer should end).
  bool Push(T item, size_t bytes) {
    std::unique_lock lock(mutex_);
    roomOrCancel_.wait(lock, [&] {
      return cancelled_ || items_.empty() || (items_.size() < maxItems_ && bytes_ + bytes <= maxBytes_);
    });
    if (cancelled_) return false;
    items_.emplace_back(std::move(item), bytes);
    bytes_ += bytes;
    itemOrEnd_.notify_one();
    return true;
  }

  // Producer: nothing follows; `error`, when given, is raised to the consumer
  // after the items already pushed.
  void Finish(std::exception_ptr error = nullptr) {
    std::lock_guard lock(mutex_);
    finished_ = true;
    error_ = std::move(error);
    itemOrEnd_.notify_all();
  }

  // Consumer: the next item, waiting for it; none at the end. Raises the
  // producer's error once the items before it are taken.
  std::optional<T> Pop() {
    std::unique_lock lock(mutex_);
    itemOrEnd_.wait(lock, [&] { return !items_.empty() || finished_; });
    if (items_.empty()) {
      if (error_) std::rethrow_exception(error_);
      return std::nullopt;
    }
    auto [item, bytes] = std::move(items_.front());
    items_.pop_front();
    bytes_ -= bytes;
    roomOrCancel_.notify_one();
    return std::move(item);
  }

  // Consumer: wants nothing more; a waiting or later Push returns false.
  void Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    items_.clear();
    bytes_ = 0;
    roomOrCancel_.notify_all();
  }

 private:
  const size_t maxItems_;
  const size_t maxBytes_;
  std::mutex mutex_;
  std::condition_variable roomOrCancel_;
  std::condition_variable itemOrEnd_;
  std::deque<std::pair<T, size_t>> items_;
  size_t bytes_ = 0;
  bool finished_ = false;
  bool cancelled_ = false;
  std::exception_ptr error_;
};

}  // namespace nv::paradox
