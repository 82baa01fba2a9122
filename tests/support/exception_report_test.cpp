#include "support/exception_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../paradox/test_dir.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace nv {
namespace {

using paradox::testing::TempDir;

class ReportTestError : public Error {
 public:
  using Error::Error;
};

[[gnu::noinline]] void ThrowFromReportHelper(const char* message) {
  throw ReportTestError(message);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Switches the recording of throws on for one test.
class Tracking {
 public:
  Tracking() { SetThrowTracking(true); }
  ~Tracking() { SetThrowTracking(false); }
};

TEST(ExceptionMessage, TrimmedEndsWithFullStopAndCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"Datei fehlt", "Datei fehlt."},
      {"Datei fehlt.", "Datei fehlt."},
      {"  Datei fehlt \r\n", "Datei fehlt."},
      {"Zeile 1\nZeile 2", "Zeile 1\r\nZeile 2."},
      {"a\r\nb\rc\n\nd.", "a\r\nb\r\nc\r\n\r\nd."},
      {"Fertig!", "Fertig!."},
      {"", "."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ExceptionMessageText(message), shown) << message;
}

TEST(ExceptionHead, ClassThenAddressOrThreadThenSeparator) {
  CaughtError error;
  error.className = "nv::Error";
  error.stack = ThrownStack{{0x1234}, 0x55aa00001234, {}};
  EXPECT_EQ(ExceptionHeadText(error), "Exception Klasse: nv::Error\r\nException Adresse: 000055aa00001234\r\n" +
                                          kReportSeparator + "\r\n");
  error.threadDescription = "Leser 2";
  EXPECT_EQ(Lines(ExceptionHeadText(error)),
            (std::vector<std::string>{"Exception Klasse: nv::Error", "Thread: Leser 2", kReportSeparator}));
  EXPECT_EQ(kReportSeparator, std::string(100, '-'));
}

ReportInput FullInput() {
  ReportInput input;
  input.title = "Import von TK7 + PK2";
  input.programVersion = "1.0.0";
  input.stackCapturedAt = EncodeDateTime({2026, 3, 1, 8, 5, 59, 0});
  input.stackLines = {"[0000000000401000] tk7import  main"};
  OperatingSystemInfo os{"Debian GNU/Linux 12 (bookworm)", "debian", 6, 1, 26, "#1 SMP Debian 6.1.76-1"};
  input.system = os;
  input.processor = ProcessorInfo{"GenuineIntel", "Intel(R) Xeon(R)", 2893, true, false};
  input.screen = ScreenInfo{1024, 768, 24};
  input.modules = std::vector<LoadedModule>{
      {0x400000, 0x401020, "/opt/tk7import", "", "", ""},
      {0x7f0000000000, 0, "/usr/lib/libQt6Core.so.6.4.2", "6.4.2", "", "The Qt Company"},
  };
  input.activeControls = {{"QPushButton", "btnImport"}, {"QWidget", "tshImportKassero"}, {"nv::TfrmImport", "frmImport"}};
  return input;
}

TEST(ReportSections, InOrderEachClosedBySeparator) {
  const std::vector<std::string> expected = {
      "Import von TK7 + PK2, Version 1.0.0",
      kReportSeparator,
      "Stackliste, erzeugt am 01.03.2026 08:05",
      "[0000000000401000] tk7import  main",
      kReportSeparator,
      "System:     Debian GNU/Linux 12 (bookworm) debian, Version: 6.1, Build: 1a, \"#1 SMP Debian 6.1.76-1\"",
      "Prozessor:  GenuineIntel, Intel(R) Xeon(R), 2893 MHz MMX",
      "Bildschirm: 1024x768 pixels, 24 bpp",
      kReportSeparator,
      "Liste geladener Module:",
      "[0000000000400000] /opt/tk7import",
      "<0000000000401020> (keine Versionsinformationen)",
      "[00007f0000000000] /usr/lib/libQt6Core.so.6.4.2",
      "                   6.4.2",
      "                   The Qt Company",
      kReportSeparator,
      "Hierarchie aktiver Controls:",
      "QPushButton \"btnImport\"",
      "QWidget \"tshImportKassero\"",
      "nv::TfrmImport \"frmImport\"",
      kReportSeparator,
  };
  EXPECT_EQ(Lines(ReportSectionsText(FullInput())), expected);
}

TEST(ReportSections, LeavesOutWhatIsNotThere) {
  ReportInput input = FullInput();
  input.stackCapturedAt.reset();
  input.screen.reset();
  input.modules.reset();
  input.activeControls.clear();
  input.processor->mmx = false;
  input.processor->fdivBug = true;
  const std::vector<std::string> expected = {
      "Import von TK7 + PK2, Version 1.0.0",
      kReportSeparator,
      "System:     Debian GNU/Linux 12 (bookworm) debian, Version: 6.1, Build: 1a, \"#1 SMP Debian 6.1.76-1\"",
      "Prozessor:  GenuineIntel, Intel(R) Xeon(R), 2893 MHz  [FDIV Bug]",
      kReportSeparator,
  };
  EXPECT_EQ(Lines(ReportSectionsText(input)), expected);
}

TEST(LoadedModules, OnePerFileAtItsLowestMappingSortedByBase) {
  const std::string maps =
      "7f10a0000000-7f10a0010000 r--p 00000000 08:01 11 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "7f10a0010000-7f10a0100000 r-xp 00010000 08:01 11 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "55d4c0001000-55d4c0100000 r-xp 00001000 08:01 22 /opt/prog/tk7 import\n"
      "55d4c0000000-55d4c0001000 r--p 00000000 08:01 22 /opt/prog/tk7 import\n"
      "55d4c1000000-55d4c1200000 rw-p 00000000 00:00 0 [heap]\n"
      "7f109f000000-7f109f001000 rw-p 00000000 00:00 0 \n"
      "7f10b0000000-7f10b0002000 r--p 00000000 08:01 33 /usr/lib/libQt6Core.so.6.4.2\n"
      "7ffd10000000-7ffd10002000 r-xp 00000000 00:00 0 [vdso]\n";
  const std::vector<LoadedModule> modules = ParseProcMaps(maps);
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[0].path, "/opt/prog/tk7 import");
  EXPECT_EQ(modules[0].base, 0x55d4c0000000u);
  EXPECT_EQ(modules[1].path, "/usr/lib/x86_64-linux-gnu/libc.so.6");
  EXPECT_EQ(modules[1].base, 0x7f10a0000000u);
  EXPECT_EQ(modules[1].version, "6");
  EXPECT_EQ(modules[2].version, "6.4.2");

