// What recording the throw sites for the exception report costs: the rate of
// raising and catching an error 20 calls deep with the recording off (the
// yardstick) and on, and the invoicing steps on a generated installation run
// once with the recording off and once with it on, in the same process.
//
//   bench_throw_trace [--throws N] [--articles N] [--orders N] [--customers N]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <stdlib.h>

#include "scratch_target.h"
#include "db/provider.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "platform/error.h"
#include "quiet_ui.h"
#include "raw_insert.h"
#include "sample_install/sample_install.h"
#include "support/throw_trace.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

[[gnu::noinline]] int Deep(int depth, int value) {
  if (depth == 0) throw nv::Error("Wert " + std::to_string(value) + " ist keine Zahl");
  return Deep(depth - 1, value) + 1;
}

// Throws and catches `count` errors 20 frames deep; gives errors per second.
double ThrowRate(int count) {
  int caught = 0;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    try {
      Deep(20, i);
    } catch (const nv::Error&) {
      ++caught;
    }
  }
  return caught / Seconds(start);
}

struct StepRates {
  double seconds = 0;
  int64_t records = 0;
  uint64_t throws = 0;
};

StepRates RunSteps(const fs::path& folder, const fs::path& dataDir, const std::string& schema, const char* name,
                   int64_t records) {
  const fs::path target = nv::bench::CreateScratchDatabase(folder, name, schema);
  nv::TRQDBDBXProvider provider;
  nv::bench::OpenEmbeddedTarget(provider, target);
  nv::bench::QuietUi ui;
  nv::ImportSettings settings;
  settings.importMode = 1;
  settings.dataDir = dataDir;
  nv::InvoicingImport engine(provider, ui, settings);
  // A run writes nothing without its logs.
  nv::RunLogs logs(folder / (std::string(name) + "-logs"),
                   nv::RunLogHeader{"1", dataDir.string(), target.string()});
  engine.SetLogs(logs);
  const uint64_t throwsBefore = nv::ThrowsRecordedOnThisThread();
  const auto start = Clock::now();
  engine.PrepareLookups();
  engine.BeginBatch();
  engine.ImportKunLfrMab();
  engine.ImportArtikelGruppen();
  engine.ImportArtikel();
  engine.ImportAuftraege();
  engine.EndBatch();
  engine.ReleaseLookups();
  return StepRates{Seconds(start), records, nv::ThrowsRecordedOnThisThread() - throwsBefore};
}

}  // namespace

int main(int argc, char** argv) {
  int throws = 200000;
  nv::sample::SampleOptions o;
  o.Articles = 5000;
  o.SalesDocuments = 20000;
  o.PositionsPerDocument = 5;
  o.Customers = 2000;
  o.Suppliers = 200;
  o.Employees = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--throws") throws = next();
    else if (a == "--articles") o.Articles = next();
    else if (a == "--orders") o.SalesDocuments = next();
    else if (a == "--customers") o.Customers = next();
    else {
      std::fprintf(stderr, "bench_throw_trace [--throws N] [--articles N] [--orders N] [--customers N]\n");
      return 2;
    }
  }
  o.PurchaseDocuments = o.SalesDocuments / 10;

  nv::SetThrowTracking(false);
  ThrowRate(1000);  // warm up the unwinder's caches
  const double off = ThrowRate(throws);
  nv::SetThrowTracking(true);
  ThrowRate(1000);
  const double on = ThrowRate(throws);
  nv::SetThrowTracking(false);
  const double extraMicroseconds = (1e6 / on) - (1e6 / off);
  std::printf("raise and catch 20 calls deep: %.0f errors/s recording off (yardstick), %.0f errors/s recording on; "
              "%.2f us more per error\n",
              off, on, extraMicroseconds);

  std::string tmpl = (fs::temp_directory_path() / "nv-bench-throw-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path folder = tmpl;
  int status = 0;
  try {
    const auto report = nv::sample::WriteSampleInstallation(folder / "c", o);
    const std::string schema = nv::bench::TargetSchema();
    const int64_t records = report.RecordsOf("Mitarbei.db") + report.RecordsOf("Kunden.db") +
                            report.RecordsOf("Liefer.db") + report.RecordsOf("ArtGrup.db") +
                            report.RecordsOf("Artikel.db") + report.RecordsOf("KunPreis.db") +
                            report.RecordsOf("Auftrag.db") + report.RecordsOf("AtrPos.db") +
                            report.RecordsOf("Bestell.db") + report.RecordsOf("BestPos.db");
    // Off, on, off, on: the better of two runs each, so a slow first run of
    // the database does not count against one side.
    StepRates best[2];
    for (int round = 0; round < 4; ++round) {
      const bool tracking = round % 2 == 1;
      nv::SetThrowTracking(tracking);
      const std::string name = "TARGET" + std::to_string(round) + ".FDB";
      const StepRates r = RunSteps(folder, report.DataDirectory, schema, name.c_str(), records);
      if (best[tracking].seconds == 0 || r.seconds < best[tracking].seconds) best[tracking] = r;
      nv::SetThrowTracking(false);
    }
    std::printf("addresses, article groups, articles, documents (%lld records): %.0f records/s recording off "
                "(yardstick), %.0f records/s recording on (%llu errors raised and recorded)\n",
                static_cast<long long>(records), best[0].records / best[0].seconds,
                best[1].records / best[1].seconds, static_cast<unsigned long long>(best[1].throws));
    std::printf("the recording's share of that run: %llu errors x %.2f us = %.1f ms of %.1f s\n",
                static_cast<unsigned long long>(best[1].throws), extraMicroseconds,
                best[1].throws * extraMicroseconds / 1000, best[1].seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_throw_trace: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return status;
}
