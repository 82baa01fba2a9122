#include "convert/header.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace nv {
namespace {

std::vector<std::string> SplitLines(std::string_view block) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < block.size(); ++i) {
    const char c = block[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool IsContinuation(const std::string& line) { return !line.empty() && (line[0] == '\t' || line[0] == ' '); }

bool NameIs(const std::string& line, std::string_view name) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon != name.size()) return false;
  for (size_t i = 0; i < colon; ++i) {
    const auto a = static_cast<unsigned char>(line[i]);
    const auto b = static_cast<unsigned char>(name[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

std::string CleanValue(std::string value) {
  size_t start = 0, end = value.size();
  while (start < end && static_cast<unsigned char>(value[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(value[end - 1]) <= ' ') --end;
  std::string out;
  for (size_t i = start; i < end; ++i) {
    if (value[i] == ' ' && !out.empty() && out.back() == ' ') continue;
    out += value[i];
  }
  return out;
}

// The value of the first line named `name`, with its continuation lines.
std::string FindValue(const std::vector<std::string>& lines, std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!NameIs(lines[i], name)) continue;
    std::string value = lines[i].substr(name.size() + 1);
    for (size_t j = i + 1; j < lines.size() && IsContinuation(lines[j]); ++j) {
      value += lines[j][0] == '\t' ? lines[j].substr(1) : lines[j];
    }
    return CleanValue(std::move(value));
  }
  return {};
}

}  // namespace

void TosHeaders::SetText(std::string_view block) {
  lines_.clear();
  for (std::string& line : SplitLines(block)) {
    if (UnfoldOnRead && IsContinuation(line) && !lines_.empty()) {
      lines_.back() += line[0] == '\t' ? line.substr(1) : line;
    } else {
      lines_.push_back(std::move(line));
    }
  }
}

std::string TosHeaders::Text() const {
  std::string out;
  for (const std::string& line : lines_) {
    std::string rest = line;
    while (FoldOnWrite && rest.size() > FoldWidth) {
      const size_t cut = rest.rfind(' ', FoldWidth);
      if (cut == std::string::npos || cut == 0) break;
      out += rest.substr(0, cut) + "\r\n";
      rest = rest.substr(cut);  // the blank starts the continuation line
    }
    out += rest + "\r\n";
  }
  return out;
}

void TosHeaders::Add(std::string_view name, std::string_view value) {
  lines_.push_back(std::string(name) + ": " + std::string(value));
}

std::string TosHeaders::Values(std::string_view name) const { return FindValue(lines_, name); }

std::string GetHeaderValue(std::string_view block, std::string_view name) {
  return FindValue(SplitLines(block), name);
}

std::string LocalHostAddress() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) return {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  const auto* b = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  ::freeaddrinfo(result);
  return text;
}

}  // namespace nv
