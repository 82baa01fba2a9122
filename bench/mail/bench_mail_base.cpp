// Speed of the mail import's first steps: users with their rights (211 rows
// per user) and the folders the old mail rows name (two levels per path),
// rows per second beside the raw insert rate of a minimal loop over the
// Firebird OO API measured in the same run, embedded, on scratch databases
// with asynchronous writes.
//
//   bench_mail_base [--users N] [--folders-per-user N] [--raw-rows N]
// Defaults: 100 users, 20 folder paths per user, 50000 raw rows.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

#include "scratch_target.h"
#include "import_mail/mail_import.h"
#include "paradox/field_value.h"
#include "raw_insert.h"
#include "sample_install/mail_base.h"
#include "sample_install/source_schemas.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void WriteSource(const fs::path& data, const fs::path& mail, int users, int foldersPerUser) {
  using nv::paradox::FieldValue;
  {
    nv::sample::TableOutput out(data, nv::sample::UserSchema());
    for (int u = 1; u <= users; ++u) {
      out.Set("Nr", FieldValue(u));
      out.Text("Kuerzel", "U" + std::to_string(u));
      out.Text("Name", "Benutzer " + std::to_string(u));
      out.Text("Passwort", "pw" + std::to_string(u));
      out.Append();
    }
    out.Close();
  }
  {
    nv::sample::TableOutput out(mail, nv::sample::MailAccountSchema());
    out.Close();
  }
  int lfdnr = 1;
  for (const char* file : nv::sample::kMailTables) {
    nv::sample::TableOutput out(mail, nv::sample::MailTableSchema(file));
    if (std::string(file) == "MailEingang.DB")
      for (int u = 1; u <= users; ++u)
        for (int f = 0; f < foldersPerUser; ++f) {
          out.Set("LfdNr", FieldValue(lfdnr++));
          out.Set("Benutzer", FieldValue(u));
          out.Text("Ordner", "Posteingang\\Kunden " + std::to_string(f / 4) + "\\Jahr " + std::to_string(f % 4));
          out.Append();
        }
    out.Close();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int users = 100, foldersPerUser = 20, rawRows = 50000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--users") users = next();
    else if (a == "--folders-per-user") foldersPerUser = next();
    else if (a == "--raw-rows") rawRows = next();
    else {
      std::fprintf(stderr, "bench_mail_base [--users N] [--folders-per-user N] [--raw-rows N]\n");
      return 2;
    }
  }
  char templ[] = "/tmp/nv-bench-mail-XXXXXX";
  const char* made = ::mkdtemp(templ);
  if (!made) return 1;
  const fs::path folder = made;
  int rc = 0;
  try {
    const fs::path data = folder / "daten", mail = folder / "maildaten";
    fs::create_directories(data);
    fs::create_directories(mail);
    WriteSource(data, mail, users, foldersPerUser);
    const fs::path target = nv::bench::CreateScratchTarget(folder, "TARGET.FDB");

    nv::TdmMailImport m;
    m.Pdx().SetDataDir(data.string());
    m.Pdx().SetMailDir(mail.string());
    m.Fbd().SetDatabaseName(target.string());
    m.IgnoreAccounts = m.IgnoreMailRules = m.IgnoreMails = m.IgnoreBPlates = m.IgnoreSalut = m.IgnoreTask = true;
    nv::TImportCounter phase = nv::TImportCounter::imcUser;
    Clock::time_point folderStart{};
    const Clock::time_point start = Clock::now();
    m.OnKeyProgress = [&](nv::TdmMailImport& s, const std::string&) {
      if (phase == nv::TImportCounter::imcUser && s.Counter(nv::TImportCounter::imcUser) == users &&
          s.Counter(nv::TImportCounter::imcUserRight) == users * 211) {
        phase = nv::TImportCounter::imcMailTree;
        folderStart = Clock::now();
      }
    };
    m.RunImport();
    const double total = Seconds(start);
    const double folderSecs = folderStart == Clock::time_point{} ? 0 : Seconds(folderStart);
    const double userSecs = total - folderSecs;
    const int rights = m.Counter(nv::TImportCounter::imcUserRight);
    const int folders = m.Counter(nv::TImportCounter::imcMailTree);
    std::printf("%d users, %d folder paths per user\n\n", users, foldersPerUser);
    std::printf("%-28s %10s %9s %12s\n", "step", "rows", "seconds", "rows/s");
    std::printf("%-28s %10d %9.2f %12.0f\n", "users and rights", users + rights, userSecs,
                userSecs > 0 ? (users + rights) / userSecs : 0.0);
    std::printf("%-28s %10d %9.2f %12.0f\n", "folders (lookup + insert)", folders, folderSecs,
                folderSecs > 0 ? folders / folderSecs : 0.0);
    std::printf("\nraw OO API insert of a 20-column row, commit every 100 rows: %.0f rows/s (%d rows)\n",
                nv::bench::RawInsertRate(folder, rawRows, 100), rawRows);
    std::printf("peak memory: %.0f MiB\n", nv::bench::PeakMemoryMiB());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_mail_base: %s\n", e.what());
    rc = 1;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return rc;
}
