// SIGTERM during a run on a large generated installation: the command line
// and the window stop at the next record, keep what they committed, name
// the step on standard error and end with status 130. The programs run as
// child processes, as an administrator or a logout would meet them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/query.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Lines(const fs::path& file) {
  const std::string text = ReadFile(file);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Starts `program` with `args`; its output goes to the two files.
pid_t Start(const std::string& program, const std::vector<std::string>& args, const fs::path& out,
            const fs::path& err, const std::vector<std::string>& environment = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& assignment : environment) putenv(const_cast<char*>(assignment.c_str()));
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(o, 1);
  dup2(e, 2);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Waits for the child; a child that never ends is killed and reported.
int Wait(pid_t pid) {
  for (int i = 0; i < 6000; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ADD_FAILURE() << "the program did not end after the signal";
  return -1;
}

class StopSignal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    installation_ = new fs::path(fs::temp_directory_path() / ("nv-stop-install-" + std::to_string(getpid())));
    fs::remove_all(*installation_);
    const pid_t pid = Start(NV_SAMPLE_INSTALL,
                            {"--customers", "30000", "--articles", "10", "--orders", "10", "--purchase-orders", "5",
                             installation_->string()},
                            fs::temp_directory_path() / "nv-stop-install.out",
                            fs::temp_directory_path() / "nv-stop-install.err");
    ASSERT_EQ(Wait(pid), 0) << ReadFile(fs::temp_directory_path() / "nv-stop-install.err");
  }
  static void TearDownTestSuite() {
    fs::remove_all(*installation_);
    delete installation_;
  }

  void SetUp() override {
    target_ = std::make_unique<testing::TempDatabase>(testing::TempDatabase::TargetSchema());
    work_ = target_->folder() / "work";
    fs::create_directories(work_ / "logs");
    // The debug log names every record read: it shows the run is under way.
    std::ofstream(work_ / "settings.ini", std::ios::binary) << "[Main]\r\nDebug=1\r\n";
  }

  std::vector<std::string> SharedOptions() const {
    return {"--registry",    (*installation_ / "Norvane.reg").string(),
            "--drive",       "C:=" + installation_->string(),
            "--settings",    (work_ / "settings.ini").string(),
            "--log-dir",     (work_ / "logs").string(),
            "--db-server",   "embedded",
            "--db-name",     target_->path().string()};
  }

  // Sends SIGTERM once the run has read `records` records, then waits.
  int StopAfter(pid_t pid, const fs::path& debugLog, size_t records) {
    for (int i = 0; i < 3000 && Lines(debugLog) < records; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "ended before the signal";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(Lines(debugLog), records) << "the run did not get going";
    kill(pid, SIGTERM);
    return Wait(pid);
  }

  int64_t Customers() {
    auto provider = target_->MakeDbxProvider();
    auto q = provider->CreateQuery("SELECT COUNT(*) FROM ADRESSEN WHERE ART = 'K'");
    q->Open();
    return q->GetDataSet().Field(0).AsInteger();
  }

  static fs::path* installation_;
  std::unique_ptr<testing::TempDatabase> target_;
  fs::path work_;
};
fs::path* StopSignal::installation_ = nullptr;

TEST_F(StopSignal, CommandLineStopsAtTheNextRecordKeepsWhatItWroteAndEndsWith130) {
  std::vector<std::string> args = SharedOptions();
  for (const char* a : {"--mode", "1", "--quiet"}) args.push_back(a);
  const pid_t pid = Start(NV_TK7IMPORT, args, work_ / "out.txt", work_ / "err.txt");
  const int status = StopAfter(pid, work_ / "logs" / "tk7import.log", 3000);
  const std::string err = ReadFile(work_ / "err.txt");
  EXPECT_EQ(status, 130) << err;
  EXPECT_NE(err.find("Der Import wurde abgebrochen."), std::string::npos) << err;
  EXPECT_NE(err.find("Active Procedure: ImportKunLfrMab"), std::string::npos) << err;
  EXPECT_EQ(err.find("connection shutdown"), std::string::npos) << err;
  // Every flush of 100 records was committed before the stop.
  const int64_t customers = Customers();
  EXPECT_GE(customers, 2800);
  EXPECT_LT(customers, 30000) << "the run went on to the end";
}

TEST_F(StopSignal, WindowStopsTheRunClosesAndEndsWith130) {
  std::vector<std::string> args = SharedOptions();
  args.push_back("--screenshots");
  args.push_back((work_ / "shots").string());
  const pid_t pid = Start(NV_IMPORT_WINDOW, args, work_ / "out.txt", work_ / "err.txt",
                          {"QT_QPA_PLATFORM=offscreen"});
  const int status = StopAfter(pid, work_ / "logs" / "ImportTK2NK.log", 3000);
  const std::string err = ReadFile(work_ / "err.txt");
  EXPECT_EQ(status, 130) << err;
  EXPECT_NE(err.find("Der Import wurde abgebrochen."), std::string::npos) << err;
  EXPECT_NE(err.find("Active Procedure: ImportKunLfrMab"), std::string::npos) << err;
  const int64_t customers = Customers();
  EXPECT_GE(customers, 2800);
  EXPECT_LT(customers, 30000) << "the run went on to the end";
  EXPECT_FALSE(fs::exists(work_ / "shots" / "page3-after-run.png")) << "the walk ended with the window";
}

}  // namespace
}  // namespace nv
