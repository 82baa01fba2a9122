#pragma once
// Runs a DDL script as isql reads it: statements end with the terminator
// (";" unless "SET TERM x ;" changes it), "--" and "/* */" comments are
// skipped, and every statement is committed by itself.
#include <string>
#include <vector>

namespace nv {

namespace fb {
class Attachment;
}

std::vector<std::string> SplitSqlScript(const std::string& script);
void RunSqlScript(fb::Attachment& att, const std::string& script);

}  // namespace nv
