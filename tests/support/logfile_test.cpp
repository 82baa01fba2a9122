#include "support/logfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace nv {
namespace {

namespace fs = std::filesystem;

class LogfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nv-log-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path dir_;
};

TEST_F(LogfileTest, LineRules) {
  TosLogfile log((dir_ / "debug.log").string(), dir_);
  log.Log("=");
  log.Log("x");
  log.Log("");
  log.Log("-");
  log.Log("KeyValue: M\xFCller");
  log.LogFmt("KeyValue: %s", {"4711"});
  log.Log("!fortgesetzt");
  EXPECT_EQ(Read(log.FileName()), std::string(80, '=') + "\r\n\r\n\r\n" + std::string(80, '-') +
                                      "\r\nKeyValue: M\xFCller\r\nKeyValue: 4711\r\nfortgesetzt\r\n");
}

TEST_F(LogfileTest, StampsAndContinuationLines) {
  TosLogfile log((dir_ / "stamped.log").string(), dir_);
  log.Clock = [] { return EncodeDateTime(DateParts{2024, 3, 5, 14, 7, 9, 0}); };
  int writes = 0;
  log.OnWrite = [&](TosCustomLogfile& sender) {
    EXPECT_EQ(&sender, &log);
    ++writes;
  };
  log.StampKind = 3;
  log.Log("Start");
  log.Log("!weiter");
  log.StampKind = 1;
  log.Log("Datum");
  log.StampKind = 2;
  log.Log("Zeit");
  log.StampKind = 7;
  log.Log("ohne");
  EXPECT_EQ(Read(log.FileName()),
            "05.03.2024 14:07:09  Start\r\n" + std::string(21, ' ') + "weiter\r\n"
            "05.03.2024  Datum\r\n14:07:09  Zeit\r\nohne\r\n");
  EXPECT_EQ(writes, 5);
}

TEST_F(LogfileTest, FileNamesAppendDeleteAndErrors) {
  std::ofstream(dir_ / "old.log", std::ios::binary) << "alt\r\n";
  TosLogfile existing((dir_ / "old.log").string(), dir_);
  existing.Log("neu");
  EXPECT_EQ(Read(dir_ / "old.log"), "alt\r\nneu\r\n");
  EXPECT_TRUE(existing.Delete());
  EXPECT_FALSE(existing.Delete());

  // Without a folder the file lands in the documents folder, created if need be.
  TosLogfile bare("Log.txt", dir_ / "Dokumente");
  EXPECT_EQ(bare.FileName(), dir_ / "Dokumente" / "Log.txt");
  bare.Log("ab");
  EXPECT_EQ(Read(dir_ / "Dokumente" / "Log.txt"), "ab\r\n");
  EXPECT_EQ(TosLogfile("", dir_).FileName(), dir_ / "Logfile.txt");

  TosLogfile bad((dir_ / "missing-folder" / "x.log").string(), dir_);
  try {
    bad.Log("ab");
    ADD_FAILURE() << "a missing folder was written to";
  } catch (const EInOutError& e) {
    // The reason is German like the message around it.
    EXPECT_NE(std::string(e.what()).find("(Datei oder Verzeichnis nicht gefunden)"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace nv
