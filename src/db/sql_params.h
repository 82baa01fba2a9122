#pragma once
// Firebird knows only positional "?" parameters. Statements of the system use
// named ones (":NR"); they are turned into "?" outside string literals, quoted
// identifiers and comments, keeping each position's name.
#include <string>
#include <vector>

namespace nv {

struct ParsedSql {
  std::string sql;                 // with "?" in place of each ":NAME"
  std::vector<std::string> names;  // one per "?", upper case, in order
};

ParsedSql ParseNamedParameters(const std::string& sql);

// The pieces of a text between its positional "?" parameters (outside string
// literals, quoted identifiers and comments): one more piece than parameters.
std::vector<std::string> SplitAtPlaceholders(const std::string& sql);

// Table names reach SQL text only from the program's own fixed lists; this
// refuses anything that is not a plain identifier (nv::Error).
bool IsSqlIdentifier(const std::string& name);
void RequireSqlIdentifier(const std::string& name);

}  // namespace nv
