#pragma once
// Where a migration's time, commits and page writes go, counter line by
// counter line: an output stream for the headless run that notes, at every
// progress line it is handed, what happened since the line before and gives
// it to that line's counter. The command line prints a counter's line when
// the next counter starts, so each line's share is what ran for its counter
// (pass labels give theirs to the next counter line).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace nv::bench {

struct StepCost {
  std::string caption;  // the counter line's caption as printed (UTF-8)
  double seconds = 0;
  uint64_t commits = 0;     // write transactions committed
  uint64_t pageWrites = 0;  // pages the engine wrote to the database file
};

class StepCostRecorder {
 public:
  StepCostRecorder();
  ~StepCostRecorder();
  StepCostRecorder(const StepCostRecorder&) = delete;
  StepCostRecorder& operator=(const StepCostRecorder&) = delete;

  // The stream to hand to the run (unbuffered, not a terminal).
  std::FILE* Stream() const { return stream_; }
  // Starts the clock and the counts; call right before the run. `pageWrites`
  // reads the engine's page writes to the target so far.
  void Start(std::function<uint64_t()> pageWrites);
  // Per counter caption in the order first seen, summed over its lines.
  const std::vector<StepCost>& Steps() const { return steps_; }

 private:
  static ssize_t Write(void* self, const char* data, size_t size);
  void Line(const std::string& line);

  std::FILE* stream_ = nullptr;
  std::string partial_;
  std::vector<StepCost> steps_;
  std::function<uint64_t()> pageWrites_;
  std::chrono::steady_clock::time_point last_;
  uint64_t lastCommits_ = 0;
  uint64_t lastPageWrites_ = 0;
  bool started_ = false;
  bool done_ = false;  // the summary after the progress lines is not counted
};

// Prints two runs' step costs side by side (async, forced) with their ratio;
// the asynchronous run's alone when `forced` is empty.
void PrintStepCosts(const std::vector<StepCost>& async, const std::vector<StepCost>& forced);

}  // namespace nv::bench
