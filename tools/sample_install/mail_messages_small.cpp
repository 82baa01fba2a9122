// The mail content of the small fixture: every row stands for one case of
// the e-mail, rule, task, text-module and salutation steps. Users 1 and 2
// ("ABC", "MÜL") and their account "Anna Büro" are those of the mail base,
// user 9 is not migrated; customers and contacts are those of the small
// fixture.
#include "sample_install/mail_messages.h"

namespace nv::sample {

namespace {

SmallMailContent MakeSmallMail() {
  SmallMailContent c;
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
      "\\pard\\f0\\fs20 Gr\\'fc\\'dfe aus K\\'f6ln: 1.250 \\'80\\par\r\n}";

  // ---- "MailGesendet.DB" (type 0) -----------------------------------------
  c.mails[0] = {
      {.LfdNr = 1, .Ordner = kMailCounterFolder, .Benutzer = 1, .Betreff = "1000"},
      {.LfdNr = 10, .Ordner = "Gesendet", .Benutzer = 1, .GesendetAm = {{2009, 3, 17}, 10, 15, 30},
       .AdressNr = "     101", .Von = "Hans Meier <hm@firma.example>",
       .An = "\"Müller, Hans\" <h.mueller@example.com>; b@example.com", .Betreff = "  angebot für Sie ",
       .Gelesen = "J", .Prioritaet = "a", .Vertraulichkeit = "b", .Oeffentlich = 0,
       .Kopfzeilen = "Message-Id=<abc@x>\r\nX-Info=a=b", .Text = rtf, .Format = "rtf", .Nachverfolgung = "4",
       .Bestaetigung = "J", .Anlagen = "C:\\Anlagen\\Angebot.pdf", .AngelegtVon = "ABC", .GeaendertVon = "ABC",
       .AngelegtAm = {{2009, 3, 17}, 10, 0, 0}, .GeaendertAm = {{2009, 3, 18}, 8, 0, 0},
       .SendenUeberKto = "Anna Büro", .SpeichInOrdner = "Gesendet\\Angebote", .LfdNrKontakt = 1, .LfdNrAufgabe = 1, .Bemerkung = "Preis 1.250 €",
       .MailTyp = 1},
      {.LfdNr = 11, .Ordner = "Gesendet\\Angebote", .Benutzer = 1, .GesendetAm = {{1899, 12, 31}, 12, 0, 0},
       .Betreff = "Leer", .Format = "RTF"},
      {.LfdNr = 12, .Ordner = "\\\\hidden", .Benutzer = 1, .Betreff = "versteckt", .Text = "x", .Format = "TXT"},
      {.LfdNr = 13, .Ordner = "Gesendet", .Benutzer = 9, .Betreff = "Fremder Benutzer", .Text = "y",
       .Format = "TXT"},
  };
  // ---- "MailAusgang.DB" (type 1) ------------------------------------------
  c.mails[1] = {
      {.LfdNr = 20, .Ordner = "Ablage\\Irgendwo", .Benutzer = 2, .GesendetAm = {{1900, 1, 2}, 0, 0, 0},
       .LfdNrUrsprung = 30,
       .An = "kunde@example.com", .Betreff = "Ausgang", .SendenAm = {{2009, 4, 1}, 9, 0, 0},
       .Text = "<html><body><p>Hallo <b>Welt</b></p></body></html>", .Format = "HTM"},
      {.LfdNr = 21, .Ordner = "\\\\archiv", .Benutzer = 2, .Betreff = "anders versteckt", .Text = "z",
       .Format = "TXT"},
  };
  // ---- "MailEingang.DB" (type 2) ------------------------------------------
  c.mails[2] = {
      {.LfdNr = 30, .Ordner = "Posteingang\\Kunden", .Benutzer = 1, .GesendetAm = {{2009, 3, 18}, 7, 45, 0},
       .LfdNrUrsprung = 10, .AdressNr = "101", .Von = "\"Müller, Hans\" <h.mueller@example.com>",
       .An = "hm@firma.example", .Betreff = "Re: Angebot", .Kopfzeilen = "Message-Id=<re-abc@example.com>",
       .Text = "<html><body><p>Gern, bitte liefern.</p><p>Gr&uuml;&szlig;e</p></body></html>", .Format = "HTM"},
      {.LfdNr = 31, .Ordner = "Posteingang", .Benutzer = 2, .GesendetAm = {{2009, 3, 19}, 12, 0, 0},
       .LfdNrAntwort = 40, .LfdNrWeiterleitung = 777, .DatumAntwort = {{2009, 3, 20}, 9, 0, 0},
       .Von = "keine adresse", .An = ";;<>;", .Betreff = "Lieferschein", .Oeffentlich = 1, .Kopfzeilen = "kaputte Zeile ohne Gleich",
       .Text = "Zeile 1\r\nZeile 2", .Format = "TXT"},
      {.LfdNr = 32, .Ordner = "Posteingang", .Benutzer = 1, .Betreff = "Defekt",
       .Kopfzeilen = "Message-Id=<" + std::string(90, 'x') + "@lang.example>",
       .Text = "{\\rtf1\\ansi Anfang \\'zz Ende}", .Format = "RTF"},
  };
  // ---- "MailGesendetArchiv.DB" (type 3) -----------------------------------
  c.mails[3] = {
      {.LfdNr = 50, .Ordner = "Gesendet", .Benutzer = 1, .Betreff = "Alt gesendet", .Text = "alt", .Format = "TXT"},
  };
  // ---- "MailEingangArchiv.DB" (type 4) ------------------------------------
  c.mails[4] = {
      {.LfdNr = 40, .Ordner = "Archiv\\2005", .Benutzer = 2, .LfdNrUrsprung = 30, .Betreff = "Alt empfangen",
       .Text = "archiviert", .Format = "TXT"},
  };

  // ---- "MailRegeln.DB", in table order ------------------------------------
  c.rules = {
      {.Feld = "Betreff", .Wert = "Rechnung", .Benutzer = 1, .Aktion1 = "MOVE_TO",
       .Aktion2 = "Posteingang\\Kunden"},
      {.Feld = "Prioritaet", .Wert = "a", .Benutzer = 2, .Aktion1 = "delete", .Aktion2 = "egal"},
      {.Feld = "Text", .Wert = "Urlaub", .Benutzer = 1, .Aktion1 = "AUTORESPOND", .Aktion2 = "Bin weg."},
      {.Feld = "Von", .Wert = "spam@example.com", .Benutzer = 9, .Aktion1 = "DO_TRASH"},
      {.Feld = "Vertraulichkeit", .Wert = "C", .Benutzer = 1, .Aktion1 = "WEITERLEITEN", .Aktion2 = "chef"},
      {.Feld = "Anlagen", .Wert = "*.exe", .Benutzer = 2, .Aktion1 = "DO_TRASH", .Aktion2 = "x"},
  };

  // ---- "Aufgaben.DB", keyed by LfdNr --------------------------------------
  c.tasks = {
      {.LfdNr = 1, .Nr = "     101", .Name = "Müller", .Datum = {2009, 3, 17}, .Zeit = "14:30", .Prioritaet = "a",
       .Dauer = 30, .Betreff = "Angebot nachfassen", .Mitarbeiter = "MÜL", .Privat = "j", .Freifeld1 = "F1",
       .Freifeld2 = "F2", .Freifeld3 = "F3", .LfdNrKontakt = 1, .AngelegtVon = "ABC",
       .Bemerkung = "Preis 1.250 €", .AP = "Frau Müller"},
      {.LfdNr = 2, .Nr = "     999", .Name = "Niemand", .Datum = {2009, 3, 18}, .Prioritaet = "C",
       .Status = "erledigt", .Betreff = "Ohne Zeit", .Mitarbeiter = "ABC", .Privat = "N", .AngelegtVon = "MÜL"},
      {.LfdNr = 3, .Name = "Fremd", .Datum = {2009, 3, 19}, .Betreff = "Kürzel in Kleinbuchstaben",
       .Mitarbeiter = "ABC", .AngelegtVon = "abc"},
      {.LfdNr = 4, .Name = "Komisch", .Datum = {2009, 3, 20}, .Zeit = "14.30", .Betreff = "Zeit ohne Doppelpunkt",
       .Mitarbeiter = "ABC", .AngelegtVon = "ABC"},
      {.LfdNr = 5, .Name = "Ohne Datum", .Zeit = "08:00", .Betreff = "Irgendwann", .Mitarbeiter = "ABC",
       .AngelegtVon = "ABC"},
      {.LfdNr = 6, .Name = "Fremd", .Betreff = "Fremder Mitarbeiter", .Mitarbeiter = "ZZ", .AngelegtVon = "ABC"},
  };

  // ---- "Texte.DB", in table order -----------------------------------------
  c.boilerplates = {
      {.Bezeichnung = "Gruß RTF", .Ordner = "Allgemein", .Betreff = "Grüße",
       .TextFormatiert = "  " + rtf, .TextUnformatiert = "Grüße aus Köln: 1.250 €", .GeaendertAm = {{2008, 5, 6}, 7, 8, 9},
       .GeaendertVon = "ABC", .Benutzer = 1, .Oeffentlich = 0, .NurLesen = "J"},
      {.Bezeichnung = "Gruß HTML", .Betreff = "Hallo", .TextFormatiert = "Vorspann <html><body>Hi</body></html>",
       .Benutzer = 2, .Oeffentlich = 1, .NurLesen = "N"},
      {.Bezeichnung = "Gruß Text", .TextFormatiert = "Zeile 1\r\nZeile 2", .Benutzer = 1, .Oeffentlich = 1},
      {.Bezeichnung = "Nur unformatiert", .TextUnformatiert = "nur Text", .Anlagen = "C:\\a.pdf", .Benutzer = 2},
      {.Bezeichnung = "Fremd", .TextFormatiert = "x", .Benutzer = 9},
  };

  // ---- "BrAnrede.DB", in table order --------------------------------------
  c.salutations = {
      {"Herr", "Sehr geehrter Herr"}, {"Frau", "Sehr geehrte Frau"}, {"Firma", "Sehr geehrte Damen und Herren"},
      {"Herr", "Lieber Herr"},
  };
  return c;
}

}  // namespace

const SmallMailContent& SmallMail() {
  static const SmallMailContent content = MakeSmallMail();
  return content;
}

}  // namespace nv::sample
