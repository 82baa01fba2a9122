#include "import_common/run_logs.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace nv
