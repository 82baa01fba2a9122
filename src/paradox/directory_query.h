#pragma once
// The one read-only query the mail import runs over a mail data directory:
//
//   SELECT t.Ordner FROM "<table>" t
//   WHERE (t.Benutzer = <n>) AND (t.Ordner <> '<counter row text>')
//   GROUP BY t.Ordner
//
// done as a scan with a filter that collects the distinct values of one
// field, without an SQL engine.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "paradox/field_value.h"

namespace nv::paradox {

struct QueryCondition {
  enum class Op { Equal, NotEqual };
  std::string field;
  Op op = Op::Equal;
  FieldValue value;  // compared as a number for numeric fields, else as exact text
};

// Distinct values (AsString) of `groupField` over the records of `tableFile`
// in `dir` that satisfy every condition. As in SQL, a NULL field satisfies no
// condition; a NULL group value comes first as "". Values come in ascending
// order; when an index of the table leads with `groupField`, its letter-case
// rule decides the order (case-insensitive: "a" and "A" side by side), values
// that differ only in case stay separate groups.
std::vector<std::string> GroupedValues(const std::filesystem::path& dir, std::string_view tableFile,
                                       std::string_view groupField, const std::vector<QueryCondition>& where);

}  // namespace nv::paradox
