// "ImportSetup": the old product's settings, kept as the columns of the
// single rows of "Setup.DB" and "Setup2.DB", become key/value rows of SETUP
// for the system user "SYS"; its five dunning levels become MAHNPARA rows;
// and the target's document-number generators continue the old counters.
#include <cstdint>

#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "import_invoicing/setup_keys.h"
#include "import_invoicing/setup_values.h"
#include "import_invoicing/source_value.h"
#include "platform/cp1252.h"
#include "platform/windows_paths.h"
#include "support/msg_box.h"

namespace nv {

namespace {

const char* const kDeleteSetup =
    "DELETE FROM SETUP\r\nWHERE BENUTZERKUERZEL = 'SYS' AND\r\n      SCHLUESSEL     <> 'FibuPVC' AND\r\n"
    "      SCHLUESSEL     <> 'FibuPVLT'";

class SetupWriter {
 public:
  SetupWriter(InvoicingImport& imp, paradox::Table& setup, paradox::Table& setup2, TRQClientDataSet& target)
      : imp_(imp), setup_(setup), setup2_(setup2), target_(target) {}

  void Write(const std::string& key, const std::string& value) {
    imp_.AppendWithLfdnr(target_);
    imp_.StepCounter();
    imp_.ProcessMessages();
    target_.FieldByName("BENUTZERKUERZEL").SetAsString("SYS");
    target_.FieldByName("SCHLUESSEL").SetAsString(key);
    target_.FieldByName("WERT").SetAsString(value);
    target_.Post();
  }

  // Looked up in "Setup.DB" first, then in "Setup2.DB". A key neither has is
  // reported and written nowhere; the run goes on.
  void Copy(const char* oldKey, const char* newKey) {
    paradox::Table* table = &setup_;
    paradox::Field* field = setup_.FindField(oldKey);
    if (!field) {
      table = &setup2_;
      field = setup2_.FindField(oldKey);
    }
    if (!field) {
      const std::string message = std::string("Key ") + oldKey + " nicht gefunden";
      MsgBox(message, MB_ICONWARNING | MB_OK);
      imp_.Logs().Warning("SETUP", oldKey, oldKey, message + " (weder in Setup.DB noch in Setup2.DB)");
      return;
    }
    Write(newKey ? newKey : oldKey, Text(*table, *field));
  }

  void QuantityBooking(const char* oldColumn, const char* newKey) {
    Write(newKey, QuantityBookingValue(Text(setup_, setup_.FieldByName(oldColumn))));
  }

  // A setting that cannot be read (its memo file damaged, cut or missing)
  // is written as an empty one would be, and named under its own name.
  std::string Text(paradox::Table& table, paradox::Field& field) {
    InvoicingImport::LogKeyScope key(imp_, field.Name());
    return imp_.ReadText(table, field);
  }

  paradox::Table& Setup() { return setup_; }

 private:
  InvoicingImport& imp_;
  paradox::Table& setup_;
  paradox::Table& setup2_;
  TRQClientDataSet& target_;
};

}  // namespace

void InvoicingImport::ImportSetup() {
  if (settings_.importMode != 1 && settings_.importMode != 17) return;
  ActiveProcedure = "ImportSetup";
  ImportKeyProgress("");

  auto setup = OpenTable(settings_.dataDir, "Setup.DB");
  auto setup2 = OpenTable(settings_.dataDir, "Setup2.DB");
  ExecuteSQL({kDeleteSetup, "DELETE FROM MAHNPARA"});
  auto target = OpenTargetTable("SETUP");
  auto mahnpara = OpenTargetTable("MAHNPARA");
  setup->First();
  setup2->First();
  StartCounter(Panel::panSetup, Panel::panSetupAnz, setup->FieldCount() + setup2->FieldCount());
  ui_.SetPanelText(Panel::panMahnparAnz, "5");

  TSQLGenerator* const generators[14] = {&sgenKunnr,   &sgenLfrnr,   &sgenMabnr,   &sgenArtnr,   &sgenAtrANNr,
                                         &sgenAtrABNr, &sgenAtrLSNr, &sgenAtrRGNr, &sgenAtrRBNr, &sgenAtrGSNr,
                                         &sgenBstBANr, &sgenBstBENr, &sgenBstSTNr, &sgenBstSONr};
  for (size_t i = 0; i < 14; ++i) {
    paradox::Field& column = setup->FieldByName(kCounters[i].column);
    std::string text;
    {
      LogKeyScope key(*this, kCounters[i].column);
      text = ReadText(*setup, column);
    }
    const CounterValue counter = ParseCounter(text);
    if (!counter.isNumber && !Trim(text).empty())
      Logs().Warning("Setup.DB", kCounters[i].column, kCounters[i].column,
                     "\"" + Cp1252ToUtf8(text) + "\" ist keine Zahl; " + kCounters[i].generator + " beginnt bei 1");
    generators[i]->SetNextValue(counter.next);
  }

  SetupWriter w(*this, *setup, *setup2, *target);
  for (size_t i = 0; i < kSetupEntryCount; ++i) {
    const SetupEntry& e = kSetupEntries[i];
    switch (e.kind) {
      case SetupEntry::Copy:
        w.Copy(e.oldKey, e.newKey);
        break;
      case SetupEntry::QuantityBooking:
        w.QuantityBooking(e.oldKey, e.newKey);
        break;
      case SetupEntry::DunningLevels:
        for (int n = 1; n <= 5; ++n) {
          const std::string suffix = std::to_string(n);
          StepCounter(Panel::panMahnpar);
          AppendWithLfdnr(*mahnpara);
          mahnpara->FieldByName("NR").SetAsInteger(n);
          // A dunning level's values that cannot be read are left empty.
          LogKeyScope level(*this, suffix);
          mahnpara->FieldByName("MAHNTITEL").SetAsString(ReadText(*setup, setup->FieldByName("Mahntitel" + suffix)));
          mahnpara->FieldByName("MAHNTEXT").SetAsString(ReadText(*setup, setup->FieldByName("Mahntext" + suffix)));
          DataField& fee = mahnpara->FieldByName("MAHNGEBUEHR");
          fee.SetValue(ReadValue(*setup, setup->FieldByName("MahnGebuehr" + suffix), fee.Type()));
          mahnpara->Post();
          ProcessMessages();
        }
        mahnpara->ApplyUpdates();
        break;
      case SetupEntry::BankCodeCheck:
        w.Copy(e.oldKey, e.newKey);
        w.Write("CheckBLZ", BankCodeCheckValue(w.Text(*setup, setup->FieldByName("BLZPruefLaenge"))));
        break;
      case SetupEntry::AccountingOn:
        if (w.Text(*setup, setup->FieldByName("Bu_Aktiv")) == "J")
          w.Write("FibuAktiv", "TE");
        else
          w.Copy(e.oldKey, e.newKey);
        break;
    }
  }
  target->ApplyUpdates();
  mahnpara->ApplyUpdates();
}

}  // namespace nv