  EXPECT_EQ(VersionFromFileName("libfbclient.so.3.0.11"), "3.0.11");
  EXPECT_EQ(VersionFromFileName("libgtest.so"), "");
  EXPECT_EQ(VersionFromFileName("libx.so.1.debug"), "");
}

TEST(LoadedModules, ThisProcessListsItsOwnProgramInBaseOrder) {
  const std::vector<LoadedModule> modules = ReadLoadedModules();
  ASSERT_FALSE(modules.empty());
  for (size_t i = 1; i < modules.size(); ++i) EXPECT_LT(modules[i - 1].base, modules[i].base);
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  const auto program =
      std::find_if(modules.begin(), modules.end(), [&](const LoadedModule& m) { return m.path == self.string(); });
  ASSERT_NE(program, modules.end());
  EXPECT_NE(program->entry, 0u) << "a program has an entry point";
}

TEST(SystemInfo, ParsesCpuInfoOsReleaseAndKernelRelease) {
  const std::string cpuinfo =
      "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC 7B13\ncpu MHz\t\t: 2449.998\n"
      "fdiv_bug\t: yes\nflags\t\t: fpu vme mmxext sse\n\n"
      "processor\t: 1\nvendor_id\t: Other\nflags\t\t: fpu mmx\n";
  const ProcessorInfo cpu = ParseCpuInfo(cpuinfo);
  EXPECT_EQ(cpu.vendor, "AuthenticAMD");
  EXPECT_EQ(cpu.name, "AMD EPYC 7B13");
  EXPECT_EQ(cpu.mhz, 2450);
  EXPECT_FALSE(cpu.mmx) << "mmxext is not mmx, and the second processor does not count";
  EXPECT_TRUE(cpu.fdivBug);
  EXPECT_TRUE(ParseCpuInfo("flags : fpu mmx sse\n").mmx);

  OperatingSystemInfo os;
  ParseOsRelease("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", os);
  EXPECT_EQ(os.name, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(os.productType, "debian");
  ParseKernelRelease("6.1.0-18-amd64", os);
  EXPECT_EQ(std::make_tuple(os.major, os.minor, os.build), std::make_tuple(6, 1, 0));
  ParseKernelRelease("5.15.153.1-microsoft-standard-WSL2", os);
  EXPECT_EQ(std::make_tuple(os.major, os.minor, os.build), std::make_tuple(5, 15, 153));
}

TEST(CapturedStack, NamesTheThrowingFunctionAndItsFile) {
  Tracking tracking;
  CaughtError error;
  try {
    ThrowFromReportHelper("Tabelle \"Kunden.db\" ist beschädigt");
  } catch (const std::exception&) {
    error = DescribeCurrentException();
  }
  EXPECT_EQ(error.className, "nv::(anonymous namespace)::ReportTestError");
  EXPECT_EQ(error.message, "Tabelle \"Kunden.db\" ist beschädigt");
  ASSERT_TRUE(error.stack);
  ASSERT_FALSE(error.stack->frames.empty());
  EXPECT_EQ(error.stack->frames.front(), error.stack->throwAddress);

  const std::vector<std::string> lines = ResolveStackLines(*error.stack);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("ThrowFromReportHelper"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find("exception_report_test.cpp:"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find("support_tests"), std::string::npos) << lines.front();

  const std::string report = ReportSectionsText(GatherReportInput(error, "Titel", "2.3.4"));
  EXPECT_EQ(report.rfind("Titel, Version 2.3.4\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("\r\nStackliste, erzeugt am "), std::string::npos);
  EXPECT_NE(report.find("ThrowFromReportHelper"), std::string::npos);
  EXPECT_NE(report.find("\r\nListe geladener Module:\r\n"), std::string::npos);
}

TEST(CapturedStack, SurvivesErrorsRaisedAndCaughtWhileHandlingIt) {
  Tracking tracking;
  CaughtError error;
  try {
    ThrowFromReportHelper("erster Fehler");
  } catch (const std::exception&) {
    for (int i = 0; i < 3; ++i) {  // a clean-up that raises and swallows its own errors
      try {
        throw Error("Aufräumen");
      } catch (const Error&) {
      }
    }
    error = DescribeCurrentException();
  }
  EXPECT_EQ(error.message, "erster Fehler");
  ASSERT_TRUE(error.stack);
  EXPECT_NE(ResolveStackLines(*error.stack).front().find("ThrowFromReportHelper"), std::string::npos);
}

TEST(CapturedStack, ErrorsRaisedInsideTheCppRuntimeAreRecordedToo) {
  Tracking tracking;
  const uint64_t before = ThrowsRecordedOnThisThread();
  CaughtError error;
  try {
    const std::string text = "Kunden";
    (void)text.at(text.size() + 1);  // std::out_of_range, raised inside libstdc++
  } catch (const std::exception&) {
    error = DescribeCurrentException();
  }
  EXPECT_EQ(ThrowsRecordedOnThisThread(), before + 1);
  ASSERT_TRUE(error.stack);
  EXPECT_FALSE(error.stack->frames.empty());
}

TEST(CapturedStack, NoneWithoutTrackingOrOnAnotherThread) {
  CaughtError untracked;
  try {
    ThrowFromReportHelper("x");
  } catch (const std::exception&) {
    untracked = DescribeCurrentException();
  }
  EXPECT_FALSE(untracked.stack);
  EXPECT_NE(ExceptionHeadText(untracked).find("\r\nException Adresse: 0000000000000000\r\n"), std::string::npos);

  Tracking tracking;
  std::exception_ptr fromThread;
  CaughtError describedThere;
  std::thread worker([&] {
    try {
      ThrowFromReportHelper("im Hintergrund");
    } catch (...) {
      fromThread = std::current_exception();
      describedThere = DescribeCurrentException();
    }
  });
  worker.join();
  ASSERT_TRUE(describedThere.stack) << "the raising thread finds its record";
  EXPECT_FALSE(DescribeException(fromThread).stack) << "another thread does not";
  EXPECT_EQ(DescribeException(fromThread).message, "im Hintergrund");
}

TEST(CapturedStack, ErrorsThatAreNoStdExceptionGetTheirTypeName) {
  try {
    throw 42;
  } catch (...) {
    const CaughtError error = DescribeCurrentException();
    EXPECT_EQ(error.className, "int");
    EXPECT_FALSE(error.stack);
  }
}

TEST(ReportTextAndFile, MessageEmptyLineDetails) {
  EXPECT_EQ(ReportText("Fehler.", "Exception Klasse: X\r\n"), "Fehler.\r\n\r\nException Klasse: X\r\n");
  EXPECT_EQ(ReportText("Fehler.\r\n\r\n", "D\r\n"), "Fehler.\r\n\r\nD\r\n");
  EXPECT_EQ(ErrorReportFileName(EncodeDateTime({2026, 12, 3, 9, 7, 5, 0})), "ERR 2026-12-03 090705.log");
}

TEST(ReportTextAndFile, SaveFolderFromTheUserStoreElseTheFallback) {
  TempDir dir;
  const auto store = dir.path() / "user.ini";
  const auto saved = dir.path() / "Berichte";
  std::filesystem::create_directories(saved);
  const auto fallback = dir.path() / "Log";

  Registry registry;
  registry.SetUserStore(store);
  EXPECT_EQ(InitialSaveFolder(registry, fallback), fallback);
  RememberSaveFolder(registry, saved / "ERR 2026-12-03 090705.log");

  Registry later;  // a later start reads what was kept
  later.SetUserStore(store);
  EXPECT_EQ(InitialSaveFolder(later, fallback), saved);
  std::filesystem::remove_all(saved);
  EXPECT_EQ(InitialSaveFolder(later, fallback), fallback) << "a folder that is gone is not proposed";
}

TEST(ReportTextAndFile, WritesTheReportOrRaisesNamingTheFile) {
  TempDir dir;
  const auto file = dir.path() / "ERR 2026-12-03 090705.log";
  WriteReportFile(file, "Fehler.\r\n\r\nÄ\r\n");
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "Fehler.\r\n\r\nÄ\r\n");

  const auto missing = dir.path() / "fehlt" / "ERR.log";
  try {
    WriteReportFile(missing, "x");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos);
  }
}

}  // namespace
}  // namespace nv
