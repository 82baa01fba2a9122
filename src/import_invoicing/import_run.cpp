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
const char* const kAskRepeat =
    "<B>Die Zieldatenbank enthält bereits Daten eines früheren Imports dieser Installation:</B> %0:s.\r\n\r\n"
    "Druckformulare, E-Mails, Aufgaben, Mailregeln und Textbausteine werden angehängt und wären danach doppelt "
    "vorhanden.\r\n\r\nSollen sie trotzdem erneut importiert werden?";
const char* const kRestoreInstead =
    "\r\n\r\nUm zum Stand vor dem früheren Import zurückzukehren, können Sie stattdessen dessen Sicherung "
    "zurückschreiben:\r\n%0:s";
// The steps that append whatever the target holds.
const char* const kAppendingStep = "ImportFormulare";

}  // namespace

std::string ErrorContext(const std::string& activeProcedure, const std::string& key) {
  std::string context;
  if (!activeProcedure.empty()) context += "\r\nActive Procedure: " + activeProcedure;
  if (!key.empty()) context += "\r\nKey to Import: " + Cp1252ToUtf8(key);
  return context;
}

std::string StepTitle(const std::string& activeProcedure) {
  static const std::pair<const char*, const char*> kTitles[] = {
      {"ImportKunLfrMab", "Kunden, Lieferanten und Mitarbeiter"},
      {"ImportKunGrZuord", "Gruppenzuordnungen"},
      {"ImportKontakte", "Kontakte"},
      {"ImportArtikelGruppen", "Artikelgruppen"},
      {"ImportArtikel", "Artikel"},
      {"ImportArtstlst", "Stücklisten"},
      {"ImportAuftraege", "Aufträge"},
      {"ImportArtikelBestellung", "Bestellungen"},
      {"ImportOP", "Offene Posten"},
      {"ImportKunLief", "Lieferadressen"},
      {"ImportUmsatz", "Zahlungen"},
      {"ImportFibu", "Fibu"},
      {"ImportStSatz", "Steuersätze"},
      {"ImportFormulare", "Druckformulare"},
      {"ImportSetup", "Einstellungen"},
      {"ImportPostkontor", "E-Mail-Import (Postkontor)"},
  };
  for (const auto& [procedure, title] : kTitles)
    if (activeProcedure == procedure) return std::string(title) + " (" + activeProcedure + ")";
  return activeProcedure;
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

bool ImportRun::Prepare(bool appends) {
  backupFile_.clear();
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
  // Asked before the backup, so the backup it names is the earlier run's.
  skipAppending_ = appends && !AskRepeat();
  ui_.RunPrepared();
  if (BackUpTarget) backupFile_ = BackUpTarget();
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

bool ImportRun::AskRepeat() {
  if (!FindEarlierImport) return true;
  const EarlierImport earlier = FindEarlierImport();
  if (!earlier.Found()) return true;
  std::string text = Format(kAskRepeat, {earlier.Description()});
  if (EarlierBackup) {
    const std::filesystem::path backup = EarlierBackup();
    if (!backup.empty()) text += Format(kRestoreInstead, {backup.string()});
  }
  const bool again = MsgBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_HTML) == IDYES;
  if (!again && engine_.Notice)
    engine_.Notice("Druckformulare und Postkontor-Daten werden nicht erneut importiert.");
  return again;
}

std::string ImportRun::BackupNote() const {
  if (backupFile_.empty()) return {};
  return "\r\n\r\nDer Stand vor dem Import ist gesichert in\r\n" + backupFile_.string();
}

void ImportRun::RunSteps(const std::vector<RunStep>& steps) {
  for (const RunStep& step : steps)
    if (!(skipAppending_ && step.name == kAppendingStep)) step.run();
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
  lastError_.reset();
  Outcome outcome = Outcome::Failed;
  try {
    outcome = body();
  } catch (const std::exception& e) {
    lastError_ = EndedBy{e.what(), engine_.ActiveProcedure, Cp1252ToUtf8(engine_.KeyValue()),
                         dynamic_cast<const EImportStopped*>(&e) != nullptr};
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
    RunSteps(Steps);
    Complete();
    const int mode = engine_.Settings().importMode;
    if ((mode == 16 || mode == 17) && MailImport && !skipAppending_) {
      engine_.ActiveProcedure = "ImportPostkontor";
      engine_.ImportKeyProgress("");
      MailImport();
    }
    VerifyEnd();
    if (mode == 16 || mode == 17)
      MsgBoxHeadline("Import abgeschlossen.", kMailDone + RefusedNote() + BackupNote(),
                     MB_ICONINFORMATION | MB_OK | MB_HTML);
    else if (RefusedNote().empty() && BackupNote().empty())
      MsgBox("Import abgeschlossen.", MB_ICONINFORMATION | MB_OK);
    else
      MsgBox("Import abgeschlossen." + RefusedNote() + BackupNote(), MB_ICONINFORMATION | MB_OK | MB_HTML);
    return Outcome::Done;
  });
}

ImportRun::Outcome ImportRun::RunShort() {
  return Guarded([this] {
    engine_.ActiveProcedure.clear();
    if (!Prepare()) return Outcome::Declined;
    RunSteps(ShortSteps);
    Complete();
    VerifyEnd();
    return Outcome::Done;
  });
}

ImportRun::Outcome ImportRun::RunBillOfMaterials() {
  if (running_) return Outcome::Busy;
  lastError_.reset();
  if (MsgBox(kAskBillOfMaterials, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return Outcome::Declined;
  return Guarded([this] {
    if (!Prepare(false)) return Outcome::Declined;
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
    const std::string notes = RefusedNote() + BackupNote();
    MsgBox("Import abgeschlossen" + notes, MB_ICONINFORMATION | MB_OK | (notes.empty() ? 0u : MB_HTML));
    return Outcome::Done;
  });
}

}  // namespace nv
