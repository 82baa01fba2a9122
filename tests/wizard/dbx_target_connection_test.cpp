#include <gtest/gtest.h>

#include "db/provider.h"
#include "wizard/dbx_target_connection.h"

namespace nv {
namespace {

TEST(DbxTargetConnection, ConfiguresTheProviderWithoutOpeningIt) {
  TRQDBDBXProvider provider;
  DbxTargetConnection connection(provider);
  TargetConnectionSettings s;
  s.LibraryName = "dbxint30.dll";
  s.DriverFunc = "getSQLDriverINTERBASE";
  s.Server = "192.0.2.7";
  s.DatabaseFile = "C:\\NK\\NORVANE.FDB";
  s.Database = "192.0.2.7:C:\\NK\\NORVANE.FDB";
  s.UserName = "Norvane03";
  s.Password = "geheim";
  connection.Configure(s);
  const TSQLConnection& c = provider.SQLConnection();
  EXPECT_FALSE(provider.Connected());
  EXPECT_EQ(c.DriverName, "Interbase");
  EXPECT_EQ(c.LibraryName, "dbxint30.dll");
  EXPECT_EQ(c.GetDriverFunc, "getSQLDriverINTERBASE");
  EXPECT_EQ(c.VendorLib, "GDS32.DLL");
  EXPECT_FALSE(c.LoginPrompt);
  EXPECT_EQ(c.Params.Values("Database"), "192.0.2.7:C:\\NK\\NORVANE.FDB");
  EXPECT_EQ(c.Params.Values("ServerCharSet"), "ISO8859_1");
  EXPECT_EQ(c.Params.Values("SQLDialect"), "3");
  EXPECT_EQ(provider.UserName(), "Norvane03");
  EXPECT_EQ(provider.Password(), "geheim");
  EXPECT_EQ(provider.RoleName(), "");
}

}  // namespace
}  // namespace nv
