/*
 * Answers the Environment questions from the running Linux system: host name and network lookups
 * through the socket API, variables through getenv, and folders from XDG variables and files under
 * the home folder. SystemEnvironment::Options can fix the computer name, the shared documents
 * folder and the address lookup; fields left empty fall back to the system. SearchPath is written
 * against the virtual Variable, so fakes control it too.
 */
#include "platform/environment.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/cp1252.h"

namespace nv {
namespace {

std::string Ipv4Text(const sockaddr* address) {
  char buffer[INET_ADDRSTRLEN] = {};
  const auto* in = reinterpret_cast<const sockaddr_in*>(address);
  // Gives an empty string when the address cannot be written as text.
  if (!inet_ntop(AF_INET, &in->sin_addr, buffer, sizeof buffer)) return {};
  return buffer;
}

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // HOME unset or empty falls back to /tmp.
  return home && *home ? std::filesystem::path(home) : std::filesystem::path("/tmp");
}

}  // namespace

std::vector<std::filesystem::path> Environment::SearchPath() const {
  std::vector<std::filesystem::path> folders;
  const std::string path = Variable("PATH");
  size_t pos = 0;
  // Running up to pos == size lets the last entry be taken; "/bin::/usr/bin:" gives /bin and
  // /usr/bin, and an empty PATH gives no folders.
  while (pos <= path.size()) {
    size_t end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    if (end > pos) folders.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return folders;
}

std::optional<std::string> LookUpFirstIPv4Address() {
  char host[256] = {};
  // The buffer is zeroed and one byte is held back, so a cut-off name still ends in a null.
  if (gethostname(host, sizeof host - 1) == 0) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) == 0 && result) {
      // Only the first resolved address is used; the list is freed before returning.
      std::string text = Ipv4Text(result->ai_addr);
      freeaddrinfo(result);
      // An empty text falls through to the interface scan.
      if (!text.empty()) return text;
    }
  }
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // The scan stops at the first interface that is up, IPv4 and not loopback.
    if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && (a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK)) {
      found = Ipv4Text(a->ifa_addr);
    }
  }
  freeifaddrs(list);
  return found;
}

SystemEnvironment::SystemEnvironment() = default;
SystemEnvironment::SystemEnvironment(Options options) : options_(std::move(options)) {}

std::string SystemEnvironment::ComputerName() const {
  if (options_.computerName) return *options_.computerName;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return {};
  std::string name(host);
  // Windows reports the short name without the DNS domain.
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  // After the cut "pc1.lan" is "pc1"; characters without a windows-1252 byte become '?'.
  return Utf8ToCp1252(name);
}

std::optional<std::string> SystemEnvironment::FirstIPv4Address() const {
  return options_.ipv4Lookup ? options_.ipv4Lookup() : LookUpFirstIPv4Address();
}

std::string SystemEnvironment::Variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  // Unset and empty variables both give an empty string.
  return value ? value : "";
}

std::filesystem::path SystemEnvironment::UserDocumentsFolder() const {
  const std::filesystem::path home = HomeFolder();
  // The environment variable wins over the config file.
  if (const char* dir = std::getenv("XDG_DOCUMENTS_DIR"); dir && *dir) return dir;
  // ~/.config/user-dirs.dirs holds XDG_DOCUMENTS_DIR="$HOME/Dokumente" on a German desktop.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::ifstream dirs((config && *config ? std::filesystem::path(config) : home / ".config") / "user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    const std::string prefix = "XDG_DOCUMENTS_DIR=\"";
    // Only lines starting exactly with the quoted prefix count; a value neither under $HOME nor
    // absolute is skipped and the search goes on.
    if (line.rfind(prefix, 0) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (!value.empty() && value.back() == '"') value.pop_back();
    // substr(5) drops "$HOME": "$HOME/Docs" with home /home/a gives "/home/a/Docs".
    if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  // A missing config file leaves the loop empty and lands here.
  return home / "Documents";
}

std::optional<std::filesystem::path> SystemEnvironment::CommonDocumentsFolder() const {
  // No system lookup: the folder exists only when Options gives it.
  return options_.commonDocuments;
}

std::filesystem::path SystemEnvironment::ExecutableFile() const {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // /proc/self/exe links to the running program; an error gives an empty path.
  return ec ? std::filesystem::path() : exe;
}

std::filesystem::path SystemEnvironment::UserDataFolder() const {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A fixed program subfolder under XDG_DATA_HOME, or under ~/.local/share when that variable is
  // unset or empty.
  return (data && *data ? std::filesystem::path(data) : HomeFolder() / ".local" / "share") / "tk7import";
}

}  // namespace nv
