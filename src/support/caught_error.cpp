#include "support/caught_error.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>

#define BACKWARD_HAS_DW 1
#include <backward.hpp>

namespace nv {
namespace {

std::string Demangled(const char* name) {
  if (!name) return "?";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

std::string Hex16(uintptr_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
  return buffer;
}

std::string Place(const backward::ResolvedTrace::SourceLoc& where) {
  std::string text = where.function;
  if (!where.filename.empty()) {
    if (!text.empty()) text += "  ";
    text += where.filename;
    if (where.line) text += ":" + std::to_string(where.line);
  }
  return text;
}

}  // namespace

CaughtError DescribeException(std::exception_ptr error) {
  CaughtError caught;
  if (!error) return caught;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    caught.className = Demangled(typeid(e).name());
    caught.message = e.what();
    caught.stack = StackOfThrown(e);
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    caught.className = type ? Demangled(type->name()) : "?";
    caught.message = "Unbekannter Fehler";
  }
  return caught;
}

CaughtError DescribeCurrentException() { return DescribeException(std::current_exception()); }

std::vector<std::string> ResolveStackLines(const ThrownStack& stack) {
  std::vector<std::string> lines;
  backward::TraceResolver resolver;
  std::vector<void*> addresses;
  for (uintptr_t frame : stack.frames) addresses.push_back(reinterpret_cast<void*>(frame));
  resolver.load_addresses(addresses.data(), static_cast<int>(addresses.size()));
  for (size_t i = 0; i < stack.frames.size(); ++i) {
    // A return address points behind the call; one byte back is the call's line.
    backward::ResolvedTrace trace(backward::Trace(reinterpret_cast<void*>(stack.frames[i] - 1), i));
    try {
      trace = resolver.resolve(trace);
    } catch (...) {
      // an unreadable library: the address alone
    }
    std::string line = "[" + Hex16(stack.frames[i]) + "]";
    const std::string module = std::filesystem::path(trace.object_filename).filename().string();
    if (!module.empty()) line += " " + module;
    // The innermost function first: the inlined ones, then the real one.
    const std::string place = Place(trace.source);
    if (!place.empty()) line += "  " + place;
    else if (!trace.object_function.empty()) line += "  " + trace.object_function;
    lines.push_back(line);
    for (auto it = trace.inliners.begin(); it != trace.inliners.end(); ++it)
      lines.push_back(std::string(18, ' ') + "  " + Place(*it));
  }
  return lines;
}

}  // namespace nv
