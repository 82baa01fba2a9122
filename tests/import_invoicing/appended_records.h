#pragma once
// Rewrites an old table of a copied installation with records added at its
// end, through the project's Paradox writer: the test fixtures' way to plant
// odd or damaged values in otherwise real tables.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "paradox/table.h"
#include "paradox/table_writer.h"

namespace nv::testing {

// Rewrites `file` in `dir` unkeyed with its records plus `extra` (field
// name -> value; fields not named are NULL); `widths` gives alpha fields a
// new width.
inline void AppendRecords(const std::filesystem::path& dir, const std::string& file,
                          const std::vector<std::map<std::string, paradox::FieldValue>>& extra,
                          const std::map<std::string, int>& widths = {}) {
  namespace px = nv::paradox;
  std::vector<px::FieldDef> defs;
  std::vector<std::vector<px::FieldValue>> rows;
  {
    px::Table t(dir, file);
    for (int i = 0; i < t.FieldCount(); ++i) {
      const auto w = widths.find(t.FieldAt(i).Name());
      defs.push_back({t.FieldAt(i).Name(), t.FieldAt(i).Type(), w == widths.end() ? t.FieldAt(i).Size() : w->second});
    }
    for (t.First(); !t.Eof(); t.Next()) {
      std::vector<px::FieldValue> row;
      for (int i = 0; i < t.FieldCount(); ++i) row.push_back(t.FieldAt(i).Value());
      rows.push_back(std::move(row));
    }
  }
  for (const auto& e : extra) {
    std::vector<px::FieldValue> row;
    for (const auto& d : defs) {
      const auto it = e.find(d.name);
      row.push_back(it == e.end() ? px::FieldValue::Null() : it->second);
    }
    rows.push_back(std::move(row));
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string stem = entry.path().stem().string(), want = std::filesystem::path(file).stem().string();
    if (std::equal(stem.begin(), stem.end(), want.begin(), want.end(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      std::filesystem::remove(entry.path());
  }
  px::TableWriter w(dir, file, defs);
  for (const auto& r : rows) w.Append(r);
  w.Close();
}

}  // namespace nv::testing
