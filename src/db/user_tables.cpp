#include "db/user_tables.h"

#include "db/provider.h"
#include "db/query.h"

namespace nv {

std::vector<std::string> TargetUserTables(TRQDBProvider& db) {
  std::vector<std::string> tables;
  auto list = db.CreateQuery(
      "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
      "AND RDB$VIEW_BLR IS NULL ORDER BY 1");
  for (list->Open(); !list->GetDataSet().Eof(); list->GetDataSet().Next())
    tables.push_back(list->GetDataSet().Field(0).AsString());
  return tables;
}

}  // namespace nv
