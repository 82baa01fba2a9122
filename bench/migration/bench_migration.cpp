// The whole headless migration (invoicing and mail, mode 17) of a generated
// installation, each run beside its yardsticks from the same process:
//   - the yardstick of every run: the rows it wrote, written again by the
//     simplest efficient loop (replay.h), the replay's seconds over the
//     migration's, and whether the replay wrote as many rows per table; the
//     raw prepared-insert loop of small rows stays as a secondary line;
//   - embedded, asynchronous writes: rows written per second, peak memory;
//   - embedded, forced writes (as the products create their database): the
//     time against the asynchronous run;
//   - over TCP to a server (--server HOST/PORT, the databases in --data-dir,
//     user and password from NV_TEST_DB_USER/NV_TEST_DB_PASSWORD): rows per
//     second against the same loop over the same kind of connection, and the
//     calls that reach the server per written row.
// The installation is written by the sample generator in a child process
// before anything is measured, so its memory is not counted.
//
//   bench_migration [--customers N] [--articles N] [--orders N] [--raw-rows N]
//                   [--server HOST/PORT --data-dir DIR] [--no-forced] [--dump DIR]
//                   [--no-cache] [--memory] [--no-read-ahead]
// --no-cache runs every migration with the speed-up caches off. --memory
// measures only the peak memory: the migration of the installation and of one
// half its size, each with the caches on and off, each in a child process of
// its own so that every figure is that run's own peak.
// --no-read-ahead runs every migration reading the old tables on one thread.
// --dump writes the embedded target's rows table by table (without LFDNR) for
// comparing two builds (bench/compare-targets.sh).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_target.h"
#include "db/provider.h"
#include "import_common/target_backup.h"
#include "platform/date_format.h"
#include "cli/cli_options.h"
#include "cli/headless_run.h"
#include "db/fb_client.h"
#include "import_invoicing/import_ui.h"
#include "raw_insert.h"
#include "replay.h"
#include "step_costs.h"
#include "target_rows.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Measured {
  double seconds = 0;
  int64_t rows = 0;
  uint64_t serverCalls = 0;
  // Per counter line (by panel), the last entry: calls between counted lines.
  std::vector<uint64_t> callsByStep;
  uint64_t commits = 0;     // write transactions committed
  uint64_t pageWrites = 0;  // pages written to the target's file (embedded, with steps)
  int exitCode = 0;
};

std::vector<uint64_t> CallsByStep() {
  std::vector<uint64_t> calls;
  for (int step = 0; step < static_cast<int>(nv::Panel::Count); ++step) calls.push_back(nv::fb::ServerCallsOf(step));
  calls.push_back(nv::fb::ServerCallsOf(-1));
  return calls;
}

