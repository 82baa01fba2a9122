// Speed of the whole mail import on a generated installation: e-mails per
// second and MB of bodies per second, the share of the body conversions (RTF
// to HTML, HTML to text) in the e-mail step's time, and peak memory, beside
// the raw insert rate of a minimal loop over the Firebird OO API measured in
// the same run. The target is a scratch database with the development schema,
// created with asynchronous writes, embedded; the archives are imported too.
// Memory growth between a quarter of the e-mails and the last one is set
// beside the e-mail link tables and beside the database engine's own account
// of its memory and its configured page cache, so that what grows shows.
//
//   bench_mail [--emails N] [--large-body-every N] [--raw-rows N]
// Defaults: 20000 e-mails, every 2000th body over 1 MB.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine_memory.h"
#include "scratch_target.h"
#include "import_common/run_logs.h"
#include "import_mail/mail_import.h"
#include "import_mail/part_two_state.h"
#include "raw_insert.h"
#include "sample_install/sample_install.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Resident memory of this process now, in KiB: all of it, and the part that
// is anonymous (heap and the database engine's own pools, no mapped files).
struct Resident {
  long total = 0;
  long anonymous = 0;
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Resident ResidentNow() {
  Resident r;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) r.total = std::atol(line.c_str() + 6);
    if (line.rfind("RssAnon:", 0) == 0) r.anonymous = std::atol(line.c_str() + 8);
  }
  return r;
}

struct InstallationPaths {
  fs::path MailProductDataDirectory;
  fs::path MailDataDirectory;
};

// The installation is written by a child process, so that what writing it
// takes stays out of this process's memory figures.
InstallationPaths WriteInstallationApart(const fs::path& root, const nv::sample::SampleOptions& o) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    close(fds[0]);
    int status = 0;
    try {
      const auto report = nv::sample::WriteSampleInstallation(root, o);
      const std::string paths =
          report.MailProductDataDirectory.string() + "\n" + report.MailDataDirectory.string() + "\n";
      if (write(fds[1], paths.data(), paths.size()) != static_cast<ssize_t>(paths.size())) status = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_mail: %s\n", e.what());
      status = 1;
    }
    close(fds[1]);
    _exit(status);
  }
  close(fds[1]);
  std::string paths;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) paths.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const size_t lineEnd = paths.find('\n');
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lineEnd == std::string::npos)
    throw std::runtime_error("the sample installation could not be written");
  return {paths.substr(0, lineEnd), paths.substr(lineEnd + 1, paths.size() - lineEnd - 2)};
}

}  // namespace

