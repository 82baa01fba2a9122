#include "import_mail/mail_import.h"

#include <algorithm>

#include "db/sql_params.h"
#include "import_common/run_logs.h"
#include "import_mail/part_two_state.h"
#include "paradox/paradox_error.h"
#include "paradox/password.h"
#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/delphi_format.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "wizard/password_scrambler.h"

namespace nv {

const char* const kCounterRowFolder = "Neue DS-Nr - Dieser Datensatz darf nicht gel\xF6scht werden!";

namespace {

// The old products' table password as their settings kept it.
const char* const kDefaultScrambledTablePassword = "4422736648486574431936648";
// Pending rows are written every this many rows of a step's counter.
constexpr int kFlushEvery = 250;

// "Log.txt" beside the program; the wizard passes the folder of its other
// files (the program's folder when writable, else a folder of the user).
std::filesystem::path DefaultLogfileName() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("Log.txt") : exe.parent_path() / "Log.txt";
}

}  // namespace

void PartTwoStateDeleter::operator()(PartTwoState* state) const { delete state; }

// ---------------------------------------------------------------- bound fields

paradox::Field* BoundFields::Find(std::string_view name) const {
  // Read per row and field: the name as it was bound is found at once.
  for (const auto& [n, f] : fields_)
    if (n == name) return f;
  for (const auto& [n, f] : fields_)
    if (NamesEqualIgnoringCase(n, name)) return f;
  throw Error("Das Feld \"" + std::string(name) + "\" ist nicht gebunden.");
}

paradox::Field& BoundFields::operator[](std::string_view name) const {
  paradox::Field* f = Find(name);
  if (!f) {
    const std::string file = table_ ? table_->Path().string() : std::string();
    throw Error(Format("Das Feld \"%0:s\" fehlt in der Tabelle %1:s.", {std::string(name), file}));
  }
  return *f;
}

template <class Read>
auto BoundFields::Readable(const paradox::Field& field, Read read) const -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const paradox::ParadoxValueError& e) {
    if (unreadable_) unreadable_(field, e.what());
    return std::nullopt;
  }
}

std::string BoundFields::Text(std::string_view name) const {
  return TextOrNull(name).value_or(std::string());
}

std::optional<std::string> BoundFields::TextOrNull(std::string_view name) const {
  paradox::Field* f = Find(name);
  if (!f || f->IsNull()) return std::nullopt;
  return Readable(*f, [f] { return f->AsString(); });
}

int64_t BoundFields::Int(std::string_view name) const {
  paradox::Field* f = Find(name);
  if (!f || f->IsNull()) return 0;
  return Readable(*f, [f] { return f->AsInteger(); }).value_or(0);
}

std::optional<TDateTime> BoundFields::DateTime(std::string_view name) const {
  paradox::Field* f = Find(name);
  if (!f || f->IsNull()) return std::nullopt;
  return Readable(*f, [f] { return f->AsDateTime(); });
}

bool BoundFields::IsNull(std::string_view name) const {
  paradox::Field* f = Find(name);
  return !f || f->IsNull();
}

// ---------------------------------------------------------------- set-up

TdmMailImport::TdmMailImport(MailImportSecrets secrets)
    : genLfdNr("GEN_LFDNR", nullptr),
      secrets_(std::move(secrets)),
      pdx_(std::make_unique<TPdxConnectionProp>()),
      fbd_(std::make_unique<TFbdConnectionProp>()),
      partTwo_(nullptr) {
  ImportTime = Now();
  LogfileName = DefaultLogfileName();
  genLfdNr.SetRQDBProvider(&provider_);
  // The old tables open without a prompt: the password is registered once,
  // from its scrambled form in the settings; it is never shown or logged.
  const std::string& stored =
      secrets_.scrambledTablePassword.empty() ? std::string(kDefaultScrambledTablePassword)
                                              : secrets_.scrambledTablePassword;
  paradox::RegisterPassword(UnscramblePassword(stored));
  fbd_->SetPassword(secrets_.connectionPassword);
  pdx_->OnChange = [this](TConnectionProp& p) { ApplyConnection(p); };
  fbd_->OnChange = [this](TConnectionProp& p) { ApplyConnection(p); };
  linker_ = std::make_unique<TosPkLinker>(provider_);
  ApplyConnection(*fbd_);
}

TdmMailImport::~TdmMailImport() {
  CloseStepQueries();
  partTwo_.reset();
  if (linker_) linker_->FreeQueries();
  genLfdNr.SetRQDBProvider(nullptr);
  try {
    provider_.Close();
  } catch (const std::exception&) {
    // nobody to tell at teardown
  }
}

void TdmMailImport::SetPdxConnectionProp(const TPdxConnectionProp& value) {
  pdx_->AssignValues(value);
  ApplyConnection(*pdx_);
}

void TdmMailImport::SetFbdConnectionProp(const TFbdConnectionProp& value) {
  fbd_->AssignValues(value);
  ApplyConnection(*fbd_);
}

