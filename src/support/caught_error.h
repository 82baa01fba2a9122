#pragma once
// An error as the exception report shows it: its class, its message, where it
// was raised and, for an error of another thread, which thread it came from.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "support/throw_trace.h"

namespace nv {

struct CaughtError {
  std::string className;  // demangled C++ class name ("nv::Error")
  std::string message;    // UTF-8
  std::optional<ThrownStack> stack;
  // Empty for an error of the main thread; else how that thread calls itself.
  std::string threadDescription;
};

// The error being handled; only inside a catch handler, and on the thread
// that caught it, so that its stack record is found.
CaughtError DescribeCurrentException();
// The same for a stored error (on the thread that raised it, for its stack).
CaughtError DescribeException(std::exception_ptr error);

// One line per frame of the stack, the throw site first:
// "[address] module  function  file:line", with the functions the compiler
// inlined at that place on lines of their own. Parts that cannot be resolved
// (a library without symbols) are left out of the line, never raised.
std::vector<std::string> ResolveStackLines(const ThrownStack& stack);

}  // namespace nv
