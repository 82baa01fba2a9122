#pragma once
// The content of the old mail product: e-mails in the five mail tables, mail
// rules, tasks, text modules and letter salutations, as records (texts in
// UTF-8), the layouts of their tables, and the records of the small fixture
// and of a generated installation. The users, accounts and folders these
// records name are those of the mail base (users numbered from 1).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sample_install/source_records.h"
#include "sample_install/table_output.h"

namespace nv::sample {

// A point in time with seconds ("GesendetAm" and the other timestamps).
struct Stamp {
  Day Date;  // Year 0: NULL
  int Hour = 0, Minute = 0, Second = 0;
};

struct EMailRecord {
  int LfdNr = 0;
  std::string Ordner;
  int Benutzer = 1;
  Stamp GesendetAm;
  std::optional<int> LfdNrUrsprung, LfdNrAntwort, LfdNrWeiterleitung, LfdNrUmleitung;
  Stamp DatumAntwort, DatumWeiterleitung, DatumUmleitung;
  std::string AdressNr, Von, An, CC, BCC, AntwortSendenAn, Betreff, Gelesen;
  Stamp SendenAm;
  std::string Prioritaet, Vertraulichkeit;
  std::optional<int> Oeffentlich;
  std::string Kopfzeilen, Text, Format, Nachverfolgung, Bestaetigung, Anlagen, AngelegtVon, GeaendertVon;
  Stamp AngelegtAm, GeaendertAm;
  std::string SendenUeberKto, SpeichInOrdner;
  std::optional<int> LfdNrKontakt, LfdNrAufgabe;
  std::string Bemerkung;
  std::optional<int> MailTyp;
};

struct MailRuleRecord {
  std::string Feld, Wert;
  int Benutzer = 1;
  std::string Aktion1, Aktion2;
};

struct TaskRecord {
  int LfdNr = 0;
  std::string Nr, Name;
  Day Datum;
  std::string Zeit;  // "hh:mm"; empty: NULL
  std::string Prioritaet;
  std::optional<int> Dauer;
  std::string Status, Aufgabe, Betreff, Mitarbeiter, Privat, Freifeld1, Freifeld2, Freifeld3;
  std::optional<int> LfdNrKontakt;
  std::string AngelegtVon, Bemerkung, AP;
};

struct BoilerplateRecord {
  std::string Bezeichnung, Ordner, Betreff, TextFormatiert, TextUnformatiert, Anlagen;
  Stamp GeaendertAm;
  std::string GeaendertVon;
  int Benutzer = 1;
  std::optional<int> Oeffentlich;
  std::string NurLesen;
};

struct SalutationRecord {
  std::string Anrede, Briefanrede;
};

// The five mail tables in type order: sent, outbox, inbox, sent archive,
// inbox archive.
inline const char* const kAllMailTables[] = {"MailGesendet.DB", "MailAusgang.DB", "MailEingang.DB",
                                             "MailGesendetArchiv.DB", "MailEingangArchiv.DB"};
// The row that carries the old product's counter of new numbers.
inline const char* const kMailCounterFolder = "Neue DS-Nr - Dieser Datensatz darf nicht gelöscht werden!";

TableSchema MailRuleSchema();      // "MailRegeln.DB", mail data directory
TableSchema TaskSchema();          // "Aufgaben.DB", data directory, keyed by "LfdNr"
TableSchema BoilerplateSchema();   // "Texte.DB", mail data directory
TableSchema SalutationSchema();    // "BrAnrede.DB", data directory

void Append(TableOutput& out, const EMailRecord& r);
void Append(TableOutput& out, const MailRuleRecord& r);
void Append(TableOutput& out, const TaskRecord& r);
void Append(TableOutput& out, const BoilerplateRecord& r);
void Append(TableOutput& out, const SalutationRecord& r);

// The mail content of the small fixture; `mails[type]` are the rows of
// kAllMailTables[type] in key order.
struct SmallMailContent {
  std::vector<EMailRecord> mails[5];
  std::vector<MailRuleRecord> rules;
  std::vector<TaskRecord> tasks;
  std::vector<BoilerplateRecord> boilerplates;
  std::vector<SalutationRecord> salutations;
};
const SmallMailContent& SmallMail();

// Sizes of the generated mail content.
struct MailContentOptions {
  uint64_t Seed = 1;
  int Users = 3;               // old user numbers 1 .. Users; Users + 1 is not migrated
  int EMails = 20000;          // over the five tables
  int ArchivePercent = 20;     // of the e-mails in the two archive tables
  int LargeBodyEvery = 2000;   // every n-th body is over 1 MB; 0: none
  int Rules = 40;
  int Tasks = 2000;
  int Boilerplates = 60;
  int Customers = 1000;        // customer numbers 1 .. Customers that e-mails and tasks name
};

// Generated records, a pure function of the options and the index.
class MailContentGenerator {
 public:
  // Names the abbreviation and the account of an old user number, and the
  // stored number of a customer (from 1).
  MailContentGenerator(MailContentOptions options, std::function<std::string(int)> userAbbreviation,
                       std::function<std::string(int)> userAccount, std::function<std::string(int)> customerNumber);
  // Which table (type 0 .. 4) the e-mail with this index lives in, and its number.
  int TableOf(int index) const;
  int NumberOf(int index) const { return 100000 + index; }
  EMailRecord Mail(int index) const;
  MailRuleRecord Rule(int index) const;
  TaskRecord Task(int index) const;
  BoilerplateRecord Boilerplate(int index) const;
  std::vector<SalutationRecord> Salutations() const;
  const MailContentOptions& Options() const { return options_; }

 private:
  MailContentOptions options_;
  std::function<std::string(int)> userAbbreviation_;
  std::function<std::string(int)> userAccount_;
  std::function<std::string(int)> customerNumber_;
};

// Bodies of the kinds the old product stored (used by the generator and the
// benchmark): RTF with fonts, colours, a list, a table, umlauts and the euro
// sign, grown to about `bytes`; plain text; HTML.
std::string SampleRtfBody(int seed, size_t bytes);
std::string SamplePlainBody(int seed, size_t bytes);
std::string SampleHtmlBody(int seed, size_t bytes);

}  // namespace nv::sample

namespace nv::sample {

struct SampleReport;
struct MailBase;

// Writes the mail content into an installation: the five mail tables, the
// rules and text modules into the mail data directory, tasks and salutations
// into every data directory. Replaces mail tables written before.
void WriteSmallMailContent(const std::filesystem::path& dataDir, const std::filesystem::path& mailDir,
                           SampleReport& report);
// Only the rules, text modules, tasks and salutations of the small content,
// beside the mail tables of the mail base.
void WriteSmallMailExtras(const std::vector<std::filesystem::path>& dataDirectories,
                          const std::filesystem::path& mailDir, SampleReport& report);
// The generated content; the rows of the base's mail tables come first in
// their tables.
void WriteGeneratedMailContent(const MailContentGenerator& generator, const MailBase& base,
                               const std::vector<std::filesystem::path>& dataDirectories,
                               const std::filesystem::path& mailDir, SampleReport& report);

}  // namespace nv::sample
