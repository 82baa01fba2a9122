// Mail rules and tasks. A rule of the old product is one condition and one
// action; it becomes a MAILREGELN row with one MAILREGELFLT condition. A task
// becomes a calendar event: an EVENTDETAILS row and an EVENTITEMS row sharing
// a new GUID, linked to the task's customer address and contact history entry.
#include <cmath>

#include "import_common/run_logs.h"
#include "import_mail/mail_codes.h"
#include "import_mail/mail_import.h"
#include "import_mail/mail_texts.h"
#include "import_mail/part_two_helpers.h"
#include "import_mail/part_two_state.h"
#include "platform/date_format.h"
#include "platform/ini_file.h"

namespace nv {

namespace {

constexpr int kFlushEvery = 250;
const char* const kTargetTableMissing = "Zieltabelle nicht gefunden!";

const std::vector<FieldSpec> kRuleFields = {{"Feld"}, {"Wert"}, {"Benutzer"}, {"Aktion1"}, {"Aktion2"}};

const std::vector<FieldSpec> kTaskFields = {
    {"LfdNr"},        {"Nr"},         {"Name"},          {"Datum"},      {"Zeit"},       {"Prioritaet"},
    {"Dauer"},        {"Status"},     {"Aufgabe"},       {"Betreff"},    {"Mitarbeiter"}, {"Privat"},
    {"Freifeld1"},    {"Freifeld2"},  {"Freifeld3"},     {"Outlook"},    {"LfdNrKontakt"}, {"LfdNrDokument"},
    {"LfdNrEMail"},   {"Quelle"},     {"AngelegtVon"},   {"GeaendertAm"}, {"GeaendertVon"}, {"LoeschenAb"},
    {"Mark"},         {"Bemerkung"},  {"AP"}};

void FlushBoth(TdmMailImport& m, TRQClientDataSet& first, TRQClientDataSet& second) {
  m.FlushRows(first);
  m.FlushRows(second);
  m.CommitPoint();
}

std::optional<std::string> TextOrNull(const BoundFields& f, const char* name) { return f.TextOrNull(name); }

}  // namespace

// ---------------------------------------------------------------- rules

void TdmMailImport::ImportMailRules() {
  KeyProgress("");
  if (!TableExists("MAILREGELN") || !TableExists("MAILREGELFLT")) {
    KeyProgress(kTargetTableMissing);
    return;
  }
  // Next rule position of every imported user, starting at 1.
  TLinkList rulePos;
  for (int i = 0; i < LnkUserImport.Count(); ++i) rulePos.SetIntValue(LnkUserImport.Names(i), 1);

  auto rules = OpenAppend("MAILREGELN");
  auto filters = OpenAppend("MAILREGELFLT");
  SourceTable src = OpenSource(pdx_->MailDir(), "MailRegeln.DB", kRuleFields);
  const BoundFields& f = src.fields;
  MaxProgress(TImportCounter::imcMailRules, src->RecordCount());

  for (src->First(); !src->Eof(); src->Next()) {
    const std::string user = f.Text("Benutzer");
    const std::string key = f.Text("Feld") + ";" + f.Text("Wert") + ";" + user;
    if (LnkUserImport.IndexOfName(user) < 0) {
      ReportUnresolved("MAILREGELN", key, "Benutzer", user);
      continue;
    }
    KeyProgress(key);

    const int ruleKey = AppendRow(*rules);
    const int filterKey = AppendRow(*filters);
    filters->FieldByName("REGELLFDNR").SetAsInteger(ruleKey);
    (void)filterKey;
    rules->FieldByName("BEZEICHNUNG").SetAsString("Mailregel " +
                                                   std::to_string(Counter(TImportCounter::imcMailRules) + 1));
    const int userKey = static_cast<int>(LnkUserImport.GetIntValue(user));
    rules->FieldByName("BENUTZERLFDNR").SetAsInteger(userKey);
    const int64_t pos = rulePos.GetIntValue(user);
    rules->FieldByName("POS").SetAsInteger(pos);
    rulePos.SetIntValue(user, pos + 1);

    const std::string action = f.Text("Aktion1");
    const int actionCode = RuleActionCode(action);
    if (actionCode == 0 && Logs())
      Logs()->Warning("MAILREGELN", key, "Aktion1", "unbekannte Aktion \"" + action + "\", als 0 geschrieben");
    rules->FieldByName("AKTION1").SetAsInteger(actionCode);
    switch (RuleArgumentOf(actionCode)) {
      case RuleArgument::FolderKey: {
        const std::string path = f.Text("Aktion2");
        const int folder = ResolveFolder(path, userKey, true);
        if (folder == 0) ReportUnresolved("MAILREGELN", key, "Aktion2", path);
        rules->FieldByName("AKTION2").SetAsString(std::to_string(folder));
        break;
      }
      case RuleArgument::Null:
        break;
      case RuleArgument::Unchanged:
        SetText(*rules, "AKTION2", TextOrNull(f, "Aktion2"));
        break;
    }
    rules->FieldByName("AUSSPRUNG").SetAsString("J");

    const std::string field = f.Text("Feld");
    const int fieldKey = RuleFieldKey(field);
    if (fieldKey == 0 && Logs())
      Logs()->Warning("MAILREGELFLT", key, "Feld", "unbekanntes Feld \"" + field + "\", als 0 geschrieben");
    filters->FieldByName("SCHLUESSEL").SetAsInteger(fieldKey);
    rules->FieldByName("HEADERFLAG").SetAsString(fieldKey < kFirstBodyRuleField ? "J" : "N");
    const std::string value = f.Text("Wert");
    if (fieldKey == kRuleFieldPriority)
      filters->FieldByName("WERT").SetAsString(PriorityCode(value));
    else if (fieldKey == kRuleFieldConfidentiality)
      filters->FieldByName("WERT").SetAsString(ConfidentialityCode(value));
    else
      SetText(*filters, "WERT", TextOrNull(f, "Wert"));
    filters->FieldByName("POS").SetAsInteger(1);
    filters->FieldByName("VERKNUEPFUNG").SetAsString("U");

    rules->Post();
    filters->Post();
    IncCounter(TImportCounter::imcMailRules);
    // Rules first, so that no condition is written before its rule.
    if (Counter(TImportCounter::imcMailRules) % kFlushEvery == 0) FlushBoth(*this, *rules, *filters);
  }
  FlushBoth(*this, *rules, *filters);
  UpdateFolderRoots(*this);
  KeyProgress("");
}

// ---------------------------------------------------------------- tasks

void TdmMailImport::ImportTasks() {
  KeyProgress("");
  // The task's links are written one by one as the tasks go.
  StepTransaction transaction(*this);
  auto events = OpenAppend("EVENTDETAILS");
  auto items = OpenAppend("EVENTITEMS");
  SourceTable src = OpenSource(pdx_->DataDir(), "Aufgaben.DB", kTaskFields);
  const BoundFields& f = src.fields;
  MaxProgress(TImportCounter::imcTask, src->RecordCount());

  for (src->First(); !src->Eof(); src->Next()) {
    const std::string number = f.Text("LfdNr");
    bool known = true;
    for (const char* who : {"AngelegtVon", "Mitarbeiter"}) {
      if (LnkUserImport2.IndexOfName(f.Text(who)) >= 0) continue;
      ReportUnresolved("EVENTDETAILS", number, who, f.Text(who));
      known = false;
      break;
    }
    if (!known) continue;
    KeyProgress(number);

    const std::string eventId = NewEventId(PartTwo().guidRandom);
    const int eventKey = AppendRow(*events);
    events->FieldByName("EVENTID").SetAsString(eventId);
    SetText(*events, "SUBJECT", TextOrNull(f, "Betreff"));

    const std::optional<TDateTime> datum = f.DateTime("Datum");
    const TaskStart start = ComposeTaskStart(datum, TextOrNull(f, "Zeit"));
    if (start.timeUnreadable && Logs())
      Logs()->Warning("EVENTDETAILS", number, "Zeit",
                      "keine Uhrzeit \"" + f.Text("Zeit") + "\", Beginn um 0 Uhr des Tages");
    SetText(*events, "STARTTIME", start.startTime);
    if (start.startDate) events->FieldByName("STARTDATE").SetAsDateTime(*start.startDate);
    if (start.startDateTime) events->FieldByName("STARTDATETIME").SetAsDateTime(*start.startDateTime);

    events->FieldByName("PRIVATE").SetAsString(NamesEqualIgnoringCase(f.Text("Privat"), "J") ? "T" : "F");
    SetText(*events, "NAME", TextOrNull(f, "Name"));
    SetText(*events, "AP", TextOrNull(f, "AP"));
    SetText(*events, "CREATEDBY", TextOrNull(f, "AngelegtVon"));
    events->FieldByName("CREATEDON").SetAsDateTime(Now());
    if (!f.IsNull("Mitarbeiter")) events->FieldByName("OWNEDBY").SetAsString(f.Text("Mitarbeiter"));
    events->FieldByName("STATUS").SetAsString(f.IsNull("Status") ? "nb" : f.Text("Status"));
    events->FieldByName("PRIORITY").SetAsString(PriorityCode(f.Text("Prioritaet")));
    if (const auto notes = f.TextOrNull("Bemerkung")) events->FieldByName("NOTES").SetAsString(*notes);
    events->FieldByName("EVENTKIND").SetAsInteger(1);
    if (!f.IsNull("Dauer")) events->FieldByName("DURATIONMINUTES").SetAsInteger(f.Int("Dauer"));
    SetText(*events, "FREIFELD1", TextOrNull(f, "Freifeld1"));
    SetText(*events, "FREIFELD2", TextOrNull(f, "Freifeld2"));
    SetText(*events, "FREIFELD3", TextOrNull(f, "Freifeld3"));
    events->Post();
    TaskMap.SetIntValue(number, eventKey);

    AppendRow(*items);
    items->FieldByName("EVENTID").SetAsString(eventId);
    if (start.startDate) items->FieldByName("EVENTDATE").SetAsDateTime(*start.startDate);
    items->FieldByName("ISRECURRING").SetAsString("F");
    items->Post();

    if (!f.IsNull("Nr")) {
      const std::string customer = f.Text("Nr");
      if (const int address = FindCustomerAddress(*this, customer))
        AddLink(*this, eventKey, kLinkTask, address, kLinkAddress);
      else
        ReportUnresolved("EVENTDETAILS", number, "Nr", customer);
    }
    if (!f.IsNull("LfdNrKontakt")) {
      const std::string contact = f.Text("LfdNrKontakt");
      if (const int64_t target = LnkContacts.GetIntValue(contact))
        AddLink(*this, eventKey, kLinkTask, static_cast<int>(target), kLinkContact);
      else
        ReportUnresolved("EVENTDETAILS", number, "LfdNrKontakt", contact);
    }
    IncCounter(TImportCounter::imcTask);
    if (Counter(TImportCounter::imcTask) % kFlushEvery == 0) FlushBoth(*this, *events, *items);
  }
  FlushBoth(*this, *events, *items);
  transaction.Commit();
  KeyProgress("");
}

}  // namespace nv
