#include "step_costs.h"

#include <regex>

#include "db/provider.h"

namespace nv::bench {

StepCostRecorder::StepCostRecorder() {
  cookie_io_functions_t io{};
  io.write = &StepCostRecorder::Write;
  stream_ = fopencookie(this, "w", io);
  if (stream_) std::setvbuf(stream_, nullptr, _IONBF, 0);
}

StepCostRecorder::~StepCostRecorder() {
  if (stream_) std::fclose(stream_);
}

void StepCostRecorder::Start(std::function<uint64_t()> pageWrites) {
  pageWrites_ = std::move(pageWrites);
  last_ = std::chrono::steady_clock::now();
  lastCommits_ = nv::TRQDBProvider::WriteCommits();
  lastPageWrites_ = pageWrites_ ? pageWrites_() : 0;
  started_ = true;
}

ssize_t StepCostRecorder::Write(void* self, const char* data, size_t size) {
  auto* r = static_cast<StepCostRecorder*>(self);
  r->partial_.append(data, size);
  for (size_t end; (end = r->partial_.find('\n')) != std::string::npos;) {
    r->Line(r->partial_.substr(0, end));
    r->partial_.erase(0, end + 1);
  }
  return static_cast<ssize_t>(size);
}

void StepCostRecorder::Line(const std::string& line) {
  if (!started_ || done_) return;
  // "Caption   processed / total" or "Caption   processed"
  static const std::regex counterLine(R"(^(\S.*?)\s+[0-9.]+( / [0-9.]+)?$)");
  std::smatch m;
  if (!std::regex_match(line, m, counterLine)) {
    // The blank line before the closing notice ends the progress lines.
    if (line.empty() && !steps_.empty()) done_ = true;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const uint64_t commits = nv::TRQDBProvider::WriteCommits();
  const uint64_t pageWrites = pageWrites_ ? pageWrites_() : 0;
  StepCost* step = nullptr;
  for (StepCost& s : steps_)
    if (s.caption == m[1].str()) step = &s;
  if (!step) step = &steps_.emplace_back(StepCost{m[1].str()});
  step->seconds += std::chrono::duration<double>(now - last_).count();
  step->commits += commits - lastCommits_;
  step->pageWrites += pageWrites - lastPageWrites_;
  last_ = now;
  lastCommits_ = commits;
  lastPageWrites_ = pageWrites;
}

void PrintStepCosts(const std::vector<StepCost>& async, const std::vector<StepCost>& forced) {
  const bool both = !forced.empty();
  if (both)
    std::printf("%-22s %8s %7s %7s | %8s %7s %7s | %6s\n", "counter line", "async s", "commits", "pages",
                "forced s", "commits", "pages", "ratio");
  else
    std::printf("%-22s %8s %7s %7s\n", "counter line", "async s", "commits", "pages");
  StepCost totalA{"total"}, totalF{"total"};
  auto row = [both](const std::string& caption, const StepCost& a, const StepCost& f) {
    // Captions are UTF-8; padded by characters, not bytes.
    size_t chars = 0;
    for (unsigned char c : caption) chars += (c & 0xC0) != 0x80;
    const std::string padded = caption + std::string(chars < 22 ? 22 - chars : 0, ' ');
    if (!both) {
      std::printf("%s %8.2f %7llu %7llu\n", padded.c_str(), a.seconds, static_cast<unsigned long long>(a.commits),
                  static_cast<unsigned long long>(a.pageWrites));
      return;
    }
    std::printf("%s %8.2f %7llu %7llu | %8.2f %7llu %7llu | %6.2f\n", padded.c_str(), a.seconds,
                static_cast<unsigned long long>(a.commits), static_cast<unsigned long long>(a.pageWrites), f.seconds,
                static_cast<unsigned long long>(f.commits), static_cast<unsigned long long>(f.pageWrites),
                a.seconds > 0 ? f.seconds / a.seconds : 0.0);
  };
  for (const StepCost& a : async) {
    StepCost f{a.caption};
    for (const StepCost& s : forced)
      if (s.caption == a.caption) f = s;
    row(a.caption, a, f);
    totalA.seconds += a.seconds, totalA.commits += a.commits, totalA.pageWrites += a.pageWrites;
    totalF.seconds += f.seconds, totalF.commits += f.commits, totalF.pageWrites += f.pageWrites;
  }
  row("total", totalA, totalF);
}

}  // namespace nv::bench
