#include "scratch_target.h"

#include <fstream>
#include <sstream>

#include "raw_insert.h"

namespace nv::bench {

std::string TargetSchema() {
  std::ifstream in(std::filesystem::path(NV_SOURCE_DIR) / "schema" / "target.sql", std::ios::binary);
  std::stringstream schema;
  schema << in.rdbuf();
  return schema.str();
}

std::filesystem::path CreateScratchTarget(const std::filesystem::path& folder, const char* name) {
  return CreateScratchDatabase(folder, name, TargetSchema());
}

void OpenEmbeddedTarget(TRQDBDBXProvider& provider, const std::filesystem::path& target) {
  auto& params = provider.SQLConnection().Params;
  params.SetValue("ServerCharSet", "ISO8859_1");
  params.SetValue("SQLDialect", "3");
  params.SetValue("Trim Char", "True");
  provider.SetDatabase(target.string());
  provider.SetUserName("NORVANE03");
  provider.Open();
}

}  // namespace nv::bench
