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
#include "db/provider.h"
#include "db/sql_script.h"
#include "db/target_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kTable =
    "CREATE TABLE BENCH (LFDNR INTEGER NOT NULL PRIMARY KEY, ART CHAR(1), "
    "T1 VARCHAR(40), T2 VARCHAR(40), T3 VARCHAR(40), T4 VARCHAR(40), T5 VARCHAR(40), "
    "T6 VARCHAR(40), T7 VARCHAR(40), T8 VARCHAR(40), T9 VARCHAR(40), T10 VARCHAR(40), "
    "I1 INTEGER, I2 INTEGER, S1 SMALLINT, N2 NUMERIC(15,2), N4 NUMERIC(15,4), D1 DOUBLE PRECISION, "
    "DT DATE, TS TIMESTAMP)";

std::string Text(int row, int col) {
  return "M\xFCller-Stra\xDF" "e " + std::to_string(row) + "/" + std::to_string(col) + " \xE4\xF6\xFC";
}

std::filesystem::path CreateDatabase(const std::filesystem::path& folder, const char* name) {
  const auto path = folder / name;
  nv::fb::AttachParams p;
  p.database = path.string();
  p.user = "NORVANE03";
  // Synchronous writes would make both sides wait for the disk alike and
  // hide the layer's own cost.
  p.createWithAsyncWrites = true;
  auto att = nv::fb::Attachment::Create(p);
  nv::RunSqlScript(*att, kTable);
  att->Detach();
  return path;
}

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
    for (int c = 2; c < 12; ++c) f[c]->SetAsString(Text(i, c));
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

double RawRate(const std::filesystem::path& db, int rows, int batch) {
  using namespace Firebird;
  nv::fb::AttachParams p;
  p.database = db.string();
  p.user = "NORVANE03";
  auto att = nv::fb::Attachment::Attach(p);
  const auto start = Clock::now();
  auto tra = att->StartTransaction();
  nv::fb::Statement stmt(*att, tra.get(),
                         "INSERT INTO BENCH VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  IMessageMetadata* meta = stmt.input().meta();
  ThrowStatusWrapper st(nv::fb::Master()->getStatus());
  std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
  unsigned off[20];
  for (unsigned c = 0; c < 20; ++c) {
    off[c] = meta->getOffset(&st, c);
    std::memset(&buf[meta->getNullOffset(&st, c)], 0, 2);
  }
  auto putText = [&](unsigned c, const std::string& s) {
    const auto n = static_cast<unsigned short>(s.size());
    std::memcpy(&buf[off[c]], &n, 2);
    std::memcpy(&buf[off[c] + 2], s.data(), n);
  };
  for (int i = 1; i <= rows; ++i) {
    std::memcpy(&buf[off[0]], &i, 4);
    buf[off[1]] = 'K';
    for (unsigned c = 2; c < 12; ++c) putText(c, Text(i, static_cast<int>(c)));
    const int i1 = i * 3, i2 = -i;
    const short s1 = static_cast<short>(i % 1000);
    const int64_t n2 = static_cast<int64_t>(i) * 125, n4 = i;
    const double d1 = i / 7.0;
    const ISC_DATE dt = 40000 + i % 3000 + 15018;
    const ISC_TIMESTAMP ts{dt, 432000000};
    std::memcpy(&buf[off[12]], &i1, 4);
    std::memcpy(&buf[off[13]], &i2, 4);
    std::memcpy(&buf[off[14]], &s1, 2);
    std::memcpy(&buf[off[15]], &n2, 8);
    std::memcpy(&buf[off[16]], &n4, 8);
    std::memcpy(&buf[off[17]], &d1, 8);
    std::memcpy(&buf[off[18]], &dt, 4);
    std::memcpy(&buf[off[19]], &ts, 8);
    stmt.get()->execute(&st, tra.get(), meta, buf.data(), nullptr, nullptr);
    if (i % batch == 0) {
      tra->commit(&st);
      tra.detach();
      tra = att->StartTransaction();
    }
  }
  tra->commit(&st);
  tra.detach();
  st.dispose();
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
      layer = std::max(layer, LayerRate(CreateDatabase(folder, ("layer" + n).c_str()), rows, batch));
      raw = std::max(raw, RawRate(CreateDatabase(folder, ("raw" + n).c_str()), rows, batch));
    }
    std::printf("commit every %5d rows: raw OO API %8.0f rows/s, pending-row layer %8.0f rows/s, ratio %.2f\n",
                batch, raw, layer, layer / raw);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
