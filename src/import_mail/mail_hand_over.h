#pragma once
// The last step of a run in modes 16 and 17 ("ImportPostkontor"): the mail
// import is created, given the run's settings and started, and its three
// events drive the mail counter lines of page 3 (or the command line).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import_common/migration_report.h"
#include "import_invoicing/import_ui.h"
#include "import_invoicing/link_list.h"
#include "import_mail/mail_import.h"

namespace nv {

class RunLogs;
class WizardState;
struct WizardSession;

// What page 2 and the run hand over.
struct MailHandOver {
  int importMode = 16;
  std::string dataDir;      // the old data directory (local path)
  std::string mailDir;      // the old mail data directory
  std::string userDir;      // always empty from the wizard
  std::string server;       // as typed on page 2 ("localhost"), empty: embedded
  std::string databaseName;
  bool useCache = true;     // "&Beschleunigung durch Speichercache"
  bool readAhead = true;    // old tables read ahead on a second thread
  // The invoicing run's contact links, handed over whole: the mail import
  // takes the list instead of a copy (one per contact of the installation);
  // none: the mail import's list stays empty.
  std::unique_ptr<TLinkList> contactLinks;
  bool importMailArchive = false;
  std::filesystem::path logfileName;        // the link log ("Log.txt")
  MailImportSecrets secrets;
  RunLogs* logs = nullptr;
  // Asked at every counted row; true stops the mail import there as an
  // error would (a signal asked the program to end).
  std::function<bool()> stopRequested;
};

// The hand-over as page 2 of the wizard (or the command line) gives it: the
// three source paths, the target server as typed and the database file,
// the cache choice, the link log beside the program's other files and the
// target password from the settings. The run adds the contact links and
// the archive answer.
MailHandOver HandOverFromWizard(const WizardState& state, const WizardSession& session);

// The link log a check reads: "PkImport.log" when the settings ask for it
// ("DebugPkImport"), else the run's "Log.txt", both in the session's log
// folder (--log-dir, else beside the program).
std::filesystem::path LinkLogFileOf(const WizardSession& session, bool debugPkImport);

// One mail counter line as the run ended: total (-1 when the line has
// none) and the last value shown.
struct MailCounterLine {
  Panel panel;
  int64_t total = -1;
  int64_t processed = 0;
  // Time between the previous counted row of any mail line and this line's
  // rows, so the lines add up to the mail import's counted time.
  double seconds = 0;
};

// Turns the mail import's events into page 3's counter lines.
class MailProgressPanels {
 public:
  explicit MailProgressPanels(ImportUi& ui) : ui_(ui) {}
  void Progress(TImportCounter counter, int value);
  void MaxProgress(TImportCounter counter, int total);
  // The e-mails' panel shows the number of e-mails imported again after the
  // second pass counted its references there; the next line's first event
  // and the end of the run call it.
  void EndSecondPass();
  // The lines that were used, in the order of page 3.
  std::vector<MailCounterLine> Lines() const;

 private:
  ImportUi& ui_;
  std::vector<MailCounterLine> lines_;
  bool secondPassShown_ = false;
  std::chrono::steady_clock::time_point lastTick_ = std::chrono::steady_clock::now();
  MailCounterLine& LineOf(Panel panel);
};

// The mail counter lines as steps of the migration report.
std::vector<ReportStep> ReportStepsOf(const std::vector<MailCounterLine>& lines);

// Deletes the link log of an earlier run; a file that cannot be deleted is
// no error. Returns the file name.
std::filesystem::path DeleteMailLogFile(const std::filesystem::path& file);

// Deletes the link log and gives the module the run's settings, the
// directories, the target connection (server as typed) and the contact
// links, which it takes out of `h`.
void ConfigureMailImport(TdmMailImport& mail, MailHandOver& h);

// Creates the mail import, configures it from `h`, runs it and frees it.
// `keyProgress` shows the current key (and keeps it for an error's context).
// Returns the counter lines it filled.
std::vector<MailCounterLine> RunMailImport(MailHandOver h, ImportUi& ui,
                                           const std::function<void(const std::string&)>& keyProgress);

}  // namespace nv