void TdmMailImport::ApplyConnection(TConnectionProp& settings) {
  // Old tables are opened by the steps from the directories of pdx_, so a
  // change of directories needs nothing more here.
  auto* fbd = dynamic_cast<TFbdConnectionProp*>(&settings);
  if (!fbd) return;
  CloseStepQueries();
  if (linker_) linker_->FreeQueries();
  genLfdNr.SetRQDBProvider(nullptr);
  provider_.Close();
  TIBODatabase& db = provider_.IBODatabase();
  db.CharSet = fbd->CharSet();
  db.Protocol = fbd->Protocol();
  db.SQLDialect = fbd->SQLDialect();
  std::string server = fbd->Server();
  if (!server.empty() && server.back() == ':') server.pop_back();
  provider_.SetServer(server);
  provider_.SetDatabase(fbd->DatabaseName());
  provider_.SetUserName(fbd->Username());
  provider_.SetPassword(fbd->Password());
  db.ForcedWrites = fbd->ForcedWrites();  // kept, never sent
  genLfdNr.SetRQDBProvider(&provider_);
}

void TdmMailImport::SetLnkUserImport(const TLinkList* list) {
  if (list) LnkUserImport.Assign(*list); else LnkUserImport.Clear();
}
void TdmMailImport::SetLnkUserImport2(const TLinkList* list) {
  if (list) LnkUserImport2.Assign(*list); else LnkUserImport2.Clear();
}
void TdmMailImport::SetLnkContacts(std::unique_ptr<TLinkList> list) {
  if (list) LnkContacts = std::move(*list); else LnkContacts.Clear();
}

void TdmMailImport::SetLogs(RunLogs* logs) {
  logs_ = logs;
  provider_.SetRejectSink(logs);
  if (auto* linker = dynamic_cast<TosPkLinker*>(linker_.get())) linker->SetLogs(logs);
}

PartTwoState& TdmMailImport::PartTwo() {
  if (!partTwo_) partTwo_.reset(new PartTwoState());
  return *partTwo_;
}

void TdmMailImport::CloseStepQueries() {
  qryUserRights_.reset();
  rightsLoaded_ = false;
  existingRights_.clear();
  accountsLoaded_ = false;
  existingAccounts_.clear();
  qryMailTree_.reset();
  qryMailTreeInsert_.reset();
  folderKeys_.clear();
  rowKeys_.reset();
}

// ---------------------------------------------------------------- the run

void TdmMailImport::RunImport() {
  ResetCounters();
  ImportTime = Now();
  provider_.Open();
  try {
    if (ImportUsers()) {
      if (!IgnoreTree) ImportFolders();
      if (!IgnoreAccounts) ImportAccounts();
      if (!IgnoreMailRules) ImportMailRules();
      if (!IgnoreTask) ImportTasks();
      if (!IgnoreMails) ImportMails();
      if (!IgnoreBPlates) ImportBoilerplates();
      if (!IgnoreSalut) ImportSalutations();
    }
  } catch (...) {
    CloseStepQueries();
    linker_->FreeQueries();
    try {
      provider_.Close();
    } catch (const std::exception&) {
      // the step's error is the one to report
    }
    throw;
  }
  CloseStepQueries();
  linker_->FreeQueries();
  provider_.Close();
}

// ---------------------------------------------------------------- helpers

int TdmMailImport::CountRows(const std::string& table) {
  RequireSqlIdentifier(table);
  auto q = provider_.CreateQuery("SELECT COUNT(*) FROM " + table);
  q->Open();
  return static_cast<int>(q->GetDataSet().Field(0).AsInteger());
}

bool TdmMailImport::TableExists(const std::string& upperName) {
  auto q = provider_.CreateQuery("SELECT COUNT(*) FROM RDB$RELATIONS\r\nWHERE UPPER(RDB$RELATION_NAME) = :NAME");
  q->Params().ParamByName("NAME").SetAsString(upperName);
  q->Open();
  return q->GetDataSet().Field(0).AsInteger() > 0;
}

void TdmMailImport::ExecImportSQL(int kind, const std::string& sql) {
  if (kind == 0) provider_.ExecSQL(sql);
}

std::unique_ptr<TRQDBQuery> TdmMailImport::CreateImportQuery(const std::string& sql) {
  return provider_.CreateQuery(sql);
}

void TdmMailImport::IncCounter(TImportCounter counter) {
  int& c = counters_[static_cast<size_t>(counter)];
  ++c;
  if (OnProgress) OnProgress(*this, counter, c);
}

void TdmMailImport::ResetCounters() { counters_.fill(0); }

void TdmMailImport::KeyProgress(const std::string& key) {
  lastKey_ = key;
  if (OnKeyProgress) OnKeyProgress(*this, key);
}

void TdmMailImport::MaxProgress(TImportCounter counter, int64_t total) {
  if (OnMaxProgress) OnMaxProgress(*this, counter, static_cast<int>(total));
}

void TdmMailImport::ReportDiscarded(const std::string& table, const std::string& key, const std::string& reason) {
  if (logs_) logs_->Discarded(table, key, reason);
}

