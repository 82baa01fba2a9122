#pragma once
// Header blocks of e-mails ("Name: value" lines) and the local network
// address. Names compare without regard to case; a line starting with a tab
// or a blank continues the line before it.
#include <string>
#include <string_view>
#include <vector>

namespace nv {

class TosHeaders {
 public:
  bool UnfoldOnRead = true;
  bool FoldOnWrite = true;
  size_t FoldWidth = 78;

  // Replaces the lines by those of `block` (CR LF, CR or LF line ends).
  void SetText(std::string_view block);
  // The lines, folded at blanks to FoldWidth when FoldOnWrite, CR LF between.
  std::string Text() const;

  void Add(std::string_view name, std::string_view value);
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Lines(int index) const { return lines_[index]; }
  // The value of the first line with this name, unfolded and with runs of
  // blanks made single; empty when there is none.
  std::string Values(std::string_view name) const;

 private:
  std::vector<std::string> lines_;  // unfolded when read with UnfoldOnRead
};

// The value of header `name` in the header block text `block`.
std::string GetHeaderValue(std::string_view block, std::string_view name);

// The first IPv4 address of the local host name, as "a.b.c.d"; empty when
// the host name cannot be resolved.
std::string LocalHostAddress();

}  // namespace nv
