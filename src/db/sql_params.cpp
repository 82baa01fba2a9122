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

}  // namespace

ParsedSql ParseNamedParameters(const std::string& sql) {
  ParsedSql out;
  out.sql.reserve(sql.size());
  const size_t n = sql.size();
  for (size_t i = 0; i < n;) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {  // literal or quoted identifier, doubled quote escapes
      const size_t start = i++;
      while (i < n) {
        if (sql[i] == c) {
          if (i + 1 < n && sql[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.sql.append(sql, start, i - start);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const size_t start = i;
      while (i < n && sql[i] != '\n') ++i;
      out.sql.append(sql, start, i - start);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      out.sql.append(sql, i, stop - i);
      i = stop;
    } else if (c == ':' && i + 1 < n && IsNameChar(sql[i + 1]) &&
               !(i > 0 && IsNameChar(sql[i - 1]))) {
      size_t j = i + 1;
      while (j < n && IsNameChar(sql[j])) ++j;
      out.names.push_back(UpperIso8859_1(sql.substr(i + 1, j - i - 1)));
      out.sql.push_back('?');
      i = j;
    } else {
      out.sql.push_back(c);
      ++i;
    }
  }
  return out;
}

std::vector<std::string> SplitAtPlaceholders(const std::string& sql) {
  std::vector<std::string> pieces(1);
  const size_t n = sql.size();
  for (size_t i = 0; i < n;) {
    const char c = sql[i];
    size_t stop = i + 1;
    if (c == '\'' || c == '"') {
      while (stop < n) {
        if (sql[stop] == c) {
          if (stop + 1 < n && sql[stop + 1] == c) {
            stop += 2;
            continue;
          }
          ++stop;
          break;
        }
        ++stop;
      }
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      stop = sql.find('\n', i);
      if (stop == std::string::npos) stop = n;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      stop = end == std::string::npos ? n : end + 2;
    } else if (c == '?') {
      pieces.emplace_back();
      i = stop;
      continue;
    }
    pieces.back().append(sql, i, stop - i);
    i = stop;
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
