#include "support/exception_report.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/date_format.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/windows_paths.h"

namespace nv {

const std::string kReportSeparator(100, '-');

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kShortTimeFormat = "hh:nn";

std::string Hex16(uintptr_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
  return buffer;
}

std::string ShortDateTime(TDateTime value) {
  return FormatDateTime(kShortDateFormat, value) + " " + FormatDateTime(kShortTimeFormat, value);
}

TDateTime LocalDateTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  return EncodeDateTime(DateParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                  local.tm_min, local.tm_sec, 0});
}

void AddLine(std::string& text, std::string_view line) {
  text += line;
  text += kCrLf;
}

void AddSystem(std::string& text, const ReportInput& input) {
  if (input.system) {
    const OperatingSystemInfo& os = *input.system;
    char build[16];
    std::snprintf(build, sizeof build, "%x", static_cast<unsigned>(os.build));
    AddLine(text, "System:     " + os.name + " " + os.productType + ", Version: " + std::to_string(os.major) + "." +
                      std::to_string(os.minor) + ", Build: " + build + ", \"" + os.servicePack + "\"");
  }
  if (input.processor) {
    const ProcessorInfo& cpu = *input.processor;
    AddLine(text, "Prozessor:  " + cpu.vendor + ", " + cpu.name + ", " + std::to_string(cpu.mhz) + " MHz " +
                      (cpu.mmx ? "MMX" : "") + (cpu.fdivBug ? " [FDIV Bug]" : ""));
  }
  if (input.screen) {
    const ScreenInfo& screen = *input.screen;
    AddLine(text, "Bildschirm: " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + " pixels, " +
                      std::to_string(screen.bitsPerPixel) + " bpp");
  }
}

void AddModules(std::string& text, const std::vector<LoadedModule>& modules) {
  AddLine(text, "Liste geladener Module:");
  for (const LoadedModule& module : modules) {
    AddLine(text, "[" + Hex16(module.base) + "] " + module.path);
    // The entry point stands where it differs from the base; otherwise blanks
    // of the same width keep the version texts in one column.
    const std::string prefix = module.entry != 0 && module.entry != module.base ? "<" + Hex16(module.entry) + "> "
                                                                                : std::string(19, ' ');
    if (module.version.empty() && module.description.empty()) {
      AddLine(text, prefix + "(keine Versionsinformationen)");
    } else {
      std::string line = prefix + module.version;
      if (!module.description.empty()) line += " - " + module.description;
      AddLine(text, line);
    }
    if (!module.company.empty()) AddLine(text, std::string(19, ' ') + module.company);
  }
}

}  // namespace

std::string ExceptionMessageText(std::string_view message) {
  std::string trimmed = Trim(message);
  if (trimmed.empty() || trimmed.back() != '.') trimmed += '.';
  std::string text;
  for (size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (c == '\r') {
      text += kCrLf;
      if (i + 1 < trimmed.size() && trimmed[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      text += kCrLf;
    } else {
      text += c;
    }
  }
  return text;
}

std::string ExceptionHeadText(const CaughtError& error) {
  std::string text;
  AddLine(text, "Exception Klasse: " + error.className);
  if (!error.threadDescription.empty())
    AddLine(text, "Thread: " + error.threadDescription);
  else
    AddLine(text, "Exception Adresse: " + Hex16(error.stack ? error.stack->throwAddress : 0));
  AddLine(text, kReportSeparator);
  return text;
}

ReportInput GatherReportInput(const CaughtError& error, std::string title, std::string programVersion) {
  ReportInput input;
  input.title = std::move(title);
  input.programVersion = std::move(programVersion);
  if (error.stack) {
    input.stackCapturedAt = LocalDateTime(error.stack->capturedAt);
    input.stackLines = ResolveStackLines(*error.stack);
  }
  input.system = ReadOperatingSystemInfo();
  input.processor = ReadProcessorInfo();
  std::vector<LoadedModule> modules = ReadLoadedModules();
  if (!modules.empty()) input.modules = std::move(modules);
  return input;
}

std::string ReportSectionsText(const ReportInput& input) {
  std::string text;
  // The release, not the build time: two builds of one release report alike.
  AddLine(text, input.title + ", Version " + input.programVersion);
  AddLine(text, kReportSeparator);
  if (input.stackCapturedAt) {
    AddLine(text, "Stackliste, erzeugt am " + ShortDateTime(*input.stackCapturedAt));
    for (const std::string& line : input.stackLines) AddLine(text, line);
    AddLine(text, kReportSeparator);
  }
  AddSystem(text, input);
  AddLine(text, kReportSeparator);
  if (input.modules) {
    AddModules(text, *input.modules);
    AddLine(text, kReportSeparator);
  }
  if (!input.activeControls.empty()) {
    AddLine(text, "Hierarchie aktiver Controls:");
    for (const ControlInfo& control : input.activeControls)
      AddLine(text, control.className + " \"" + control.name + "\"");
    AddLine(text, kReportSeparator);
  }
  return text;
}

std::string ReportText(std::string_view messageText, std::string_view detailsText) {
  std::string text(messageText);
  if (!text.ends_with("\r\n\r\n")) text += "\r\n\r\n";
  text += detailsText;
  return text;
}

std::string ErrorReportFileName(TDateTime now) { return "ERR " + FormatDateTime("yyyy-mm-dd hhnnss", now) + ".log"; }

std::filesystem::path InitialSaveFolder(const Registry& registry, const std::filesystem::path& fallback) {
  if (auto stored = registry.ReadString(RegistryRoot::CurrentUser, kSavePathKey, kSavePathValue)) {
    std::error_code ec;
    if (!stored->empty() && std::filesystem::is_directory(*stored, ec)) return std::filesystem::path(*stored);
  }
  return fallback;
}

void RememberSaveFolder(Registry& registry, const std::filesystem::path& savedFile) {
  registry.WriteString(RegistryRoot::CurrentUser, kSavePathKey, kSavePathValue,
                       savedFile.parent_path().string());
}

void WriteReportFile(const std::filesystem::path& file, std::string_view reportText) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reportText.data(), static_cast<std::streamsize>(reportText.size()));
  if (!out || !out.flush())
    throw Error("Die Datei \"" + file.string() + "\" kann nicht geschrieben werden.");
}

}  // namespace nv
