#pragma once
// The machine as the exception report describes it: the operating system
// (distribution from /etc/os-release, kernel from uname) and the processor
// (/proc/cpuinfo). Reading never raises: what cannot be read stays empty.
#include <optional>
#include <string>
#include <string_view>

namespace nv {

struct OperatingSystemInfo {
  std::string name;         // "Debian GNU/Linux 12 (bookworm)"
  std::string productType;  // "debian"
  int major = 0, minor = 0, build = 0;  // from the kernel release "6.1.0-18-amd64"
  std::string servicePack;  // the kernel's version text ("#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 ...")
};

struct ProcessorInfo {
  std::string vendor;  // "GenuineIntel"
  std::string name;    // "Intel(R) Xeon(R) CPU ..."
  int mhz = 0;         // rounded to the nearest whole MHz
  bool mmx = false;
  bool fdivBug = false;  // reported by 32-bit kernels only
};

struct ScreenInfo {
  int width = 0, height = 0, bitsPerPixel = 0;
};

// The first processor of a /proc/cpuinfo text.
ProcessorInfo ParseCpuInfo(std::string_view cpuinfo);
// PRETTY_NAME and ID of an os-release text.
void ParseOsRelease(std::string_view osRelease, OperatingSystemInfo& into);
// "6.1.0-18-amd64" -> 6, 1, 0.
void ParseKernelRelease(std::string_view release, OperatingSystemInfo& into);

OperatingSystemInfo ReadOperatingSystemInfo();
ProcessorInfo ReadProcessorInfo();

}  // namespace nv
