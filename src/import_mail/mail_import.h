#pragma once
// TdmMailImport: the migration of the old mail product into the target
// database, one object per run. It reads the old Paradox tables (users from
// the data directory, everything else from the mail data directory), writes
// through a connection of its own and reports progress through three events;
// it knows no widgets.
//
// Extension points (each step family lives in a file of its own):
//   mail_import.cpp        set-up, RunImport, shared helpers (below)
//   step_users.cpp         ImportUsers, ImportRights, ImportAccounts
//   step_folders.cpp       PrepareSystemFolders, FindOrCreateFolder, ResolveFolder, ImportFolders
//   step_rules_tasks.cpp   ImportMailRules, ImportTasks
//   step_mails.cpp         ImportMails (with its second pass and root numbers)
//   step_texts.cpp         ImportBoilerplates, ImportSalutations
// A step uses:
//   - OpenSource(dir, file) and AssignFields(table, fields) to read an old
//     table; BoundFields gives the fields by name (optional ones may be absent);
//   - OpenAppend(table) for a target table's pending rows, AppendRow(ds) for a
//     new row with its LFDNR from GEN_LFDNR, PostRow(ds, counter) after filling
//     it (counts, raises OnProgress, writes every 250 rows) and FlushRows(ds)
//     at the end of the step;
//   - KeyProgress / MaxProgress / IncCounter for the three events;
//   - CountRows, TableIsEmpty, TableExists, ExecImportSQL, CreateImportQuery;
//   - the maps LnkUserImport, LnkUserImport2, LnkContacts, AccountMap, TaskMap,
//     ResolveFolder for folder paths, Linker() for the link tables;
//   - Logs() for rows and references that do not arrive (may be none);
//   - PartTwo(): state of the e-mail, rule, task and text steps, defined in
//     part_two_state.h, made on first use and freed with the module.
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/block_generator.h"
#include "db/client_data_set.h"
#include "db/generator.h"
#include "db/provider.h"
#include "db/query.h"
#include "import_invoicing/link_list.h"
#include "import_mail/connection_props.h"
#include "import_mail/pk_linker.h"
#include "paradox/table.h"
#include "platform/tdatetime.h"

namespace nv {

class RunLogs;
class TdmMailImport;

enum class TImportCounter {
  imcUser, imcUserRight, imcMailTree, imcMailAccounts, imcMailRules, imcEMail, imcEMail2, imcBoilerplate,
  imcSalut, imcTask
};
constexpr int kImportCounterCount = 10;

using TImportProgress = std::function<void(TdmMailImport& sender, TImportCounter importType, int progress)>;
using TImportKeyProgress = std::function<void(TdmMailImport& sender, const std::string& keyValue)>;

// The old Paradox table password and the mail connection's password, as the
// settings keep them (scrambled digits); the defaults are the old products' own.
struct MailImportSecrets {
  std::string scrambledTablePassword;      // empty: the old products' default
  std::string connectionPassword;          // clear text; empty: none
};

// One source field a step reads; optional ones may be missing from the table.
struct FieldSpec {
  const char* name;
  bool optional = false;
};

// The fields of one open old table, bound by name when it was opened.
//
// A value that cannot be read (its memo file damaged, cut or missing, a date
// outside the calendar, a number that does not decode) reads as an empty
// field: Text gives "", Int 0, TextOrNull and DateTime none; it is handed to
// the unreadable-value handler, so that the step's record goes on without it
// and the value is still named.
class BoundFields {
 public:
  using UnreadableHandler = std::function<void(const paradox::Field& field, const std::string& reason)>;

  BoundFields() = default;
  BoundFields(paradox::Table* table, std::vector<std::pair<std::string, paradox::Field*>> fields,
              UnreadableHandler unreadable = {})
      : table_(table), fields_(std::move(fields)), unreadable_(std::move(unreadable)) {}
  // None for an optional field the table lacks; raises for a name never bound.
  paradox::Field* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The field; raises when the table lacks it.
  paradox::Field& operator[](std::string_view name) const;
  // Text of the field ("" for NULL or a missing optional field).
  std::string Text(std::string_view name) const;
  // Text of the field; none for NULL or a missing optional field.
  std::optional<std::string> TextOrNull(std::string_view name) const;
  int64_t Int(std::string_view name) const;
  // Date, time or timestamp; none for NULL or a missing optional field.
  std::optional<TDateTime> DateTime(std::string_view name) const;
  bool IsNull(std::string_view name) const;

 private:
  // Reads a value of `field`; an unreadable one is reported and gives none.
  template <class Read>
  auto Readable(const paradox::Field& field, Read read) const -> std::optional<decltype(read())>;

