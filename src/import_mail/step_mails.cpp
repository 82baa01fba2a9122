// E-mails: the rows of the mail tables, the second pass over their
// references and the root numbers of their folders.
//
// Every imported e-mail leaves one entry in the internal link table (table
// type, old number, new key and its four references as the old row holds
// them). The second pass translates the references through that table and
// updates only the rows that reference something; a reference that finds
// nothing goes to the link log "Log.txt". Nothing else of an e-mail stays in
// memory, so memory grows with the number of e-mails by this table only.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "db/db_error.h"
#include "db/statement_batch.h"
#include "import_common/run_logs.h"
#include "import_mail/folder_roots.h"
#include "import_mail/mail_body.h"
#include "import_mail/mail_codes.h"
#include "import_mail/mail_import.h"
#include "import_mail/mail_texts.h"
#include "import_mail/part_two_helpers.h"
#include "import_mail/part_two_state.h"
#include "import_mail/rtf_body.h"
#include "paradox/paradox_error.h"
#include "paradox/record_read_ahead.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"

namespace nv {

namespace {

constexpr int kFlushEvery = 250;
constexpr int kMailTableTypes = 5;
constexpr int kOutbox = 1;
constexpr int kFirstArchive = 3;
// Folder of an e-mail whose path cannot be resolved; none for the archives.
constexpr int kDefaultFolder[kMailTableTypes] = {3, 6, 7, 0, 0};

const char* const kReferenceFields[] = {"LfdNrUrsprung", "LfdNrAntwort", "LfdNrWeiterleitung", "LfdNrUmleitung"};
const char* const kReferenceColumns[] = {"LFDNRURSPRUNG", "LFDNRANTWORT", "LFDNRWEITERLEITUNG", "LFDNRUMLEITUNG"};
const char* const kHiddenFolder = "\\\\hidden";

const std::vector<FieldSpec> kMailFields = {
    {"LfdNr"},          {"Ordner"},           {"Benutzer"},        {"GesendetAm"},      {"LfdNrUrsprung"},
    {"LfdNrAntwort"},   {"LfdNrWeiterleitung"}, {"LfdNrUmleitung"}, {"DatumAntwort"},    {"DatumWeiterleitung"},
    {"DatumUmleitung"}, {"AdressNr"},         {"Von"},             {"An"},              {"CC"},
    {"BCC"},            {"AntwortSendenAn"},  {"Betreff"},         {"Gelesen"},         {"GelesenAm"},
    {"GelesenVon"},     {"SendenAm"},         {"VerfaelltAm"},     {"Prioritaet"},      {"Vertraulichkeit"},
    {"Oeffentlich"},    {"Kopfzeilen"},       {"Text"},            {"Format"},          {"Nachverfolgung"},
    {"Bestaetigung"},   {"Anlagen"},          {"AngelegtVon"},     {"AngelegtAm"},      {"GeaendertVon"},
    {"GeaendertAm"},    {"SendenUeberKto"},   {"SpeichInOrdner"},  {"LfdKontaktListe"}, {"LfdNrKontakt"},
    {"LfdNrAufgabe"},   {"Fehler"},           {"Bemerkung"},       {"MailTyp"},         {"Gesperrt"},
    {"ImageAddress", true}};

// One entry of the internal link tables, kept small: it stays for every
// e-mail until the second pass is done.
struct MailLink {
  int64_t oldNumber = 0;
  std::array<int64_t, 4> references{};  // as the old row holds them, where `present` says so
  int32_t newKey = 0;
  uint8_t type = 0;
  uint8_t present = 0;  // bit i: references[i] holds a number
  bool Has(size_t i) const { return ((present >> i) & 1u) != 0; }
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperIso8859_1(a[i]) != UpperIso8859_1(b[i])) return false;
  return true;
}

// The address fields, in the order the row converts them (VON, ANTWORTADRESSE, AN, CC, BCC).
const char* const kAddressFields[] = {"Von", "AntwortSendenAn", "An", "CC", "BCC"};
constexpr size_t kAddressCount = std::size(kAddressFields);

// What an e-mail row gets from its old row's texts, worked out ahead, with
// what the row it belongs to must show.
struct PreparedMail {
  std::string key;                    // LfdNr
  std::optional<std::string> format;  // Format
  std::array<std::optional<std::string>, kAddressCount> addresses;  // ConvertAddresses of kAddressFields
  std::optional<std::string> headers;  // ConvertHeaders of Kopfzeilen
  MailBody body;

