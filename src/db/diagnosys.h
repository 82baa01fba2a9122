#pragma once
// The database layer's diagnostic trace: an XML file "DGS yyyymmdd hhnnss.xml"
// in the log folder, made at its first entry. Only failures while an
// editable query fetches its rows are recorded.
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace nv {

class TDiagnosys {
 public:
  struct Info {
    std::string name;          // program name
    std::string build;         // build date
    std::string computerName;
    std::string dbServer;
    std::string dbName;
    std::string serverDbPath;
    std::string usedDataIni;
    std::string foundDataIni;
    std::string searchedDataIni;
  };

  static TDiagnosys& Instance();

  // The program's log folder; until it is set the trace goes to the
  // temporary folder.
  void SetLogFolder(std::filesystem::path folder);
  std::filesystem::path LogFolder() const;
  void SetInfo(Info info);
  // The program's name, build and computer, and the target database, for
  // the next trace file's header.
  void SetProgram(std::string name, std::string build, std::string computerName);
  void SetDatabase(std::string server, std::string database);
  Info CurrentInfo() const;
  // Shows the message when the file cannot be made (a message box in the
  // window, stderr elsewhere).
  void SetMessageHandler(std::function<void(const std::string&)> handler);

  void DoGetRecordsException(const std::exception& error, int recordsOut, const std::string& commandText);

  // Closes the "Log" element; called at process end (or by tests).
  void Finish();
  std::filesystem::path FileName() const;

  ~TDiagnosys();

 private:
  TDiagnosys() = default;
  // False with the message to show when the file cannot be made.
  bool EnsureFile(std::string& problem);
  void WriteEntry(const std::exception& error, int recordsOut, const std::string& commandText);
  void WriteLine(int depth, const std::string& text);

  mutable std::mutex mutex_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  Info info_;
  std::function<void(const std::string&)> onMessage_;
  bool open_ = false;
};

// Escapes &, <, >, " for XML text and attributes.
std::string XmlEscape(const std::string& text);

}  // namespace nv
