#pragma once
// Pending rows of the import steps: target tables opened as client datasets.
#include <memory>
#include <string>

#include "db/client_data_set.h"

namespace nv {

class TRQDBProvider;

// All rows of the table, for appending where the existing rows are wanted too.
std::unique_ptr<TRQClientDataSet> OpenTargetTable(TRQDBProvider& provider, const std::string& table);
// Only the column layout and declared sizes; no row is fetched.
std::unique_ptr<TRQClientDataSet> OpenAppendTable(TRQDBProvider& provider, const std::string& table);
// The rows of a query; changes are written to the table the query reads.
std::unique_ptr<TRQClientDataSet> OpenTargetQuery(TRQDBProvider& provider, const std::string& sql);

}  // namespace nv
