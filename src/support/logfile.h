#pragma once
// Plain-text log files, one line per call. Every call opens the file, appends
// the line and closes it again, so the file is complete on disk after each
// line, also when the process ends abnormally. Lines are windows-1252 and end
// in CR LF.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <initializer_list>

#include "platform/delphi_format.h"
#include "platform/error.h"
#include "platform/tdatetime.h"

namespace nv {

// A file that cannot be created, opened, written or closed.
class EInOutError : public Error {
 public:
  using Error::Error;
};

class TosCustomLogfile {
 public:
  // An empty name becomes "Logfile.txt"; a name without a folder is placed in
  // `documentsFolder` (the current user's documents folder); a name with a
  // folder is used as given. Names are local UTF-8 paths.
  TosCustomLogfile(const std::string& fileName, const std::filesystem::path& documentsFolder);
  explicit TosCustomLogfile(const std::string& fileName);  // the real documents folder
  virtual ~TosCustomLogfile();

  TosCustomLogfile(const TosCustomLogfile&) = delete;
  TosCustomLogfile& operator=(const TosCustomLogfile&) = delete;

  const std::filesystem::path& FileName() const { return fileName_; }

  // 0 none, 1 date, 2 time, 3 date and time leads each line.
  int StampKind = 0;
  std::string DateFormat = "dd.mm.yyyy";
  std::string TimeFormat = "hh:nn:ss";
  // Raised before every line.
  std::function<void(TosCustomLogfile& sender)> OnWrite;
  // The time source of the stamps (the clock by default; tests fix it).
  std::function<TDateTime()> Clock;

  // Open, WriteLine, Close. `text` is windows-1252.
  void Log(std::string_view text);
  // Format (Delphi-style placeholders) then Log.
  void LogFmt(std::string_view format, std::initializer_list<FormatArg> args);

  virtual std::string FormatLine(std::string_view text) const;
  virtual std::string Stamp(int kind) const;
  virtual void Open();
  virtual void Close();
  virtual void WriteLine(std::string_view text);
  // Deletes the file if it exists; true when a file was deleted.
  virtual bool Delete();

 private:
  std::filesystem::path fileName_;
  bool inDocumentsFolder_ = false;  // placed there by name only: the folder may be created
  std::FILE* file_ = nullptr;
};

class TosLogfile : public TosCustomLogfile {
 public:
  using TosCustomLogfile::TosCustomLogfile;
};

}  // namespace nv
