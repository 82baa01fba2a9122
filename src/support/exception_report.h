#pragma once
// The text of the exception report: what the exception dialog shows, copies
// and saves, and what the command line prints and saves. Pure functions over
// data gathered elsewhere (caught_error.h, system_info.h, loaded_modules.h),
// so every line can be checked without a window. Lines end with CR LF.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tdatetime.h"
#include "support/caught_error.h"
#include "support/loaded_modules.h"
#include "support/system_info.h"

namespace nv {

class Registry;

// 100 "-".
extern const std::string kReportSeparator;

// The message as the dialog shows it: trimmed, ending with ".", CR LF line ends.
std::string ExceptionMessageText(std::string_view message);

// The lines that open the details at once: "Exception Klasse: ...", then
// "Thread: ..." for an error of another thread or "Exception Adresse: ..."
// (the throw site; 0 when it is not known), then the separator.
std::string ExceptionHeadText(const CaughtError& error);

// One active control and its parents in turn, innermost first.
struct ControlInfo {
  std::string className;
  std::string name;
};

struct ReportInput {
  std::string title;      // the application title
  std::string programVersion;  // the release, "1.0.0"
  std::optional<TDateTime> stackCapturedAt;  // none: no stack was captured
  std::vector<std::string> stackLines;
  std::optional<OperatingSystemInfo> system;
  std::optional<ProcessorInfo> processor;
  std::optional<ScreenInfo> screen;          // none: no screen (command line)
  std::optional<std::vector<LoadedModule>> modules;  // none: the list could not be read
  std::vector<ControlInfo> activeControls;   // empty: no control was active
};

// Everything the report needs besides the screen and the controls, read
// from the machine now; the stack is resolved from `error`.
ReportInput GatherReportInput(const CaughtError& error, std::string title, std::string programVersion);

// The report sections in their order, each ending with the separator line.
std::string ReportSectionsText(const ReportInput& input);

// What Ctrl+C copies and the save writes: the message, an empty line, the details.
std::string ReportText(std::string_view messageText, std::string_view detailsText);

// "ERR yyyy-mm-dd hhnnss.log".
std::string ErrorReportFileName(TDateTime now);

// Where the current user keeps the last folder a report was saved to.
inline constexpr std::string_view kSavePathKey = "Software\\Norvane\\Postkontor\\3.5\\ExceptionDialog";
inline constexpr std::string_view kSavePathValue = "SavePath";

// The stored "SavePath" when it names an existing folder, else `fallback`.
std::filesystem::path InitialSaveFolder(const Registry& registry, const std::filesystem::path& fallback);
// Keeps the folder of `savedFile` as "SavePath"; a store that cannot be
// written raises (the caller shows the standard error).
void RememberSaveFolder(Registry& registry, const std::filesystem::path& savedFile);

// Writes the report text to `file` (UTF-8, CR LF); raises nv::Error naming
// the file when it cannot be written.
void WriteReportFile(const std::filesystem::path& file, std::string_view reportText);

}  // namespace nv