// Where the calls of one migration went, largest first.
void PrintCallsByStep(const Measured& m) {
  std::vector<std::pair<uint64_t, std::string>> lines;
  for (size_t i = 0; i < m.callsByStep.size(); ++i) {
    if (m.callsByStep[i] == 0) continue;
    const bool counted = i < static_cast<size_t>(nv::Panel::Count);
    lines.emplace_back(m.callsByStep[i], counted ? nv::PanelCaption(static_cast<nv::Panel>(i))
                                                 : "(between counted lines)");
  }
  std::sort(lines.rbegin(), lines.rend());
  std::printf("server calls by counter line (per written row of the whole run, share of the calls):\n");
  for (const auto& [calls, caption] : lines) {
    // Padded by characters: the captions are UTF-8.
    int width = 30;
    for (const char c : caption) width += (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    std::printf("  %-*s %9llu calls %6.3f per row %5.1f %%\n", width, caption.c_str(), static_cast<unsigned long long>(calls),
                m.rows ? static_cast<double>(calls) / m.rows : 0.0, m.serverCalls ? 100.0 * calls / m.serverCalls : 0.0);
  }
}

std::string Schema() { return nv::bench::TargetSchema(); }

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Creates the target, migrates into it and counts what arrived.
// With `steps`, the run's progress lines go there (its seconds and commits per
// counter line); otherwise the run is quiet.
// A target database: embedded when `server` is empty.
nv::fb::AttachParams TargetOf(const std::string& server, const fs::path& dbFile, bool asyncWrites) {
  nv::fb::AttachParams p;
  p.database = server.empty() ? dbFile.string() : server + ":" + dbFile.string();
  p.user = std::getenv("NV_TEST_DB_USER") ? std::getenv("NV_TEST_DB_USER") : "NORVANE03";
  if (!server.empty() && std::getenv("NV_TEST_DB_PASSWORD")) p.password = std::getenv("NV_TEST_DB_PASSWORD");
  p.createWithAsyncWrites = asyncWrites;
  return p;
}

Measured Migrate(const fs::path& folder, const std::string& name, const std::string& server, const fs::path& dbFile,
                 bool asyncWrites, bool cache, nv::bench::StepCostRecorder* steps = nullptr) {
  const nv::fb::AttachParams p = TargetOf(server, dbFile, asyncWrites);
  nv::bench::CreateDatabase(p, Schema());
  const int64_t before = nv::bench::TotalRows(nv::bench::CountRows(p));

  const std::vector<std::string> args = {
      "--registry", (folder / "alt" / "Norvane.reg").string(), "--drive", "C:=" + (folder / "alt").string(),
      "--settings", (folder / (name + ".ini")).string(), "--log-dir", (folder / ("log-" + name)).string(),
      "--mode", "17", "--db-server", server.empty() ? "embedded" : server, "--db-name", dbFile.string(),
      "--cache", cache ? "ja" : "nein"};
  std::vector<std::string> runArgs = args;
  if (!steps) runArgs.push_back("--quiet");
  fs::create_directories(folder / ("log-" + name));
  if (!p.password.empty()) setenv("NV_DB_PASSWORD", p.password.c_str(), 1);
  const nv::CliOptions options = nv::ParseCliOptions(runArgs);
  std::FILE* devnull = std::fopen("/dev/null", "w");
  Measured m;
  nv::fb::AttributeServerCalls(-1);
  const std::vector<uint64_t> stepsBefore = CallsByStep();
  const uint64_t calls = nv::fb::ServerCalls();
  const uint64_t commits = nv::TRQDBProvider::WriteCommits();
  // The engine's page writes are read through an attachment of the
  // benchmark's own (embedded only).
  std::unique_ptr<nv::fb::Attachment> watch;
  if (steps && server.empty()) watch = nv::fb::Attachment::Attach(p);
  const uint64_t pagesBefore = watch ? nv::bench::PageWrites(*watch) : 0;
  if (steps) steps->Start([&watch]() { return watch ? nv::bench::PageWrites(*watch) : 0; });
  const auto start = Clock::now();
  m.exitCode = nv::RunHeadless(options, steps ? steps->Stream() : devnull, stderr);
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.serverCalls = nv::fb::ServerCalls() - calls;
  nv::fb::AttributeServerCalls(-1);
  m.callsByStep = CallsByStep();
  for (size_t i = 0; i < m.callsByStep.size(); ++i) m.callsByStep[i] -= stepsBefore[i];
  m.commits = nv::TRQDBProvider::WriteCommits() - commits;
  if (watch) {
    m.pageWrites = nv::bench::PageWrites(*watch) - pagesBefore;
    watch->Detach();
  }
  std::fclose(devnull);
  m.rows = nv::bench::TotalRows(nv::bench::CountRows(p)) - before;
  return m;
}

void Print(const char* what, const Measured& m) {
  std::printf("%-34s %9lld rows %8.2f s %9.0f rows/s %7llu commits %8llu page writes (exit code %d)\n", what,
              static_cast<long long>(m.rows), m.seconds, m.seconds > 0 ? m.rows / m.seconds : 0.0,
              static_cast<unsigned long long>(m.commits), static_cast<unsigned long long>(m.pageWrites), m.exitCode);
  std::fflush(stdout);
}

void Generate(const fs::path& alt, const std::string& customers, const std::string& articles,
              const std::string& orders, const std::string& purchases, const std::string& emails = {}) {
  // Without --emails the generator writes its full mailbox (20,000 e-mails).
  const std::string generate = std::string(Quoted(NV_SAMPLE_INSTALL)) + " --customers " + customers +
                               " --articles " + articles + " --orders " + orders + " --purchase-orders " + purchases +
                               (emails.empty() ? std::string() : " --emails " + emails) + " " +
                               Quoted(alt.string()) + " >/dev/null";
  if (std::system(generate.c_str()) != 0) throw std::runtime_error("the sample generator failed");
}

// One migration in a child process: its peak resident memory in MiB (the
// parent has not touched the database library, so the child starts clean).
double ChildPeakMiB(const fs::path& folder, const std::string& name, bool cache, int64_t& rows) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(fds[0]);
    int64_t written = -1;
    try {
      written = Migrate(folder, name, "", folder / ("ziel-" + name + ".fdb"), true, cache).rows;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_migration: %s\n", e.what());
    }
    if (write(fds[1], &written, sizeof written) != sizeof written) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  rows = -1;
  if (read(fds[0], &rows, sizeof rows) != sizeof rows) rows = -1;
  close(fds[0]);
  int status = 0;
  rusage u{};
  wait4(child, &status, 0, &u);
  if (rows < 0) throw std::runtime_error("the migration in the child process failed");
  return u.ru_maxrss / 1024.0;
}

