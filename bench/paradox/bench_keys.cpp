// Key searches and ranges on a table of order positions written by the
// engine's writer (key: order number and position; a secondary index on the
// article number), once through the table's index files and once with the
// index files left out, so that the engine orders the records in memory:
// searches per second, ranges per second and peak memory of each, every
// figure beside the other from the same run. Each way runs in a child
// process of its own, so each peak is its own.
//
//   bench_keys [RECORDS] [SEARCHES]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "paradox/table.h"
#include "paradox/table_writer.h"

namespace fs = std::filesystem;
using namespace nv::paradox;

namespace {

constexpr int kPositionsPerOrder = 3;

std::string OrderNumber(long order) {
  std::string n = std::to_string(order);
  return std::string(8 - n.size(), ' ') + n;
}

void WriteTable(const fs::path& dir, long records) {
  TableWriter w(dir, "POSITION.DB",
                {{"Nr", FieldType::Alpha, 8}, {"Pos", FieldType::Short}, {"Artikel", FieldType::Alpha, 15},
                 {"Text", FieldType::Alpha, 40}, {"Menge", FieldType::Number}},
                {.primaryKeyFields = 2, .blockSizeKb = 4});
  for (long i = 0; i < records; ++i) {
    w.Append({OrderNumber(i / kPositionsPerOrder + 1), static_cast<int64_t>(i % kPositionsPerOrder + 1),
              "A" + std::to_string(i % 5000), "Position " + std::to_string(i), i * 0.5});
  }
  w.AddSecondaryIndex("Artikel", {"Artikel"});
  w.Close();
}

struct Figures {
  double searchesPerSecond = 0, rangesPerSecond = 0, articleRangesPerSecond = 0, peakMiB = 0;
  bool fromFile = false;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

Figures Measure(const fs::path& dir, long records, long searches) {
  Figures f;
  Table t(dir, "POSITION");
  const long orders = records / kPositionsPerOrder;
  uint64_t state = 12345;
  auto next = [&state](long n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<long>((state >> 33) % static_cast<uint64_t>(n));
  };
  long hits = 0;
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < searches; ++i)
    hits += t.FindKey({FieldValue(OrderNumber(next(orders) + 1)), FieldValue(int64_t{2})}) ? 1 : 0;
  f.searchesPerSecond = searches / Seconds(start);
  f.fromFile = t.OrderFromIndexFile();
  start = std::chrono::steady_clock::now();
  for (long i = 0; i < searches; ++i) {
    t.SetRange({FieldValue(OrderNumber(next(orders) + 1))});
    for (; !t.Eof(); t.Next()) hits += t.FieldByName("Pos").AsInteger();
  }
  f.rangesPerSecond = searches / Seconds(start);
  t.SetIndexName("Artikel");
  const long articleRanges = std::max(1L, searches / 100);
  start = std::chrono::steady_clock::now();
  for (long i = 0; i < articleRanges; ++i) {
    t.SetRange({FieldValue("A" + std::to_string(next(5000)))});
    for (; !t.Eof(); t.Next()) hits += 1;
  }
  f.articleRangesPerSecond = articleRanges / Seconds(start);
  if (hits == 0) std::fprintf(stderr, "no key was found\n");
  return f;
}

// Runs Measure in a fresh process of this program (not a fork, which would
// count the writer's memory), which reports its own peak.
Figures InChild(const char* self, const fs::path& dir, long records, long searches) {
  const std::string command = "'" + std::string(self) + "' --measure '" + dir.string() + "' " + std::to_string(records) +
                              " " + std::to_string(searches);
  Figures f;
  std::FILE* out = popen(command.c_str(), "r");
  int used = 0;
  if (out == nullptr || std::fscanf(out, "%lf %lf %lf %lf %d", &f.searchesPerSecond, &f.rangesPerSecond,
                                    &f.articleRangesPerSecond, &f.peakMiB, &used) != 5)
    std::fprintf(stderr, "the measuring process failed\n");
  if (out) pclose(out);
  f.fromFile = used != 0;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--measure") {
    const Figures f = Measure(argv[2], std::atol(argv[3]), std::atol(argv[4]));
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%f %f %f %f %d\n", f.searchesPerSecond, f.rangesPerSecond, f.articleRangesPerSecond,
                u.ru_maxrss / 1024.0, f.fromFile ? 1 : 0);
    return 0;
  }
  const long records = argc > 1 ? std::atol(argv[1]) : 600000;
  const long searches = argc > 2 ? std::atol(argv[2]) : 100000;
  std::string tmpl = (fs::temp_directory_path() / "nv-bench-keys-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl, plain = dir / "ohne-index";
  WriteTable(dir, records);
  fs::create_directories(plain);
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() != ".PX") fs::copy_file(e.path(), plain / e.path().filename());
  std::printf("%ld positions (%ld orders), %ld searches and ranges by order, %ld ranges by article\n", records,
              records / kPositionsPerOrder, searches, std::max(1L, searches / 100));
  const Figures viaFiles = InChild(argv[0], dir, records, searches);
  const Figures inMemory = InChild(argv[0], plain, records, searches);
  for (const auto& [name, f] : {std::pair{"index files", viaFiles}, std::pair{"ordered in memory", inMemory}})
    std::printf("%-18s (%s): %9.0f searches/s %9.0f ranges/s %7.0f article ranges/s, peak memory %6.1f MiB\n", name,
                f.fromFile ? "files used" : "no files", f.searchesPerSecond, f.rangesPerSecond,
                f.articleRangesPerSecond, f.peakMiB);
  std::printf("=> index files: %.2f times the searches, %.2f times the ranges, %.2f of the memory of the order in "
              "memory\n",
              viaFiles.searchesPerSecond / inMemory.searchesPerSecond, viaFiles.rangesPerSecond / inMemory.rangesPerSecond,
              viaFiles.peakMiB / inMemory.peakMiB);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
