#include "db/sql_params.h"

#include <cctype>

#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {
namespace {

bool IsNameChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return std::isalnum(b) || c == '_' || c == '$' || b >= 0xC0;
}

// Where a literal, quoted identifier or comment starting at `i` ends (one
// past it), so that a ':' or '?' inside one is not taken for a parameter;
// `i` itself when none starts there.
size_t EndOfQuotedOrComment(const std::string& sql, size_t i) {
  const size_t n = sql.size();
  const char c = sql[i];
  if (c == '\'' || c == '"') {  // a doubled quote stands for itself
    size_t stop = i + 1;
    while (stop < n) {
      if (sql[stop] == c) {
        if (stop + 1 < n && sql[stop + 1] == c) {
          stop += 2;
          continue;
        }
        return stop + 1;
      }
      ++stop;
    }
    return n;
  }
  if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
    const size_t end = sql.find('\n', i);
    return end == std::string::npos ? n : end;
  }
  if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
    const size_t end = sql.find("*/", i + 2);
    return end == std::string::npos ? n : end + 2;
  }
  return i;
}

}  // namespace

ParsedSql ParseNamedParameters(const std::string& sql) {
  ParsedSql out;
  out.sql.reserve(sql.size());
  const size_t n = sql.size();
  for (size_t i = 0; i < n;) {
    if (const size_t stop = EndOfQuotedOrComment(sql, i); stop != i) {
      out.sql.append(sql, i, stop - i);
      i = stop;
    } else if (sql[i] == ':' && i + 1 < n && IsNameChar(sql[i + 1]) && !(i > 0 && IsNameChar(sql[i - 1]))) {
      size_t j = i + 1;
      while (j < n && IsNameChar(sql[j])) ++j;
      out.names.push_back(UpperIso8859_1(sql.substr(i + 1, j - i - 1)));
      out.sql.push_back('?');
      i = j;
    } else {
      out.sql.push_back(sql[i]);
      ++i;
    }
  }
  return out;
}

std::vector<std::string> SplitAtPlaceholders(const std::string& sql) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < sql.size();) {
    if (const size_t stop = EndOfQuotedOrComment(sql, i); stop != i) {
      pieces.back().append(sql, i, stop - i);
      i = stop;
    } else if (sql[i] == '?') {
      pieces.emplace_back();
      ++i;
    } else {
      pieces.back().push_back(sql[i]);
      ++i;
    }
  }
  return pieces;
}

bool IsSqlIdentifier(const std::string& name) {
  bool ok = !name.empty();
  for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
  return ok;
}

void RequireSqlIdentifier(const std::string& name) {
  if (!IsSqlIdentifier(name)) throw Error("Ungültiger Tabellenname: " + Cp1252ToUtf8(name));
}

}  // namespace nv
