#include "db/diagnosys.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/cp1252.h"
#include "platform/delphi_format.h"

namespace nv {
namespace {

struct Now {
  std::tm tm{};
  int ms = 0;
};

Now CurrentTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  Now n;
  localtime_r(&t, &n.tm);
  n.ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return n;
}

std::string Stamp(const char* fmt) {
  const Now n = CurrentTime();
  char buf[64];
  std::strftime(buf, sizeof buf, fmt, &n.tm);
  return buf;
}

std::string ZeitAttribute() {
  const Now n = CurrentTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %03d", n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec, n.ms);
  return std::string(" Zeit=\"") + buf + "\"";
}

std::string ClassName(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(e).name();
  std::free(name);
  return out;
}

std::string Element(const std::string& name, const std::string& value) {
  return "<" + name + ZeitAttribute() + ">" + XmlEscape(value) + "</" + name + ">";
}

}  // namespace

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

TDiagnosys& TDiagnosys::Instance() {
  static TDiagnosys instance;
  return instance;
}

TDiagnosys::~TDiagnosys() { Finish(); }

void TDiagnosys::SetLogFolder(std::filesystem::path folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

void TDiagnosys::SetProgram(std::string name, std::string build, std::string computerName) {
  std::lock_guard lock(mutex_);
  info_.name = std::move(name);
  info_.build = std::move(build);
  info_.computerName = std::move(computerName);
}

void TDiagnosys::SetDatabase(std::string server, std::string database) {
  std::lock_guard lock(mutex_);
  info_.dbServer = std::move(server);
  info_.dbName = std::move(database);
}

TDiagnosys::Info TDiagnosys::CurrentInfo() const {
  std::lock_guard lock(mutex_);
  return info_;
}

std::filesystem::path TDiagnosys::LogFolder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

void TDiagnosys::SetInfo(Info info) {
  std::lock_guard lock(mutex_);
  info_ = std::move(info);
}

void TDiagnosys::SetMessageHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  onMessage_ = std::move(handler);
}

std::filesystem::path TDiagnosys::FileName() const {
  std::lock_guard lock(mutex_);
  return file_;
}

void TDiagnosys::WriteLine(int depth, const std::string& text) {
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  out << std::string(static_cast<size_t>(depth), ' ') << Utf8ToCp1252(text) << "\r\n";
}

bool TDiagnosys::EnsureFile(std::string& problem) {
  if (open_) return true;
  // Without a log folder the trace goes to the temporary folder, never to
  // whatever the current folder happens to be.
  const auto folder = folder_.empty() ? std::filesystem::temp_directory_path() : folder_;
  const auto file = folder / ("DGS " + Stamp("%Y%m%d %H%M%S") + ".xml");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
      problem = Format(
          "Die Protokolldatei %s kann nicht erstellt werden.\r\nEventuell fehlen die Benutzerrechte zum "
          "Schreiben in das Log-Verzeichnis. Daher werden keine\r\nDiagnoseinformationen aufgezeichnet.",
          {file.string()});
      return false;
    }
  }
  file_ = file;
  open_ = true;
  WriteLine(0, "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>");
  WriteLine(0, "<Log" + ZeitAttribute() + " Datum=\"" + Stamp("%d.%m.%Y %H:%M:%S") + "\" Name=\"" +
                   XmlEscape(info_.name) + "\" Build=\"" + XmlEscape(info_.build) + "\" Computername=\"" +
                   XmlEscape(info_.computerName) + "\">");
  WriteLine(1, "<Databaseinfo" + ZeitAttribute() + ">");
  WriteLine(2, Element("DB-Server", info_.dbServer));
  WriteLine(2, Element("DB-Name", info_.dbName));
  WriteLine(2, Element("PfadZurServerDB", info_.serverDbPath));
  WriteLine(2, Element("UsedDataIniPfad", info_.usedDataIni));
  WriteLine(2, Element("FoundDataini", info_.foundDataIni));
  WriteLine(2, Element("SearchedDataIni", info_.searchedDataIni));
  WriteLine(1, "</Databaseinfo>");
  return true;
}

void TDiagnosys::DoGetRecordsException(const std::exception& error, int recordsOut,
                                       const std::string& commandText) {
  std::string problem;
  std::function<void(const std::string&)> show;
  {
    std::lock_guard lock(mutex_);
    if (!EnsureFile(problem)) {
      show = onMessage_;
    } else {
      WriteEntry(error, recordsOut, commandText);
      return;
    }
  }
  // The entry is dropped and the next one tries again. The message is shown
  // outside the lock: a message box runs its own event loop.
  if (show)
    show(problem);
  else
    std::cerr << problem << "\n";
}

void TDiagnosys::WriteEntry(const std::exception& error, int recordsOut, const std::string& commandText) {
  WriteLine(1, "<DoGetRecordsException" + ZeitAttribute() + ">");
  WriteLine(2, Element("Classname", ClassName(error)));
  WriteLine(2, Element("Message", error.what()));
  WriteLine(2, Element("Count", "-1"));
  WriteLine(2, Element("RecsOut", std::to_string(recordsOut)));
  WriteLine(2, Element("Options", "0"));
  WriteLine(2, Element("CommandText", Cp1252ToUtf8(commandText)));
  WriteLine(1, "</DoGetRecordsException>");
}

void TDiagnosys::Finish() {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  WriteLine(0, "</Log>");
  open_ = false;
  file_.clear();
}

}  // namespace nv
