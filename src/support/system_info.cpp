#include "support/system_info.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nv {
namespace {

std::string_view Stripped(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Calls `take(key, value)` for every "key<sep>value" line until it returns false.
template <typename F>
void ForEachLine(std::string_view text, char separator, F&& take) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t sep = line.find(separator);
    if (sep == std::string_view::npos) {
      if (!take(Stripped(line), std::string_view())) return;
      continue;
    }
    if (!take(Stripped(line.substr(0, sep)), Stripped(line.substr(sep + 1)))) return;
  }
}

std::string Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool HasWord(std::string_view words, std::string_view word) {
  size_t at = 0;
  while ((at = words.find(word, at)) != std::string_view::npos) {
    const bool startsWord = at == 0 || words[at - 1] == ' ';
    const bool endsWord = at + word.size() == words.size() || words[at + word.size()] == ' ';
    if (startsWord && endsWord) return true;
    at += word.size();
  }
  return false;
}

}  // namespace

ProcessorInfo ParseCpuInfo(std::string_view cpuinfo) {
  ProcessorInfo cpu;
  bool seenProcessor = false;
  ForEachLine(cpuinfo, ':', [&](std::string_view key, std::string_view value) {
    if (key.empty() && value.empty()) return !seenProcessor;  // a blank line ends the first processor
    seenProcessor = true;
    if (key == "vendor_id") cpu.vendor = value;
    else if (key == "model name") cpu.name = value;
    else if (key == "cpu MHz") cpu.mhz = static_cast<int>(std::lround(std::strtod(std::string(value).c_str(), nullptr)));
    else if (key == "flags") cpu.mmx = HasWord(value, "mmx");
    else if (key == "fdiv_bug") cpu.fdivBug = value == "yes";
    return true;
  });
  return cpu;
}

void ParseOsRelease(std::string_view osRelease, OperatingSystemInfo& into) {
  ForEachLine(osRelease, '=', [&](std::string_view key, std::string_view value) {
    if (key == "PRETTY_NAME") into.name = Unquoted(value);
    else if (key == "ID") into.productType = Unquoted(value);
    return true;
  });
}

void ParseKernelRelease(std::string_view release, OperatingSystemInfo& into) {
  int* parts[] = {&into.major, &into.minor, &into.build};
  size_t at = 0;
  for (int* part : parts) {
    size_t end = at;
    while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
    if (end == at) return;
    *part = std::atoi(std::string(release.substr(at, end - at)).c_str());
    if (end >= release.size() || release[end] != '.') return;
    at = end + 1;
  }
}

OperatingSystemInfo ReadOperatingSystemInfo() {
  OperatingSystemInfo os;
  std::string release = ReadWholeFile("/etc/os-release");
  if (release.empty()) release = ReadWholeFile("/usr/lib/os-release");
  ParseOsRelease(release, os);
  struct utsname names {};
  if (::uname(&names) == 0) {
    if (os.name.empty()) os.name = names.sysname;
    ParseKernelRelease(names.release, os);
    os.servicePack = names.version;
  }
  return os;
}

ProcessorInfo ReadProcessorInfo() { return ParseCpuInfo(ReadWholeFile("/proc/cpuinfo")); }

}  // namespace nv
