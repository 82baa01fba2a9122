#include "import_common/run_logs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>

#include <fstream>
#include <sstream>

namespace nv {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RunLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/nv-runlogs-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  RunLogHeader header_{"17", "C:\\Daten", "127.0.0.1:C:\\NV.FDB"};
  static TDateTime Fixed() { return 45000.5; }  // 15.03.2023 12:00
};

TEST_F(RunLogsTest, EveryLogStartsWithTheRunHeaderAndIsUtf8) {
  {
    RunLogs logs(dir_ / "Log", header_, Fixed);
    logs.Cut("ADRESSEN", "\xC4" "1", "NAME1", 70, 60);  // "Ä1" in windows-1252
    logs.Unresolved("GRZUORD", "10042", "Gruppe", "M\xFC" "nchen");
    logs.Discarded("OFFPOS", "R-17", "Beleg nicht importiert");
    logs.Unreadable("ADRESSEN", "", "Notiz", "Memodatei beschädigt");
    RejectedRow row{"ADRESSEN", {{"LFDNR", "17"}, {"NAME1", "Gr\xFC\xDF" "e"}}, "violation of PRIMARY"};
    logs.Rejected(row);
    EXPECT_EQ(logs.CountOf("ADRESSEN", RunCount::Cut), 1);
    EXPECT_EQ(logs.CountOf("ADRESSEN", RunCount::Refused), 1);
    EXPECT_EQ(logs.CountOf("ADRESSEN", RunCount::Unreadable), 1);
    EXPECT_EQ(logs.Total(RunCount::Unresolved), 1);
    EXPECT_EQ(logs.Entries(RunLogKind::Refused), 3);
  }
  const std::string head = "=== Lauf vom 15.03.2023 12:00:00, Importart 17, Quelle: C:\\Daten, Ziel: 127.0.0.1:C:\\NV.FDB\n";
  for (int k = 0; k < static_cast<int>(RunLogKind::Count); ++k)
    EXPECT_EQ(ReadFile(dir_ / "Log" / RunLogs::FileName(static_cast<RunLogKind>(k))).rfind(head, 0), 0u) << k;
  EXPECT_NE(ReadFile(dir_ / "Log" / "Gekürzte Texte.log").find("ADRESSEN (Ä1): NAME1 auf 60 Zeichen gekürzt, Länge 70"),
            std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "Log" / "Nicht zugeordnet.log").find("GRZUORD (10042): Gruppe = \"München\" nicht gefunden"),
            std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "Log" / "Warnungen.log").find("(ohne Schlüssel)"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "Log" / "Abgewiesene Zeilen.log").find("  NAME1 = Grüße\n"), std::string::npos);
}

// Rows applied inside a transaction count once it is committed; rows of a
// transaction that never commits are not in the database and never count.
TEST_F(RunLogsTest, AppliedRowsCountWhenCommitted) {
  RunLogs logs(dir_ / "Log", header_, Fixed);
  logs.Applied("ARTIKEL", 200, 0, /*committed=*/false);
  logs.Applied("ARTIKEL", 0, 75, false);
  EXPECT_EQ(logs.CountOf("ARTIKEL", RunCount::Inserted), 0);
  EXPECT_EQ(logs.Pending(), 275);
  logs.Committed();
  EXPECT_EQ(logs.CountOf("ARTIKEL", RunCount::Inserted), 200);
  EXPECT_EQ(logs.CountOf("ARTIKEL", RunCount::Updated), 75);
  logs.Applied("AUFTRAG", 3, 1, true);
  EXPECT_EQ(logs.CountOf("AUFTRAG", RunCount::Inserted), 3);
  EXPECT_EQ(logs.CountOf("AUFTRAG", RunCount::Updated), 1);
  logs.Applied("ATRPOS", 5, 0, false);  // the run ends before the commit
  EXPECT_EQ(logs.Total(RunCount::Inserted), 203);
}

TEST_F(RunLogsTest, ALogThatCannotBeCreatedStopsBeforeAnythingIsWritten) {
  std::ofstream(dir_ / "blocked") << "a file where the folder should be";
  try {
    RunLogs logs(dir_ / "blocked", header_, Fixed);
    FAIL() << "expected ELogWrite";
  } catch (const ELogWrite& e) {
    EXPECT_NE(std::string(e.what()).find("kann nicht geschrieben werden."), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("blocked"), std::string::npos);
  }
}

TEST_F(RunLogsTest, AWriteErrorLaterIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A log folder whose warning log is a full device.
  std::filesystem::create_directories(dir_ / "Log");
  std::filesystem::create_symlink("/dev/full", dir_ / "Log" / "Warnungen.log");
  EXPECT_THROW(RunLogs(dir_ / "Log", header_, Fixed), ELogWrite);
}

// A log folder that fills up while an entry is written: the entry is taken
// back whole, raises, and is not counted, so the log and the counts agree.
// The file size limit stands in for the full disk.
TEST_F(RunLogsTest, AnEntryTheDiskCannotTakeIsNeitherLeftHalfNorCounted) {
  struct Case {
    const char* what;
    RunLogKind kind;
    RunCount count;
    std::function<void(RunLogs&, const std::string&)> write;
  };
  const Case cases[] = {
      {"cut", RunLogKind::Cut, RunCount::Cut,
       [](RunLogs& l, const std::string& t) { l.Cut("ARTIKEL", t, "BEZEICHNUNG", 99, 60); }},
      {"discarded", RunLogKind::Discarded, RunCount::Discarded,
       [](RunLogs& l, const std::string& t) { l.Discarded("ARTIKEL", "42", t); }},
      {"unresolved", RunLogKind::Unresolved, RunCount::Unresolved,
       [](RunLogs& l, const std::string& t) { l.Unresolved("ARTIKEL", "42", "LieferantNr", t); }},
      {"unreadable", RunLogKind::Warning, RunCount::Unreadable,
       [](RunLogs& l, const std::string& t) { l.Unreadable("ARTIKEL", "42", "Langtext", t); }},
      {"refused", RunLogKind::Refused, RunCount::Refused,
       [](RunLogs& l, const std::string& t) {
         l.Rejected(RejectedRow{"ARTIKEL", {{"LFDNR", "1"}, {"LANGTEXT", t}, {"NOTIZ", t}}, "zu lang"});
       }},
  };
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = dir_ / c.what;
    RunLogs logs(folder, header_, Fixed);
    c.write(logs, "ganz");
    const auto path = logs.PathOf(c.kind);
    const std::string whole = ReadFile(path);
    const int64_t entries = logs.Entries(c.kind);
    // Room for a few more bytes only, not for the next entry.
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(path)) + 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    bool raised = false;
    try {
      c.write(logs, std::string(8000, 'x'));
    } catch (const ELogWrite&) {
      raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadFile(path), whole) << "nothing of the failed entry stays";
    EXPECT_EQ(logs.Entries(c.kind), entries);
    EXPECT_EQ(logs.CountOf("ARTIKEL", c.count), 1) << "only the entry written whole counts";
  }
  ::sigaction(SIGXFSZ, &previous, nullptr);
}

}  // namespace
}  // namespace nv
