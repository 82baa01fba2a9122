// Insert rate of the pending-row layer against a minimal loop over the raw
// Firebird OO API, both embedded, on the same 20-column table, in batches of
// the size the import steps apply. Prints rows per second and the ratio.
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "db/fb_client.h"
#include "raw_insert.h"
#include "db/provider.h"
#include "db/sql_script.h"
#include "db/target_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

double LayerRate(const std::filesystem::path& db, int rows, int batch) {
  nv::TRQDBDBXProvider provider;
  auto& params = provider.SQLConnection().Params;
  params.SetValue("ServerCharSet", "ISO8859_1");
  params.SetValue("SQLDialect", "3");
  provider.SetDatabase(db.string());
  provider.SetUserName("NORVANE03");
  provider.Open();
  auto ds = nv::OpenAppendTable(provider, "BENCH");
  const auto start = Clock::now();
  nv::DataField* f[20];
  for (int c = 0; c < 20; ++c) f[c] = &ds->Field(c);
  for (int i = 1; i <= rows; ++i) {
    ds->Append();
    f[0]->SetAsInteger(i);
    f[1]->SetAsString("K");
    for (int c = 2; c < 12; ++c) f[c]->SetAsString(nv::bench::BenchText(i, c));
    f[12]->SetAsInteger(i * 3);
    f[13]->SetAsInteger(-i);
    f[14]->SetAsInteger(i % 1000);
    f[15]->SetAsFloat(i * 1.25);
    f[16]->SetAsFloat(i * 0.0001);
    f[17]->SetAsFloat(i / 7.0);
    f[18]->SetAsDateTime(40000 + i % 3000);
    f[19]->SetAsDateTime(40000.5 + i % 3000);
    ds->Post();
    if (i % batch == 0) {
      ds->ApplyUpdates();
      ds->EmptyDataSet();
    }
  }
  ds->ApplyUpdates();
  const double secs = std::chrono::duration<double>(Clock::now() - start).count();
  return rows / secs;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
  std::string tmpl = (std::filesystem::temp_directory_path() / "nv-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::filesystem::path folder = tmpl;
  std::printf("inserting %d rows of a 20-column table, embedded\n", rows);
  for (int batch : {100, 10000}) {
    // Each side runs twice, alternating, on fresh databases; the better run counts.
    double raw = 0, layer = 0;
    for (int round = 0; round < 2; ++round) {
      const std::string n = std::to_string(batch) + "-" + std::to_string(round) + ".fdb";
      layer = std::max(layer, LayerRate(nv::bench::CreateScratchDatabase(folder, ("layer" + n).c_str(),
                                                                          nv::bench::kBenchTableDdl),
                                        rows, batch));
      raw = std::max(raw, nv::bench::RawInsertRate(folder, rows, batch));
    }
    std::printf("commit every %5d rows: raw OO API %8.0f rows/s, pending-row layer %8.0f rows/s, ratio %.2f\n",
                batch, raw, layer, layer / raw);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
