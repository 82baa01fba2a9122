#include "wizard/dbx_target_connection.h"

#include "db/diagnosys.h"
#include "db/provider.h"
#include "platform/cp1252.h"

namespace nv {

void DbxTargetConnection::Configure(const TargetConnectionSettings& s) {
  provider_.Close();
  TSQLConnection& c = provider_.SQLConnection();
  c.LoadParamsOnConnect = false;
  c.ConnectionName.clear();
  c.DriverName = s.DriverName;
  c.LibraryName = s.LibraryName;  // data only: the Firebird client is linked
  c.GetDriverFunc = s.DriverFunc;
  c.VendorLib = s.VendorLib;
  c.LoginPrompt = false;
  c.Params.SetValue("ServerCharSet", s.ServerCharSet);
  c.Params.SetValue("SQLDialect", s.SQLDialect);
  c.Params.SetValue("Trim Char", s.TrimChar);
  provider_.SetServer(s.Server);
  provider_.SetDatabase(s.DatabaseFile);
  provider_.SetUserName(s.UserName);
  provider_.SetRoleName(s.RoleName);
  provider_.SetPassword(s.Password);
  // The database layer's trace names the database it was working on.
  TDiagnosys::Instance().SetDatabase(Cp1252ToUtf8(s.Server), Cp1252ToUtf8(s.DatabaseFile));
}

}  // namespace nv
