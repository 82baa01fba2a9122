// The generated mail content: e-mails spread over the five mail tables with
// replies and forwards that point at each other across tables (some at
// numbers that were never imported), bodies of every stored kind from a few
// hundred bytes to over 1 MB, and rules, tasks and text modules of every
// user. Each record is a pure function of the options and its index.
#include <algorithm>
#include <string>

#include "sample_install/generated_data.h"
#include "sample_install/mail_messages.h"

namespace nv::sample {

namespace {

const char* const kInboxFolders[] = {"Posteingang", "Posteingang\\Kunden", "Posteingang\\Kunden\\Müller",
                                     "Posteingang\\Lieferanten", "Private Ordner\\Posteingang\\Rückläufer",
                                     "Posteingang\\Projekte\\Messe 2009\\"};
const char* const kSentFolders[] = {"Gesendet", "Gesendet\\Angebote", "Private Ordner\\Gesendet"};
const char* const kSubjects[] = {"Angebot Nr. 4711", "re: Ihre Anfrage", "Lieferung KW 12", "  rechnung 2009-113",
                                 "Fwd: Messe-Unterlagen", "Übergabe Schlüssel", "Preisliste 2010 (€)"};
const char* const kPeople[] = {"\"Müller, Hans\" <h.mueller@example.com>", "b@example.com",
                               "Anna Groß <anna.gross@beispiel.de>", "einkauf@händler.example",
                               "\"Köhler\" <p.koehler@example.org>", "Verteiler Vertrieb"};
const char* const kStatus[] = {"offen", "erledigt", "in Arbeit", ""};
const char* const kRuleFields[] = {"Von", "Betreff", "Prioritaet", "Vertraulichkeit", "Text", "Anlagen", "An"};
const char* const kRuleActions[] = {"MOVE_TO", "DO_TRASH", "DELETE", "PUBLISH", "AUTORESPOND", "MK_FOLLOW"};

constexpr int kTableSent = 0, kTableOutbox = 1, kTableInbox = 2, kTableSentArchive = 3, kTableInboxArchive = 4;

Random For(uint64_t seed, int table, int index) {
  Random r(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(table) * 0x10000000ull +
           static_cast<uint64_t>(index));
  r.Next();
  return r;
}

Stamp StampOf(Random& r, int yearFrom) {
  return {{yearFrom + r.Below(8), 1 + r.Below(12), 1 + r.Below(28)}, r.Below(24), r.Below(60), r.Below(60)};
}

size_t BodySize(Random& r, int index, int largeEvery) {
  if (largeEvery > 0 && index % largeEvery == largeEvery / 2) return (1u << 20) + 50000u;
  const int p = r.Below(100);
  if (p < 70) return 300 + static_cast<size_t>(r.Below(2700));
  if (p < 95) return 3000 + static_cast<size_t>(r.Below(12000));
  return 15000 + static_cast<size_t>(r.Below(85000));
}

}  // namespace

MailContentGenerator::MailContentGenerator(MailContentOptions options,
                                           std::function<std::string(int)> userAbbreviation,
                                           std::function<std::string(int)> userAccount,
                                           std::function<std::string(int)> customerNumber)
    : options_(options),
      userAbbreviation_(std::move(userAbbreviation)),
      userAccount_(std::move(userAccount)),
      customerNumber_(std::move(customerNumber)) {}

int MailContentGenerator::TableOf(int index) const {
  Random r = For(options_.Seed, 40, index);
  if (r.Percent(options_.ArchivePercent)) return r.Percent(50) ? kTableSentArchive : kTableInboxArchive;
  const int p = r.Below(100);
  return p < 35 ? kTableSent : p < 40 ? kTableOutbox : kTableInbox;
}

EMailRecord MailContentGenerator::Mail(int index) const {
  Random r = For(options_.Seed, 41, index);
  const int table = TableOf(index);
  const bool incoming = table == kTableInbox || table == kTableInboxArchive;
  EMailRecord m;
  m.LfdNr = NumberOf(index);
  // About one e-mail in a hundred belongs to a user who is not migrated.
  m.Benutzer = r.Percent(1) ? options_.Users + 1 : 1 + r.Below(std::max(1, options_.Users));
  if (table == kTableOutbox) {
    m.Ordner = "Postausgang";
  } else if (incoming) {
    m.Ordner = r.Pick(kInboxFolders);
  } else {
    m.Ordner = r.Pick(kSentFolders);
  }
  if (r.Percent(1)) m.Ordner = "";  // no folder: the table's default folder
  m.GesendetAm = StampOf(r, 2002);
  if (r.Percent(1)) m.GesendetAm = {{1899, 12, 30}, 0, 0, 0};
  const std::string self = userAbbreviation_(m.Benutzer);
  const std::string other = r.Pick(kPeople);
  m.Von = incoming ? other : "\"Büro " + self + "\" <" + self + "@firma.example>";
  m.An = incoming ? self + "@firma.example" : other + (r.Percent(30) ? std::string("; ") + r.Pick(kPeople) : "");
  if (r.Percent(20)) m.CC = r.Pick(kPeople);
  if (r.Percent(5)) m.BCC = "archiv@firma.example";
  if (r.Percent(10)) m.AntwortSendenAn = "antwort@firma.example";
  m.Betreff = r.Pick(kSubjects);
  m.Gelesen = r.Percent(80) ? "J" : "N";
  if (table == kTableOutbox) m.SendenAm = StampOf(r, 2009);
  m.Prioritaet = std::string(1, "ABC"[r.Below(3)]);
  m.Vertraulichkeit = std::string(1, "ABCD"[r.Below(4)]);
  m.Oeffentlich = r.Below(2);
  m.Kopfzeilen = "Message-Id=<" + std::to_string(m.LfdNr) + "." + self + "@firma.example>\r\n"
                 "X-Mailer=Norvane Postkontor 2.0\r\nReceived=from mx.example (1.2.3.4) by firma.example";
  if (r.Percent(1)) m.Kopfzeilen = "Message-Id=<" + std::string(120, 'x') + "@lang.example>";
  const size_t size = BodySize(r, index, options_.LargeBodyEvery);
  const int kind = r.Below(100);
  if (kind < 60) {
    m.Format = "RTF";
    if (!r.Percent(2)) m.Text = SampleRtfBody(index, size);
  } else if (kind < 85) {
    m.Format = "TXT";
    m.Text = SamplePlainBody(index, size);
  } else {
    m.Format = "HTM";
    m.Text = SampleHtmlBody(index, size);
  }
  if (r.Percent(10)) m.Nachverfolgung = std::string(1, static_cast<char>('1' + r.Below(9)));
  m.Bestaetigung = r.Percent(10) ? "J" : "N";
  if (r.Percent(15)) m.Anlagen = "C:\\Postkontor2\\Anlagen\\" + std::to_string(m.LfdNr) + "\\Angebot.pdf";
  m.AngelegtVon = self;
  m.AngelegtAm = m.GesendetAm;
  m.GeaendertAm = StampOf(r, 2009);
  if (!incoming && r.Percent(70)) m.SendenUeberKto = userAccount_(m.Benutzer);
  if (r.Percent(5)) m.SpeichInOrdner = "Gesendet\\Ablage";
  if (r.Percent(40)) m.AdressNr = customerNumber_(1 + r.Below(std::max(1, options_.Customers)));
  if (r.Percent(10)) m.LfdNrKontakt = 1 + r.Below(std::max(1, options_.Customers));
  if (r.Percent(5) && options_.Tasks > 0) m.LfdNrAufgabe = 1 + r.Below(options_.Tasks);
  // Threads: answers and forwards of earlier e-mails of any table; a few point
  // at numbers that no table holds.
  if (index > 0 && r.Percent(30)) m.LfdNrUrsprung = NumberOf(r.Below(index));
  if (index > 0 && r.Percent(10)) {
    m.LfdNrAntwort = NumberOf(r.Below(index));
    m.DatumAntwort = StampOf(r, 2003);
  }
  if (index > 0 && r.Percent(5)) {
    m.LfdNrWeiterleitung = NumberOf(r.Below(index));
    m.DatumWeiterleitung = StampOf(r, 2003);
  }
  if (r.Percent(1)) m.LfdNrUmleitung = 900000000 + index;
  if (r.Percent(5)) m.Bemerkung = "Rückruf erbeten";
  m.MailTyp = r.Below(3);
  return m;
}

MailRuleRecord MailContentGenerator::Rule(int index) const {
  Random r = For(options_.Seed, 42, index);
  MailRuleRecord rule;
  rule.Benutzer = 1 + index % (std::max(1, options_.Users) + 1);  // the last number is not migrated
  rule.Feld = r.Pick(kRuleFields);
  rule.Wert = rule.Feld == "Prioritaet" ? "a" : rule.Feld == "Vertraulichkeit" ? "C" : "Angebot";
  rule.Aktion1 = r.Pick(kRuleActions);
  if (rule.Aktion1 == "MOVE_TO") rule.Aktion2 = index % 2 ? "Posteingang\\Rechnungen" : "Posteingang\\Kunden";
  if (rule.Aktion1 == "AUTORESPOND") rule.Aktion2 = "Ich bin bis Montag nicht im Büro.";
  return rule;
}

TaskRecord MailContentGenerator::Task(int index) const {
  Random r = For(options_.Seed, 43, index);
  TaskRecord t;
  t.LfdNr = index + 1;
  const int users = std::max(1, options_.Users);
  t.AngelegtVon = userAbbreviation_(1 + r.Below(users));
  t.Mitarbeiter = r.Percent(2) ? "ZZ" : userAbbreviation_(1 + r.Below(users));
  if (r.Percent(60)) t.Nr = customerNumber_(1 + r.Below(std::max(1, options_.Customers)));
  t.Name = "Kunde " + t.Nr;
  if (!r.Percent(5)) t.Datum = {2005 + r.Below(6), 1 + r.Below(12), 1 + r.Below(28)};
  if (r.Percent(70)) {
    const int hour = 7 + r.Below(11), minute = 15 * r.Below(4);
    t.Zeit = (hour < 10 ? "0" : "") + std::to_string(hour) + (minute < 10 ? ":0" : ":") + std::to_string(minute);
  }
  t.Prioritaet = std::string(1, "ABC"[r.Below(3)]);
  if (r.Percent(80)) t.Dauer = 15 * (1 + r.Below(8));
  t.Status = r.Pick(kStatus);
  t.Betreff = std::string("Rückruf wegen ") + r.Pick(kSubjects);
  t.Privat = r.Percent(10) ? "j" : "N";
  t.Freifeld1 = "Projekt " + std::to_string(1 + r.Below(20));
  if (r.Percent(20)) t.LfdNrKontakt = 1 + r.Below(std::max(1, options_.Customers));
  if (r.Percent(30)) t.Bemerkung = "Unterlagen liegen im Ordner Angebote.\r\nPreis 1.250 €.";
  t.AP = r.Percent(50) ? "Frau Müller" : "";
  return t;
}

BoilerplateRecord MailContentGenerator::Boilerplate(int index) const {
  Random r = For(options_.Seed, 44, index);
  BoilerplateRecord b;
  b.Benutzer = 1 + index % std::max(1, options_.Users);
  b.Bezeichnung = "Textbaustein " + std::to_string(index + 1);
  b.Ordner = index % 3 ? "Angebote" : "Allgemein";
  b.Betreff = r.Pick(kSubjects);
  const std::string plain = SamplePlainBody(index, 400 + static_cast<size_t>(r.Below(2000)));
  switch (index % 4) {
    case 0: b.TextFormatiert = SampleRtfBody(index, 600 + static_cast<size_t>(r.Below(3000))); break;
    case 1: b.TextFormatiert = SampleHtmlBody(index, 800); break;
    case 2: b.TextFormatiert = plain; break;
    default: break;  // no formatted text
  }
  b.TextUnformatiert = plain;
  b.GeaendertAm = StampOf(r, 2004);
  b.GeaendertVon = userAbbreviation_(b.Benutzer);
  b.Oeffentlich = r.Below(2);
  b.NurLesen = r.Percent(20) ? "J" : "N";
  return b;
}

std::vector<SalutationRecord> MailContentGenerator::Salutations() const {
  return {{"Herr", "Sehr geehrter Herr"},       {"Frau", "Sehr geehrte Frau"},
          {"Firma", "Sehr geehrte Damen und Herren"}, {"Familie", "Liebe Familie"},
          {"Herr Dr.", "Sehr geehrter Herr Dr."}, {"Frau Dr.", "Sehr geehrte Frau Dr."},
          {"Herr", "Guten Tag Herr"}};
}

}  // namespace nv::sample
