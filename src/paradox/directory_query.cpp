#include "paradox/directory_query.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"

namespace nv::paradox {
namespace {

bool IsNumeric(FieldType t) {
  switch (t) {
    case FieldType::Short: case FieldType::Long: case FieldType::AutoInc: case FieldType::Number:
    case FieldType::Money: case FieldType::Bcd: case FieldType::Logical:
      return true;
    default:
      return false;
  }
}

double AsNumber(const FieldValue& v, const std::string& fieldName) {
  if (v.IsInteger()) return static_cast<double>(v.Integer());
  if (v.IsFloat()) return v.Float();
  if (v.IsBoolean()) return v.Boolean() ? 1 : 0;
  if (v.IsText()) {
    std::string t = v.Text();
    std::replace(t.begin(), t.end(), ',', '.');
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (!t.empty() && *end == '\0') return d;
  }
  throw ParadoxError(Format("Der Vergleichswert für das Feld %s ist keine Zahl.", {Cp1252ToUtf8(fieldName)}));
}

bool Matches(const Field& f, const QueryCondition& c) {
  if (f.IsNull() || c.value.IsNull()) return false;
  bool equal;
  if (IsNumeric(f.Type()))
    equal = f.AsFloat() == AsNumber(c.value, c.field);
  else if (f.Type() == FieldType::Date || f.Type() == FieldType::Time || f.Type() == FieldType::Timestamp)
    equal = c.value.IsDateTime() ? f.AsDateTime() == c.value.DateTimeOf() : f.AsString() == (c.value.IsText() ? c.value.Text() : "");
  else
    equal = f.AsString() == (c.value.IsText() ? c.value.Text() : c.value.IsInteger() ? std::to_string(c.value.Integer()) : "");
  return c.op == QueryCondition::Op::Equal ? equal : !equal;
}

}  // namespace

std::vector<std::string> GroupedValues(const std::filesystem::path& dir, std::string_view tableFile,
                                       std::string_view groupField, const std::vector<QueryCondition>& where) {
  Table table(dir, tableFile);
  const Field& group = table.FieldByName(groupField);
  std::vector<const Field*> fields;
  for (const auto& c : where) fields.push_back(&table.FieldByName(c.field));

  bool caseInsensitive = false;
  for (const IndexInfo& ix : table.SecondaryIndexes())
    if (!ix.fields.empty() && ix.fields.front() == group.Index()) {
      caseInsensitive = ix.caseInsensitive;
      break;
    }
  auto less = [caseInsensitive](const std::string& a, const std::string& b) {
    if (caseInsensitive) {
      const std::string ua = UpperIso8859_1(a), ub = UpperIso8859_1(b);
      if (ua != ub) return ua < ub;
    }
    return a < b;
  };
  std::set<std::string, decltype(less)> values(less);
  for (table.First(); !table.Eof(); table.Next()) {
    bool ok = true;
    for (size_t i = 0; i < where.size() && ok; ++i) ok = Matches(*fields[i], where[i]);
    if (ok) values.insert(group.AsString());
  }
  return std::vector<std::string>(values.begin(), values.end());
}

}  // namespace nv::paradox