  size_t Bytes() const {
    size_t n = key.size() + (headers ? headers->size() : 0) + body.Bytes();
    for (const auto& a : addresses) n += a ? a->size() : 0;
    return n;
  }
};

// On a reader's thread: the texts of the reader's current row; none where
// a value cannot be read (the row's own reading names it). Characters the
// windows-1252 text lacks end the reader: the table reports them once, on
// the row that reads them.
class MailPreparer {
 public:
  explicit MailPreparer(bool plainTextPart) : plainTextPart_(plainTextPart) {}

  std::optional<PreparedMail> operator()(paradox::Table& table) {
    if (bound_ != &table) Bind(table);
    PreparedMail prepared;
    std::optional<std::string> body;
    std::array<std::string, kAddressCount> addresses;
    std::string headers;
    try {
      prepared.key = Text(*number_).value_or(std::string());
      prepared.format = Text(*format_);
      for (size_t i = 0; i < kAddressCount; ++i) addresses[i] = Text(*addresses_[i]).value_or(std::string());
      headers = Text(*headers_).value_or(std::string());
      body = Text(*text_);
    } catch (const paradox::ParadoxValueError&) {
      return std::nullopt;
    }
    if (!table.LossyFields().empty()) throw paradox::ParadoxValueError("verlustbehaftete Zeichen");
    for (size_t i = 0; i < kAddressCount; ++i) prepared.addresses[i] = ConvertAddresses(list_, addresses[i]);
    prepared.headers = ConvertHeaders(headers);
    PassThroughRichEdit richEdit;
    prepared.body = ConvertMailBody(richEdit, prepared.format, std::move(body), plainTextPart_);
    return prepared;
  }

 private:
  // The fields are found by name once per table, not per row.
  void Bind(paradox::Table& table) {
    number_ = &table.FieldByName("LfdNr");
    format_ = &table.FieldByName("Format");
    for (size_t i = 0; i < kAddressCount; ++i) addresses_[i] = &table.FieldByName(kAddressFields[i]);
    headers_ = &table.FieldByName("Kopfzeilen");
    text_ = &table.FieldByName("Text");
    bound_ = &table;
  }
  // None for NULL, as the row reads them.
  static std::optional<std::string> Text(const paradox::Field& f) {
    return f.IsNull() ? std::nullopt : std::optional<std::string>(f.AsString());
  }

  bool plainTextPart_;
  paradox::Table* bound_ = nullptr;
  paradox::Field* number_ = nullptr;
  paradox::Field* format_ = nullptr;
  std::array<paradox::Field*, kAddressCount> addresses_{};
  paradox::Field* headers_ = nullptr;
  paradox::Field* text_ = nullptr;
  TosEMailAddressList list_;
};

bool IsSkippedFolder(const std::string& folder) {
  return EqualsIgnoringCase(folder, kCounterRowFolder) || folder.rfind("\\\\", 0) == 0;
}

std::optional<std::string> TextOrNull(const BoundFields& f, const char* name) { return f.TextOrNull(name); }

// Rows whose first index field equals `folder`, without regard to case.
int64_t CountFolder(paradox::Table& table, bool indexed, const char* folder) {
  if (indexed) {
    table.SetRange({paradox::FieldValue(std::string(folder))});
    const int64_t n = table.RecordCount();
    table.CancelRange();
    return n;
  }
  // Without the index file the rows are looked at one by one.
  paradox::Field& ordner = table.FieldByName("Ordner");
  int64_t n = 0;
  for (table.First(); !table.Eof(); table.Next())
    if (!ordner.IsNull() && EqualsIgnoringCase(ordner.AsString(), folder)) ++n;
  return n;
}

bool HasIndex(const paradox::Table& table, const char* name) {
  for (const auto& index : table.SecondaryIndexes())
    if (NamesEqualIgnoringCase(index.name, name)) return true;
  return false;
}

// A date column from an old date field: left out with a warning when the
// target cannot hold it.
void CopyDate(TdmMailImport& m, TRQClientDataSet& ds, const BoundFields& f, const char* field, const char* column,
              const std::string& key) {
  const std::optional<TDateTime> value = f.DateTime(field);
  if (!value) return;
  if (IsStorableDateTime(*value)) {
    ds.FieldByName(column).SetAsDateTime(*value);
  } else if (m.Logs()) {
    m.Logs()->Warning("EMAILS", key, column, "Datum außerhalb des speicherbaren Bereichs, ausgelassen");
  }
}

// The text of a memo column with its sort copy cut to the sort column's
// width (a cut the sort copy makes on purpose, not a loss).
void SetAddresses(TRQClientDataSet& ds, const char* column, const char* sortColumn,
                  const std::optional<std::string>& text) {
  SetText(ds, column, text);
  if (!text) return;
  DataField& sort = ds.FieldByName(sortColumn);
  const size_t width = sort.Size() > 0 ? static_cast<size_t>(sort.Size()) : text->size();
  sort.SetAsString(text->substr(0, std::min(width, text->size())));
}

class MailStep {
 public:
  explicit MailStep(TdmMailImport& m) : m_(m), state_(m.PartTwo()), roots_(m) {}

