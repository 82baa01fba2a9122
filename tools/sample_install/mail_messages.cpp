#include "sample_install/mail_messages.h"

#include "platform/tdatetime.h"

namespace nv::sample {

using paradox::FieldType;
using paradox::FieldValue;

namespace {

paradox::FieldDef A(const char* name, int size) { return {name, FieldType::Alpha, size}; }
paradox::FieldDef Of(const char* name, FieldType type) { return {name, type, 0}; }
paradox::FieldDef M(const char* name, int leader) { return {name, FieldType::Memo, leader}; }

void SetStamp(TableOutput& out, const char* field, const Stamp& s) {
  if (s.Date.Year == 0) return;
  out.Set(field, FieldValue::DateTime(EncodeDateTime(
                     DateParts{s.Date.Year, s.Date.Month, s.Date.DayOfMonth, s.Hour, s.Minute, s.Second, 0})));
}

void SetInt(TableOutput& out, const char* field, const std::optional<int>& v) {
  if (v) out.Set(field, FieldValue(*v));
}

}  // namespace

TableSchema MailRuleSchema() {
  TableSchema s;
  s.FileName = "MailRegeln.DB";
  s.Fields = {A("Feld", 30), A("Wert", 255), Of("Benutzer", FieldType::Short), A("Aktion1", 20), M("Aktion2", 10)};
  return s;
}

TableSchema TaskSchema() {
  TableSchema s;
  s.FileName = "Aufgaben.DB";
  s.KeyFields = 1;
  s.BlockSizeKb = 16;
  s.Fields = {Of("LfdNr", FieldType::Long), A("Nr", 8), A("Name", 60), Of("Datum", FieldType::Date), A("Zeit", 5),
              A("Prioritaet", 1), Of("Dauer", FieldType::Long), A("Status", 30), A("Aufgabe", 1), A("Betreff", 120),
              A("Mitarbeiter", 3), A("Privat", 1), A("Freifeld1", 60), A("Freifeld2", 60), A("Freifeld3", 60),
              A("Outlook", 1), Of("LfdNrKontakt", FieldType::Long), Of("LfdNrDokument", FieldType::Long),
              Of("LfdNrEMail", FieldType::Long), A("Quelle", 20), A("AngelegtVon", 3),
              Of("GeaendertAm", FieldType::Timestamp), A("GeaendertVon", 3), Of("LoeschenAb", FieldType::Date),
              A("Mark", 1), M("Bemerkung", 10), A("AP", 60)};
  return s;
}

TableSchema BoilerplateSchema() {
  TableSchema s;
  s.FileName = "Texte.DB";
  s.BlockSizeKb = 16;
  s.Fields = {A("Bezeichnung", 150), A("Ordner", 80), A("Betreff", 255), M("TextFormatiert", 10),
              M("TextUnformatiert", 10), M("Anlagen", 10), Of("GeaendertAm", FieldType::Timestamp),
              A("GeaendertVon", 3), Of("Benutzer", FieldType::Short), Of("Oeffentlich", FieldType::Short),
              A("NurLesen", 1)};
  return s;
}

TableSchema SalutationSchema() {
  TableSchema s;
  s.FileName = "BrAnrede.DB";
  s.Fields = {A("Anrede", 25), A("Briefanrede", 60)};
  return s;
}

void Append(TableOutput& out, const EMailRecord& r) {
  out.Set("LfdNr", FieldValue(r.LfdNr));
  out.Text("Ordner", r.Ordner);
  out.Set("Benutzer", FieldValue(r.Benutzer));
  SetStamp(out, "GesendetAm", r.GesendetAm);
  SetInt(out, "LfdNrUrsprung", r.LfdNrUrsprung);
  SetInt(out, "LfdNrAntwort", r.LfdNrAntwort);
  SetInt(out, "LfdNrWeiterleitung", r.LfdNrWeiterleitung);
  SetInt(out, "LfdNrUmleitung", r.LfdNrUmleitung);
  SetStamp(out, "DatumAntwort", r.DatumAntwort);
  SetStamp(out, "DatumWeiterleitung", r.DatumWeiterleitung);
  SetStamp(out, "DatumUmleitung", r.DatumUmleitung);
  out.Text("AdressNr", r.AdressNr);
  out.Text("Von", r.Von);
  out.Text("An", r.An);
  out.Text("CC", r.CC);
  out.Text("BCC", r.BCC);
  out.Text("AntwortSendenAn", r.AntwortSendenAn);
  out.Text("Betreff", r.Betreff);
  out.Text("Gelesen", r.Gelesen);
  SetStamp(out, "SendenAm", r.SendenAm);
  out.Text("Prioritaet", r.Prioritaet);
  out.Text("Vertraulichkeit", r.Vertraulichkeit);
  SetInt(out, "Oeffentlich", r.Oeffentlich);
  out.Text("Kopfzeilen", r.Kopfzeilen);
  out.Text("Text", r.Text);
  out.Text("Format", r.Format);
  out.Text("Nachverfolgung", r.Nachverfolgung);
  out.Text("Bestaetigung", r.Bestaetigung);
  out.Text("Anlagen", r.Anlagen);
  out.Text("AngelegtVon", r.AngelegtVon);
  out.Text("GeaendertVon", r.GeaendertVon);
  SetStamp(out, "AngelegtAm", r.AngelegtAm);
  SetStamp(out, "GeaendertAm", r.GeaendertAm);
  out.Text("SendenUeberKto", r.SendenUeberKto);
  out.Text("SpeichInOrdner", r.SpeichInOrdner);
  SetInt(out, "LfdNrKontakt", r.LfdNrKontakt);
  SetInt(out, "LfdNrAufgabe", r.LfdNrAufgabe);
  out.Text("Bemerkung", r.Bemerkung);
  SetInt(out, "MailTyp", r.MailTyp);
  out.Append();
}

void Append(TableOutput& out, const MailRuleRecord& r) {
  out.Text("Feld", r.Feld);
  out.Text("Wert", r.Wert);
  out.Set("Benutzer", FieldValue(r.Benutzer));
  out.Text("Aktion1", r.Aktion1);
  out.Text("Aktion2", r.Aktion2);
  out.Append();
}

void Append(TableOutput& out, const TaskRecord& r) {
  out.Set("LfdNr", FieldValue(r.LfdNr));
  out.Text("Nr", r.Nr);
  out.Text("Name", r.Name);
  if (r.Datum.Year != 0) out.Date("Datum", r.Datum.Year, r.Datum.Month, r.Datum.DayOfMonth);
  out.Text("Zeit", r.Zeit);
  out.Text("Prioritaet", r.Prioritaet);
  SetInt(out, "Dauer", r.Dauer);
  out.Text("Status", r.Status);
  out.Text("Aufgabe", r.Aufgabe);
  out.Text("Betreff", r.Betreff);
  out.Text("Mitarbeiter", r.Mitarbeiter);
  out.Text("Privat", r.Privat);
  out.Text("Freifeld1", r.Freifeld1);
  out.Text("Freifeld2", r.Freifeld2);
  out.Text("Freifeld3", r.Freifeld3);
  SetInt(out, "LfdNrKontakt", r.LfdNrKontakt);
  out.Text("AngelegtVon", r.AngelegtVon);
  out.Text("Bemerkung", r.Bemerkung);
  out.Text("AP", r.AP);
  out.Append();
}

void Append(TableOutput& out, const BoilerplateRecord& r) {
  out.Text("Bezeichnung", r.Bezeichnung);
  out.Text("Ordner", r.Ordner);
  out.Text("Betreff", r.Betreff);
  out.Text("TextFormatiert", r.TextFormatiert);
  out.Text("TextUnformatiert", r.TextUnformatiert);
  out.Text("Anlagen", r.Anlagen);
  SetStamp(out, "GeaendertAm", r.GeaendertAm);
  out.Text("GeaendertVon", r.GeaendertVon);
  out.Set("Benutzer", FieldValue(r.Benutzer));
  SetInt(out, "Oeffentlich", r.Oeffentlich);
  out.Text("NurLesen", r.NurLesen);
  out.Append();
}

void Append(TableOutput& out, const SalutationRecord& r) {
  out.Text("Anrede", r.Anrede);
  out.Text("Briefanrede", r.Briefanrede);
  out.Append();
}

}  // namespace nv::sample
