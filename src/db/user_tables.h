#pragma once
// The names of a database's own tables: no system tables, no views, in
// the order of their names.
#include <string>
#include <vector>

namespace nv {

class TRQDBProvider;

std::vector<std::string> TargetUserTables(TRQDBProvider& db);

}  // namespace nv
