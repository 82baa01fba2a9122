#pragma once
// The invoicing migration: the framework the table imports share (lookups,
// caches, key generators, counters, table access, field copying) and the
// steps themselves, one file per step family. It is the engine behind page 3
// and the command line; it knows no widgets and reaches the user through
// ImportUi and the message-box family.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/block_generator.h"
#include "db/generator.h"
#include "db/provider.h"
#include "db/query.h"
#include "import_common/pair_set.h"
#include "import_invoicing/import_ui.h"
#include "import_invoicing/link_list.h"
#include "import_invoicing/number_cache.h"
#include "paradox/table.h"
#include "platform/error.h"

namespace nv {

class RunLogs;
class TRQClientDataSet;

struct ImportSettings {
  int importMode = 17;                   // 1 invoicing, 16 mail, 17 both
  std::filesystem::path dataDir;         // the old data directory (local, mapped)
  std::filesystem::path mailDataDir;     // the old mail data directory
  std::filesystem::path formDir;         // print forms; empty: none
  bool useCache = true;                  // "&Beschleunigung durch Speichercache"
  // Old tables scanned in their own order are read ahead on a second thread
  // (paradox::Table::SetReadAhead); off: the run reads on one thread.
  bool readAhead = true;
  // Rows are written in one transaction instead of one commit per written
  // row. It is committed at every kFlushPointsPerCommit-th flush point (the
  // user interface handles its events every 100 records or so) that follows
  // a write, at the end of every run and before an error or a stop is
  // reported: what was written before an error still stays, and on a
  // database with forced writes, where every commit waits for the pages it
  // wrote, the run is several times faster.
  bool commitInBatches = true;
  // Answers given in advance (the command line's --delete-addresses and
  // --delete-orders). An explicit "no" is honoured also where the window
  // deletes without asking (6 addresses or 10 orders or fewer); none: the
  // window's behaviour.
  std::optional<bool> deleteAddresses;
  std::optional<bool> deleteOrders;
};

// The run was asked to stop from outside (a signal): it ends at the next
// record as an error would, and what was written stays.
class EImportStopped : public Error {
 public:
  EImportStopped() : Error("Der Import wurde abgebrochen.") {}
};

class InvoicingImport {
 public:
  InvoicingImport(TRQDBProvider& provider, ImportUi& ui, ImportSettings settings);
  ~InvoicingImport();

  const ImportSettings& Settings() const { return settings_; }
  ImportSettings& MutableSettings() { return settings_; }
  TRQDBProvider& Provider() { return provider_; }
  ImportUi& Ui() { return ui_; }

  // The run's logs: refused rows, cut texts, discarded rows, unresolved
  // references, warnings and the counts of the summary. The run's owner
  // creates them before anything is written and sets them here; the
  // provider's refused rows go there too. A run without logs would lose
  // values without a word, so Logs() raises when none are set.
  void SetLogs(RunLogs& logs);
  RunLogs& Logs();
  bool HasLogs() const { return logs_ != nullptr; }

  // ---- run state (page 3)
  std::string ActiveProcedure;
  bool AddressesDeleted = false;
  std::unique_ptr<TLinkList> ContactLinks;
  // Tells what is deleted without a question (the command line prints it).
  std::function<void(const std::string& utf8)> Notice;
  // Writes "KeyValue: %s" lines when the debug log is switched on.
  std::function<void(const std::string& line)> DebugLog;
  // Asked at every record and every flush; true raises EImportStopped there.
  std::function<bool()> StopRequested;
  const std::string& KeyValue() const { return keyValue_; }
  // The key the logs name: the record being written (a group's name while
  // the group is made), else the key shown.
  const std::string& LogKey() const { return logKey_.empty() ? keyValue_ : logKey_; }
  // Names `key` in the logs while it lives.
  class LogKeyScope {
   public:
    LogKeyScope(InvoicingImport& imp, std::string key) : imp_(imp), previous_(std::move(imp.logKey_)) {
      imp_.logKey_ = std::move(key);
    }
    ~LogKeyScope() { imp_.logKey_ = std::move(previous_); }
    LogKeyScope(const LogKeyScope&) = delete;
    LogKeyScope& operator=(const LogKeyScope&) = delete;

