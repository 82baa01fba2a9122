// "ImportKunLfrMab": employees, customers and suppliers into ADRESSEN, with
// their contact persons (ANSPRECH) and group memberships (GRUPPEN, GRZUORD).
#include <unordered_set>

#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/address_rules.h"
#include "import_invoicing/invoicing_import.h"
#include "import_invoicing/link_updates.h"
#include "import_invoicing/range_coverage.h"
#include "import_invoicing/source_value.h"
#include "platform/delphi_format.h"
#include "platform/windows_paths.h"
#include "support/msg_box.h"

namespace nv {

struct InvoicingImport::AddressKind {
  const char* file;
  const char* art;
  Panel panel;
  Panel totalPanel;
  CacheKind cache;
};

struct AddressStepState {
  std::unique_ptr<TRQClientDataSet> adressen, ansprech, gruppen, grzuord;
  std::unique_ptr<paradox::Table> ansprechTable, gruppenTable;
  std::unique_ptr<TRQDBQuery> contactCheck;
  // The (Art, Nr) ranges read on "Ansprech.db".
  std::unique_ptr<RangeCoverage> contactRanges;
  std::vector<std::string> paymentMethods;
  bool check = false;  // the existing addresses stay: skip what exists
};

namespace {

const char* const kAskDeleteAddresses =
    "<B>In der Zieldatenbank sind bereits %0:s Adressen gespeichert.</B>\r\n\r\nMöchten Sie nun alle vorhandenen "
    "Adressdatensätze löschen?";
const char* const kAskDeleteReally = "Möchten Sie wirklich <B>alle bereits vorhandenen Adressdatensätze</B> löschen?";

std::string Text(paradox::Table& t, const char* field) { return t.FieldByName(field).AsString(); }

std::string ColumnText(DataSet& ds, const char* column) {
  DataField* f = ds.FindField(column);
  return f ? f->AsString() : std::string();
}

// A contact person in the logs: its address's kind and number, and its own
// number where the table has one (else its name).
std::string ContactPersonKey(paradox::Table& ansprech) {
  std::string key = Text(ansprech, "Art") + " " + Trim(Text(ansprech, "Nr")) + ";";
  if (paradox::Field* own = ansprech.FindField("LfdNr"))
    key += own->AsString();
  else
    key += Text(ansprech, "Name");
  return key;
}

bool InMode(int mode, std::initializer_list<int> modes) {
  for (int m : modes)
    if (m == mode) return true;
  return false;
}

}  // namespace

void InvoicingImport::ImportKunLfrMab() {
  ActiveProcedure = "ImportKunLfrMab";
  ImportKeyProgress("");
  const int mode = settings_.importMode;
  if (!InMode(mode, {1, 16, 17})) return;

  // Whether the addresses already in the target go.
  const int existing = CountRecords("ADRESSEN");
  bool deleteAll = existing <= 6;
  if (deleteAll && existing > 0) {
    if (settings_.deleteAddresses == false) {
      deleteAll = false;  // an explicit answer is honoured without a question too
    } else if (Notice) {
      Notice(Format("Die %0:s vorhandenen Adressen der Zieldatenbank werden ohne Frage gelöscht.",
                    {WithThousands(existing)}));
    }
  }
  if (existing > 6) {
    deleteAll = MsgBoxFmt(kAskDeleteAddresses, {WithThousands(existing)},
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_HTML) == IDYES &&
                MsgBox(kAskDeleteReally, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_HTML) == IDYES;
  }
  AddressesDeleted = deleteAll;
  if (deleteAll)
    ExecuteSQL({"DELETE FROM ADRESSEN", "DELETE FROM GRUPPEN", "DELETE FROM GRZUORD", "DELETE FROM ANSPRECH"});

  AddressStepState st;
  st.check = !deleteAll;
  ui_.PushBusy();
  try {
    auto q = provider_.CreateQuery("SELECT Z.ZAHLWEISE\r\n\tFROM ZAHLWEISE Z");
    for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next())
      st.paymentMethods.push_back(q->GetDataSet().Field(0).AsString());
  } catch (...) {
    ui_.PopBusy();
    throw;
  }
  ui_.PopBusy();

