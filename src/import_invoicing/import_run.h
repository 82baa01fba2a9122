#pragma once
// A run of the import behind page 3 (and the command line): the questions
// before anything changes, the steps in their fixed order, the closing
// messages, the error context, and the two short runs.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import_invoicing/earlier_import.h"
#include "import_common/target_check.h"
#include "import_invoicing/invoicing_import.h"

namespace nv {

struct RunStep {
  std::string name;              // the step's ActiveProcedure
  std::function<void()> run;
};

// "\r\nActive Procedure: <step>" and "\r\nKey to Import: <key>" for what is set.
std::string ErrorContext(const std::string& activeProcedure, const std::string& key);

// A step's ActiveProcedure in the user's words: "Aufträge (ImportAuftraege)".
std::string StepTitle(const std::string& activeProcedure);

class ImportRun {
 public:
  enum class Outcome {
    Done,      // every step ran
    Declined,  // the order question was not answered Yes, or the shortcut's question
    Failed,    // a step raised; reported through ReportError
    Busy,      // a run is in progress (nothing happens)
  };

  ImportRun(InvoicingImport& engine, ImportUi& ui);

  // Saves the settings file; an error ends the run before any question.
  std::function<void()> SaveSettings;
  // The mail import ("ImportPostkontor"), modes 16 and 17; none until built.
  std::function<void()> MailImport;
  // Shows an error that ended a run, its context already appended, before
  // the run's clean-up empties that context.
  std::function<void(const std::string& message)> ReportError;
  // Backs the target up before the run writes anything and returns the
  // file; none (or an empty path): the run goes without a backup. An error
  // ends the run before anything is written.
  std::function<std::filesystem::path()> BackUpTarget;
  // What earlier runs of the same old installation left in the tables a run
  // appends to; none: not looked for.
  std::function<EarlierImport()> FindEarlierImport;
  // The newest backup of an earlier run, named by the repeat question.
  std::function<std::filesystem::path()> EarlierBackup;

  Outcome RunFull();            // "&Import starten"
  Outcome RunShort();           // btn2: the last four invoicing steps
  Outcome RunBillOfMaterials();  // Shift+Alt+Ctrl+S on page 3: asks first
  bool Running() const { return running_; }

  // What ended the last run when an error or a stop did: the message
  // without its context, the step and the key being imported (UTF-8).
  struct EndedBy {
    std::string message;
    std::string activeProcedure;
    std::string key;
    bool stopped = false;  // a stop request, not an error
  };
  const std::optional<EndedBy>& LastError() const { return lastError_; }
  bool ImportMailArchive() const { return importMailArchive_; }
  // The backup this run made (empty: none).
  const std::filesystem::path& BackupFile() const { return backupFile_; }
  // The print forms and the mail data were left out: an earlier run of the
  // same installation had imported them and the repeat question said no.
  bool AppendingSkipped() const { return skipAppending_; }

  // The steps of a full run in their order, each deciding from the mode
  // whether it runs. Tests replace them.
  std::vector<RunStep> Steps;
  std::vector<RunStep> ShortSteps;
  RunStep BillOfMaterialsStep;

 private:
  bool Prepare(bool appends = true);
  void Complete();
  // Before the closing message: the target is still the database written
  // to and the logs still hold their lines; else the run ends as an error.
  void VerifyEnd();
  void CleanUp();
  Outcome Guarded(const std::function<Outcome()>& body);
  std::string RefusedNote() const;
  std::string BackupNote() const;
  bool AskRepeat();
  void RunSteps(const std::vector<RunStep>& steps);

  InvoicingImport& engine_;
  ImportUi& ui_;
  std::unique_ptr<TargetCheck> target_;
  bool running_ = false;
  bool importMailArchive_ = false;
  std::optional<EndedBy> lastError_;
  bool skipAppending_ = false;
  std::filesystem::path backupFile_;
};

}  // namespace nv