   private:
    InvoicingImport& imp_;
    std::string previous_;
  };
  // Shows the current key (empty clears it); a requested stop raises here.
  void ImportKeyProgress(const std::string& key);
  // Clears the key shown, also after a stop (the run's clean-up).
  void ClearKeyProgress();

  // ---- generators: GEN_LFDNR draws every new key (in blocks, one server
  // call per hundred keys); the others only carry the old number ranges over.
  TBlockGenerator sgenLfdnr;
  TSQLGenerator sgenKunnr, sgenLfrnr, sgenMabnr, sgenArtnr, sgenAtrANNr, sgenAtrABNr, sgenAtrLSNr,
      sgenAtrRGNr, sgenAtrRBNr, sgenAtrGSNr, sgenBstBANr, sgenBstBENr, sgenBstWENr, sgenBstSTNr, sgenBstSONr;

  // ---- lookups and caches (one run)
  void PrepareLookups();
  void ReleaseLookups();
  bool LookupsPrepared() const { return static_cast<bool>(qryArtikel_); }
  int NrWidth() const { return nrWidth_; }
  int ArtikelNrWidth() const { return artikelNrWidth_; }
  int AuftragNrWidth() const { return auftragNrWidth_; }

  static std::string AlignNumber(const std::string& key, int width);
  // Cache first, then the prepared statement; 0 when not found. A key longer
  // than the column it is compared with cannot be stored there: 0 without
  // asking the database.
  int LookupLfdnr(const std::string& key, TRQDBQuery& query, NumberCache* cache, int width);
  int ArtikelLfdnr(const std::string& nr);
  int AuftragLfdnr(const std::string& nr);
  int BestellungLfdnr(const std::string& nr);
  int KundeLfdnr(const std::string& nr);
  int LieferantLfdnr(const std::string& nr);
  int MitarbeiterLfdnr(const std::string& nr);
  int GruppeLfdnr(const std::string& name);
  // A group name as GRUPPEN.KURZBEZ stores it (cut to the column).
  std::string StoredGroupName(const std::string& name) const;
  // Whether GRZUORD holds the pair. While a step writes group assignments
  // (between BeginGroupAssignments and EndGroupAssignments) its rows wait in
  // the step's dataset and go in blocks; the answer is the same as if each
  // had been written at once: a pending pair is written first, and with the
  // caches on the pairs come from memory (the target's pairs read at the
  // step's start and those written since).
  bool GrZuordExists(int kundenLfdnr, int gruppeLfdnr);
  // `target`: the step's GRZUORD dataset; `checked`: whether the step asks
  // GrZuordExists at all.
  void BeginGroupAssignments(TRQClientDataSet& target, bool checked);
  // The row just posted to the step's dataset.
  void AddGroupAssignment(int kundenLfdnr, int gruppeLfdnr);
  // Writes the pending group assignments.
  void ApplyGroupAssignments();
  // Writes what is pending and forgets the dataset.
  void EndGroupAssignments();
  // Forgets the dataset without writing.
  void DropGroupAssignments();
  // Writes the rows posted so far, without raising, and forgets the dataset
  // (an error or a stop leaves the step).
  void AbandonGroupAssignments();
  // Writes the rows posted to `datasets` when an error or a stop leaves a
  // step before its flush point: they are written as they would have been one
  // at a time (a row still being filled is not), and an error while writing
  // them is dropped, so that the one that left the step is the one reported.
  static void WritePostedRows(std::initializer_list<TRQClientDataSet*> datasets) noexcept;
  // Runs a prepared check with its parameters by position: true when it
  // returns a row. The query is closed again.
  static bool RowExists(TRQDBQuery& check, std::initializer_list<Value> params);
  bool KunLiefExists(int kundenLfdnr, int zweitLfdnr);

