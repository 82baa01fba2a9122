#include "cli/unexpected_error.h"

#include <system_error>

#include "cli/cli_options.h"
#include "platform/date_format.h"
#include "platform/environment.h"
#include "platform/program_version.h"
#include "support/exception_report.h"
#include "support/msg_box.h"
#include "wizard/wizard_settings.h"

namespace nv {
namespace {

std::string WithoutCr(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out.push_back(c);
  return out;
}

}  // namespace

std::filesystem::path ReportUnexpectedError(std::FILE* err, const std::filesystem::path& logFolder,
                                            const std::optional<std::string>& message) {
  CaughtError error = DescribeCurrentException();
  if (message) error.message = *message;
  const std::string messageText = ExceptionMessageText(error.message);
  std::string details = ExceptionHeadText(error);
  ReportInput input;
  try {
    input = GatherReportInput(error, ApplicationTitle(), ProgramVersion());
    details += ReportSectionsText(input);
  } catch (...) {
    // the report is never a second error: what could be gathered is kept
  }

  std::fprintf(err, "\nFehler:\n%s\n\n%s", WithoutCr(messageText).c_str(), WithoutCr(ExceptionHeadText(error)).c_str());
  if (input.stackCapturedAt) {
    std::fprintf(err, "Stackliste:\n");
    for (const std::string& line : input.stackLines) std::fprintf(err, "%s\n", line.c_str());
  }

  const std::filesystem::path file = logFolder / ErrorReportFileName(Now());
  try {
    std::error_code ec;
    std::filesystem::create_directories(logFolder, ec);
    WriteReportFile(file, ReportText(messageText, details));
  } catch (const std::exception& e) {
    std::fprintf(err, "%s\n", e.what());
    return {};
  }
  std::fprintf(err, "Der Fehlerbericht steht in %s\n", file.string().c_str());
  return file;
}

std::filesystem::path CliLogFolder(const CliOptions& options) {
  if (options.wizard.LogFolder) return std::filesystem::path(*options.wizard.LogFolder);
  return FileBesideProgram(SystemEnvironment(), "x").parent_path();
}

}  // namespace nv