  paradox::Table* table_ = nullptr;
  std::vector<std::pair<std::string, paradox::Field*>> fields_;
  UnreadableHandler unreadable_;
};

// A source table with its bound fields.
struct SourceTable {
  std::unique_ptr<paradox::Table> table;
  BoundFields fields;
  paradox::Table* operator->() const { return table.get(); }
};

struct PartTwoState;
struct PartTwoStateDeleter {
  void operator()(PartTwoState* state) const;
};

class TdmMailImport {
 public:
  explicit TdmMailImport(MailImportSecrets secrets = {});
  ~TdmMailImport();
  TdmMailImport(const TdmMailImport&) = delete;
  TdmMailImport& operator=(const TdmMailImport&) = delete;

  // ---- published settings
  // The link log of unresolved e-mail references ("Log.txt").
  std::filesystem::path LogfileName;
  // Raised while the link log is checked, so that a second check on the
  // same module does nothing (link_log_check.h).
  std::atomic<int> BusyCount{0};
  const TPdxConnectionProp& PdxConnectionProp() const { return *pdx_; }
  const TFbdConnectionProp& FbdConnectionProp() const { return *fbd_; }
  // Writing a settings object copies its values and applies them.
  void SetPdxConnectionProp(const TPdxConnectionProp& value);
  void SetFbdConnectionProp(const TFbdConnectionProp& value);
  // The module's own objects, for BeginUpdate ... EndUpdate and ApplyConnection.
  TPdxConnectionProp& Pdx() { return *pdx_; }
  TFbdConnectionProp& Fbd() { return *fbd_; }
  void ApplyConnection(TConnectionProp& settings);

  TLinkList LnkUserImport;                  // old user number -> BENUTZER.LFDNR
  TLinkList LnkUserImport2{true};           // old abbreviation -> BENUTZER.LFDNR (case-sensitive)
  TLinkList LnkContacts;                    // old contact number -> KONTAKTE.LFDNR
  // Copies the given list; none empties the property's list.
  void SetLnkUserImport(const TLinkList* list);
  void SetLnkUserImport2(const TLinkList* list);
  // Takes the given list over (the invoicing run has no more use for it);
  // none empties the property's list.
  void SetLnkContacts(std::unique_ptr<TLinkList> list);

  int ImportMode = 16;
  bool IgnoreTree = false, IgnoreAccounts = false, IgnoreMailRules = false, IgnoreMails = false,
       IgnoreBPlates = false, IgnoreSalut = false, IgnoreTask = false;
  bool ImportMailArchive = false;
  // "&Beschleunigung durch Speichercache": lookups kept in memory for the run
  // instead of asked of the database each time.
  bool UseCache = true;
  // Old tables scanned in their own order are read ahead on a second thread.
  bool ReadAhead = true;

  TImportProgress OnProgress;
  TImportProgress OnMaxProgress;
  TImportKeyProgress OnKeyProgress;

  // Where rows and references that do not arrive are reported (not owned; may be none).
  void SetLogs(RunLogs* logs);
  RunLogs* Logs() const { return logs_; }

  // ---- operations
  void RunImport();
  int CountRows(const std::string& table);
  bool TableIsEmpty(const std::string& table) { return CountRows(table) == 0; }
  // `upperName` is the table's name in upper case.
  bool TableExists(const std::string& upperName);
  // kind 0: a statement on the target; kind 1 is the old mail data directory,
  // whose only query the folder step runs itself; other kinds do nothing.
  void ExecImportSQL(int kind, const std::string& sql);
  std::unique_ptr<TRQDBQuery> CreateImportQuery(const std::string& sql = {});
  void IncCounter(TImportCounter counter);
  void ResetCounters();
  int Counter(TImportCounter counter) const { return counters_[static_cast<size_t>(counter)]; }

  // Binds `fields` of an open table; a field that is not optional must exist.
  BoundFields AssignFields(paradox::Table& table, std::initializer_list<FieldSpec> fields);
  BoundFields AssignFields(paradox::Table& table, const std::vector<FieldSpec>& fields);
  // Opens an old table; the error names the file.
  std::unique_ptr<paradox::Table> OpenSource(const std::string& dir, const std::string& file);
  SourceTable OpenSource(const std::string& dir, const std::string& file, const std::vector<FieldSpec>& fields);
  // True when the old table's file exists in dir (name compared without case).
  static bool SourceExists(const std::string& dir, const std::string& file);

  // ---- row loops
  // Pending rows of a target table (its layout only; nothing is fetched).
  std::unique_ptr<TRQClientDataSet> OpenAppend(const std::string& table);
  // Appends a row and gives it a new LFDNR; returns the key.
  int AppendRow(TRQClientDataSet& ds);
  // Posts the row, counts it and raises OnProgress; every 250 rows of the
  // counter the pending rows are written (and a step transaction committed).
  void PostRow(TRQClientDataSet& ds, TImportCounter counter);
  // Writes the pending rows (refused ones go to the logs).
  void FlushRows(TRQClientDataSet& ds);