void TdmMailImport::ReportUnresolved(const std::string& table, const std::string& key, const std::string& field,
                                     const std::string& value) {
  if (logs_) logs_->Unresolved(table, key, field, value);
}

// ---------------------------------------------------------------- source tables

BoundFields TdmMailImport::AssignFields(paradox::Table& table, std::initializer_list<FieldSpec> fields) {
  return AssignFields(table, std::vector<FieldSpec>(fields));
}

BoundFields TdmMailImport::AssignFields(paradox::Table& table, const std::vector<FieldSpec>& fields) {
  std::vector<std::pair<std::string, paradox::Field*>> bound;
  for (const FieldSpec& spec : fields) {
    paradox::Field* f = table.FindField(spec.name);
    if (!f && !spec.optional)
      throw Error(Format("Das Feld \"%0:s\" fehlt in der Tabelle %1:s.", {spec.name, table.Path().string()}));
    bound.emplace_back(spec.name, f);
  }
  // Named under the table's file and the record's key shown last.
  const std::string file = table.Path().filename().string();
  return BoundFields(&table, std::move(bound), [this, file](const paradox::Field& field, const std::string& reason) {
    if (logs_) logs_->Unreadable(file, lastKey_, field.Name(), reason);
  });
}

std::unique_ptr<paradox::Table> TdmMailImport::OpenSource(const std::string& dir, const std::string& file) {
  try {
    auto table = std::make_unique<paradox::Table>(dir, file);
    table->SetReadAhead(ReadAhead);
    // Once per table and field: characters the target's windows-1252 lacks.
    table->SetLossyFieldHandler([this, file](const std::string& field) {
      if (logs_)
        logs_->Warning(file, lastKey_, field, "Zeichen ohne Entsprechung in windows-1252 wurden durch \"?\" ersetzt");
    });
    return table;
  } catch (const std::exception& e) {
    std::string folder = dir;
    if (folder.empty() || folder.back() != '/') folder += '/';
    throw Error(Format("Die Tabelle \"%0:s\" konnte nicht geöffnet werden.", {folder + Cp1252ToUtf8(file)}) +
                "\r\n\r\n" + e.what());
  }
}

SourceTable TdmMailImport::OpenSource(const std::string& dir, const std::string& file,
                                      const std::vector<FieldSpec>& fields) {
  SourceTable s;
  s.table = OpenSource(dir, file);
  s.fields = AssignFields(*s.table, fields);
  return s;
}

bool TdmMailImport::SourceExists(const std::string& dir, const std::string& file) {
  if (dir.empty()) return false;
  return FindFileIgnoringCase(dir, file).has_value();
}

// ---------------------------------------------------------------- row loops

std::unique_ptr<TRQClientDataSet> TdmMailImport::OpenAppend(const std::string& table) {
  RequireSqlIdentifier(table);
  auto ds = std::make_unique<TRQClientDataSet>(provider_, table);
  ds->Open();
  ds->SetTruncationHandler([this, table](const std::string& column, const std::string& full, int width) {
    if (logs_) logs_->Cut(table, lastKey_, column, full.size(), width);
  });
  // A refused row is named by the old record shown when it was made (an
  // e-mail's old number, a text's name), not by its new key.
  ds->SetRowKeySource([this] { return lastKey_; });
  return ds;
}

int TdmMailImport::AppendRow(TRQClientDataSet& ds) {
  ds.Append();
  if (!rowKeys_) rowKeys_ = std::make_unique<TBlockGenerator>("GEN_LFDNR", &provider_);
  const int key = rowKeys_->NextValue();
  ds.FieldByName("LFDNR").SetAsInteger(key);
  return key;
}

void TdmMailImport::PostRow(TRQClientDataSet& ds, TImportCounter counter) {
  ds.Post();
  IncCounter(counter);
  if (Counter(counter) % kFlushEvery == 0) {
    FlushRows(ds);
    CommitPoint();
  }
}

void TdmMailImport::FlushRows(TRQClientDataSet& ds) {
  if (ds.ChangeCount() == 0) return;
  ds.ApplyUpdates();
  ds.EmptyDataSet();
}

// ---------------------------------------------------------------- commits

TdmMailImport::StepTransaction::StepTransaction(TdmMailImport& module)
    : module_(module), owned_(!module.provider_.InTransaction()) {
  if (owned_) module_.provider_.StartTransaction();
}

void TdmMailImport::StepTransaction::Commit() {
  if (!owned_ || !module_.provider_.InTransaction()) return;
  module_.provider_.Commit();
  if (module_.logs_) module_.logs_->Committed();
}

TdmMailImport::StepTransaction::~StepTransaction() {
  // Reached with the transaction still running only when an error (or a
  // stop) leaves the step: what was written before it stays.
  try {
    Commit();
  } catch (const std::exception&) {
    // the step's error is the one to report
  }
}

void TdmMailImport::CommitPoint() {
  if (!provider_.InTransaction() || !provider_.WroteInTransaction()) return;
  provider_.Commit();
  if (logs_) logs_->Committed();
  provider_.StartTransaction();
}

}  // namespace nv
