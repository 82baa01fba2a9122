#pragma once
// TfrmImport: the wizard's main window with its three pages. The state and
// every rule live in WizardState; this window lays out the controls, shows
// what the state computes and hands the user's input back to it.
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "import_mail/mail_hand_over.h"
#include "wizard/wizard_state.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace nv {

class RunReporter;

class IniFile;
class TosHtmlLabel;
class TosLogfile;
class TRQDBDBXProvider;
class TargetConnection;
struct WizardSession;
class InvoicingImport;
class ImportRun;
class PageThreeUi;
class RunLogs;

struct MigrationReportData;

// The box after "Vorab prüfen": the verdict, the findings per severity and
// where the page is (UTF-8 markup).
std::string PreflightBoxText(const MigrationReportData& report, const std::filesystem::path& page);

class TfrmImport : public QWidget {
  Q_OBJECT
 public:
  // `session` outlives the window.
  explicit TfrmImport(WizardSession& session, QWidget* parent = nullptr);
  ~TfrmImport() override;

  WizardState& State() { return *state_; }
  // The mail import's log when the settings ask for it ("DebugPkImport"), else empty.
  const std::string& PkLogFileName() const { return pkLogFileName_; }
  // The link log Ctrl+Alt+L checks: the one the runs of this session write
  // (in the log folder), or "PkImport.log" when the settings ask for it.
  std::filesystem::path LinkLogFile() const;
  // The debug log when the settings ask for it ("Debug"), else null.
  TosLogfile* DebugLog() const { return debugLog_.get(); }

  // Pages and controls, by the names the system gives them (tests use them).
  QStackedWidget* pctMain = nullptr;
  QWidget* tshNKPKImportStart = nullptr;
  QWidget* tshAuswahl = nullptr;
  QWidget* tshImportKassero = nullptr;

  TosHtmlLabel* lblTopInfo = nullptr;
  QGroupBox* gbxImport = nullptr;
  QCheckBox* cbxPkImport = nullptr;
  QCheckBox* cbxNKImport = nullptr;
  QLabel* lblTKImportinfo = nullptr;
  QFrame* panFirstHint = nullptr;
  TosHtmlLabel* lblFirstHint = nullptr;
  QPushButton* btnNext01 = nullptr;
  QPushButton* btnClose01 = nullptr;

  QLabel* lblDirChoice = nullptr;
  QGroupBox* gbxPaths = nullptr;
  QGroupBox* gbxZiel = nullptr;
  QLabel *lblDataPath = nullptr, *lblMailDataPath = nullptr, *lblUserPath = nullptr, *lblFormPath = nullptr;
  QLabel *lblDBServer = nullptr, *lblDBName = nullptr;
  QComboBox *edtDataPath = nullptr, *edtMailDataPath = nullptr, *edtUserPath = nullptr, *edtFormPath = nullptr;
  QComboBox *edtDBServer = nullptr, *edtDBName = nullptr;
  QToolButton *btnDataPath = nullptr, *btnMailDataPath = nullptr, *btnUserPath = nullptr, *btnFormPath = nullptr;
  QToolButton* btnDBName = nullptr;
  QFrame* panImportHint = nullptr;
  TosHtmlLabel* lblImportHint = nullptr;
  QPushButton *btnBack02 = nullptr, *btnNext02 = nullptr, *btnClose02 = nullptr;
  // "Vorab prüfen": the pre-flight check, shown while the locations pass the checks.
  QLabel* lblPreflight = nullptr;

  QFrame* sbxHeader = nullptr;
  TosHtmlLabel* lblHeader1 = nullptr;
  TosHtmlLabel* lblHeader2 = nullptr;
  QFrame* panKeyProgress = nullptr;
  QLabel* lblSchluesselwert = nullptr;
  QLabel* lblKeyValue = nullptr;
  QCheckBox* cbxCache = nullptr;
  QToolButton* btnCheckPKLog = nullptr;
  QToolButton* btn2 = nullptr;
  QPushButton *btnBack03 = nullptr, *btnImport = nullptr, *btnClose03 = nullptr;
  // "Bericht anzeigen": the last run's migration report, shown once there is one.
  QLabel* lblShowReport = nullptr;