int MeasureMemory(const fs::path& folder, const std::string& customers, const std::string& articles,
                  const std::string& orders, const std::string& purchases) {
  auto half = [](const std::string& n) { return std::to_string(std::atoll(n.c_str()) / 2); };
  const struct {
    std::string label, customers, articles, orders, purchases;
  } sizes[] = {{"half", half(customers), half(articles), half(orders), half(purchases)},
               {"full", customers, articles, orders, purchases}};
  std::printf("peak memory of the whole migration (embedded, mode 17), each run in a child process; limit 100 MiB\n");
  for (const auto& size : sizes) {
    const fs::path dir = folder / size.label;
    Generate(dir / "alt", size.customers, size.articles, size.orders, size.purchases);
    for (const bool cache : {true, false}) {
      int64_t rows = 0;
      const double peak = ChildPeakMiB(dir, cache ? "cache" : "nocache", cache, rows);
      std::printf("%s customers, %s articles, %s orders: %9lld rows, caches %-4s peak %6.1f MiB (limit 100 MiB)\n",
                  size.customers.c_str(), size.articles.c_str(), size.orders.c_str(), static_cast<long long>(rows),
                  cache ? "on," : "off,", peak);
      std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return 0;
}

// Settings files that make every run read the old tables on one thread, for
// comparing with reading ahead on a second one (the runs' default).
void ReadOnOneThread(const fs::path& folder) {
  for (const char* name : {"embedded", "forced", "tcp"}) {
    std::ofstream ini(folder / (std::string(name) + ".ini"), std::ios::binary);
    ini << "[Main]\r\nReadAhead=0\r\n";
  }
}

}  // namespace

// The backup a run makes before its first write, taken of the migrated
// target (the size a second run would back up), beside the run itself and
// beside gbak -b of the same file in the same process's run. gbak collects
// garbage while it reads unless told -g; the run's backup leaves that to the
// database, so both forms of gbak are shown.
void CompareBackups(const fs::path& target, const fs::path& folder, double runSeconds) {
  nv::TRQDBDBXProvider db;
  db.SetServer("");
  db.SetDatabase(target.string());
  db.SetUserName("NORVANE03");
  const fs::path backups = folder / "backups";
  fs::create_directories(backups);
  auto start = Clock::now();
  const fs::path file = nv::BackUpTarget(db, backups, nv::Now(), {}, {});
  const double ours = std::chrono::duration<double>(Clock::now() - start).count();
  db.Close();
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  const auto gbak = [&](const char* options, const char* name) {
    const fs::path out = backups / name;
    const std::string command = std::string("gbak -b ") + options + " -user NORVANE03 " + Quoted(target.string()) +
                                " " + Quoted(out.string()) + " >/dev/null 2>&1";
    const auto t = Clock::now();
    const int code = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
    return std::pair{code == 0 ? seconds : -1.0, code == 0 ? static_cast<double>(fs::file_size(out)) / 1e6 : 0.0};
  };
  const auto [gbakSeconds, gbakMb] = gbak("", "gbak.fbk");
  const auto [gbakGSeconds, gbakGMb] = gbak("-g", "gbak-g.fbk");
  std::printf("%-34s %8.2f s %8.1f MB\n", "backup before a run (services API)", ours, mb);
  if (gbakSeconds < 0) {
    std::printf("gbak -b failed or is not installed (firebird3.0-utils)\n\n");
    return;
  }
  std::printf("%-34s %8.2f s %8.1f MB\n", "gbak -b, same target", gbakSeconds, gbakMb);
  std::printf("%-34s %8.2f s %8.1f MB\n", "gbak -b -g, same target", gbakGSeconds, gbakGMb);
  std::printf("=> the backup takes %.2f of gbak -b (%.2f of gbak -b -g) and %.2f of the migration's %.2f s\n\n",
              ours / gbakSeconds, ours / gbakGSeconds, ours / runSeconds, runSeconds);
  std::fflush(stdout);
}

int main(int argc, char** argv) {
  std::string customers = "2000", articles = "2000", orders = "10000", purchases = "1000";
  int rawRows = 100000;
  std::string server, dataDir, dump, emails;
  bool forced = true, cache = true, memory = false, readAhead = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--customers") customers = next();
    else if (a == "--articles") articles = next();
    else if (a == "--orders") orders = next(), purchases = std::to_string(std::atoi(orders.c_str()) / 10);
    else if (a == "--emails") emails = next();
    else if (a == "--raw-rows") rawRows = std::atoi(next().c_str());
    else if (a == "--server") server = next();
    else if (a == "--data-dir") dataDir = next();
    else if (a == "--no-forced") forced = false;
    else if (a == "--dump") dump = next();
    else if (a == "--no-cache") cache = false;
    else if (a == "--memory") memory = true;
    else if (a == "--no-read-ahead") readAhead = false;
    else {
      std::fprintf(stderr,
                   "bench_migration [--customers N] [--articles N] [--orders N] [--emails N] [--raw-rows N] "
                   "[--server HOST/PORT --data-dir DIR] [--no-forced] [--dump DIR] [--no-cache] [--memory] "
                   "[--no-read-ahead]\n");
      return 2;
    }
  }
  if (!server.empty() && dataDir.empty()) {
    std::fprintf(stderr, "--server needs --data-dir (a folder the server may create databases in)\n");
    return 2;
  }

  std::string tmpl = (fs::temp_directory_path() / "nv-bench-migration-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path folder = tmpl;
  int status = 0;
  try {
    if (!readAhead) ReadOnOneThread(folder);
    if (memory) {
      status = MeasureMemory(folder, customers, articles, orders, purchases);
      std::error_code ec;
      fs::remove_all(folder, ec);
      return status;
    }
    auto start = Clock::now();
    Generate(folder / "alt", customers, articles, orders, purchases, emails);
    std::printf("installation: %s customers, %s articles, %s sales and %s purchase documents; written in %.1f s "
                "by a child process; old tables read %s\n\n",
                customers.c_str(), articles.c_str(), orders.c_str(), purchases.c_str(),
                std::chrono::duration<double>(Clock::now() - start).count(),
                readAhead ? "ahead on a second thread" : "on one thread");

    nv::bench::StepCostRecorder asyncSteps;
    const Measured embedded = Migrate(folder, "embedded", "", folder / "ziel-async.fdb", true, cache, &asyncSteps);
    Print("migration, embedded, async writes", embedded);
    // The replay holds the whole target in memory: the migration's peak is taken before it.
    const double peak = nv::bench::PeakMemoryMiB();
    bool replaySame = nv::bench::PrintReplay("replay of its result, async", embedded.seconds, embedded.rows,
                                             TargetOf("", folder / "ziel-async.fdb", true),
                                             TargetOf("", folder / "replay-async.fdb", true), Schema());
    if (!dump.empty()) {
      nv::fb::AttachParams p;
      p.database = (folder / "ziel-async.fdb").string();
      p.user = "NORVANE03";
      nv::bench::DumpRows(p, dump);
    }
    const double raw = nv::bench::RawInsertRate(folder, rawRows, 100);
    const double rate = embedded.rows / embedded.seconds;
    std::printf("%-34s %9d rows %8s   %9.0f rows/s\n", "small-row insert loop, embedded", rawRows, "", raw);
    std::printf("=> embedded: %.2f of the small-row loop's rows per second; peak memory %.0f MiB (before the "
                "replay)\n\n", rate / raw, peak);
    std::fflush(stdout);
    CompareBackups(folder / "ziel-async.fdb", folder, embedded.seconds);

    if (!forced) {
      std::printf("per counter line (from its previous line to its own):\n");
      nv::bench::PrintStepCosts(asyncSteps.Steps(), {});
      std::printf("\n");
    } else {
      nv::bench::StepCostRecorder forcedSteps;
      const Measured sync = Migrate(folder, "forced", "", folder / "ziel-forced.fdb", false, cache, &forcedSteps);
      Print("migration, embedded, forced writes", sync);
      replaySame &= nv::bench::PrintReplay("replay of its result, forced", sync.seconds, sync.rows,
                                           TargetOf("", folder / "ziel-forced.fdb", false),
                                           TargetOf("", folder / "replay-forced.fdb", false), Schema());
      std::printf("=> forced writes: %.2f times the asynchronous run\n\n", sync.seconds / embedded.seconds);
      std::printf("per counter line (from its previous line to its own):\n");
      nv::bench::PrintStepCosts(asyncSteps.Steps(), forcedSteps.Steps());
      // The floor: the same raw loop with a single commit at its end, on a
      // target with forced and one with asynchronous writes. What forced
      // writes cost there is each page written once and waited for, no more;
      // its price per page write beside the migration's says whether the
      // migration writes its pages more often than it must or only pays
      // what every written page costs on this disk.
      nv::fb::AttachParams floorAsync, floorForced;
      floorAsync.database = (folder / "floor-async.fdb").string();
      floorForced.database = (folder / "floor-forced.fdb").string();
      floorAsync.user = floorForced.user = "NORVANE03";
      floorAsync.createWithAsyncWrites = true;
      floorForced.createWithAsyncWrites = false;
      uint64_t pagesA = 0, pagesF = 0;
      const double floorA = nv::bench::RawInsertRateOn(floorAsync, rawRows, rawRows, &pagesA);
      const double floorF = nv::bench::RawInsertRateOn(floorForced, rawRows, rawRows, &pagesF);
      std::printf("\n%-34s %9d rows %8.2f s %9.0f rows/s %8llu page writes\n", "raw loop, one commit, async", rawRows,
                  rawRows / floorA, floorA, static_cast<unsigned long long>(pagesA));
      std::printf("%-34s %9d rows %8.2f s %9.0f rows/s %8llu page writes\n", "raw loop, one commit, forced", rawRows,
                  rawRows / floorF, floorF, static_cast<unsigned long long>(pagesF));
      std::printf("=> floor: forced writes take %.2f times the asynchronous loop at best\n", floorA / floorF);
      auto perPage = [](double forcedSeconds, double asyncSeconds, uint64_t pages) {
        return pages > 0 ? (forcedSeconds - asyncSeconds) * 1000.0 / static_cast<double>(pages) : 0.0;
      };
      std::printf("=> forced writes add %.2f ms per page write to the migration, %.2f ms to the floor loop\n\n",
                  perPage(sync.seconds, embedded.seconds, sync.pageWrites),
                  perPage(rawRows / floorF, rawRows / floorA, pagesF));
    }

    if (!server.empty()) {
      const std::string run = std::to_string(getpid());
      const Measured tcp = Migrate(folder, "tcp", server, fs::path(dataDir) / ("ziel-tcp-" + run + ".fdb"), true, cache);
      Print("migration, TCP, async writes", tcp);
      replaySame &= nv::bench::PrintReplay("replay of its result, TCP", tcp.seconds, tcp.rows,
                                           TargetOf(server, fs::path(dataDir) / ("ziel-tcp-" + run + ".fdb"), true),
                                           TargetOf(server, fs::path(dataDir) / ("replay-tcp-" + run + ".fdb"), true),
                                           Schema());
      nv::fb::AttachParams p;
      p.database = server + ":" + (fs::path(dataDir) / ("raw-tcp-" + run + ".fdb")).string();
      p.user = std::getenv("NV_TEST_DB_USER") ? std::getenv("NV_TEST_DB_USER") : "NORVANE03";
      if (std::getenv("NV_TEST_DB_PASSWORD")) p.password = std::getenv("NV_TEST_DB_PASSWORD");
      p.createWithAsyncWrites = true;
      const int tcpRows = rawRows / 4;
      const double rawTcp = nv::bench::RawInsertRateOn(p, tcpRows, 100);
      // The loop executes once per row and commits every 100 rows.
      const double rawCalls = tcpRows + tcpRows / 100.0;
      std::printf("%-34s %9d rows %8s   %9.0f rows/s\n", "raw insert loop, TCP", tcpRows, "", rawTcp);
      std::printf("=> TCP: %.2f of the raw loop; %.2f server calls per written row (raw loop: %.2f)\n",
                  tcp.rows / tcp.seconds / rawTcp, static_cast<double>(tcp.serverCalls) / tcp.rows,
                  rawCalls / tcpRows);
      PrintCallsByStep(tcp);
    }
    if (!replaySame) {
      std::fprintf(stderr, "bench_migration: the replay wrote other rows per table than the migration\n");
      status = 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_migration: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return status;
}