  st.adressen = OpenAppendTable("ADRESSEN");
  st.gruppen = OpenAppendTable("GRUPPEN");
  st.grzuord = OpenAppendTable("GRZUORD");
  st.ansprech = OpenAppendTable("ANSPRECH");
  // The group assignments (and, where nothing is checked, the contact
  // persons) wait in their datasets and go at the flush points; leaving with
  // an error or a stop, what was posted is still written.
  struct Assignments {
    InvoicingImport& imp;
    TRQClientDataSet& ansprech;
    ~Assignments() {
      imp.AbandonGroupAssignments();
      WritePostedRows({&ansprech});
    }
  } assignments{*this, *st.ansprech};
  BeginGroupAssignments(*st.grzuord, st.check);
  if (st.check) {
    st.contactCheck = provider_.CreateQuery(
        "SELECT LFDNR\r\n\tFROM ANSPRECH\r\n\tWHERE ADRESSENLFDNR = :ADRESSENLFDNR AND\r\n\tNAME          = :NAME      "
        "    AND\r\n\tVORNAME       = :VORNAME");
    st.contactCheck->SetPrepared(true);
  }
  st.ansprechTable = OpenTable(settings_.dataDir, "Ansprech.db");
  st.contactRanges = std::make_unique<RangeCoverage>(*st.ansprechTable,
                                                     std::vector<std::string>{"Art", "Nr"});
  ui_.SetPanelText(Panel::panAPAnz, std::to_string(st.ansprechTable->RecordCount()));

  static const AddressKind kEmployees{"Mitarbei.db", "M", Panel::panMab, Panel::panMabAnz, CacheKind::Employees};
  static const AddressKind kCustomers{"Kunden.db", "K", Panel::panKun, Panel::panKunAnz, CacheKind::Customers};
  static const AddressKind kSuppliers{"Liefer.db", "L", Panel::panLfr, Panel::panLfrAnz, CacheKind::Suppliers};
  std::vector<const AddressKind*> kinds;
  if (mode == 16)
    kinds = {&kCustomers};
  else
    kinds = {&kEmployees, &kCustomers, &kSuppliers};

  std::unique_ptr<paradox::Table> table;
  for (const AddressKind* kind : kinds) {
    ReopenTable(table, settings_.dataDir, kind->file);
    ImportAddressTable(*table, *kind, st);
  }

  // What is still pending is written before the datasets go.
  EndGroupAssignments();
  st.adressen->ApplyUpdates();
  st.ansprech->ApplyUpdates();
  st.adressen->EmptyDataSet();
  st.ansprech->EmptyDataSet();

  // Contact persons no address read (no address of their kind and number,
  // or a number stored otherwise than their address's) are named. Those of
  // a kind this mode does not import are not the step's to name.
  paradox::Table& ansprech = *st.ansprechTable;
  st.contactRanges->ForEachUnread([&] {
    const std::string art = Text(ansprech, "Art");
    for (const char* excluded : {"M", "L"})
      if (mode == 16 && art == excluded) return;
    Logs().Unresolved("ANSPRECH", ContactPersonKey(ansprech), "Nr", Text(ansprech, "Nr"));
  });
}