  // A counter panel of page 3 by its name ("panKun", "panKunAnz", ...).
  QLabel* CounterPanel(const QString& name) const;

  // The handlers of the system, callable by tests.
  void cbxPkImportClick();
  void btnNext01Click();
  void btnNext02Click();
  void btnBack03Click();
  void btnClose03Click();
  void btnImportClick();
  // The short run of the last four invoicing steps (btn2).
  void btn2Click();
  // Shift+Alt+Ctrl+S on page 3: the bill-of-materials import alone.
  void RunBillOfMaterialsShortcut();
  // True while a run is on the stack.
  bool Running() const;
  void btnDataPathClick() { BrowseFolder(edtDataPath); }
  void btnMailDataPathClick() { BrowseFolder(edtMailDataPath); }
  void btnUserPathClick() { BrowseFolder(edtUserPath); }
  void btnFormPathClick() { BrowseFolder(edtFormPath); }
  void btnDBNameClick();
  // Runs the pre-flight check on page 2's input and opens its page; returns
  // the page's path (empty when the locations did not pass the checks).
  std::filesystem::path lblPreflightClick();
  // The page of the last check, opened again by the link beside "Vorab prüfen".
  const std::filesystem::path& LastPreflightReport() const { return lastPreflightReport_; }
  // Shows or hides "Vorab prüfen" for the current texts of page 2.
  void UpdatePreflightLink();
  // The last run's report, empty before the first run.
  const std::filesystem::path& LastReport() const { return lastReport_; }
  // Opens files with the desktop's application (tests replace it).
  std::function<void(const std::filesystem::path&)> OpenFile;
  void ImportKeyProgress(const std::string& keyValue);

  // The combo of a location field.
  QComboBox* LocationBox(LocationField field) const;

  // A signal asked the program to end: a run stops at its next record (what
  // it wrote stays), then the window closes; without a run it closes now.
  void EndOnStopRequest();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPageStart();
  void BuildPageLocations();
  void BuildPageImport();
  void NameControls();
  QPushButton* AddButton(QWidget* page, const char* caption, int left, int width);
  void FormCreate();
  void LoadSettings();
  void LayoutLocationsForMode();
  void ShowLocations();
  void TakeLocations();
  void ShowHistories();
  void BrowseFolder(QComboBox* box);
  // Runs a handler; an error that escapes it is shown, never thrown into Qt.
  template <typename F>
  void Guarded(F&& handler);

  WizardSession& session_;
  std::unique_ptr<TRQDBDBXProvider> dbxProvider_;
  std::unique_ptr<TargetConnection> connection_;
  std::unique_ptr<WizardState> state_;
  std::unique_ptr<TosLogfile> debugLog_;
  // One run's engine; made when a run starts, kept for the counters.
  void PrepareRun();
  std::unique_ptr<PageThreeUi> pageThreeUi_;
  std::unique_ptr<RunLogs> logs_;
  std::unique_ptr<InvoicingImport> engine_;
  std::unique_ptr<ImportRun> run_;
  std::unique_ptr<RunReporter> reporter_;
  std::vector<MailCounterLine> mailLines_;
  std::filesystem::path lastReport_;
  std::filesystem::path lastPreflightReport_;
  void ShowPreflightLinks();
  // Runs one kind of run with its migration report.
  template <typename F>
  void RunWithReport(F&& run);
  // After a run that failed: asks whether to put the backup made before it
  // back over the target (default no), and does so.
  void OfferRestore(const std::filesystem::path& backup);
  bool closeAfterRun_ = false;
  void CloseIfAsked();
  std::string pkLogFileName_;
};

}  // namespace nv