  TRQDBQuery& CustomerLookup() { return *qryKunde_; }
  TRQDBQuery& EmployeeLookup() { return *qryMitarbeiter_; }
  TRQDBQuery& SupplierLookup() { return *qryLieferant_; }
  TRQDBQuery& AdressenRow() { return *qryAdressenRow_; }
  TRQDBQuery& ArtikelRow() { return *qryArtikelRow_; }
  TRQDBQuery& AuftragRow() { return *qryAuftragRow_; }

  enum class CacheKind { Articles, Orders, PurchaseOrders, Customers, Employees, Suppliers, Groups, Count };
  // None when the caches are switched off.
  NumberCache* Cache(CacheKind kind);

  // ---- writing and helpers
  void AppendWithLfdnr(DataSet& ds);
  int CountRecords(const std::string& table);
  void ExecuteSQL(const std::vector<std::string>& statements);
  // Rows the statements of ExecuteSQL deleted, per table.
  const std::map<std::string, int64_t>& DeletedRows() const { return deletedRows_; }
  std::unique_ptr<TRQClientDataSet> OpenAppendTable(const std::string& table);
  std::unique_ptr<TRQClientDataSet> OpenTargetTable(const std::string& table);
  std::unique_ptr<TRQClientDataSet> OpenTargetQuery(const std::string& sql);
  std::unique_ptr<paradox::Table> OpenTable(const std::filesystem::path& dir, const std::string& file);
  void ReopenTable(std::unique_ptr<paradox::Table>& table, const std::filesystem::path& dir,
                   const std::string& file);
  // Copies every source field into the target column of the same name.
  // True when some source field could not be read. A date it leaves out is
  // named in the warning log, except in `setByStep`: date columns the step
  // sets itself afterwards from the same old field, where nothing is lost.
  bool CopyFields(paradox::Table& source, DataSet& target, std::initializer_list<const char*> setByStep = {});
  // A field the step reads itself: its value, or NULL (nothing) when it
  // cannot be read; such a value is named in the warning log and counted,
  // and the record goes on without it.
  Value ReadValue(const paradox::Table& source, const paradox::Field& field, FieldType target = FieldType::String);
  // The same for a field's text and number: what an empty field gives ("",
  // 0) when it cannot be read, so that the target looks as it would for an
  // empty field.
  std::string ReadText(const paradox::Table& source, const paradox::Field& field);
  double ReadFloat(const paradox::Table& source, const paradox::Field& field);
  // `copiedToo`: CopyFields copies the same field of the same record and
  // names it there, so it is named once.
  std::optional<TDateTime> ReadDateTime(const paradox::Table& source, const paradox::Field& field,
                                        bool copiedToo = false);
  void NameUnreadable(const paradox::Table& source, const paradox::Field& field, const std::string& reason);

  // ---- counters
  void StartCounter(std::optional<Panel> panel, std::optional<Panel> totalPanel, int64_t total);
  void StepCounter(std::optional<Panel> panel = std::nullopt);
  void ShowPassLabel(PassLabel label) { ui_.ShowPassLabel(label); }
  // Commits what was written since the last flush point, then keeps the
  // window responsive.
  void ProcessMessages();
  // Keeps the window responsive without a commit (a commit waits for the
  // disk where the database forces its writes).
  void KeepResponsive();

  // The run's write transaction (see ImportSettings::commitInBatches).
  // CommitBatch is the flush point's commit: taken at every
  // kFlushPointsPerCommit-th flush point with something written since the
  // last commit. EndBatch commits whatever was written.
  static constexpr int kFlushPointsPerCommit = 10;
  void BeginBatch();
  void CommitBatch();
  void EndBatch();

  // What each counter line counted, for the command line's summary.
  struct CounterStat {
    Panel panel;
    int64_t total = -1;  // -1: the line shows no total
    int64_t processed = 0;
    double seconds = 0;
  };
  const std::vector<CounterStat>& Statistics() const { return stats_; }

