#include "cli/restore_run.h"

#include <unistd.h>

#include "cli/cli_state.h"
#include "cli/terminal_progress.h"
#include "db/provider.h"
#include "import_common/target_backup.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/ini_file.h"
#include "support/msg_box.h"
#include "wizard/dbx_target_connection.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_state.h"

namespace nv {

int RunRestoreHeadless(const CliOptions& options, std::FILE* out, std::FILE* err,
                       std::unique_ptr<Environment> environment) {
  const std::filesystem::path backup = options.restoreFile;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(backup, ec)) {
    std::fprintf(err, "Die Sicherungsdatei \"%s\" gibt es nicht.\n", backup.c_str());
    return kExitRefusedInput;
  }
  WizardSession session = OpenWizardSession(options.wizard, std::move(environment));
  const bool invoicing = options.mode == 0 || (options.mode & 1) != 0;
  const bool mail = options.mode == 0 || (options.mode & 16) != 0;
  const auto cli = std::make_unique<CliState>(session, invoicing, mail);
  TRQDBDBXProvider& provider = cli->provider;
  WizardState& state = cli->state;
  try {
    state.Next01();
  } catch (const EUnknownProduct& e) {
    std::fprintf(err, "%s\n", e.what());
    return kExitRefusedInput;
  }
  state.ConfigureTarget();
  const std::string target = Cp1252ToUtf8(CombineServerAndDatabase(provider.Server(), provider.Database()));

  ScriptedAnswers answers(options, out, false);
  const std::string question =
      "<B>Die Zieldatenbank wird durch die Sicherung ersetzt.</B>\r\n\r\nZiel: " + target + "\r\nSicherung: " +
      backup.string() +
      "\r\n\r\nAlles, was seit dieser Sicherung in die Zieldatenbank geschrieben wurde, geht verloren, auch "
      "Eingaben in Norvane-Kassero und Norvane-Postkontor.\r\n\r\nSoll die Sicherung jetzt zurückgeschrieben werden?";
  if (MsgBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_HTML) != IDYES) {
    std::fprintf(out, "Nichts zurückgeschrieben.\n");
    return kExitDeclined;
  }
  TerminalProgress ui(out, ::isatty(::fileno(out)) != 0, options.quiet);
  RestoreResult result;
  try {
    result = RestoreTarget(provider, backup, [&ui](int64_t done, int64_t total) { ui.ShowBackupProgress(done, total); });
  } catch (const std::exception& e) {
    ui.Finish();
    std::fprintf(err, "Fehler:\n%s\n", e.what());
    return kExitError;
  }
  ui.Finish();
  std::fprintf(out, "\nDie Zieldatenbank %s ist auf den Stand der Sicherung %s zurückgesetzt.\n", target.c_str(),
               backup.c_str());
  if (!result.CountsChecked()) {
    std::fprintf(out,
                 "Die Zeilenzahlen vor dem Lauf (%s) fehlen; sie konnten nicht verglichen werden.\n",
                 BackupCountsFile(backup).c_str());
    return kExitDone;
  }
  if (result.differences.empty()) {
    std::fprintf(out, "Alle %zu Tabellen haben wieder so viele Zeilen wie vor dem Lauf (laut Migrationsbericht).\n",
                 result.expected.size());
    return kExitDone;
  }
  std::fprintf(err, "Die Zeilenzahlen weichen von denen vor dem Lauf ab:\n");
  for (const auto& d : result.differences) std::fprintf(err, "  %s\n", d.c_str());
  return kExitError;
}

}  // namespace nv
