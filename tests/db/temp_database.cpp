#include "temp_database.h"

#include <fstream>
#include <sstream>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include <stdlib.h>

#include "db/fb_client.h"
#include "db/query.h"
#include "db/sql_params.h"
#include "db/user_tables.h"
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

std::map<std::string, TableDigest> TableDigests(TRQDBProvider& db) {
  std::map<std::string, TableDigest> digests;
  for (const auto& table : TargetUserTables(db)) {
    RequireSqlIdentifier(table);
    auto q = db.CreateQuery("SELECT * FROM " + table);
    std::vector<std::string> rows;
    for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next()) {
      DataSet& ds = q->GetDataSet();
      std::string row;
      for (int i = 0; i < ds.FieldCount(); ++i) {
        const std::string value = ds.Field(i).IsNull() ? std::string("\x01NULL") : ds.Field(i).AsString();
        row += std::to_string(value.size()) + ":" + value + "|";
      }
      rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end());
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the sorted rows
    for (const auto& row : rows)
      for (unsigned char c : row) hash = (hash ^ c) * 1099511628211ull;
    digests[table] = TableDigest{static_cast<int64_t>(rows.size()), hash};
  }
  return digests;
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
