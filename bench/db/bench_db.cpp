// Insert rate of the pending-row layer against a minimal loop over the raw
// Firebird OO API (one prepared INSERT executed per row), on the same 20-column
// table, in batches of the size the import steps apply: embedded, and over TCP
// to a server when one is given (user and password from NV_TEST_DB_USER /
// NV_TEST_DB_PASSWORD). Prints rows per second, the ratio, and the calls that
// reach the server per row beside the raw loop's.
//
//   bench_db [ROWS] [--server HOST/PORT --data-dir DIR]
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "db/fb_client.h"
#include "raw_insert.h"
#include "db/provider.h"
#include "db/sql_script.h"
#include "db/target_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

struct LayerResult {
  double rate = 0;
  double callsPerRow = 0;
};

LayerResult LayerRate(const nv::fb::AttachParams& db, const std::string& server, const std::string& file, int rows,
                      int batch) {
  nv::TRQDBDBXProvider provider;
  auto& params = provider.SQLConnection().Params;
  params.SetValue("ServerCharSet", "ISO8859_1");
  params.SetValue("SQLDialect", "3");
  provider.SetServer(server);
  provider.SetDatabase(file);
  provider.SetUserName(db.user);
  provider.SetPassword(db.password);
  provider.Open();
  auto ds = nv::OpenAppendTable(provider, "BENCH");
  const uint64_t calls = nv::fb::ServerCalls();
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
  return {rows / secs, static_cast<double>(nv::fb::ServerCalls() - calls) / rows};
}

// Runs both sides twice, alternating, each on a fresh database; the better
// run of each counts.
void Compare(const char* where, const std::string& server, const std::filesystem::path& folder, int rows,
             const nv::fb::AttachParams& base) {
  for (int batch : {100, 10000}) {
    double raw = 0;
    LayerResult layer;
    for (int round = 0; round < 2; ++round) {
      const std::string n = std::to_string(batch) + "-" + std::to_string(round) + "-" + std::to_string(getpid());
      nv::fb::AttachParams p = base;
      p.createWithAsyncWrites = true;
      const std::string file = (folder / ("layer" + n + ".fdb")).string();
      p.database = server.empty() ? file : server + ":" + file;
      nv::bench::CreateDatabase(p, nv::bench::kBenchTableDdl);
      const LayerResult l = LayerRate(p, server, file, rows, batch);
      if (l.rate > layer.rate) layer = l;
      {
        auto att = nv::fb::Attachment::Attach(p);
        att->Drop();
      }
      nv::fb::AttachParams r = base;
      r.createWithAsyncWrites = true;
      const std::string rawFile = (folder / ("raw" + n + ".fdb")).string();
      r.database = server.empty() ? rawFile : server + ":" + rawFile;
      raw = std::max(raw, nv::bench::RawInsertRateOn(r, rows, batch));
      {
        auto att = nv::fb::Attachment::Attach(r);
        att->Drop();
      }
    }
    // The raw loop executes once per row and commits every `batch` rows.
    const double rawCalls = 1.0 + 2.0 / batch;
    std::printf("%s, commit every %5d rows: raw OO API %8.0f rows/s, pending-row layer %8.0f rows/s, ratio %.2f; "
                "server calls per row %.3f (raw loop %.3f)\n",
                where, batch, raw, layer.rate, layer.rate / raw, layer.callsPerRow, rawCalls);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 200000;
  std::string server, dataDir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--server" && i + 1 < argc) server = argv[++i];
    else if (a == "--data-dir" && i + 1 < argc) dataDir = argv[++i];
    else if (a[0] != '-') rows = std::atoi(a.c_str());
    else {
      std::fprintf(stderr, "bench_db [ROWS] [--server HOST/PORT --data-dir DIR]\n");
      return 2;
    }
  }
  if (!server.empty() && dataDir.empty()) {
    std::fprintf(stderr, "--server needs --data-dir (a folder the server may create databases in)\n");
    return 2;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "nv-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::filesystem::path folder = tmpl;
  int status = 0;
  try {
    nv::fb::AttachParams base;
    base.user = std::getenv("NV_TEST_DB_USER") ? std::getenv("NV_TEST_DB_USER") : "NORVANE03";
    std::printf("inserting %d rows of a 20-column table\n", rows);
    Compare("embedded", "", folder, rows, base);
    if (!server.empty()) {
      if (std::getenv("NV_TEST_DB_PASSWORD")) base.password = std::getenv("NV_TEST_DB_PASSWORD");
      // Over the network each call is a round trip: fewer rows do.
      Compare("TCP", server, dataDir, std::max(rows / 4, 1), base);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_db: %s\n", e.what());
    status = 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
