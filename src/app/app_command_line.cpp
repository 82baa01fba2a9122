#include "app/app_command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/delphi_format.h"

namespace nv {
namespace {

// Qt's own options (with one dash or two, as Qt takes them).
constexpr std::array<std::string_view, 17> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "display", "geometry", "style", "stylesheet", "session", "name", "title", "visual", "ncols",
    "cmap"};
constexpr std::array<std::string_view, 7> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                                      "testability", "qmljsdebugger"};

// The option's name without its dashes and an "=value".
std::string_view QtName(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return {};
  arg.remove_prefix(arg[1] == '-' ? 2 : 1);
  return arg.substr(0, arg.find('='));
}

template <size_t N>
bool In(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

AppCommandLine ParseAppCommandLine(const std::vector<std::string>& args) {
  AppCommandLine line;
  std::vector<std::string> rest;
  line.options = ParseWizardOptions(args, &rest);
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& arg = rest[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    if (arg == "--screenshots") {
      if (i + 1 >= rest.size()) throw EWizardOptionError("Die Option --screenshots braucht einen Wert.");
      line.screenshots = rest[++i];
      continue;
    }
    if (arg.rfind("--screenshots=", 0) == 0) {
      line.screenshots = arg.substr(14);
      continue;
    }
    const std::string_view name = QtName(arg);
    if (In(kQtFlags, name)) continue;
    if (In(kQtOptionsWithValue, name)) {
      if (arg.find('=') == std::string::npos) ++i;  // its value follows
      continue;
    }
    throw EWizardOptionError(Format("Unbekannte Option: %0:s", {arg}));
  }
  return line;
}

}  // namespace nv
