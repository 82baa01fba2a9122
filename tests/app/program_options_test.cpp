// The programs' command lines as a shell meets them: help exits 0 on
// standard output, an unknown option exits 2 with a German message, and the
// window program decides both before it needs a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_command_line.h"
#include "app/app_look.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

struct Finished {
  int code = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `program` without a display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM) and waits for it.
Finished RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args) {
  const fs::path dir = fs::temp_directory_path() / ("nv-options-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "out", err = dir / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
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
  int status = 0;
  waitpid(pid, &status, 0);
  Finished f;
  f.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  f.out = ReadFile(out);
  f.err = ReadFile(err);
  fs::remove_all(dir);
  return f;
}

TEST(ProgramOptions, HelpExitsZeroAndAnUnknownOptionTwoWithoutADisplay) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int code;
    const char* printed;  // on standard output for 0, else on standard error
  };
  const std::vector<Case> cases = {
      {NV_IMPORT_WINDOW, {"--frobnicate"}, 2, "Unbekannte Option: --frobnicate"},
      {NV_IMPORT_WINDOW, {"--help"}, 0, "Aufruf: ImportTK2NK"},
      {NV_IMPORT_WINDOW, {"--log-dir"}, 2, "Die Option --log-dir braucht einen Wert."},
      {NV_TK7IMPORT, {"--frobnicate"}, 2, "--frobnicate"},
      {NV_TK7IMPORT, {"--help"}, 0, "--mode"},
      {NV_PXDUMP, {"--help"}, 0, "Aufruf: pxdump"},
      {NV_PXDUMP, {"--frobnicate"}, 2, "Aufruf: pxdump"},
      {NV_CREATEDB, {"--help"}, 0, "Aufruf: nv-createdb"},
      {NV_CREATEDB, {"--frobnicate"}, 2, "Aufruf: nv-createdb"},
      {NV_RTF2HTML, {"--help"}, 0, "Aufruf: rtf2html"},
      {NV_HTML2TXT, {"--help"}, 0, "Aufruf: html2txt"},
      {NV_SAMPLE_INSTALL, {"--help"}, 0, "--customers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.at(0));
    const Finished f = RunWithoutDisplay(c.program, c.args);
    EXPECT_EQ(f.code, c.code) << f.out << f.err;
    EXPECT_NE((c.code == 0 ? f.out : f.err).find(c.printed), std::string::npos) << f.out << f.err;
  }
}

TEST(AppCommandLine, QtsOwnOptionsPassAndOthersAreRefused) {
  const AppCommandLine line = ParseAppCommandLine(
      {"-platform", "offscreen", "--style=fusion", "-reverse", "--screenshots", "/tmp/bilder", "--log-dir", "/x/../log"});
  EXPECT_EQ(line.screenshots.value_or(""), "/tmp/bilder");
  EXPECT_EQ(line.options.LogFolder.value_or(""), "/log");
  EXPECT_FALSE(line.help);
  EXPECT_TRUE(ParseAppCommandLine({"-h"}).help);
  for (const char* wrong : {"--frobnicate", "-x", "datei.txt"}) {
    try {
      ParseAppCommandLine({wrong});
      ADD_FAILURE() << wrong;
    } catch (const EWizardOptionError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unbekannte Option: ") + wrong);
    }
  }
}

TEST(AppLook, DatesAreGermanWhereTheMachineIsLeftAtC) {
  struct Case {
    const char *all, *time, *lang;       // before; nullptr: not set
    const char *allAfter, *timeAfter, *langAfter;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, nullptr, "de_DE.UTF-8", nullptr},
      {nullptr, nullptr, "C.UTF-8", nullptr, "de_DE.UTF-8", "C.UTF-8"},
      {"C", nullptr, "de_DE.UTF-8", nullptr, "de_DE.UTF-8", "C"},
      {nullptr, nullptr, "de_AT.UTF-8", nullptr, nullptr, "de_AT.UTF-8"},
      {nullptr, "en_GB.UTF-8", "C", nullptr, "en_GB.UTF-8", "C"},
  };
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
    saved.push_back({name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt});
  auto set = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  auto get = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : "(none)"); };
  for (const auto& c : cases) {
    set("LC_ALL", c.all);
    set("LC_TIME", c.time);
    set("LANG", c.lang);
    PreferGermanDates();
    EXPECT_EQ(get("LC_ALL"), c.allAfter ? c.allAfter : "(none)");
    EXPECT_EQ(get("LC_TIME"), c.timeAfter ? c.timeAfter : "(none)");
    EXPECT_EQ(get("LANG"), c.langAfter ? c.langAfter : "(none)");
  }
  for (const auto& [name, value] : saved) set(name, value ? value->c_str() : nullptr);
}

}  // namespace
}  // namespace nv
