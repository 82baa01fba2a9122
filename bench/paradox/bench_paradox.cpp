// Reads a table of 1,000,000 records and 15 fields (no blobs), written by the
// engine's writer, once with the engine and once with pxlib, reading every
// field of every record. Prints records per second, their ratio and memory.
//
//   bench_paradox [RECORDS] [FOLDER]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include <paradox.h>
}

#include "paradox/table.h"
#include "paradox/table_writer.h"

namespace fs = std::filesystem;
using namespace nv::paradox;

namespace {

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

void WriteTable(const fs::path& dir, long records) {
  TableWriter w(dir, "BENCH.DB",
                {{"Nr", FieldType::Long},        {"Name", FieldType::Alpha, 30},   {"Vorname", FieldType::Alpha, 20},
                 {"Strasse", FieldType::Alpha, 30}, {"PLZ", FieldType::Alpha, 5},  {"Ort", FieldType::Alpha, 25},
                 {"Telefon", FieldType::Alpha, 20}, {"Betrag", FieldType::Money},  {"Menge", FieldType::Number},
                 {"Anzahl", FieldType::Short},    {"Datum", FieldType::Date},      {"Zeit", FieldType::Time},
                 {"Stempel", FieldType::Timestamp}, {"Aktiv", FieldType::Logical}, {"Gruppe", FieldType::Long}},
                {.primaryKeyFields = 1, .blockSizeKb = 4});
  for (long i = 1; i <= records; ++i) {
    const std::string n = std::to_string(i);
    w.Append({static_cast<int64_t>(i), "M\xFCller " + n, "Hans", "Hauptstra\xDF" "e " + n, "12345", "Berlin",
              "030 " + n, i * 0.01, i * 1.5, static_cast<int64_t>(i % 30000), FieldValue::DateTime(36000 + i % 9000),
              FieldValue::DateTime((i % 86400) / 86400.0), FieldValue::DateTime(40000.25 + i % 1000), i % 2 == 0,
              static_cast<int64_t>(i % 97)});
  }
  w.Close();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "nv_bench_paradox";
  fs::create_directories(dir);
  const fs::path file = dir / "BENCH.DB";

  // The writer keeps a keyed table's records until it sorts them; it runs in a
  // child process so that its memory does not count for the readers.
  const auto writeStart = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    WriteTable(dir, records);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "writing the table failed\n");
    return 1;
  }
  std::printf("table: %ld records, 15 fields, %.1f MB, written in %.2f s\n", records,
              static_cast<double>(fs::file_size(file)) / 1e6, Seconds(writeStart));

  // Engine: plain scan, every field read.
  const long rssBefore = StatusKb("VmRSS:");
  long rssAtTenth = 0;
  double checksum = 0;
  size_t textBytes = 0;
  long count = 0;
  // pxlib's lookup of a record grows with the table, so the rate over the
  // whole table flatters the engine: the first 100k records are timed too.
  constexpr long kFirstRecords = 100000;
  double engineFirst = 0, pxFirst = 0;
  const auto t0 = std::chrono::steady_clock::now();
  {
    Table t(dir, "BENCH.DB");
    for (t.First(); !t.Eof(); t.Next(), ++count) {
      for (int i = 0; i < t.FieldCount(); ++i) {
        const Field& f = t.FieldAt(i);
        switch (f.Type()) {
          case FieldType::Alpha: textBytes += f.AsString().size(); break;
          case FieldType::Date: case FieldType::Time: case FieldType::Timestamp: checksum += f.AsDateTime(); break;
          case FieldType::Logical: checksum += f.AsBoolean(); break;
          case FieldType::Number: case FieldType::Money: checksum += f.AsFloat(); break;
          default: checksum += static_cast<double>(f.AsInteger());
        }
      }
      if (count == records / 10) rssAtTenth = StatusKb("VmRSS:");
      if (count + 1 == kFirstRecords) engineFirst = Seconds(t0);
    }
  }
  const double engineSeconds = Seconds(t0);
  const long rssAfter = StatusKb("VmRSS:");
  const long peakEngine = StatusKb("VmHWM:");

  // pxlib: the same records and fields.
  PX_boot();
  pxdoc_t* doc = PX_new();
  FILE* fp = std::fopen(file.c_str(), "rb");
  if (doc == nullptr || fp == nullptr || PX_open_fp(doc, fp) != 0) {
    std::fprintf(stderr, "pxlib cannot open the table\n");
    return 1;
  }
  double pxChecksum = 0;
  size_t pxTextBytes = 0;
  const int n = PX_get_num_records(doc);
  const int nf = PX_get_num_fields(doc);
  pxfield_t* fields = PX_get_fields(doc);
  std::string record(static_cast<size_t>(PX_get_recordsize(doc)), '\0');
  const auto t1 = std::chrono::steady_clock::now();
  for (int r = 0; r < n; ++r) {
    if (PX_get_record(doc, r, record.data()) == nullptr) break;
    char* data = record.data();
    for (int i = 0; i < nf; ++i) {
      const int len = fields[i].px_flen;
      switch (fields[i].px_ftype) {
        case pxfAlpha: {
          char* v = nullptr;
          if (PX_get_data_alpha(doc, data, len, &v) > 0 && v != nullptr) {
            pxTextBytes += std::strlen(v);
            doc->free(doc, v);
          }
          break;
        }
        case pxfShort: { short v = 0; PX_get_data_short(doc, data, len, &v); pxChecksum += v; break; }
        case pxfLogical: { char v = 0; PX_get_data_byte(doc, data, len, &v); pxChecksum += v != 0; break; }
        case pxfNumber: case pxfCurrency: case pxfTimestamp: { double v = 0; PX_get_data_double(doc, data, len, &v); pxChecksum += v; break; }
        default: { long v = 0; PX_get_data_long(doc, data, len, &v); pxChecksum += static_cast<double>(v); }
      }
      data += len;
    }
    if (r + 1 == kFirstRecords) pxFirst = Seconds(t1);
  }
  const double pxSeconds = Seconds(t1);
  PX_close(doc);
  PX_delete(doc);
  std::fclose(fp);

  const double engineRate = static_cast<double>(count) / engineSeconds;
  const double pxRate = static_cast<double>(n) / pxSeconds;
  std::printf("engine: %ld records in %.2f s = %.0f records/s (text bytes %zu)\n", count, engineSeconds, engineRate, textBytes);
  std::printf("pxlib:  %d records in %.2f s = %.0f records/s (text bytes %zu)\n", n, pxSeconds, pxRate, pxTextBytes);
  std::printf("ratio engine/pxlib: %.2f\n", engineRate / pxRate);
  if (engineFirst > 0 && pxFirst > 0)
    std::printf("first %ld records: engine %.0f records/s, pxlib %.0f records/s, ratio %.2f\n", kFirstRecords,
                kFirstRecords / engineFirst, kFirstRecords / pxFirst, pxFirst / engineFirst);
  std::printf("engine RSS: before scan %ld kB, after 10%% %ld kB, after scan %ld kB; peak while scanning %ld kB\n",
              rssBefore, rssAtTenth, rssAfter, peakEngine);
  std::printf("process peak RSS after both readers: %ld kB\n", StatusKb("VmHWM:"));
  (void)checksum;
  (void)pxChecksum;
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