void InvoicingImport::ImportAddressTable(paradox::Table& table, const AddressKind& kind, AddressStepState& st) {
  const bool customers = std::string(kind.art) == "K";
  StartCounter(kind.panel, kind.totalPanel, table.RecordCount());
  if (customers && (settings_.importMode == 16 || settings_.importMode == 17))
    st.gruppenTable = OpenTable(settings_.dataDir, "Gruppen.DB");
  NumberCache* cache = Cache(kind.cache);
  TRQDBQuery& lookup = kind.art[0] == 'K' ? CustomerLookup() : kind.art[0] == 'M' ? EmployeeLookup() : SupplierLookup();

  TRQClientDataSet& adr = *st.adressen;
  int64_t counted = 0;
  std::unordered_set<std::string> seen;
  for (table.First(); !table.Eof(); table.Next()) {
    StepCounter();
    const std::string nr = Text(table, "Nr");
    if (Trim(nr).empty()) continue;
    // Both records are imported as before, but the administrator learns of it.
    if (!seen.insert(Trim(nr)).second)
      Logs().Warning(kind.file, nr, "Nr", "die Nummer kommt in der Tabelle mehrfach vor; jeder Datensatz wird importiert");

    int existingKey = 0;
    if (st.check) existingKey = LookupLfdnr(nr, lookup, nullptr, NrWidth());
    if (existingKey != 0) {
      if (cache) cache->Add(nr, existingKey);
      ImportContactPersons(*st.ansprechTable, kind.art, nr, existingKey, st);
      AssignGroups(Text(table, "Gruppe"), existingKey, st);
    } else {
      ImportKeyProgress(nr);
      adr.Append();
      CopyFields(table, adr);
      adr.FieldByName("ART").SetAsString(kind.art);
      const int key = sgenLfdnr.NextValue();
      adr.FieldByName("LFDNR").SetAsInteger(key);
      if (DataField* email = adr.FindField("EMAIL"); email && !email->IsNull())
        email->SetAsString(LowerCp1252(email->AsString()));
      if (cache) cache->Add(adr.FieldByName("NR").AsString(), key);
      adr.FieldByName("ANGELEGTAM").SetValue(ReadValue(table, table.FieldByName("SEIT")));

      SalutationInput in{Text(table, "ANREDE"), Text(table, "VORNAME"), Text(table, "Name2"), Text(table, "Name3")};
      const SalutationResult sal = ApplySalutationRules(in);
      if (sal.setAnrede) adr.FieldByName("ANREDE").SetAsString(sal.anrede);
      if (sal.setTitel) adr.FieldByName("TITEL").SetAsString(sal.titel);
      if (sal.setVorname) adr.FieldByName("VORNAME").SetAsString(sal.vorname);
      if (sal.setName2) adr.FieldByName("NAME2").SetAsString(sal.name2);
      if (sal.setName3) adr.FieldByName("NAME3").SetAsString(sal.name3);
      std::string search = Text(table, "NAME");
      if (!sal.firstNameForSearch.empty()) search += ", " + sal.firstNameForSearch;
      adr.FieldByName("SUCHBEGRIFF").SetAsString(search);
      adr.FieldByName("TELEFONMATCHCODE")
          .SetAsString(TelephoneMatchCode(ColumnText(adr, "TELEFON1"), ColumnText(adr, "TELEFON2"),
                                          ColumnText(adr, "TELEFON3"), ColumnText(adr, "FAX")));
      for (const char* flag : {"MAHNSPERRE", "AUFTRAGSSPERRE", "BANKEINZUG", "SERIENBRIEFSPERRE", "SERIENEMAILSPERRE"}) {
        if (DataField* f = adr.FindField(flag)) f->SetAsString(!f->IsNull() && f->AsString() == "J" ? "J" : "N");
      }
      if (customers) {
        const std::string vertreter = Trim(Text(table, "VertreterNr"));
        if (!vertreter.empty()) {
          if (const int v = MitarbeiterLfdnr(vertreter))
            adr.FieldByName("VERTRETERLFDNR").SetAsInteger(v);
          else
            Logs().Unresolved("ADRESSEN", nr, "VertreterNr", vertreter);
        }
      }
      const std::string method = PaymentMethodFor(ColumnText(adr, "ZAHLBEDINGUNGEN"), st.paymentMethods);
      if (!method.empty()) adr.FieldByName("ZAHLWEISE").SetAsString(method);
      adr.Post();
      if (adr.ApplyUpdates() > 0) {
        // The address was refused (it is in the reject log): what hangs on
        // it has nothing to point to and is named instead of written.
        st.contactRanges->Note({kind.art, nr});
        DiscardDependents(*st.ansprechTable, kind.art, nr, Text(table, "Gruppe"));
        if (++counted % 100 == 0) {
          ApplyGroupAssignments();
          WritePendingContacts(st);
          ProcessMessages();
          adr.EmptyDataSet();
        }
        continue;
      }

      ImportContactPersons(*st.ansprechTable, kind.art, nr, key, st);
      AssignGroups(Text(table, "Gruppe"), key, st);
    }
    if (++counted % 100 == 0) {
      ApplyGroupAssignments();
      WritePendingContacts(st);
      ProcessMessages();
      adr.EmptyDataSet();
    }
  }

  ApplyGroupAssignments();
  WritePendingContacts(st);
  if (!customers) return;
  // Second pass: each customer learns its delivery (second) address.
  ShowPassLabel(PassLabel::lblKunPass);
  LinkUpdates links(provider_, "ADRESSEN", {"LFDNRZWEITADRESSE"});
  for (table.First(); !table.Eof(); table.Next()) {
    const std::string second = Trim(Text(table, "NrZweitadresse"));
    if (second.empty()) continue;
    const int z = KundeLfdnr(second);
    if (z == 0) {
      Logs().Unresolved("ADRESSEN", Text(table, "Nr"), "NrZweitadresse", second);
      continue;
    }
    // A customer that was refused has no row: its update changes nothing.
    const std::string nr = Text(table, "Nr");
    if (const int own = KundeLfdnr(nr)) {
      links.Add(own, {z}, {{"NR", AlignNumber(nr, NrWidth())}, {"ART", kind.art}});
    } else if (LookupLfdnr(nr, CustomerLookup(), nullptr, NrWidth()) != 0) {
      // The customer's row is there under its number as typed ("10330"),
      // which the aligned lookup of every step does not find: its delivery
      // address stays empty, and the log says why. (A refused customer has
      // no row and is in the reject log already.)
      Logs().Unresolved("ADRESSEN", nr, "Nr", nr);
    }
    if (links.Pending() >= 100) links.Flush();
  }
  links.Flush();
}