  // ---- commits
  // A step that writes row by row besides its pending rows (links, reference
  // updates) runs in one transaction of the module's connection: without it
  // every such statement would commit on its own, and on a target with
  // forced writes every commit waits for the disk. The transaction is
  // committed at the step's flush points (CommitPoint), at its end (Commit)
  // and, while an error or a stop passes through, by the destructor, so that
  // everything written before the error stays in the target as it would have
  // one statement at a time. Pending rows not yet flushed are not written,
  // as without the transaction. Outside such a step CommitPoint does nothing.
  class StepTransaction {
   public:
    explicit StepTransaction(TdmMailImport& module);
    ~StepTransaction();
    StepTransaction(const StepTransaction&) = delete;
    StepTransaction& operator=(const StepTransaction&) = delete;
    // Commits what the step wrote and ends the transaction.
    void Commit();

   private:
    TdmMailImport& module_;
    bool owned_;  // false inside another step's transaction
  };
  // Commits what was written since the last commit and goes on in a new
  // transaction; nothing written, nothing committed.
  void CommitPoint();
  int NextLfdnr() { return genLfdNr.NextValue(); }

  // Raises OnKeyProgress; the key is also named in the logs' lines.
  void KeyProgress(const std::string& key);
  // The key the logs' lines name from now on, without a progress event: a
  // row's values read before the row is announced (its filters) are named
  // under its own key, not the previous row's.
  void NoteRowKey(const std::string& key) { lastKey_ = key; }
  const std::string& LastKey() const { return lastKey_; }
  void MaxProgress(TImportCounter counter, int64_t total);

  // ---- steps (Part order in RunImport)
  bool ImportUsers();
  void ImportRights(int userKey, bool checkExisting);
  void ImportFolders();
  void ImportAccounts();
  bool AccountExists(const std::string& name);
  void ImportMailRules();
  void ImportTasks();
  void ImportMails();
  void ImportBoilerplates();
  void ImportSalutations();

  // ---- folders
  void PrepareSystemFolders();
  int FindOrCreateFolder(const std::string& name, int userKey, bool create, int parentKey);
  int ResolveFolder(const std::string& path, int userKey, bool create);

  // ---- shared state
  TLinkList AccountMap;  // account name -> MAILKONTEN.LFDNR
  TLinkList TaskMap;     // old task number -> EVENTDETAILS.LFDNR
  IosPkLinker& Linker() { return *linker_; }
  TRQDBIBOProvider& IBOProvider() { return provider_; }
  TSQLGenerator genLfdNr;
  TDateTime ImportTime = 0;
  PartTwoState& PartTwo();

  // Reports through the logs when they are set.
  void ReportDiscarded(const std::string& table, const std::string& key, const std::string& reason);
  void ReportUnresolved(const std::string& table, const std::string& key, const std::string& field,
                        const std::string& value);

 private:
  void CloseStepQueries();
  // The folders of every imported user's old mail rows (first `tables` mail tables).
  void ResolveUserFolders(int tables);

  MailImportSecrets secrets_;
  TRQDBIBOProvider provider_;
  std::unique_ptr<TPdxConnectionProp> pdx_;
  std::unique_ptr<TFbdConnectionProp> fbd_;
  std::unique_ptr<IosPkLinker> linker_;
  std::array<int, kImportCounterCount> counters_{};
  RunLogs* logs_ = nullptr;
  std::string lastKey_;

  // Made on first use by the steps of this file family.
  std::unique_ptr<TRQClientDataSet> qryUserRights_;
  bool rightsLoaded_ = false;
  std::vector<std::pair<int, int>> existingRights_;  // (IDENT, BENUTZERLFDNR), sorted
  bool accountsLoaded_ = false;
  std::vector<std::pair<std::string, int>> existingAccounts_;  // (KONTONAME, LFDNR) in name order
  std::unique_ptr<TRQDBQuery> qryMailTree_;
  std::unique_ptr<TRQDBQuery> qryMailTreeInsert_;
  // Folders looked up or made by this run, by parent, user and upper-case
  // name: every e-mail names its folder, and the answer does not change
  // while the run is the only one making folders.
  std::map<std::tuple<int, int, std::string>, int> folderKeys_;
  // The keys of the pending rows, drawn from GEN_LFDNR in blocks.
  std::unique_ptr<TBlockGenerator> rowKeys_;
  std::unique_ptr<PartTwoState, PartTwoStateDeleter> partTwo_;
};

// The old mail tables in the order the folder and e-mail steps read them
// (types 0 to 4); the last two are the archives.
inline const char* const kMailTableFiles[] = {"MailGesendet.DB", "MailAusgang.DB", "MailEingang.DB",
                                              "MailGesendetArchiv.DB", "MailEingangArchiv.DB"};
// The text of the old product's row that only carries its number counter.
extern const char* const kCounterRowFolder;

}  // namespace nv
