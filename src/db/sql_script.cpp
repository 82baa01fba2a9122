#include "db/sql_script.h"

#include <cctype>

#include "db/fb_client.h"
#include "platform/cp1252.h"

namespace nv {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::vector<std::string> SplitSqlScript(const std::string& script) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string current;
  const size_t n = script.size();
  auto flush = [&]() {
    std::string stmt = Trim(current);
    current.clear();
    if (stmt.empty()) return;
    const std::string upper = UpperIso8859_1(stmt);
    if (upper.rfind("SET TERM", 0) == 0) {
      term = Trim(stmt.substr(8));
      return;
    }
    out.push_back(std::move(stmt));
  };
  for (size_t i = 0; i < n;) {
    const char c = script[i];
    if (c == '\'' || c == '"') {
      const size_t start = i++;
      while (i < n && script[i] != c) ++i;
      if (i < n) ++i;
      current.append(script, start, i - start);
    } else if (c == '-' && i + 1 < n && script[i + 1] == '-') {
      while (i < n && script[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
      const size_t end = script.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (script.compare(i, term.size(), term) == 0) {
      // "SET TERM ^ ;" itself ends with the old terminator.
      flush();
      i += term.size();
    } else {
      current.push_back(c);
      ++i;
    }
  }
  flush();
  return out;
}

void RunSqlScript(fb::Attachment& att, const std::string& script) {
  for (const std::string& stmt : SplitSqlScript(script)) {
    const std::string upper = UpperIso8859_1(stmt);
    if (upper == "COMMIT" || upper == "COMMIT WORK") continue;
    fb::Ref<Firebird::ITransaction> tra = att.StartTransaction(false);
    att.ExecuteImmediate(tra.get(), stmt);
    fb::Call([&](Firebird::ThrowStatusWrapper* st) { tra->commit(st); });
    tra.detach();
  }
}

}  // namespace nv
