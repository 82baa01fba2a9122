#include "target_rows.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace nv::bench {

std::vector<std::string> UserTables(nv::fb::Attachment& att, Firebird::ITransaction* tra) {
  nv::fb::Statement q(att, tra,
                      "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
  auto rs = q.OpenCursor(tra);
  std::vector<std::string> names;
  while (nv::fb::FetchNext(rs.get(), q.output())) names.push_back(q.output().Get(0, att.get(), tra).AsString());
  return names;
}

std::map<std::string, int64_t> CountRows(const nv::fb::AttachParams& p) {
  auto att = nv::fb::Attachment::Attach(p);
  auto tra = att->StartTransaction(true);
  std::map<std::string, int64_t> counts;
  for (const auto& t : UserTables(*att, tra.get())) {
    nv::fb::Statement q(*att, tra.get(), "SELECT COUNT(*) FROM \"" + t + "\"");
    auto rs = q.OpenCursor(tra.get());
    nv::fb::FetchNext(rs.get(), q.output());
    counts[t] = q.output().Get(0, att->get(), tra.get()).AsInteger();
  }
  nv::fb::Call([&](Firebird::ThrowStatusWrapper* st) { tra->commit(st); });
  tra.detach();
  return counts;
}

int64_t TotalRows(const std::map<std::string, int64_t>& counts) {
  int64_t n = 0;
  for (const auto& [table, rows] : counts) n += rows;
  return n;
}

void DumpRows(const nv::fb::AttachParams& p, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  auto att = nv::fb::Attachment::Attach(p);
  auto tra = att->StartTransaction(true);
  for (const auto& t : UserTables(*att, tra.get())) {
    nv::fb::Statement q(*att, tra.get(), "SELECT * FROM \"" + t + "\"");
    auto rs = q.OpenCursor(tra.get());
    std::vector<std::string> lines;
    auto& out = q.output();
    while (nv::fb::FetchNext(rs.get(), out)) {
      std::string line;
      for (unsigned c = 0; c < out.count(); ++c) {
        if (out.column(c).name == "LFDNR") continue;
        line += out.column(c).name + "=";
        line += out.IsNull(c) ? std::string("<null>") : out.Get(c, att->get(), tra.get()).AsString();
        line += "|";
      }
      lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    std::ofstream f(folder / (t + ".txt"), std::ios::binary);
    for (const auto& l : lines) f << l << '\n';
  }
}

}  // namespace nv::bench
