#pragma once
// Base of the system's own errors. Messages are UTF-8 German text meant for
// the user; data values (windows-1252) are converted when put into one.
#include <stdexcept>
#include <string>

namespace nv {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace nv
