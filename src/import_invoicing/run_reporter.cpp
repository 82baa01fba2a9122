#include "import_invoicing/run_reporter.h"

#include "db/provider.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "platform/date_format.h"

namespace nv {

RunReporter::RunReporter(TRQDBProvider& db, const RunLogs& logs, RunLogHeader header, std::string programVersion)
    : db_(db), logs_(logs), header_(std::move(header)), programVersion_(std::move(programVersion)) {}

void RunReporter::Started() {
  const TDateTime now = Now();
  startedAt_ = FormatDateTime("dd.mm.yyyy hh:nn:ss", now);
  fileStamp_ = FormatDateTime("yyyy-mm-dd hhnnss", now);
  started_ = std::chrono::steady_clock::now();
  try {
    before_ = CountTargetTables(db_);
    target_ = std::make_unique<TargetCheck>(db_);
  } catch (const std::exception&) {
    before_.clear();
    target_.reset();
  }
}

WrittenReport RunReporter::Finish(const InvoicingImport& engine, const RunResult& result,
                                  const std::filesystem::path& jsonFile) {
  RunReportInput in;
  in.header = header_;
  in.startedAt = startedAt_;
  in.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // A target that is no longer the database written to cannot be recounted;
  // a log that lost its lines leaves the counts standing, but not the run.
  const std::string targetProblem = target_ ? target_->Problem() : std::string();
  const std::string problem = targetProblem.empty() ? logs_.NotIntact() : targetProblem;
  in.result = result;
  if (!problem.empty()) {
    if (in.result.kind == RunResult::Kind::Done) {
      in.result.kind = RunResult::Kind::Failed;
      in.result.error = problem;
    } else {
      in.result.notes.push_back(problem);
    }
  }
  in.programVersion = programVersion_;
  in.steps = ReportStepsOf(engine);
  if (ExtraSteps)
    for (auto& s : ExtraSteps()) in.steps.push_back(std::move(s));
  in.logs = &logs_;
  in.countsBefore = before_;
  if (!before_.empty() && targetProblem.empty()) {
    try {
      in.countsAfter = CountTargetTables(db_);
    } catch (const std::exception&) {
      in.countsAfter.clear();
    }
  }
  if (DeletedRows) in.deleted = DeletedRows();
  report_ = BuildRunReport(in);
  report_.backup = Backup;
  report_.restoreCommand = RestoreCommand;
  const WrittenReport written = WriteRunReport(logs_.Folder(), fileStamp_, report_);
  if (!jsonFile.empty()) WriteReportJson(jsonFile, report_);
  return written;
}

RunResult ResultOf(const ImportRun& run, ImportRun::Outcome outcome) {
  RunResult r;
  switch (outcome) {
    case ImportRun::Outcome::Done: r.kind = RunResult::Kind::Done; break;
    case ImportRun::Outcome::Declined: r.kind = RunResult::Kind::Declined; break;
    case ImportRun::Outcome::Failed:
    case ImportRun::Outcome::Busy: r.kind = RunResult::Kind::Failed; break;
  }
  if (const auto& ended = run.LastError(); ended && outcome == ImportRun::Outcome::Failed) {
    r.kind = ended->stopped ? RunResult::Kind::Stopped : RunResult::Kind::Failed;
    if (!ended->stopped) r.error = ended->message;
    r.step = StepTitle(ended->activeProcedure);
    r.key = ended->key;
  }
  return r;
}

std::vector<ReportStep> ReportStepsOf(const InvoicingImport& engine) {
  std::vector<ReportStep> steps;
  for (const auto& s : engine.Statistics()) steps.push_back({PanelCaption(s.panel), s.total, s.processed, s.seconds});
  return steps;
}

}  // namespace nv
