// Converts a corpus of generated rich-edit RTF mails (1 KB to 1 MB) to HTML
// and prints the rate in MB/s, then converts the same files with Debian's
// `unrtf --html` (when installed) and prints its rate for comparison.
#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/rtf_to_html.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Processor seconds (user and system) of this process, or of its finished
// children: on a shared machine the wall time depends on the load, the
// processor time much less.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One paragraph kind after another, as a rich-edit control writes a mail.
std::string GenerateMail(size_t targetSize, unsigned seed) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}\r\n"
      "\\viewkind4\\uc1\\pard\\f0\\fs20 Sehr geehrte Frau M\\'fcller,\\par\r\n\\par\r\n";
  unsigned state = seed * 2654435761u + 1;
  auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
  while (rtf.size() < targetSize) {
    switch (next() % 5) {
      case 0:
        rtf += "anbei erhalten Sie die \\b Rechnung Nr. " + std::to_string(next() % 100000) +
               "\\b0  \\'fcber " + std::to_string(next() % 10000) + ",00 \\'80. Bitte \\i \\'fcberweisen\\i0  Sie "
               "den Betrag bis zum F\\'e4lligkeitsdatum auf unser Konto.\\par\r\n";
        break;
      case 1:
        rtf += "\\cf1\\b Wichtig:\\cf0\\b0  Die Lieferung erfolgt \\ul fr\\'fchestens\\ulnone  in der "
               "n\\'e4chsten Woche; Details unter http://www.example.de/lieferung.\\par\r\n";
        break;
      case 2:
        rtf += "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 "
               "Tisch aus Eiche, gro\\'df\\par\r\n{\\pntext\\f2\\'B7\\tab}St\\'fchle mit Polster\\par\r\n"
               "\\pard\\f0\\fs20\\par\r\n";
        break;
      case 3:
        rtf += "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\pard\\intbl Artikel\\cell Preis\\cell\\row\r\n"
               "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\pard\\intbl Schrank\\cell\\b 499 \\'80\\b0\\cell\\row\r\n"
               "\\pard\\par\r\n";
        break;
      default:
        rtf += "\\cf2\\f1\\fs24 Mit freundlichen Gr\\'fc\\'dfen\\cf0\\f0\\fs20\\par\r\n";
    }
  }
  return rtf + "}\r\n";
}

int RunUnrtf(const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* args[] = {"unrtf", "--html", file.c_str(), nullptr};
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "unrtf", &actions, nullptr, const_cast<char**>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
  char dirTemplate[] = "/tmp/nv_bench_convert_XXXXXX";
  if (!mkdtemp(dirTemplate)) return 1;
  const std::filesystem::path dir = dirTemplate;

  // 1 KB to 1 MB: many small mails, few large ones, about 6 MB in all.
  const std::vector<std::pair<size_t, int>> sizes = {{1 << 10, 400}, {10 << 10, 100}, {100 << 10, 20}, {1 << 20, 3}};
  std::vector<std::string> files;
  size_t totalBytes = 0;
  unsigned seed = 1;
  for (const auto& [size, count] : sizes) {
    for (int i = 0; i < count; ++i) {
      const std::string rtf = GenerateMail(size, seed++);
      const std::string file = (dir / ("mail" + std::to_string(files.size()) + ".rtf")).string();
      std::ofstream(file, std::ios::binary) << rtf;
      files.push_back(file);
      totalBytes += rtf.size();
    }
  }
  const double megabytes = totalBytes / 1e6;
  std::printf("corpus: %zu RTF mails, %.1f MB (1 KB to 1 MB)\n", files.size(), megabytes);

  const std::string out = (dir / "out.htm").string();
  const auto start = Clock::now();
  const double cpuStart = CpuSeconds(RUSAGE_SELF);
  for (const std::string& file : files) nv::RtfToHtml(file, out, {""});
  const double ours = std::chrono::duration<double>(Clock::now() - start).count();
  const double oursCpu = CpuSeconds(RUSAGE_SELF) - cpuStart;
  std::printf("RtfToHtml:     %8.3f s  %8.1f MB/s   processor %8.3f s  %8.1f MB/s\n", ours, megabytes / ours,
              oursCpu, megabytes / oursCpu);

  if (RunUnrtf(files.front()) < 0) {
    std::printf("unrtf --html:  not installed (apt-get install unrtf), no comparison\n");
  } else {
    const auto unrtfStart = Clock::now();
    const double childStart = CpuSeconds(RUSAGE_CHILDREN);
    for (const std::string& file : files) RunUnrtf(file);
    const double theirs = std::chrono::duration<double>(Clock::now() - unrtfStart).count();
    const double theirsCpu = CpuSeconds(RUSAGE_CHILDREN) - childStart;
    std::printf("unrtf --html:  %8.3f s  %8.1f MB/s   processor %8.3f s  %8.1f MB/s\n", theirs, megabytes / theirs,
                theirsCpu, megabytes / theirsCpu);
    std::printf("ratio:         %8.1f x unrtf's rate (processor time: %.1f x)\n", theirs / ours, theirsCpu / oursCpu);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