  // ---- steps (each names itself in ActiveProcedure and decides from the mode)
  void ImportKunLfrMab();
  void ImportKunGrZuord();
  void ImportKontakte();
  void ImportKunLief();
  void ImportArtikelGruppen();
  void ImportArtikel();
  void ImportArtstlst();
  void ImportAuftraege();
  void ImportArtikelBestellung();
  void ImportOP();
  void ImportUmsatz();
  void ImportFibu();
  void ImportStSatz();
  void ImportFormulare();
  void ImportSetup();

 private:
  struct AddressKind;
  void ImportAddressTable(paradox::Table& table, const AddressKind& kind, struct AddressStepState& st);
  void WritePendingContacts(struct AddressStepState& st);
  void ImportContactPersons(paradox::Table& ansprech, const std::string& art, const std::string& nr, int key,
                            struct AddressStepState& st);
  void AssignGroups(const std::string& list, int key, struct AddressStepState& st);
  void DiscardDependents(paradox::Table& ansprech, const std::string& art, const std::string& nr,
                         const std::string& groups);
  std::pair<bool, int> EnsureGroup(const std::string& name, paradox::Table& gruppen, TRQClientDataSet& target);
  struct DocumentKind;
  void ImportDocuments(const DocumentKind& kind, paradox::Table& headers, paradox::Table& positions,
                       struct DocumentStepState& st);
  struct LedgerKind;
  void ImportLedgerKind(const LedgerKind& kind, paradox::Table& source, TRQClientDataSet& target, int64_t& count);
  void ImportBookkeepingTable(const char* file, const char* table, Panel panel, Panel totalPanel);

  TRQDBProvider& provider_;
  ImportUi& ui_;
  ImportSettings settings_;
  RunLogs* logs_ = nullptr;
  int flushPointsSinceCommit_ = 0;  // with something written
  std::string keyValue_;
  std::string logKey_;

  std::unique_ptr<TRQDBQuery> qryArtikel_, qryAuftrag_, qryBestellung_, qryKunde_, qryMitarbeiter_, qryLieferant_;
  std::unique_ptr<TRQDBQuery> qryAdressenRow_, qryArtikelRow_, qryAuftragRow_;
  std::unique_ptr<TRQDBQuery> qryGruppe_, qryGrZuord_, qryKunLief_;
  TRQClientDataSet* grZuordTarget_ = nullptr;
  std::vector<std::pair<int, int>> grZuordPending_;
  PairSet grZuordPairs_;
  bool grZuordInMemory_ = false;
  int nrWidth_ = 8, artikelNrWidth_ = 20, auftragNrWidth_ = 12, kurzBezWidth_ = 0;
  std::array<std::unique_ptr<NumberCache>, static_cast<size_t>(CacheKind::Count)> caches_;

  // CopyFields' pairs of source field and target column, found by name once
  // per source/target pair instead of once per record.
  struct CopyPair {
    paradox::Field* source;
    DataField* target;  // none: the target has no such column
    int targetIndex;
    std::string sourceName, targetName;
  };
  struct CopyPlan {
    const paradox::Table* source = nullptr;
    const DataSet* target = nullptr;
    int sourceFields = 0, targetFields = 0;
    std::vector<CopyPair> pairs;
  };
  std::vector<CopyPlan> copyPlans_;
  const CopyPlan& CopyPlanFor(paradox::Table& source, DataSet& target);

  CounterStat& StatFor(Panel panel);
  std::optional<Panel> currentPanel_;
  int64_t currentCount_ = 0;
  std::vector<CounterStat> stats_;
  std::map<std::string, int64_t> deletedRows_;
  void TickInto(CounterStat* s);
  std::chrono::steady_clock::time_point lastTick_{};
  bool ticking_ = false;
};

// "1.234" for 1234, as the counters show numbers.
std::string WithThousands(int64_t n);
// Trims blanks, control characters and the non-breaking space (160).
std::string TrimNumber(const std::string& s);

}  // namespace nv
