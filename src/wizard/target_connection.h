#pragma once
// The connection the invoicing import writes through, as page 2 configures
// it when it is left forward. The connection is only configured here; its
// first statement in the run opens it.
#include <string>

namespace nv {

struct TargetConnectionSettings {
  std::string DriverName = "Interbase";
  std::string LibraryName;  // searched for, never loaded
  std::string DriverFunc;
  std::string VendorLib = "GDS32.DLL";
  std::string ServerCharSet = "ISO8859_1";
  std::string SQLDialect = "3";
  std::string TrimChar = "True";
  std::string Server;        // the server part of Database
  std::string DatabaseFile;  // the file part of Database
  std::string Database;      // server ":" file
  std::string UserName;
  std::string RoleName;
  std::string Password;  // never logged or shown
};

class TargetConnection {
 public:
  virtual ~TargetConnection() = default;
  // Closes the connection if it is open and takes the new settings.
  virtual void Configure(const TargetConnectionSettings& settings) = 0;
};

}  // namespace nv
