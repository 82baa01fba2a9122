#include "support/logfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/environment.h"
#include "platform/system_error_text.h"

namespace nv {
namespace {

std::filesystem::path ResolveName(const std::string& fileName, const std::filesystem::path& documentsFolder) {
  if (fileName.empty()) return documentsFolder / "Logfile.txt";
  if (fileName.find('/') == std::string::npos) return documentsFolder / fileName;
  return fileName;
}

[[noreturn]] void RaiseIo(const char* what, const std::filesystem::path& file, int error) {
  throw EInOutError(Format("E/A-Fehler: %s %s (%s)", {what, file.string(), SystemErrorText(error)}));
}

}  // namespace

TosCustomLogfile::TosCustomLogfile(const std::string& fileName, const std::filesystem::path& documentsFolder)
    : Clock([] { return Now(); }),
      fileName_(ResolveName(fileName, documentsFolder)),
      inDocumentsFolder_(fileName.find('/') == std::string::npos) {}

TosCustomLogfile::TosCustomLogfile(const std::string& fileName)
    : TosCustomLogfile(fileName, SystemEnvironment().UserDocumentsFolder()) {}

TosCustomLogfile::~TosCustomLogfile() {
  if (file_) std::fclose(file_);
}

void TosCustomLogfile::Log(std::string_view text) {
  Open();
  try {
    WriteLine(text);
  } catch (...) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    throw;
  }
  Close();
}

void TosCustomLogfile::LogFmt(std::string_view format, std::initializer_list<FormatArg> args) {
  Log(Format(format, args));
}

std::string TosCustomLogfile::Stamp(int kind) const {
  const TDateTime now = Clock ? Clock() : Now();
  switch (kind) {
    case 1: return FormatDateTime(DateFormat, now) + "  ";
    case 2: return FormatDateTime(TimeFormat, now) + "  ";
    case 3: return FormatDateTime(DateFormat + " " + TimeFormat, now) + "  ";
    default: return {};
  }
}

std::string TosCustomLogfile::FormatLine(std::string_view text) const {
  if (text.empty()) return {};
  if (text.size() == 1) {
    const char c = text[0];
    return (c == '*' || c == '-' || c == '=') ? std::string(80, c) : std::string();
  }
  if (text[0] == '!') return std::string(Stamp(StampKind).size(), ' ') + std::string(text.substr(1));
  return Stamp(StampKind) + std::string(text);
}

void TosCustomLogfile::Open() {
  if (file_) return;
  file_ = std::fopen(fileName_.c_str(), "ab");
  if (!file_ && errno == ENOENT && inDocumentsFolder_) {
    // The documents folder of a fresh account may not exist yet.
    std::error_code ec;
    std::filesystem::create_directories(fileName_.parent_path(), ec);
    file_ = std::fopen(fileName_.c_str(), "ab");
  }
  if (!file_) RaiseIo("beim \xC3\x96" "ffnen von", fileName_, errno);
}

void TosCustomLogfile::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  const bool flushed = std::fflush(f) == 0;
  const int error = errno;
  if (std::fclose(f) != 0 || !flushed) RaiseIo("beim Schlie\xC3\x9F" "en von", fileName_, flushed ? errno : error);
}

void TosCustomLogfile::WriteLine(std::string_view text) {
  if (OnWrite) OnWrite(*this);
  if (!file_) Open();
  const std::string line = FormatLine(text) + "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) {
    RaiseIo("beim Schreiben von", fileName_, errno);
  }
}

bool TosCustomLogfile::Delete() {
  std::error_code ec;
  return std::filesystem::remove(fileName_, ec);
}

}  // namespace nv
