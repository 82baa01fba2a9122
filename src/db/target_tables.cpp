#include "db/target_tables.h"

#include "db/provider.h"
#include "db/query.h"
#include "db/sql_params.h"

namespace nv {

std::unique_ptr<TRQClientDataSet> OpenTargetTable(TRQDBProvider& provider, const std::string& table) {
  RequireSqlIdentifier(table);
  auto ds = std::make_unique<TRQClientDataSet>(provider, table,
                                               std::make_unique<QueryStatement>(provider, "SELECT * FROM " + table));
  ds->Open();
  return ds;
}

std::unique_ptr<TRQClientDataSet> OpenAppendTable(TRQDBProvider& provider, const std::string& table) {
  auto ds = std::make_unique<TRQClientDataSet>(provider, table);
  ds->Open();
  return ds;
}

std::unique_ptr<TRQClientDataSet> OpenTargetQuery(TRQDBProvider& provider, const std::string& sql) {
  auto ds = std::make_unique<TRQClientDataSet>(provider, TableOfSelect(sql),
                                               std::make_unique<QueryStatement>(provider, sql));
  ds->Open();
  return ds;
}

}  // namespace nv
