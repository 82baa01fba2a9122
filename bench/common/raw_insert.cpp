#include "raw_insert.h"

#include <ibase.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "db/fb_client.h"
#include "db/sql_script.h"

namespace nv::bench {
namespace {

using Clock = std::chrono::steady_clock;

double RawRateOn(const nv::fb::AttachParams& p, int rows, int batch, uint64_t* pageWrites) {
  using namespace Firebird;
  auto att = nv::fb::Attachment::Attach(p);
  const uint64_t pagesBefore = pageWrites ? PageWrites(*att) : 0;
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
    for (unsigned c = 2; c < 12; ++c) putText(c, BenchText(i, static_cast<int>(c)));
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
  if (pageWrites) *pageWrites = PageWrites(*att) - pagesBefore;
  return rows / secs;
}

}  // namespace

const char* const kBenchTableDdl =
    "CREATE TABLE BENCH (LFDNR INTEGER NOT NULL PRIMARY KEY, ART CHAR(1), "
    "T1 VARCHAR(40), T2 VARCHAR(40), T3 VARCHAR(40), T4 VARCHAR(40), T5 VARCHAR(40), "
    "T6 VARCHAR(40), T7 VARCHAR(40), T8 VARCHAR(40), T9 VARCHAR(40), T10 VARCHAR(40), "
    "I1 INTEGER, I2 INTEGER, S1 SMALLINT, N2 NUMERIC(15,2), N4 NUMERIC(15,4), D1 DOUBLE PRECISION, "
    "DT DATE, TS TIMESTAMP)";

std::string BenchText(int row, int col) {
  return "M\xFCller-Stra\xDF" "e " + std::to_string(row) + "/" + std::to_string(col) + " \xE4\xF6\xFC";
}

std::filesystem::path CreateScratchDatabase(const std::filesystem::path& folder, const char* name,
                                            const std::string& ddl) {
  const auto path = folder / name;
  nv::fb::AttachParams p;
  p.database = path.string();
  p.user = "NORVANE03";
  // Synchronous writes would make every side wait for the disk alike and
  // hide what the code itself costs.
  p.createWithAsyncWrites = true;
  CreateDatabase(p, ddl);
  return path;
}

void CreateDatabase(const nv::fb::AttachParams& p, const std::string& ddl) {
  auto att = nv::fb::Attachment::Create(p);
  if (!ddl.empty()) nv::RunSqlScript(*att, ddl);
  att->Detach();
}

double RawInsertRate(const std::filesystem::path& folder, int rows, int batch) {
  static int n = 0;
  const std::string name = "raw-" + std::to_string(++n) + ".fdb";
  nv::fb::AttachParams p;
  p.database = CreateScratchDatabase(folder, name.c_str(), kBenchTableDdl).string();
  p.user = "NORVANE03";
  return RawRateOn(p, rows, batch, nullptr);
}

double RawInsertRateOn(const nv::fb::AttachParams& p, int rows, int batch, uint64_t* pageWrites) {
  CreateDatabase(p, kBenchTableDdl);
  return RawRateOn(p, rows, batch, pageWrites);
}

uint64_t PageWrites(nv::fb::Attachment& attachment) {
  const unsigned char items[] = {isc_info_writes, isc_info_end};
  unsigned char buffer[64] = {};
  nv::fb::Call([&](Firebird::ThrowStatusWrapper* st) {
    attachment.get()->getInfo(st, sizeof items, items, sizeof buffer, buffer);
  });
  if (buffer[0] != isc_info_writes) return 0;
  const auto length = static_cast<short>(isc_portable_integer(buffer + 1, 2));
  return static_cast<uint64_t>(isc_portable_integer(buffer + 3, length));
}

double PeakMemoryMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

}  // namespace nv::bench
