#include "import_invoicing/import_run.h"

#include "import_common/run_logs.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/file_names.h"
#include "support/msg_box.h"

namespace nv {
namespace {

const char* const kAskOrders =
    "<B>In der Zieldatenbank sind bereits Aufträge angelegt worden.</B>\r\n\r\nVor dem Importlauf werden alle "
    "vorhandenen Buchungen gelöscht.\r\n\r\nMöchten Sie jetzt den Import starten?";
const char* const kAskArchive = "Möchten Sie archivierte E-Mails ebenfalls importieren?";
const char* const kMailDone =
    "Bitte beachten Sie, dass Sie sich erst über das Menü\r\n\r\n    <b>\"Stammdaten | ... abmelden\"</b>\r\n\r\n"
    "unter Ihrem importierten Benutzer anmelden müssen,\r\num auf Ihre E-Mails zugreifen zu können.";
const char* const kAskBillOfMaterials = "Soll der Import der Artikelstücklisten jetzt durchgeführt werden?";

}  // namespace

std::string ErrorContext(const std::string& activeProcedure, const std::string& key) {
  std::string context;
  if (!activeProcedure.empty()) context += "\r\nActive Procedure: " + activeProcedure;
  if (!key.empty()) context += "\r\nKey to Import: " + Cp1252ToUtf8(key);
  return context;
}

ImportRun::ImportRun(InvoicingImport& engine, ImportUi& ui) : engine_(engine), ui_(ui) {
  InvoicingImport& e = engine_;
  Steps = {
      {"ImportKunLfrMab", [&e] { e.ImportKunLfrMab(); }},
      {"ImportKunGrZuord", [&e] { e.ImportKunGrZuord(); }},
      {"ImportKontakte", [&e] { e.ImportKontakte(); }},
      {"ImportArtikelGruppen", [&e] { e.ImportArtikelGruppen(); }},
      {"ImportArtikel", [&e] { e.ImportArtikel(); }},
      {"ImportArtstlst", [&e] { e.ImportArtstlst(); }},
      {"ImportAuftraege", [&e] { e.ImportAuftraege(); }},
      {"ImportArtikelBestellung", [&e] { e.ImportArtikelBestellung(); }},
      {"ImportOP", [&e] { e.ImportOP(); }},
      {"ImportKunLief", [&e] { e.ImportKunLief(); }},
      {"ImportUmsatz", [&e] { e.ImportUmsatz(); }},
      {"ImportFibu", [&e] { e.ImportFibu(); }},
      {"ImportStSatz", [&e] { e.ImportStSatz(); }},
      {"ImportFormulare", [&e] { e.ImportFormulare(); }},
      {"ImportSetup", [&e] { e.ImportSetup(); }},
  };
  ShortSteps = {{"ImportFibu", [&e] { e.ImportFibu(); }},
                {"ImportStSatz", [&e] { e.ImportStSatz(); }},
                {"ImportFormulare", [&e] { e.ImportFormulare(); }},
                {"ImportSetup", [&e] { e.ImportSetup(); }}};
  BillOfMaterialsStep = {"ImportArtstlst", [&e] { e.ImportArtstlst(); }};
}

bool ImportRun::Prepare() {
  if (SaveSettings) SaveSettings();
  const int mode = engine_.Settings().importMode;
  if (mode != 16) {
    const int orders = engine_.CountRecords("AUFTRAG");
    if (orders >= 11) {
      if (MsgBox(kAskOrders, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_HTML) != IDYES) return false;
    } else if (orders > 0) {
      // Up to 10 orders go without a question, unless "no" was said before.
      if (engine_.Settings().deleteOrders == false) {
        if (engine_.Notice)
          engine_.Notice(Format("In der Zieldatenbank sind bereits %d Aufträge angelegt; der Import wurde nicht "
                                "gestartet (--delete-orders nein).",
                                {orders}));
        return false;
      }
      if (engine_.Notice)
        engine_.Notice(Format("Die %d vorhandenen Aufträge der Zieldatenbank werden ohne Frage gelöscht.", {orders}));
    }
  }
  importMailArchive_ = false;
  if (mode == 16 || mode == 17) {
    const auto& dir = engine_.Settings().mailDataDir;
    if (FindFileIgnoringCase(dir, "MailEingangArchiv.DB") || FindFileIgnoringCase(dir, "MailGesendetArchiv.DB"))
      importMailArchive_ = MsgBox(kAskArchive, MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  ui_.RunPrepared();
  target_ = std::make_unique<TargetCheck>(engine_.Provider());
  engine_.PrepareLookups();
  engine_.BeginBatch();
  return true;
}

void ImportRun::Complete() {
  engine_.EndBatch();
  engine_.ReleaseLookups();
  ui_.RunCompleted();
}

void ImportRun::VerifyEnd() {
  // The check is no step: an error here names none.
  engine_.ActiveProcedure.clear();
  engine_.ClearKeyProgress();
  std::string problem = target_ ? target_->Problem() : std::string();
  if (problem.empty() && engine_.HasLogs()) problem = engine_.Logs().NotIntact();
  if (!problem.empty()) throw Error(problem);
}

void ImportRun::CleanUp() {
  engine_.ActiveProcedure.clear();
  // A stop stays requested after it ended the run; the clean-up goes on.
  engine_.ClearKeyProgress();
  engine_.ContactLinks.reset();
}

std::string ImportRun::RefusedNote() const {
  if (!engine_.HasLogs()) return {};
  const RunLogs& logs = engine_.Logs();
  std::string note;
  const int64_t refused = logs.Total(RunCount::Refused);
  if (refused > 0)
    note = Format("\r\n\r\n<B>%0:d Datensätze wurden von der Datenbank abgewiesen.</B>\r\nSie stehen in %1:s.",
                  {refused, logs.PathOf(RunLogKind::Refused).string()});
  // Rows left out on purpose (an open item without its document, a form of
  // an unknown type, ...) are named too, so none goes without a word.
  const int64_t discarded = logs.Total(RunCount::Discarded);
  if (discarded > 0)
    note += Format("\r\n\r\n%0:d Datensätze wurden nicht übernommen.\r\nSie stehen in %1:s.",
                   {discarded, logs.PathOf(RunLogKind::Discarded).string()});
  return note;
}

ImportRun::Outcome ImportRun::Guarded(const std::function<Outcome()>& body) {
  if (running_) return Outcome::Busy;
  running_ = true;
  Outcome outcome = Outcome::Failed;
  try {
    outcome = body();
  } catch (const std::exception& e) {
    // What the steps wrote before the error stays.
    try {
      engine_.EndBatch();
    } catch (const std::exception&) {
      // the step's error is the one to report
    }
    const std::string message = e.what() + ErrorContext(engine_.ActiveProcedure, engine_.KeyValue());
    if (ReportError) ReportError(message);
    outcome = Outcome::Failed;
  }
  CleanUp();
  running_ = false;
  return outcome;
}

ImportRun::Outcome ImportRun::RunFull() {
  return Guarded([this] {
    engine_.ActiveProcedure.clear();
    if (!Prepare()) return Outcome::Declined;
    for (const RunStep& step : Steps) step.run();
    Complete();
    const int mode = engine_.Settings().importMode;
    if ((mode == 16 || mode == 17) && MailImport) {
      engine_.ActiveProcedure = "ImportPostkontor";
      engine_.ImportKeyProgress("");
      MailImport();
    }
    VerifyEnd();
    if (mode == 16 || mode == 17)
      MsgBoxHeadline("Import abgeschlossen.", kMailDone + RefusedNote(), MB_ICONINFORMATION | MB_OK | MB_HTML);
    else if (RefusedNote().empty())
      MsgBox("Import abgeschlossen.", MB_ICONINFORMATION | MB_OK);
    else
      MsgBox("Import abgeschlossen." + RefusedNote(), MB_ICONINFORMATION | MB_OK | MB_HTML);
    return Outcome::Done;
  });
}

ImportRun::Outcome ImportRun::RunShort() {
  return Guarded([this] {
    engine_.ActiveProcedure.clear();
    if (!Prepare()) return Outcome::Declined;
    for (const RunStep& step : ShortSteps) step.run();
    Complete();
    VerifyEnd();
    return Outcome::Done;
  });
}

ImportRun::Outcome ImportRun::RunBillOfMaterials() {
  if (running_) return Outcome::Busy;
  if (MsgBox(kAskBillOfMaterials, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return Outcome::Declined;
  return Guarded([this] {
    if (!Prepare()) return Outcome::Declined;
    try {
      BillOfMaterialsStep.run();
    } catch (...) {
      // The completion follows whether the step failed or not; the error is
      // reported after it, with the step still named.
      try {
        Complete();
      } catch (const std::exception&) {
      }
      throw;
    }
    Complete();
    VerifyEnd();
    MsgBox("Import abgeschlossen" + RefusedNote(), MB_ICONINFORMATION | MB_OK | (RefusedNote().empty() ? 0u : MB_HTML));
    return Outcome::Done;
  });
}

}  // namespace nv
