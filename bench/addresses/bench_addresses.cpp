// The address steps on a generated installation (customers with contact
// persons and groups), embedded, against the raw insert rate measured in the
// same run. Prints rows written per second per step and peak memory.
//   bench_addresses [CUSTOMERS]   (default 100000; 2 contact persons, 2 groups each)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <stdlib.h>

#include "db/provider.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "quiet_ui.h"
#include "raw_insert.h"
#include "sample_install/sample_install.h"
#include "support/msg_box.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Schema() {
  std::ifstream in(std::string(NV_SOURCE_DIR) + "/schema/target.sql", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rows written so far: committed ones and those of the running batch, which
// the logs count only once it is committed.
int64_t Total(const nv::RunLogs& logs) {
  return logs.Total(nv::RunCount::Inserted) + logs.Total(nv::RunCount::Updated) + logs.Pending();
}

}  // namespace

int main(int argc, char** argv) {
  const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string tmpl = (std::filesystem::temp_directory_path() / "nv-bench-addr-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::filesystem::path folder = tmpl;

  nv::sample::SampleOptions opts;
  opts.Customers = customers;
  opts.ContactPersonsPerAddress = 2;
  opts.GroupsPerCustomer = 2;
  auto t0 = Clock::now();
  const auto report = nv::sample::WriteSampleInstallation(folder / "alt", opts);
  std::printf("generated installation: %d customers, 2 contact persons and 2 groups each (%.1f s)\n", customers,
              std::chrono::duration<double>(Clock::now() - t0).count());

  const auto target = nv::bench::CreateScratchDatabase(folder, "target.fdb", Schema());
  nv::TRQDBDBXProvider provider;
  provider.SQLConnection().Params.SetValue("ServerCharSet", "ISO8859_1");
  provider.SQLConnection().Params.SetValue("SQLDialect", "3");
  provider.SetDatabase(target.string());
  provider.SetUserName("NORVANE03");
  nv::RunLogs applied(folder / "logs", nv::RunLogHeader{"17", report.DataDirectory.string(), target.string()});
  nv::SetMsgBoxPresenter([](const nv::MsgBoxRequest& r) { return nv::ButtonsForFlags(r.flags).EnterResult(); });

  nv::bench::QuietUi ui;
  nv::ImportSettings settings;
  settings.importMode = 17;
  settings.dataDir = report.DataDirectory;
  settings.mailDataDir = report.MailDataDirectory;
  nv::InvoicingImport engine(provider, ui, settings);
  engine.SetLogs(applied);
  engine.PrepareLookups();
  engine.BeginBatch();

  struct Step {
    const char* name;
    void (nv::InvoicingImport::*run)();
  };
  const Step steps[] = {{"ImportKunLfrMab", &nv::InvoicingImport::ImportKunLfrMab},
                        {"ImportKunGrZuord", &nv::InvoicingImport::ImportKunGrZuord},
                        {"ImportKontakte", &nv::InvoicingImport::ImportKontakte},
                        {"ImportKunLief", &nv::InvoicingImport::ImportKunLief}};
  int64_t allRows = 0;
  double allSeconds = 0;
  for (const Step& step : steps) {
    const int64_t before = Total(applied);
    const auto start = Clock::now();
    (engine.*step.run)();
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t rows = Total(applied) - before;
    allRows += rows;
    allSeconds += secs;
    std::printf("%-18s %9lld rows written in %7.2f s: %8.0f rows/s\n", step.name, static_cast<long long>(rows), secs,
                rows / secs);
  }
  engine.EndBatch();
  engine.ReleaseLookups();
  const double stepsRate = allRows / allSeconds;
  std::printf("address steps      %9lld rows written in %7.2f s: %8.0f rows/s, refused %lld, peak memory %.0f MiB\n",
              static_cast<long long>(allRows), allSeconds, stepsRate,
              static_cast<long long>(applied.Total(nv::RunCount::Refused)), nv::bench::PeakMemoryMiB());

  const double raw = nv::bench::RawInsertRate(folder, 100000, 10000);
  std::printf("raw OO API insert  %8.0f rows/s (100,000 rows, commit every 10,000)\n", raw);
  std::printf("ratio of the address steps to the raw rate: %.2f\n", stepsRate / raw);
  std::filesystem::remove_all(folder);
  return 0;
}
