// Speed of the whole mail import on a generated installation: e-mails per
// second and MB of bodies per second, the share of the body conversions (RTF
// to HTML, HTML to text) in the e-mail step's time, and peak memory, beside
// the raw insert rate of a minimal loop over the Firebird OO API measured in
// the same run. The target is a scratch database with the development schema,
// created with asynchronous writes, embedded; the archives are imported too.
//
//   bench_mail [--emails N] [--large-body-every N] [--raw-rows N]
// Defaults: 20000 e-mails, every 2000th body over 1 MB.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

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
    const auto report = nv::sample::WriteSampleInstallation(folder / "c", o);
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

    // The e-mail step runs from its total being announced to the next
    // step's; the estimate before it reads only the sort index.
    Clock::time_point mailStart{}, mailEnd{};
    m.OnMaxProgress = [&](nv::TdmMailImport&, nv::TImportCounter c, int) {
      if (c == nv::TImportCounter::imcEMail) mailStart = Clock::now();
      if (c == nv::TImportCounter::imcBoilerplate) mailEnd = Clock::now();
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
    std::printf("peak memory after the run: %.0f MiB\n", nv::bench::PeakMemoryMiB());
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
