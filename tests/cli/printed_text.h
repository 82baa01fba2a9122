#pragma once
// What the command line printed into a temporary file.
#include <cstdio>
#include <string>

namespace nv::testing {

inline std::string ReadAll(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

}  // namespace nv::testing
