// "ImportKunGrZuord", "ImportKunLief" and "ImportKontakte": group assignments,
// delivery addresses and the contact history, once the addresses are in.
#include <chrono>
#include <cmath>
#include <ctime>

#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "platform/date_format.h"
#include "platform/windows_paths.h"

namespace nv {

std::pair<bool, int> InvoicingImport::EnsureGroup(const std::string& name, paradox::Table& gruppen,
                                                  TRQClientDataSet& target) {
  if (const int g = GruppeLfdnr(name)) return {false, g};
  const LogKeyScope named(*this, name);
  target.Append();
  if (gruppen.FindKey({paradox::FieldValue(name)}))
    CopyFields(gruppen, target);
  else
    target.FieldByName("KURZBEZ").SetAsString(name);
  const int key = sgenLfdnr.NextValue();
  target.FieldByName("LFDNR").SetAsInteger(key);
  target.Post();
  target.ApplyUpdates();
  target.EmptyDataSet();
  if (NumberCache* cache = Cache(CacheKind::Groups)) cache->Add(StoredGroupName(name), key);
  StepCounter(Panel::panGrp);
  return {true, key};
}

void InvoicingImport::ImportKunGrZuord() {
  ActiveProcedure = "ImportKunGrZuord";
  ImportKeyProgress("");
  if (settings_.importMode != 16 && settings_.importMode != 17) return;

  auto source = OpenTable(settings_.dataDir, "GrZuord.DB");
  auto gruppen = OpenTable(settings_.dataDir, "Gruppen.DB");
  auto gruppenTarget = OpenAppendTable("GRUPPEN");
  auto grzuord = OpenAppendTable("GRZUORD");
  ShowPassLabel(PassLabel::lblGrZuordPass);
  // The rows wait in the dataset and go at the flush points.
  struct Assignments {
    InvoicingImport& imp;
    ~Assignments() { imp.AbandonGroupAssignments(); }
  } assignments{*this};
  BeginGroupAssignments(*grzuord, true);

  int64_t appended = 0;
  for (source->First(); !source->Eof(); source->Next()) {
    const std::string nr = source->FieldByName("Nr").AsString();
    const std::string group = source->FieldByName("Gruppe").AsString();
    ImportKeyProgress(nr + ";" + group);
    // An empty group name would make a nameless group; such records are skipped.
    if (Trim(group).empty()) continue;
    const int k = KundeLfdnr(nr);
    if (k == 0) {
      Logs().Unresolved("GRZUORD", nr + ";" + group, "Nr", nr);
      continue;
    }
    const auto [created, g] = EnsureGroup(group, *gruppen, *gruppenTarget);
    if (!created && GrZuordExists(k, g)) continue;

    const paradox::Field& date = source->FieldByName("Zuordnungsdatum");
    const TDateTime assigned = ReadDateTime(*source, date).value_or(Now());
    grzuord->Append();
    grzuord->FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
    grzuord->FieldByName("KUNDENLFDNR").SetAsInteger(k);
    grzuord->FieldByName("GRUPPELFDNR").SetAsInteger(g);
    grzuord->FieldByName("ZUORDNUNGSDATUM").SetAsDateTime(assigned);
    grzuord->FieldByName("ANGELEGTAM").SetAsDateTime(assigned);
    grzuord->FieldByName("ANGELEGTVON").SetAsString("ADM");
    grzuord->FieldByName("GEAENDERTAM").SetAsDateTime(Now());
    grzuord->FieldByName("GEAENDERTVON").SetAsString("ADM");
    grzuord->Post();
    AddGroupAssignment(k, g);
    StepCounter(Panel::panGrZuord);
    if (++appended % 100 == 0) {
      ApplyGroupAssignments();
      ProcessMessages();
    }
  }
  EndGroupAssignments();
}

void InvoicingImport::ImportKunLief() {
  ActiveProcedure = "ImportKunLief";
  ImportKeyProgress("");
  if (settings_.importMode != 1 && settings_.importMode != 17) return;

  auto source = OpenTable(settings_.dataDir, "Kunlief.db");
  StartCounter(Panel::panKunLief, Panel::panKunliefAnz, source->RecordCount());
  if (AddressesDeleted) ExecuteSQL({"DELETE FROM KUNLIEF"});
  auto kunlief = OpenAppendTable("KUNLIEF");

  int64_t appended = 0;
  for (source->First(); !source->Eof(); source->Next()) {
    StepCounter();
    const std::string kunde = Trim(source->FieldByName("Kundennr").AsString());
    const std::string zweit = Trim(source->FieldByName("NrZweitAdresse").AsString());
    if (kunde.empty() || zweit.empty()) continue;
    const int k = KundeLfdnr(kunde);
    const int z = KundeLfdnr(zweit);
    if (k == 0) Logs().Unresolved("KUNLIEF", kunde + ";" + zweit, "Kundennr", kunde);
    if (z == 0) Logs().Unresolved("KUNLIEF", kunde + ";" + zweit, "NrZweitAdresse", zweit);
    if (k == 0 || z == 0) continue;
    if (!AddressesDeleted && KunLiefExists(k, z)) continue;
    AppendWithLfdnr(*kunlief);
    kunlief->FieldByName("KUNDENLFDNR").SetAsInteger(k);
    kunlief->FieldByName("LFDNRZWEITADRESSE").SetAsInteger(z);
    kunlief->Post();
    if (++appended % 100 == 0) {
      kunlief->ApplyUpdates();
      kunlief->EmptyDataSet();
      ProcessMessages();
    }
  }
  kunlief->ApplyUpdates();
}

void InvoicingImport::ImportKontakte() {
  ActiveProcedure = "ImportKontakte";
  ImportKeyProgress("");
  const int mode = settings_.importMode;
  if (mode != 1 && mode != 16 && mode != 17) return;

  auto source = OpenTable(settings_.dataDir, "Kontakte.db");
  if (mode == 16) source->SetRange({paradox::FieldValue("K")});
  StartCounter(Panel::panKon, Panel::panKonAnz, source->RecordCount());

  int existing = 0;
  if (AddressesDeleted)
    ExecuteSQL({"DELETE FROM KONTAKTE"});
  else
    existing = CountRecords("KONTAKTE");
  auto kontakte = OpenTargetTable("KONTAKTE");

  std::unique_ptr<TRQDBQuery> byAddress, byName;
  if (existing >= 1) {
    byAddress = provider_.CreateQuery(
        "SELECT LFDNR\r\n\tFROM KONTAKTE\r\n\tWHERE ADRESSENLFDNR = :ADRESSENLFDNR  AND\r\n\tDATUM         = :DATUM      "
        "    AND\r\n\tKONTAKTART    = :KONTAKTART");
    byName = provider_.CreateQuery(
        "SELECT LFDNR\r\n\tFROM KONTAKTE\r\n\tWHERE NAME       = :NAME        AND\r\n\tDATUM      = :DATUM       "
        "AND\r\n\tKONTAKTART = :KONTAKTART");
    byAddress->SetPrepared(true);
    byName->SetPrepared(true);
  }
  const bool hasId = source->FindField("ID") != nullptr;
  if ((mode == 16 || mode == 17) && hasId) ContactLinks = std::make_unique<TLinkList>();
  const bool hasTime = source->FindField("Zeit") != nullptr;
  const int nameWidth = kontakte->FieldByName("NAME").Size();
  const int artWidth = kontakte->FieldByName("KONTAKTART").Size();

  int64_t appended = 0;
  for (; !source->Eof(); source->Next()) {
    const std::string nr = source->FieldByName("Nr").AsString();
    ImportKeyProgress(nr);
    // An unreadable date or time counts as missing (named in the warning log).
    TDateTime when = ReadDateTime(*source, source->FieldByName("Datum"), /*copiedToo=*/true).value_or(0);
    if (hasTime) when = ComposeDateTime(when, ReadDateTime(*source, source->FieldByName("Zeit")).value_or(0));
    const std::string art = source->FieldByName("KontaktArt").AsString();
    const bool artFits = artWidth <= 0 || static_cast<int>(art.size()) <= artWidth;

    int a = 0;
    if (!nr.empty()) {
      const std::string kind = source->FieldByName("Art").AsString();
      const char letter = kind.empty() ? '\0' : kind[0];
      if (letter == 'K') a = KundeLfdnr(nr);
      else if (letter == 'L') a = LieferantLfdnr(nr);
      else if (letter == 'M') a = MitarbeiterLfdnr(nr);
      if (a == 0) Logs().Unresolved("KONTAKTE", kind + " " + Trim(nr), "Nr", nr);
      if (existing >= 1 && a != 0 && artFits &&
          RowExists(*byAddress, {Value::Integer(a), Value::DateTime(when), Value::Text(art)}))
        continue;
    }
    // A contact whose address number finds nothing has no address to be
    // looked for by; without the check by name every further run of the
    // same installation would write it again.
    if (a == 0 && existing >= 1) {
      const std::string name = source->FieldByName("Name").AsString();
      if (static_cast<int>(name.size()) <= nameWidth && artFits &&
          RowExists(*byName, {Value::Text(name), Value::DateTime(when), Value::Text(art)}))
        continue;
    }

    kontakte->Append();
    CopyFields(*source, *kontakte, {"DATUM"});
    const int key = sgenLfdnr.NextValue();
    kontakte->FieldByName("LFDNR").SetAsInteger(key);
    kontakte->FieldByName("DATUM").SetAsDateTime(when);
    if (ContactLinks && !source->FieldByName("ID").IsNull())
      ContactLinks->SetIntValue(source->FieldByName("ID").AsString(), key);
    if (a != 0) kontakte->FieldByName("ADRESSENLFDNR").SetAsInteger(a);
    kontakte->Post();
    StepCounter();
    if (++appended % 100 == 0) {
      ProcessMessages();
      kontakte->ApplyUpdates();
      kontakte->EmptyDataSet();
    }
  }
  kontakte->ApplyUpdates();
}

}  // namespace nv