  void Run();

 private:
  int64_t Estimate();
  void ImportTable(int type);
  int ImportMail(int type, const BoundFields& f, const std::string& key);
  std::optional<PreparedMail> TakePrepared(const BoundFields& f, const std::string& key);
  void Body(int type, const BoundFields& f, const std::string& key, std::optional<MailBody> prepared);
  void StartReadingAhead(int type);
  void Links(int newKey, const BoundFields& f, const std::string& key, const std::string& addressNumber);
  void SecondPass();
  void WriteMissingLink(const std::string& table, int64_t oldNumber, int64_t reference, const char* field);

  TdmMailImport& m_;
  PartTwoState& state_;
  std::unique_ptr<TRQClientDataSet> emails_;
  std::vector<MailLink> links_;
  // The texts of the open table's rows, worked out on a second thread, and
  // the place of the current row in the table's order.
  std::unique_ptr<paradox::RecordReadAhead<PreparedMail>> ahead_;
  int64_t place_ = 0;
  MailFolderRoots roots_;
  // The lowest and the highest key of the e-mails written.
  int firstKey_ = 0, lastKey_ = -1;
};

void MailStep::Run() {
  m_.KeyProgress("");
  // Every e-mail's links and, in the second pass, its references are written
  // one statement at a time.
  TdmMailImport::StepTransaction transaction(m_);
  if (m_.OnMaxProgress) {
    const int64_t estimate = Estimate();
    m_.MaxProgress(TImportCounter::imcEMail, estimate);
    // The link table takes one entry per e-mail: room for all of them at
    // once instead of twice the room after the last doubling.
    links_.reserve(static_cast<size_t>(std::max<int64_t>(estimate, 0)));
  }
  emails_ = m_.OpenAppend("EMAILS");
  for (int type = 0; type < kMailTableTypes; ++type) {
    m_.KeyProgress("");
    if (type == kFirstArchive && !m_.ImportMailArchive) break;
    if (!TdmMailImport::SourceExists(m_.PdxConnectionProp().MailDir(), kMailTableFiles[type])) continue;
    ImportTable(type);
  }
  m_.FlushRows(*emails_);
  emails_.reset();
  UpdateFolderRoots(m_);
  roots_.Recheck(firstKey_, lastKey_);
  m_.ExecImportSQL(0,
                   "UPDATE EMAILS E\r\nSET E.STAMMLFDNR = (SELECT P.iParentLfdnr\r\n"
                   "                    FROM PRC_MAILBAUM_STAMM(E.ORDNERLFDNR) P)\r\n"
                   "WHERE E.STAMMLFDNR IS NULL");
  m_.KeyProgress("");
  SecondPass();
  transaction.Commit();
  links_.clear();
  links_.shrink_to_fit();
  m_.KeyProgress("");
}

int64_t MailStep::Estimate() {
  int64_t estimate = 0;
  const std::string& dir = m_.PdxConnectionProp().MailDir();
  for (int type = 0; type < kMailTableTypes; ++type) {
    if (type == kFirstArchive && !m_.ImportMailArchive) break;
    if (!TdmMailImport::SourceExists(dir, kMailTableFiles[type])) continue;
    auto table = m_.OpenSource(dir, kMailTableFiles[type]);
    const bool indexed = HasIndex(*table, "SORTVON");
    if (indexed) table->SetIndexName("SORTVON");
    const int64_t counterRows = CountFolder(*table, indexed, kCounterRowFolder);
    const int64_t hiddenRows = CountFolder(*table, indexed, kHiddenFolder);
    if (indexed) table->SetIndexName("");
    estimate += table->RecordCount() - counterRows - hiddenRows;
  }
  return estimate;
}

void MailStep::ImportTable(int type) {
  SourceTable src = m_.OpenSource(m_.PdxConnectionProp().MailDir(), kMailTableFiles[type], kMailFields);
  const BoundFields& f = src.fields;
  StartReadingAhead(type);
  place_ = 0;
  for (src->First(); !src->Eof(); src->Next(), ++place_) {
    const std::string key = f.Text("LfdNr");
    m_.NoteRowKey(key);
    const std::string user = f.Text("Benutzer");
    if (m_.LnkUserImport.IndexOfName(user) < 0) {
      m_.ReportUnresolved("EMAILS", key, "Benutzer", user);
      continue;
    }
    const std::string folder = f.Text("Ordner");
    if (IsSkippedFolder(folder)) {
      m_.ReportDiscarded("EMAILS", key,
                         EqualsIgnoringCase(folder, kCounterRowFolder)
                             ? "Zählerzeile der alten Mailtabelle, keine E-Mail"
                             : "verborgene Zeile (Ordner \"" + Cp1252ToUtf8(folder) + "\")");
      continue;
    }
    m_.KeyProgress(key);
    MailLink link;
    link.type = static_cast<uint8_t>(type);
    link.oldNumber = f.Int("LfdNr");
    link.newKey = ImportMail(type, f, key);
    for (size_t i = 0; i < std::size(kReferenceFields); ++i) {
      if (f.IsNull(kReferenceFields[i])) continue;
      link.references[i] = f.Int(kReferenceFields[i]);
      link.present = static_cast<uint8_t>(link.present | (1u << i));
    }
    links_.push_back(link);
  }
  ahead_.reset();
}

void MailStep::StartReadingAhead(int type) {
  ahead_.reset();
  // A rich-edit round trip other than the pass-through may not be used from
  // a second thread: such runs convert every body on the row's own thread.
  if (!m_.ReadAhead || !dynamic_cast<PassThroughRichEdit*>(state_.richEdit.get())) return;
  const std::string dir = m_.PdxConnectionProp().MailDir();
  const std::string file = kMailTableFiles[type];
  const bool plainTextPart = type != kOutbox;
  // Two readers: the conversions take longer than writing the rows, so the
  // core of the row's thread converts too while that thread waits.
  ahead_ = std::make_unique<paradox::RecordReadAhead<PreparedMail>>(
      [dir, file] { return std::make_unique<paradox::Table>(dir, file); },
      [plainTextPart] {
        auto preparer = std::make_shared<MailPreparer>(plainTextPart);
        return [preparer](paradox::Table& table) { return (*preparer)(table); };
      },
      [](const PreparedMail& p) { return p.Bytes(); }, 2);
}

int MailStep::ImportMail(int type, const BoundFields& f, const std::string& key) {
  TRQClientDataSet& ds = *emails_;
  const int newKey = m_.AppendRow(ds);
  firstKey_ = lastKey_ < firstKey_ ? newKey : std::min(firstKey_, newKey);
  lastKey_ = std::max(lastKey_, newKey);
  const int userKey = static_cast<int>(m_.LnkUserImport.GetIntValue(f.Text("Benutzer")));
  ds.FieldByName("BENUTZERLFDNR").SetAsInteger(userKey);

  const std::string folder = f.Text("Ordner");
  int folderKey = m_.ResolveFolder(folder, userKey, true);
  if (folderKey == 0) {
    if (!folder.empty()) m_.ReportUnresolved("EMAILS", key, "Ordner", folder);
    folderKey = kDefaultFolder[type];
  }
  ds.FieldByName("ORDNERLFDNR").SetAsInteger(folderKey);
  if (DataField* stamm = ds.FindField("STAMMLFDNR"))
    if (const std::optional<int> root = roots_.Of(folderKey)) stamm->SetAsInteger(*root);

  std::optional<PreparedMail> prepared = TakePrepared(f, key);
  TosEMailAddressList& list = state_.addressList;
  auto addresses = [&](size_t i) {
    return prepared ? std::move(prepared->addresses[i]) : ConvertAddresses(list, f.Text(kAddressFields[i]));
  };
  SetText(ds, "VON", addresses(0));
  SetText(ds, "ANTWORTADRESSE", addresses(1));
  SetAddresses(ds, "AN", "SORTAN", addresses(2));
  SetAddresses(ds, "CC", "SORTCC", addresses(3));
  SetAddresses(ds, "BCC", "SORTBCC", addresses(4));
  if (!f.IsNull("Betreff")) ds.FieldByName("BETREFF").SetAsString(SubjectOf(f.Text("Betreff")));
  ds.FieldByName("PRIORITAET").SetAsString(PriorityCode(f.Text("Prioritaet")));
  ds.FieldByName("VERTRAULICHKEIT").SetAsString(ConfidentialityCode(f.Text("Vertraulichkeit")));

  const std::optional<std::string> headers =
      prepared ? std::move(prepared->headers) : ConvertHeaders(f.Text("Kopfzeilen"));
  SetText(ds, "KOPFZEILEN", headers);
  if (headers) {
    const std::string messageId = MessageIdOf(*headers);
    if (!messageId.empty()) ds.FieldByName("MESSAGEID").SetAsString(messageId);
  }
  Body(type, f, key, prepared ? std::optional<MailBody>(std::move(prepared->body)) : std::nullopt);

  if (!f.IsNull("Nachverfolgung")) SetTextOrNull(ds, "FLAG", FollowUpText(f.Text("Nachverfolgung")));
  SetText(ds, "BESTAETIGUNG", TextOrNull(f, "Bestaetigung"));
  CopyDate(m_, ds, f, "SendenAm", "SENDENAM", key);
  SetText(ds, "GELESEN", TextOrNull(f, "Gelesen"));
  const std::optional<std::string> attachments = TextOrNull(f, "Anlagen");
  SetText(ds, "ANLAGEN", attachments);
  ds.FieldByName("ANLAGENFLAG").SetAsString(attachments && !attachments->empty() ? "J" : "N");

  const std::string account = f.Text("SendenUeberKto");
  if (!account.empty()) {
    if (const int64_t accountKey = m_.AccountMap.GetIntValue(account))
      ds.FieldByName("KONTOLFDNR").SetAsInteger(accountKey);
    else
      m_.ReportUnresolved("EMAILS", key, "SendenUeberKto", account);
  }
  const std::string saveIn = f.Text("SpeichInOrdner");
  if (!saveIn.empty()) {
    const int saveKey = m_.ResolveFolder(saveIn, userKey, true);
    if (saveKey == 0) m_.ReportUnresolved("EMAILS", key, "SpeichInOrdner", saveIn);
    ds.FieldByName("SPEICHERNINORDNER").SetAsInteger(saveKey);
  }

  if (const std::optional<TDateTime> sent = f.DateTime("GesendetAm")) {
    if (IsKeptSendingDate(*sent))
      ds.FieldByName("GESENDETAM").SetAsDateTime(*sent);
    else if (m_.Logs())
      m_.Logs()->Warning("EMAILS", key, "GESENDETAM",
                         "Sendedatum " + Cp1252ToUtf8(f.Text("GesendetAm")) + " nicht nach dem 1.1.1900, ausgelassen");
  }
  CopyDate(m_, ds, f, "AngelegtAm", "ANGELEGTAM", key);
  CopyDate(m_, ds, f, "GeaendertAm", "GEAENDERTAM", key);
  ds.FieldByName("ANGELEGTVON").SetAsString("ADM");
  ds.FieldByName("GEAENDERTVON").SetAsString("ADM");
  CopyDate(m_, ds, f, "DatumAntwort", "DATUMANTWORT", key);
  CopyDate(m_, ds, f, "DatumWeiterleitung", "DATUMWEITERLEITUNG", key);
  CopyDate(m_, ds, f, "DatumUmleitung", "DATUMUMLEITUNG", key);

  const std::string addressNumber = f.Text("AdressNr");
  const int addressKey = FindCustomerAddress(m_, addressNumber);
  ds.FieldByName("ADRESSENFLAG").SetAsString(addressKey != 0 ? "J" : "N");
  SetText(ds, "BEMERKUNG", TextOrNull(f, "Bemerkung"));
  if (!f.IsNull("MailTyp")) ds.FieldByName("MAILTYP").SetAsInteger(f.Int("MailTyp"));
  ds.FieldByName("PRIVAT").SetAsString(f.Int("Oeffentlich") == 0 ? "J" : "N");
  ds.FieldByName("GESPERRT").SetAsString("N");
  ds.FieldByName("SPAM").SetAsString("N");

  m_.PostRow(ds, TImportCounter::imcEMail);
  Links(newKey, f, key, addressNumber);
  return newKey;
}

// The current row's texts as the reader worked them out, where they belong to it.
std::optional<PreparedMail> MailStep::TakePrepared(const BoundFields& f, const std::string& key) {
  if (!ahead_) return std::nullopt;
  std::optional<PreparedMail> prepared = ahead_->Take(place_);
  if (prepared && (prepared->key != key || prepared->format != TextOrNull(f, "Format"))) return std::nullopt;
  return prepared;
}

void MailStep::Body(int type, const BoundFields& f, const std::string& key, std::optional<MailBody> body) {
  TRQClientDataSet& ds = *emails_;
  const bool plainTextPart = type != kOutbox;
  if (!body) body = ConvertMailBody(*state_.richEdit, TextOrNull(f, "Format"), TextOrNull(f, "Text"), plainTextPart);

  SetText(ds, "FORMAT", body->format);
  if (!body->rtfError.empty() && m_.Logs())
    m_.Logs()->Warning("EMAILS", key, "TEXT", "RTF nicht vollständig lesbar, Rest als Text übernommen: " + body->rtfError);
  if (body->setText) {
    // The plain-text part follows FORMAT as the column holds it.
    if (plainTextPart && body->text && EqualsIgnoringCase(ds.FieldByName("FORMAT").AsString(), "HTM")) {
      if (!body->alternativeTried) AddPlainTextPart(*body);
      if (!body->alternativeError.empty()) {
        if (m_.Logs()) m_.Logs()->Warning("EMAILS", key, "TEXTALTERN", "kein Textteil: " + body->alternativeError);
      } else if (body->alternative) {
        ds.FieldByName("TEXTALTERN").SetAsString(std::move(*body->alternative));
      } else {
        ds.FieldByName("TEXTALTERN").Clear();
      }
    }
    // The body goes to its column last, handed over instead of copied.
    if (body->text) ds.FieldByName("TEXT").SetAsString(std::move(*body->text));
    else ds.FieldByName("TEXT").Clear();
  }
  PartTwoState::ConversionStats& stats = state_.conversion;
  ++stats.bodies;
  stats.bodyBytes += body->sourceBytes;
  stats.seconds += body->seconds;
  stats.cpuSeconds += body->cpuSeconds;
}

void MailStep::Links(int newKey, const BoundFields& f, const std::string& key, const std::string& addressNumber) {
  if (const int address = FindCustomerAddress(m_, addressNumber))
    AddLink(m_, newKey, kLinkEMail, address, kLinkAddress);
  else if (!addressNumber.empty())
    m_.ReportUnresolved("EMAILS", key, "AdressNr", addressNumber);
  if (!f.IsNull("LfdNrKontakt")) {
    const std::string contact = f.Text("LfdNrKontakt");
    if (const int64_t target = m_.LnkContacts.GetIntValue(contact))
      AddLink(m_, newKey, kLinkEMail, static_cast<int>(target), kLinkContact);
    else
      m_.ReportUnresolved("EMAILS", key, "LfdNrKontakt", contact);
  }
  if (!f.IsNull("LfdNrAufgabe")) {
    const std::string task = f.Text("LfdNrAufgabe");
    if (const int64_t target = m_.TaskMap.GetIntValue(task))
      AddLink(m_, newKey, kLinkEMail, static_cast<int>(target), kLinkTask);
    else
      m_.ReportUnresolved("EMAILS", key, "LfdNrAufgabe", task);
  }
}

void MailStep::SecondPass() {
  // First table: in the order of type and old number; second: by old number,
  // the first of equal numbers (lowest type) answering.
  std::stable_sort(links_.begin(), links_.end(), [](const MailLink& a, const MailLink& b) {
    return a.type != b.type ? a.type < b.type : a.oldNumber < b.oldNumber;
  });
  std::vector<std::pair<int64_t, int>> byNumber;
  byNumber.reserve(links_.size());
  for (const MailLink& l : links_) byNumber.emplace_back(l.oldNumber, l.newKey);
  std::stable_sort(byNumber.begin(), byNumber.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Every e-mail of a number is imported, but a reference to the number
  // finds only the first: the administrator learns of each further one.
  if (m_.Logs())
    for (size_t i = 1; i < byNumber.size(); ++i)
      if (byNumber[i].first == byNumber[i - 1].first)
        m_.Logs()->Warning("EMAILS", std::to_string(byNumber[i].first), "LfdNr",
                           "die Nummer kommt in den Mailtabellen mehrfach vor; jede E-Mail wird importiert, "
                           "Verweise auf die Nummer finden die erste");
  state_.mailLinkBytes = static_cast<int64_t>(links_.capacity() * sizeof(MailLink) +
                                              byNumber.capacity() * sizeof(byNumber[0]));

  // The updates reach the server several at a time inside the step's
  // transaction, each group before the commit point that ends it; a refused
  // one ends the step as an error, as the statement run row by row would.
  // A row is counted once it reached the server, so an error or a stop
  // between two groups leaves the count equal to what stays written.
  TRQDBProvider& db = m_.IBOProvider();
  StatementBatch update(db.Attachment(),
                        "UPDATE EMAILS SET LFDNRURSPRUNG = ?, LFDNRANTWORT = ?,\r\n"
                        "  LFDNRWEITERLEITUNG = ?, LFDNRUMLEITUNG = ?\r\nWHERE LFDNR = ?");
  int queued = 0;
  const auto send = [&] {
    if (queued == 0) return;
    int written = 0;
    queued = 0;
    db.InWriteTransaction([&](Firebird::ITransaction* tra) {
      for (const StatementBatch::Outcome& outcome : update.Flush(tra)) {
        if (outcome.refused) {
          if (m_.Logs()) m_.Logs()->Updated("EMAILS", written);
          throw DbError(outcome.message, {}, 0);
        }
        ++written;
      }
    });
    if (m_.Logs()) m_.Logs()->Updated("EMAILS", written);
  };
  int pending = 0;
  std::vector<Value> params(std::size(kReferenceColumns) + 1);
  try {
    for (const MailLink& link : links_) {
      bool any = false;
      for (size_t i = 0; i < link.references.size(); ++i) {
        Value& param = params[i];
        param = Value();
        if (!link.Has(i)) continue;
        if (!any) m_.KeyProgress(std::to_string(link.newKey));
        const int64_t reference = link.references[i];
        auto it = std::lower_bound(byNumber.begin(), byNumber.end(), reference,
                                   [](const auto& e, int64_t n) { return e.first < n; });
        if (it != byNumber.end() && it->first == reference) {
          param = Value::Integer(it->second);
          any = true;
        } else {
          WriteMissingLink(kMailTableFiles[link.type], link.oldNumber, reference, kReferenceFields[i]);
        }
        m_.IncCounter(TImportCounter::imcEMail2);
      }
      if (!any) continue;
      params.back() = Value::Integer(link.newKey);
      update.Add(params);
      ++queued;
      if (update.Full()) send();
      if (++pending % kFlushEvery == 0) {
        send();
        m_.CommitPoint();
      }
    }
  } catch (...) {
    // An error or a stop leaves the step: the updates already made still
    // reach the server before the step's transaction is committed.
    try {
      send();
    } catch (const std::exception&) {
      // the first error is the one to report
    }
    throw;
  }
  send();
}

void MailStep::WriteMissingLink(const std::string& table, int64_t oldNumber, int64_t reference, const char* field) {
  if (!state_.linkLog)
    state_.linkLog = std::make_unique<LinkLogWriter>(m_.LogfileName.string(), m_.PdxConnectionProp().MailDir(),
                                                     m_.PdxConnectionProp().UserDir());
  state_.linkLog->Write(table, oldNumber, reference, field);
  m_.ReportUnresolved("EMAILS", std::to_string(oldNumber), field, std::to_string(reference));
}

}  // namespace

void TdmMailImport::ImportMails() { MailStep(*this).Run(); }

}  // namespace nv