void InvoicingImport::DiscardDependents(paradox::Table& ansprech, const std::string& art, const std::string& nr,
                                        const std::string& groups) {
  const std::string reason = "die Adresse " + std::string(art) + " " + Trim(nr) + " wurde abgewiesen";
  ansprech.SetRange({paradox::FieldValue(art), paradox::FieldValue(nr)});
  for (; !ansprech.Eof(); ansprech.Next())
    Logs().Discarded("ANSPRECH", art + " " + Trim(nr) + " " + Text(ansprech, "Name"), reason);
  for (const std::string& name : GroupNames(groups)) Logs().Discarded("GRZUORD", Trim(nr) + ";" + name, reason);
}

void InvoicingImport::ImportContactPersons(paradox::Table& ansprech, const std::string& art, const std::string& nr,
                                           int key, AddressStepState& st) {
  TRQClientDataSet& ap = *st.ansprech;
  ansprech.SetRange({paradox::FieldValue(art), paradox::FieldValue(nr)});
  st.contactRanges->Note({art, nr});
  const int nameWidth = ap.FieldByName("NAME").Size();
  const int vornameWidth = ap.FieldByName("VORNAME").Size();
  for (; !ansprech.Eof(); ansprech.Next()) {
    // Unreadable and cut values name the contact person, not its address.
    const LogKeyScope named(*this, ContactPersonKey(ansprech));
    const std::string name = Text(ansprech, "Name");
    const std::string vorname = Text(ansprech, "Vorname");
    if (st.check && static_cast<int>(name.size()) <= nameWidth && static_cast<int>(vorname.size()) <= vornameWidth) {
      if (RowExists(*st.contactCheck, {Value::Integer(key), Value::Text(name), Value::Text(vorname)})) continue;
    }
    ap.Append();
    ap.FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
    ap.FieldByName("ADRESSENLFDNR").SetAsInteger(key);
    ap.FieldByName("ART").SetValue(ReadValue(ansprech, ansprech.FieldByName("Art")));
    ap.FieldByName("NAME").SetValue(ReadValue(ansprech, ansprech.FieldByName("Name")));
    ap.FieldByName("VORNAME").SetValue(ReadValue(ansprech, ansprech.FieldByName("Vorname")));
    ap.FieldByName("ANREDE").SetValue(ReadValue(ansprech, ansprech.FieldByName("Anrede")));
    ap.FieldByName("ABTEILUNG").SetValue(ReadValue(ansprech, ansprech.FieldByName("Abteilung")));
    ap.FieldByName("POS").SetAsString(Text(ansprech, "Position"));
    const std::string tel1 = Text(ansprech, "Telefon");
    ap.FieldByName("TELEFON1").SetAsString(tel1);
    std::string tel2;
    if (paradox::Field* f = ansprech.FindField("Telefon2")) {
      tel2 = f->AsString();
      ap.FieldByName("TELEFON2").SetAsString(tel2);
    }
    ap.FieldByName("FAX").SetValue(ReadValue(ansprech, ansprech.FieldByName("Fax")));
    ap.FieldByName("TELEFONMATCHCODE").SetAsString(TelephoneMatchCode(tel1, tel2, "", ColumnText(ap, "FAX")));
    if (paradox::Field* f = ansprech.FindField("EMail"); f && !f->IsNull())
      ap.FieldByName("EMAIL").SetAsString(LowerCp1252(f->AsString()));
    ap.FieldByName("BRIEFANREDE").SetValue(ReadValue(ansprech, ansprech.FieldByName("Briefanrede")));
    if (const auto birthday = ReadDateTime(ansprech, ansprech.FieldByName("Geburtstag")))
      ap.FieldByName("GEBURTSTAG").SetAsDateTime(*birthday);
    for (const char* name : {"FreiFeld01", "FreiFeld1", "FreiFeld"}) {
      if (paradox::Field* f = ansprech.FindField(name)) {
        ap.FieldByName("FREIFELD1").SetValue(ReadValue(ansprech, *f));
        break;
      }
    }
    if (paradox::Field* f = ansprech.FindField("Serienbriefsperre"))
      ap.FieldByName("SERIENBRIEFSPERRE").SetValue(ReadValue(ansprech, *f));
    if (paradox::Field* f = ansprech.FindField("SerienEMailsperre"))
      ap.FieldByName("SERIENEMAILSPERRE").SetValue(ReadValue(ansprech, *f));
    ap.FieldByName("BEMERKUNG").SetValue(ReadValue(ansprech, ansprech.FieldByName("Bemerkung")));
    ap.Post();
    StepCounter(Panel::panAP);
  }
  // Where contact persons are checked against the target, the check of the
  // next address must see these rows; otherwise they wait for the flush point.
  if (st.check) WritePendingContacts(st);
}

