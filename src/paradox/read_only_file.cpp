#include "paradox/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "paradox/paradox_error.h"
#include "platform/delphi_format.h"
#include "platform/system_error_text.h"

namespace nv::paradox {

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : display_(path.string()) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    throw ParadoxError(Format("Die Datei %0:s kann nicht geöffnet werden: %1:s", {display_, SystemErrorText(errno)}));
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw ParadoxError(Format("Die Datei %s ist keine lesbare Datei.", {display_}));
  }
  size_ = static_cast<uint64_t>(st.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t length, const char* what) const {
  if (offset > size_ || length > size_ - offset)
    ThrowCorrupt(display_, Format("%0:s liegt außerhalb der Datei (Position %1:d)", {what, static_cast<int64_t>(offset)}));
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ParadoxError(Format("Die Datei %0:s kann nicht gelesen werden: %1:s", {display_, SystemErrorText(errno)}));
    }
    if (n == 0) ThrowCorrupt(display_, Format("%s ist unvollständig", {what}));
    done += static_cast<size_t>(n);
  }
}

}  // namespace nv::paradox
