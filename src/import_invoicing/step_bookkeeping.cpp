// "ImportFibu": bookkeeping records prepared for the accounting program
// ("Fibu.db" into FIBU, "Fibuarchiv.db" into FIBUARCHIV); "ImportStSatz": the
// tax rates ("StSatz.db" into STSATZ). Bookkeeping records keep their row
// when their document is unknown; only the link stays empty.
#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

// The old record number names a row in the logs; without one, its position.
std::string OldRecordKey(const paradox::Field* oldKey, const char* file, int64_t record) {
  if (oldKey) return oldKey->AsString();
  return std::string(file) + ", Satz " + std::to_string(record);
}

}  // namespace

void InvoicingImport::ImportBookkeepingTable(const char* file, const char* table, Panel panel, Panel totalPanel) {
  auto source = OpenTable(settings_.dataDir, file);
  auto target = OpenTargetTable(table);
  StartCounter(panel, totalPanel, source->RecordCount());
  paradox::Field& auftragnr = source->FieldByName("Auftragnr");
  // The old record number names a row in the logs; without one, its position.
  paradox::Field* oldKey = source->FindField("Lfdnr");
  int64_t record = 0;
  for (source->First(); !source->Eof(); source->Next()) {
    ++record;
    StepCounter();
    const LogKeyScope named(*this, OldRecordKey(oldKey, file, record));
    AppendWithLfdnr(*target);
    const int64_t key = target->FieldByName("LFDNR").AsInteger();
    CopyFields(*source, *target);
    // A field "Lfdnr" of the old table names the old product's record, not
    // this one: the drawn key is put back.
    target->FieldByName("LFDNR").SetAsInteger(key);
    const std::string nr = auftragnr.AsString();
    if (!Trim(nr).empty()) {
      // Bookkeeping records belong to sales documents only.
      if (const int document = AuftragLfdnr(nr)) {
        target->FieldByName("AUFTRAGLFDNR").SetAsInteger(document);
      } else {
        Logs().Unresolved(table, LogKey(), "Auftragnr", nr);
      }
    }
    target->Post();
    // At most 1000 rows are held: the 1001st writes them.
    if (target->RecordCount() > 1000) {
      target->ApplyUpdates();
      target->EmptyDataSet();
      ProcessMessages();
    }
  }
  target->ApplyUpdates();
  target->EmptyDataSet();
}

void InvoicingImport::ImportFibu() {
  ActiveProcedure = "ImportFibu";
  ImportKeyProgress("");
  if (settings_.importMode != 1 && settings_.importMode != 17) return;

  ExecuteSQL({"DELETE FROM FIBU", "DELETE FROM FIBUARCHIV"});
  ImportBookkeepingTable("Fibu.db", "FIBU", Panel::panFibu, Panel::panFibuAnz);
  ImportBookkeepingTable("Fibuarchiv.db", "FIBUARCHIV", Panel::panFibuArchiv, Panel::panFibuArchivAnz);
}

void InvoicingImport::ImportStSatz() {
  ActiveProcedure = "ImportStSatz";
  ImportKeyProgress("");
  if (settings_.importMode != 1 && settings_.importMode != 17) return;

  ExecuteSQL({"DELETE FROM STSATZ"});
  auto source = OpenTable(settings_.dataDir, "StSatz.db");
  auto stsatz = OpenTargetTable("STSATZ");
  StartCounter(Panel::panStSatz, Panel::panStSatzAnz, source->RecordCount());
  const paradox::Field* oldKey = source->FindField("Lfdnr");
  int64_t record = 0;
  for (source->First(); !source->Eof(); source->Next()) {
    StepCounter();
    const LogKeyScope named(*this, OldRecordKey(oldKey, "StSatz.db", ++record));
    AppendWithLfdnr(*stsatz);
    const int64_t key = stsatz->FieldByName("LFDNR").AsInteger();
    CopyFields(*source, *stsatz);
    stsatz->FieldByName("LFDNR").SetAsInteger(key);
    stsatz->Post();
  }
  ProcessMessages();
  stsatz->ApplyUpdates();
}

}  // namespace nv
