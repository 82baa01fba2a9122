#pragma once
// A file opened only for reading (never locked, never written), read at
// given offsets. Reads past the end raise the engine's corrupt-file error.
#include <cstdint>
#include <filesystem>
#include <string>

namespace nv::paradox {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  uint64_t size() const { return size_; }
  const std::string& path() const { return display_; }

  // Reads exactly `length` bytes at `offset`; `what` says what was wanted
  // for the error message when the file ends too early.
  void ReadAt(uint64_t offset, void* buffer, size_t length, const char* what) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string display_;
};

}  // namespace nv::paradox
