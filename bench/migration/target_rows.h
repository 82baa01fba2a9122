#pragma once
// What a migration left in its target: rows per table, and every table's rows
// as sorted text for comparing two targets.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/fb_client.h"

namespace nv::bench {

// The names of the database's user tables (no views), in order.
std::vector<std::string> UserTables(nv::fb::Attachment& att, Firebird::ITransaction* tra);

// Rows of every user table of the database.
std::map<std::string, int64_t> CountRows(const nv::fb::AttachParams& p);
int64_t TotalRows(const std::map<std::string, int64_t>& counts);

// Writes one file per table into `folder`: its rows as text lines, sorted,
// without the LFDNR column (keys drawn in blocks leave other values behind
// than keys drawn one by one; everything else must be the same).
void DumpRows(const nv::fb::AttachParams& p, const std::filesystem::path& folder);

}  // namespace nv::bench