void InvoicingImport::WritePendingContacts(AddressStepState& st) {
  st.ansprech->ApplyUpdates();
  st.ansprech->EmptyDataSet();
}

void InvoicingImport::AssignGroups(const std::string& list, int key, AddressStepState& st) {
  for (const std::string& name : GroupNames(list)) {
    int g = GruppeLfdnr(name);
    if (g == 0) {
      const LogKeyScope named(*this, name);
      TRQClientDataSet& gr = *st.gruppen;
      gr.Append();
      if (st.gruppenTable && st.gruppenTable->FindKey({paradox::FieldValue(name)})) CopyFields(*st.gruppenTable, gr);
      g = sgenLfdnr.NextValue();
      gr.FieldByName("LFDNR").SetAsInteger(g);
      gr.FieldByName("KURZBEZ").SetAsString(name);
      gr.Post();
      gr.ApplyUpdates();
      gr.EmptyDataSet();
      if (NumberCache* cache = Cache(CacheKind::Groups)) cache->Add(StoredGroupName(name), g);
      StepCounter(Panel::panGrp);
    }
    if (st.check && GrZuordExists(key, g)) continue;
    TRQClientDataSet& gz = *st.grzuord;
    gz.Append();
    gz.FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
    gz.FieldByName("KUNDENLFDNR").SetAsInteger(key);
    gz.FieldByName("GRUPPELFDNR").SetAsInteger(g);
    gz.Post();
    AddGroupAssignment(key, g);
    StepCounter(Panel::panGrZuord);
  }
}

}  // namespace nv
