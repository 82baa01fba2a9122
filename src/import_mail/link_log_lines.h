#pragma once
// The text of the link log ("Log.txt") as its check reads and rewrites it:
// lines, the head, the entries' fields. Only text, no tables, so that every
// byte a log may hold can be tried on it alone.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace nv {

// An entry whose referenced number is no number.
class ELinkLogEntryError : public Error {
 public:
  using Error::Error;
};

// The lines of a log file: split at LF, one CR before it dropped.
std::vector<std::string> SplitLinkLogLines(std::string_view text);
// The lines joined as a checked log is saved (CR LF after each).
std::string JoinLinkLogLines(const std::vector<std::string>& lines);

// The entry part that a check keeps: the line through its fourth field,
// padded with blanks to 66 characters (an earlier check's result is dropped).
std::string LinkLogEntryPart(std::string_view line);
// The referenced number of an entry (its fourth field, trimmed; decimal, or
// hexadecimal after "0x" or "$"). Raises ELinkLogEntryError.
int64_t LinkLogReferencedNumber(std::string_view line);

// Where the head of a log points and where its title line is.
struct LinkLogHead {
  std::string mailDir;
  std::string userDir;
  size_t titleIndex = 0;
};
// Only for logs of more than 3 lines. Empty directories fall back to the given ones.
LinkLogHead ReadLinkLogHead(const std::vector<std::string>& lines, const std::string& moduleMailDir,
                            const std::string& moduleUserDir);

// Rewrites the lines of a log of more than 3 lines: the title with " | Check
// vom <date time>", the "=" line as long as it, every entry with what
// `find` says about its referenced number.
void CheckLinkLogLines(std::vector<std::string>& lines, size_t titleIndex, const std::string& checkTime,
                       const std::function<std::string(int64_t)>& find);

}  // namespace nv
