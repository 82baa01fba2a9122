#include "paradox/password.h"

#include <mutex>

namespace nv::paradox {
namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& Store() {
  static std::vector<std::string> s;
  return s;
}

}  // namespace

void RegisterPassword(std::string password) {
  std::lock_guard<std::mutex> g(Lock());
  for (const auto& p : Store())
    if (p == password) return;
  Store().push_back(std::move(password));
}

std::vector<std::string> RegisteredPasswords() {
  std::lock_guard<std::mutex> g(Lock());
  return Store();
}

void ClearPasswords() {
  std::lock_guard<std::mutex> g(Lock());
  Store().clear();
}

}  // namespace nv::paradox
