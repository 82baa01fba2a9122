// Speed of the article, document, open-item, payment, bookkeeping, tax-rate,
// print-form and settings steps on a generated installation:
// records per second per step and peak memory, beside the raw insert rate of
// a minimal loop over the Firebird OO API measured in the same run. The
// target is a scratch database with the development schema, created with
// asynchronous writes, embedded.
//
//   bench_import [--articles N] [--orders N] [--positions N] [--purchase-orders N]
//                [--customers N] [--bookkeeping N] [--no-cache] [--raw-rows N]
// Defaults: 20000 articles, 100000 sales documents, 500000 sales positions,
// a tenth as many purchase documents with as many positions each; open items
// for half and payments for 40 % of the documents; 200000 bookkeeping rows
// and a quarter as many archived ones.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <stdlib.h>

#include "scratch_target.h"
#include "db/provider.h"
#include "db/sql_script.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "quiet_ui.h"
#include "raw_insert.h"
#include "sample_install/sample_install.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }


}  // namespace

int main(int argc, char** argv) {
  nv::sample::SampleOptions o;
  o.Articles = 20000;
  o.SalesDocuments = 100000;
  int positions = 500000;
  int purchases = -1;
  int rawRows = 100000;
  o.BookkeepingRecords = 200000;
  int archived = -1;
  bool cache = true;
  o.Customers = 2000;
  o.Suppliers = 200;
  o.Employees = 10;
  o.ContactPersonsPerAddress = 1;
  o.ContactsPerAddress = 0;
  o.GroupAssignmentsPerCustomer = 0;
  o.DeliveryLinksPercent = 0;
  o.CustomerPricesPerArticle = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--articles") o.Articles = next();
    else if (a == "--orders") o.SalesDocuments = next();
    else if (a == "--positions") positions = next();
    else if (a == "--purchase-orders") purchases = next();
    else if (a == "--customers") o.Customers = next();
    else if (a == "--raw-rows") rawRows = next();
    else if (a == "--bookkeeping") o.BookkeepingRecords = next();
    else if (a == "--archived-bookkeeping") archived = next();
    else if (a == "--no-cache") cache = false;
    else {
      std::fprintf(stderr,
                   "bench_import [--articles N] [--orders N] [--positions N] [--purchase-orders N] [--customers N] "
                   "[--bookkeeping N] [--archived-bookkeeping N] [--no-cache] [--raw-rows N]\n");
      return 2;
    }
  }
  o.PositionsPerDocument = o.SalesDocuments > 0 ? std::max(1, positions / o.SalesDocuments) : 0;
  o.PurchaseDocuments = purchases >= 0 ? purchases : o.SalesDocuments / 10;
  o.ArchivedBookkeepingRecords = archived >= 0 ? archived : o.BookkeepingRecords / 4;

  std::string tmpl = (fs::temp_directory_path() / "nv-bench-import-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path folder = tmpl;
  int status = 0;
  try {
    auto start = Clock::now();
    const auto report = nv::sample::WriteSampleInstallation(folder / "c", o);
    std::printf("installation: %d articles, %d sales documents with %d positions each, %d purchase documents, "
                "%d customers; written in %.1f s\n",
                o.Articles, o.SalesDocuments, o.PositionsPerDocument, o.PurchaseDocuments, o.Customers, Seconds(start));

    const fs::path target = nv::bench::CreateScratchTarget(folder, "TARGET.FDB");

    nv::TRQDBDBXProvider provider;
    nv::bench::OpenEmbeddedTarget(provider, target);

    nv::bench::QuietUi ui;
    nv::ImportSettings settings;
    settings.importMode = 1;
    settings.dataDir = report.DataDirectory;
    settings.useCache = cache;
    settings.formDir = report.FormDirectory;
    nv::RunLogs logs(folder / (cache ? "logs-cache" : "logs"), nv::RunLogHeader{"1", report.DataDirectory.string(), target.string()});
    nv::InvoicingImport engine(provider, ui, settings);
    engine.SetLogs(logs);
    engine.PrepareLookups();
    engine.BeginBatch();  // as a run does: one write transaction, committed every 100 records
    std::printf("caches %s; peak memory after preparation %.0f MiB\n\n", cache ? "on" : "off",
                nv::bench::PeakMemoryMiB());
    std::printf("%-26s %10s %9s %12s %14s\n", "step", "records", "seconds", "records/s", "peak MiB");

    const int64_t addresses = report.RecordsOf("Mitarbei.db") + report.RecordsOf("Kunden.db") + report.RecordsOf("Liefer.db");
    const int64_t sales = report.RecordsOf("Auftrag.db") + report.RecordsOf("AtrPos.db");
    const int64_t bought = report.RecordsOf("Bestell.db") + report.RecordsOf("BestPos.db");
    struct Step {
      const char* name;
      std::function<void()> run;
      int64_t records;
    };
    const Step steps[] = {
        {"ImportKunLfrMab", [&] { engine.ImportKunLfrMab(); }, addresses},
        {"ImportArtikelGruppen", [&] { engine.ImportArtikelGruppen(); }, report.RecordsOf("ArtGrup.db")},
        {"ImportArtikel", [&] { engine.ImportArtikel(); },
         report.RecordsOf("Artikel.db") + report.RecordsOf("KunPreis.db")},
        {"ImportArtstlst", [&] { engine.ImportArtstlst(); }, report.RecordsOf("Artstlst.db")},
        {"ImportAuftraege", [&] { engine.ImportAuftraege(); }, sales + bought},
        {"ImportArtikelBestellung", [&] { engine.ImportArtikelBestellung(); }, report.RecordsOf("Artikel.db")},
        {"ImportOP", [&] { engine.ImportOP(); }, report.RecordsOf("Offpos.db") + report.RecordsOf("OffPosBe.db")},
        {"ImportUmsatz", [&] { engine.ImportUmsatz(); },
         report.RecordsOf("Umsatz.db") + report.RecordsOf("UmsatzBe.db")},
        {"ImportFibu", [&] { engine.ImportFibu(); }, report.RecordsOf("Fibu.db") + report.RecordsOf("Fibuarchiv.db")},
        {"ImportStSatz", [&] { engine.ImportStSatz(); }, report.RecordsOf("StSatz.db")},
        {"ImportFormulare", [&] { engine.ImportFormulare(); }, report.RecordsOf("Formular.db")},
        {"ImportSetup", [&] { engine.ImportSetup(); }, 159 + 5},
    };
    int64_t allRecords = 0;
    double allSeconds = 0;
    for (const Step& s : steps) {
      start = Clock::now();
      s.run();
      const double secs = Seconds(start);
      allRecords += s.records;
      allSeconds += secs;
      std::printf("%-26s %10lld %9.2f %12.0f %14.0f\n", s.name, static_cast<long long>(s.records), secs,
                  secs > 0 ? s.records / secs : 0.0, nv::bench::PeakMemoryMiB());
      std::fflush(stdout);
    }
    engine.EndBatch();
    engine.ReleaseLookups();
    std::printf("\n(ImportArtikel counts articles and customer-price rows, ImportAuftraege headers and positions of "
                "both kinds; each header table is read twice; ImportFormulare forms with their two files; ImportSetup its "
                "setting rows, dunning levels and 14 number ranges.)\n");

    const double raw = nv::bench::RawInsertRate(folder, rawRows, 100);
    std::printf("raw OO API insert of a 20-column row, commit every 100 rows: %.0f rows/s (%d rows)\n", raw, rawRows);
    std::printf("all steps: %lld records in %.2f s = %.0f records/s, %.2f of the raw insert rate\n",
                static_cast<long long>(allRecords), allSeconds, allSeconds > 0 ? allRecords / allSeconds : 0.0,
                allSeconds > 0 ? allRecords / allSeconds / raw : 0.0);
    std::printf("peak memory: %.0f MiB\n", nv::bench::PeakMemoryMiB());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_import: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return status;
}