int main(int argc, char** argv) {
  nv::sample::SampleOptions o;
  o.Customers = 1000;
  o.Suppliers = 50;
  o.Articles = 10;
  o.SalesDocuments = 10;
  o.PurchaseDocuments = 0;
  o.ContactsPerAddress = 1;
  int rawRows = 100000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--emails") o.EMails = next();
    else if (a == "--large-body-every") o.LargeBodyEvery = next();
    else if (a == "--raw-rows") rawRows = next();
    else {
      std::fprintf(stderr, "bench_mail [--emails N] [--large-body-every N] [--raw-rows N]\n");
      return 2;
    }
  }

  std::string tmpl = (fs::temp_directory_path() / "nv-bench-mail-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path folder = tmpl;
  int status = 0;
  try {
    auto start = Clock::now();
    const auto report = WriteInstallationApart(folder / "c", o);
    std::printf("installation: %d e-mails over five mail tables (every %dth body over 1 MB), %d tasks, %d rules, "
                "%d text modules; written in %.1f s\n",
                o.EMails, o.LargeBodyEvery, o.Tasks, o.MailRules, o.Boilerplates, Seconds(start));

    const fs::path target = nv::bench::CreateScratchTarget(folder, "TARGET.FDB");

    nv::RunLogs logs(folder / "logs", nv::RunLogHeader{"16", report.MailDataDirectory.string(), target.string()});
    nv::TdmMailImport m;
    m.Fbd().SetServer("");
    m.Fbd().SetDatabaseName(target.string());
    m.Pdx().SetDataDir(report.MailProductDataDirectory.string());
    m.Pdx().SetMailDir(report.MailDataDirectory.string());
    m.LogfileName = folder / "Log.txt";
    m.ImportMailArchive = true;
    m.SetLogs(&logs);

    // The engine's own memory at the two sample points below, read on an attachment
    // of the benchmark's, opened before the run so that it adds no growth.
    nv::fb::AttachParams engineParams;
    engineParams.database = target.string();
    engineParams.user = "NORVANE03";
    auto engineAtt = nv::fb::Attachment::Attach(engineParams);
    nv::bench::EngineMemory engineAtQuarter, engineAtEnd;
    // The e-mail step runs from its total being announced to the next
    // step's; the estimate before it reads only the sort index.
    Clock::time_point mailStart{}, mailEnd{};
    double mailCpuStart = 0, mailCpuEnd = 0;
    int expected = 0;
    m.OnMaxProgress = [&](nv::TdmMailImport&, nv::TImportCounter c, int total) {
      if (c == nv::TImportCounter::imcEMail) mailStart = Clock::now(), mailCpuStart = ThreadCpuSeconds(), expected = total;
      if (c == nv::TImportCounter::imcBoilerplate) {
        mailEnd = Clock::now(), mailCpuEnd = ThreadCpuSeconds();
        engineAtEnd = nv::bench::ReadEngineMemory(*engineAtt);
      }
    };
    // Memory is sampled at a quarter of the e-mails and after the last one:
    // what grows in between grows with the number of e-mails. The highest
    // value around each point counts, as bodies of very different sizes
    // come and go.
    Resident atQuarter, atEnd;
    int quarterCount = 0, endCount = 0;
    auto higher = [](Resident a, Resident b) {
      return Resident{std::max(a.total, b.total), std::max(a.anonymous, b.anonymous)};
    };
    m.OnProgress = [&](nv::TdmMailImport&, nv::TImportCounter c, int value) {
      if (c != nv::TImportCounter::imcEMail || expected < 8) return;
      const int window = std::max(1, expected / 40);  // a few hundred e-mails around the point
      if (value > expected / 4 - window && value <= expected / 4 + window) {
        atQuarter = higher(atQuarter, ResidentNow());
        quarterCount = expected / 4;
        if (!engineAtQuarter.read && value >= quarterCount) engineAtQuarter = nv::bench::ReadEngineMemory(*engineAtt);
      }
      if (value > expected - 2 * window) {
        atEnd = higher(atEnd, ResidentNow());
        endCount = value;
      }
    };
    std::printf("peak memory before the run %.0f MiB\n\n", nv::bench::PeakMemoryMiB());
    start = Clock::now();
    m.RunImport();
    const double total = Seconds(start);
    const double mailSeconds = std::chrono::duration<double>(mailEnd - mailStart).count();
    const auto& conv = m.PartTwo().conversion;
    const int emails = m.Counter(nv::TImportCounter::imcEMail);
    const double mb = conv.bodyBytes / 1e6;

    std::printf("%-34s %12s %10s\n", "", "value", "per second");
    std::printf("%-34s %12d %10.0f\n", "e-mails (whole mail import)", emails, total > 0 ? emails / total : 0.0);
    std::printf("%-34s %12.1f %10.2f\n", "MB of bodies (whole mail import)", mb, total > 0 ? mb / total : 0.0);
    std::printf("%-34s %12d %10.0f\n", "e-mails (e-mail step)", emails, mailSeconds > 0 ? emails / mailSeconds : 0.0);
    std::printf("%-34s %12.1f %10.2f\n", "MB of bodies (e-mail step)", mb, mailSeconds > 0 ? mb / mailSeconds : 0.0);
    std::printf("%-34s %12d\n", "references translated or logged", m.Counter(nv::TImportCounter::imcEMail2));
    std::printf("\nwhole mail import %.1f s, e-mail step %.1f s, body conversions %.1f s = %.0f %% of the step\n",
                total, mailSeconds, conv.seconds, mailSeconds > 0 ? 100.0 * conv.seconds / mailSeconds : 0.0);
    const double mailCpu = mailCpuEnd - mailCpuStart;
    std::printf("processor time of the importing thread: e-mail step %.1f s, body conversions %.1f s = %.0f %% of "
                "the step\n",
                mailCpu, conv.cpuSeconds, mailCpu > 0 ? 100.0 * conv.cpuSeconds / mailCpu : 0.0);
    std::printf("peak memory after the run: %.0f MiB\n", nv::bench::PeakMemoryMiB());
    if (endCount > quarterCount && quarterCount > 0) {
      const double n = endCount - quarterCount;
      std::printf("resident memory at e-mail %d: %.1f MiB (anonymous %.1f MiB), at e-mail %d: %.1f MiB "
                  "(anonymous %.1f MiB)\n",
                  quarterCount, atQuarter.total / 1024.0, atQuarter.anonymous / 1024.0, endCount,
                  atEnd.total / 1024.0, atEnd.anonymous / 1024.0);
      std::printf("growth in between: %.1f MiB in all, per e-mail %.0f bytes (anonymous %.0f bytes); the two link "
                  "tables: "
                  "%.0f bytes per e-mail (%.1f MiB at their largest)\n",
                  (atEnd.total - atQuarter.total) / 1024.0, (atEnd.total - atQuarter.total) * 1024.0 / n,
                  (atEnd.anonymous - atQuarter.anonymous) * 1024.0 / n,
                  emails > 0 ? static_cast<double>(m.PartTwo().mailLinkBytes) / emails : 0.0,
                  m.PartTwo().mailLinkBytes / 1048576.0);
      if (engineAtQuarter.read && engineAtEnd.read) {
        const auto mib = [](int64_t bytes) { return bytes / 1048576.0; };
        std::printf("database engine (its own account): in use %.1f -> %.1f MiB, taken from the system %.1f -> "
                    "%.1f MiB = %.0f bytes per e-mail; page cache configured %lld pages x %lld bytes = %.1f MiB\n",
                    mib(engineAtQuarter.used), mib(engineAtEnd.used), mib(engineAtQuarter.allocated),
                    mib(engineAtEnd.allocated), (engineAtEnd.allocated - engineAtQuarter.allocated) / n,
                    static_cast<long long>(engineAtEnd.pageBuffers), static_cast<long long>(engineAtEnd.pageSize),
                    mib(engineAtEnd.PageCacheBytes()));
      }
    }
    std::printf("raw OO API insert of a 20-column row, commit every 100 rows: %.0f rows/s (%d rows)\n",
                nv::bench::RawInsertRate(folder, rawRows, 100), rawRows);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_mail: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return status;
}
