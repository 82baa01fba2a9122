#include "cli/link_log_command.h"

#include <spawn.h>

#include "cli/unexpected_error.h"
#include "import_mail/link_log_check.h"
#include "import_mail/mail_hand_over.h"
#include "import_mail/mail_import.h"
#include "platform/ini_file.h"
#include "support/msg_box.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_settings.h"

extern char** environ;

namespace nv {
namespace {

// The desktop's program for the file, started without a shell and not waited for.
void StartDesktopOpener(const std::filesystem::path& file) {
  std::string program = "xdg-open";
  std::string path = file.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = 0;
  ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
}

}  // namespace

int RunLinkLogCheck(const CliOptions& options, std::FILE* out, std::FILE* err,
                    std::unique_ptr<Environment> environment) {
  WizardSession session = OpenWizardSession(options.wizard, std::move(environment));
  const Environment& env = *session.environment;
  std::filesystem::path file = options.linkLogFile;
  if (file.empty()) {
    IniFile ini(session.settingsFile);
    file = LinkLogFileOf(session, LoadWizardSettings(ini).DebugPkImport);
  }
  if (!std::filesystem::exists(file)) {
    std::fprintf(err, "Die Logdatei %s gibt es nicht.\n", file.string().c_str());
    return kExitRefusedInput;
  }
  const bool display = !env.Variable("DISPLAY").empty() || !env.Variable("WAYLAND_DISPLAY").empty();
  const MsgBoxPresenter previous = SetMsgBoxPresenter([out](const MsgBoxRequest& request) {
    std::fprintf(out, "%s\n", request.text.c_str());
    return IDOK;
  });
  int code = kExitDone;
  try {
    TdmMailImport module;
    module.LogfileName = file;
    CheckLinkLog(module, [&](const std::filesystem::path& checked) {
      std::fprintf(out, "%s\n", checked.string().c_str());
      if (display) StartDesktopOpener(checked);
    });
  } catch (...) {
    ReportUnexpectedError(err, session.debugLogFile.parent_path());
    code = kExitError;
  }
  SetMsgBoxPresenter(previous);
  return code;
}

}  // namespace nv
