#pragma once
// The records of a child table that a step reads by key ranges, one range per
// parent it imports (contact persons per address, positions per document,
// customer prices per article). A record whose parent the step never reads
// lies in no range: the range keys are noted while the step runs, and
// afterwards the records no range covered are found, so that each can be
// named instead of left behind without a word.
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "paradox/table.h"

namespace nv {

class RangeCoverage {
 public:
  // `table` with the index the ranges use already chosen; `keyFields` are
  // the fields a range gives values for, in range order.
  RangeCoverage(paradox::Table& table, const std::vector<std::string>& keyFields);

  // A range the step set, with the values it passed to SetRange.
  void Note(const std::vector<std::string>& values);

  // Calls `unread` on each record of the table, positioned on it, whose
  // leading key fields no noted range covered. Cancels the table's range
  // and leaves the table at its end.
  void ForEachUnread(const std::function<void()>& unread);

 private:
  std::string Joined(const std::vector<std::string>& values) const;
  paradox::Table& table_;
  std::vector<paradox::Field*> fields_;
  bool foldCase_ = false;
  std::unordered_set<std::string> keys_;
};

}  // namespace nv
