#pragma once
// Files for fuzz targets that read from disk: one private folder per process
// (several fuzzers may run at once) and whole-file writes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace nv::fuzz {

// Removed when the process ends normally (a fork-mode run starts many).
inline std::filesystem::path PrivateDir(const std::string& name) {
  struct Folders {
    std::vector<std::filesystem::path> all;
    ~Folders() {
      std::error_code ec;
      for (const auto& dir : all) std::filesystem::remove_all(dir, ec);
    }
  };
  static Folders folders;
  auto dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  folders.all.push_back(dir);
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stops the run in a way libFuzzer records as a finding, with a reason.
[[noreturn]] inline void Fail(const char* what) {
  fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Where a target writes its seed inputs when NV_FUZZ_WRITE_SEEDS names a
// folder (the seeds of fuzz/*-seeds were made that way); empty otherwise.
inline std::filesystem::path SeedFolder() {
  const char* dir = std::getenv("NV_FUZZ_WRITE_SEEDS");
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path();
}

}  // namespace nv::fuzz
