#include "temp_database.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

#include "db/fb_client.h"
#include "db/sql_script.h"

namespace nv::testing {

void ConfigureDbx(TRQDBDBXProvider& p, const std::string& server, const std::string& database,
                  const std::string& user, const std::string& password) {
  auto& params = p.SQLConnection().Params;
  params.SetValue("ServerCharSet", "ISO8859_1");
  params.SetValue("SQLDialect", "3");
  params.SetValue("Trim Char", "True");
  p.SetServer(server);
  p.SetDatabase(database);
  p.SetUserName(user);
  p.SetPassword(password);
  p.SetRoleName("");
}

TempDatabase::TempDatabase(const std::string& script) {
  std::string pattern = (std::filesystem::temp_directory_path() / "nv-db-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  path_ = folder_ / "TARGET.FDB";
  fb::AttachParams p;
  p.database = path_.string();
  p.user = "NORVANE03";
  p.createWithAsyncWrites = true;  // a scratch file: no need to wait for the disk
  auto att = fb::Attachment::Create(p);
  if (!script.empty()) RunSqlScript(*att, script);
  att->Detach();
}

TempDatabase::~TempDatabase() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::unique_ptr<TRQDBDBXProvider> TempDatabase::MakeDbxProvider() const {
  auto p = std::make_unique<TRQDBDBXProvider>();
  ConfigureDbx(*p, "", path_.string(), "Norvane03", "");
  return p;
}

std::unique_ptr<TRQDBIBOProvider> TempDatabase::MakeIboProvider() const {
  auto p = std::make_unique<TRQDBIBOProvider>();
  p->IBODatabase().CharSet = "ISO8859_1";
  p->IBODatabase().SQLDialect = 3;
  p->SetServer("");
  p->SetDatabase(path_.string());
  p->SetUserName("Norvane03");
  return p;
}

std::string TempDatabase::TargetSchema() {
  std::ifstream in(std::filesystem::path(NV_SOURCE_DIR) / "schema" / "target.sql", std::ios::binary);
  if (!in) throw std::runtime_error("schema/target.sql not found");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace nv::testing
