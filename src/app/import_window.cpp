#include "app/import_window.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include "app/qt_text.h"
#include "app/check_pk_log_action.h"
#include "import_common/migration_report.h"
#include "preflight/wizard_preflight.h"
#include "import_invoicing/run_reporter.h"
#include "app/widgets/exception_manager.h"
#include "app/widgets/html_label.h"
#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/ini_file.h"
#include "platform/program_version.h"
#include "support/logfile.h"
#include "support/msg_box.h"
#include "wizard/import_mode.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_texts.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "app/page_three_ui.h"
#include "db/diagnosys.h"
#include "db/provider.h"
#include "import_common/run_logs.h"
#include "import_common/target_backup.h"
#include "import_invoicing/import_run.h"
#include "import_mail/mail_hand_over.h"
#include "platform/stop_signals.h"
#include "platform/windows_paths.h"
#include "support/markup.h"
#include "wizard/dbx_target_connection.h"

#include <algorithm>
#include <cstdio>

namespace nv {
namespace {

// Geometry of the pages (pixels). All pages share the window, which is
// fitted to the close button of page 1.
constexpr int kButtonTop = 505, kButtonHeight = 25, kButtonWidth = 80;
constexpr int kCloseLeft = 605;
constexpr int kPageMargin = 15, kPanelWidth = 670;
// Page 2 rows: label, combo and browse button.
constexpr int kRowLabelLeft = 12, kRowLabelWidth = 104, kComboLeft = 120, kComboWidth = 505, kComboHeight = 24;
constexpr int kBrowseLeft = 630, kBrowseWidth = 26;

QColor InfoTipColor(const QWidget* w) { return w->palette().color(QPalette::ToolTipBase); }

QFrame* MakeInfoPanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QFrame(parent);
  panel->setGeometry(geometry);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, InfoTipColor(panel));
  panel->setPalette(pal);
  return panel;
}

TosHtmlLabel* MakeMarkupLabel(QWidget* parent, const char* name, int left, int top) {
  auto* label = new TosHtmlLabel(parent);
  label->setObjectName(name);
  label->move(left, top);
  label->setAutoSize(true);
  return label;
}

struct CounterLine {
  const char* caption;
  const char* processed;
  const char* total;  // nullptr: no total panel
  const char* pass;   // nullptr: no pass label
};

// One line per migrated table: left column, then right column.
constexpr CounterLine kLeftCounters[] = {
    {"Kunden", "panKun", "panKunAnz", "lblKunPass"},
    {"Gruppen", "panGrp", nullptr, nullptr},
    {"Gr.-Zuordnungen", "panGrZuord", nullptr, "lblGrZuordPass"},
    {"Ansprechpartner", "panAP", "panAPAnz", nullptr},
    {"Lieferanten", "panLfr", "panLfrAnz", nullptr},
    {"Mitarbeiter", "panMab", "panMabAnz", nullptr},
    {"Kontakte", "panKon", "panKonAnz", nullptr},
    {"Artikel", "panArt", "panArtAnz", "lblArtPass"},
    {"Artikelgruppen", "panArtgrp", "panArtGrpAnz", nullptr},
    {"Artikelpreise", "panArtPreis", "panArtPreisAnz", nullptr},
    {"Stückliste", "panArtstlst", "panArtstlstAnz", nullptr},
    {"Aufträge", "panAtr", "panAtrAnz", "lblAtrPass"},
    {"Auftragspositionen", "panAtrpos", "panAtrposAnz", nullptr},
    {"Offene Posten Kd.", "panOPAtr", "panOPAtrAnz", nullptr},
    {"Bestellungen", "panBst", "panBstAnz", "lblBstPass"},
    {"Bestellpositionen", "panBstpos", "panBstposAnz", nullptr},
    {"Offene Posten Lfr.", "panOPBst", "panOPBstAnz", nullptr},
    {"Lieferadressen", "panKunLief", "panKunliefAnz", nullptr},
};
constexpr CounterLine kRightCounters[] = {
    {"Mahnparameter", "panMahnpar", "panMahnparAnz", nullptr},
    {"Zahlungen Kunden", "panKunZahl", "panKunZahlAnz", nullptr},
    {"Zahlungen Lieferanten", "panLfrZahl", "panLfrZahlAnz", nullptr},
    {"Fibu", "panFibu", "panFibuAnz", nullptr},
    {"Fibu-Archiv", "panFibuArchiv", "panFibuArchivAnz", nullptr},
    {"Steuersätze", "panStSatz", "panStSatzAnz", nullptr},
    {"Druckformulare", "panFormulare", "panFormulareAnz", nullptr},
    {"Einstellungen", "panSetup", "panSetupAnz", nullptr},
    {"PK-Benutzer", "panUser", "panUserTotal", nullptr},
    {"PK-Benutzerrechte", "panUserRights", nullptr, nullptr},
    {"Mailordner", "panMailFolder", nullptr, nullptr},
    {"Mailkonten", "panAccounts", "panAccountsTotal", nullptr},
    {"Mailregeln", "panMailRules", "panMailRulesTotal", nullptr},
    {"Aufgaben", "panTask", "panTaskTotal", nullptr},
    {"E-Mails", "panEMails", "panEMailsTotal", "lblEMail2ndRun"},
    {"Textbausteine", "panBoilerplates", "panBoilerplatesTotal", nullptr},
    {"Briefanrede", "panSalut", "panSalutTotal", nullptr},
};

// Where the parts of one counter column go. Measured from the page's font,
// so that no caption, heading or "2. Lauf" label touches its neighbour.
struct ColumnGeometry {
  int label, labelWidth, processed, total, pass, passWidth;
  int End() const { return pass + passWidth; }
};
constexpr int kCounterTop = 98, kCounterStep = 19, kCounterHeight = 17;
constexpr int kColumnGap = 14;

int PanelWidth(const QWidget* page) {
  QFont bold = page->font();
  bold.setBold(true);
  return std::max(page->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999")) + 12,
                  QFontMetrics(bold).horizontalAdvance(QStringLiteral("Bearbeitet")) + 6);
}

ColumnGeometry MeasureColumn(const QWidget* page, int left, const CounterLine* lines, size_t count) {
  const QFontMetrics fm = page->fontMetrics();
  QFont bold = page->font();
  bold.setBold(true);
  int labelWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Datenbank"));
  int passWidth = 0;
  for (size_t i = 0; i < count; ++i) {
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(QString::fromUtf8(lines[i].caption)));
    if (lines[i].pass) passWidth = std::max(passWidth, fm.horizontalAdvance(QStringLiteral("2. Lauf")));
  }
  labelWidth += 6;
  const int panel = PanelWidth(page);
  ColumnGeometry g;
  g.label = left;
  g.labelWidth = labelWidth;
  g.processed = left + labelWidth + 2;
  g.total = g.processed + panel + 6;
  g.pass = g.total + panel + 4;
  g.passWidth = passWidth + 6;
  // The heading "Gesamtanzahl" is wider than its panel: it runs on over
  // the pass column, which has no heading.
  const int heading = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Gesamtanzahl")) + 4;
  g.passWidth = std::max(g.passWidth, g.total + heading - g.pass);
  return g;
}

QLabel* MakeCounterPanel(QWidget* page, const char* name, int left, int top) {
  auto* panel = new QLabel(page);
  panel->setObjectName(name);
  panel->setGeometry(left, top, PanelWidth(page), kCounterHeight);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  panel->setIndent(3);
  return panel;
}

void BuildCounterColumn(QWidget* page, const ColumnGeometry& col, const CounterLine* lines, size_t count) {
  QFont bold = page->font();
  bold.setBold(true);
  const int panel = PanelWidth(page);
  const QFontMetrics bm(bold);
  struct Heading {
    const char* text;
    int left, width;
    Qt::Alignment align;
  } headings[] = {{"Datenbank", col.label, col.labelWidth, Qt::AlignLeft},
                  {"Bearbeitet", col.processed, panel - 3, Qt::AlignRight},
                  {"Gesamtanzahl", col.total, bm.horizontalAdvance(QStringLiteral("Gesamtanzahl")) + 4, Qt::AlignLeft}};
  for (const Heading& h : headings) {
    auto* label = new QLabel(QString::fromUtf8(h.text), page);
    label->setFont(bold);
    label->setGeometry(h.left, kCounterTop - 20, h.width, 16);
    label->setAlignment(h.align | Qt::AlignVCenter);
  }
  for (size_t i = 0; i < count; ++i) {
    const int top = kCounterTop + static_cast<int>(i) * kCounterStep;
    auto* caption = new QLabel(QString::fromUtf8(lines[i].caption), page);
    caption->setGeometry(col.label, top, col.labelWidth, kCounterHeight);
    MakeCounterPanel(page, lines[i].processed, col.processed, top);
    if (lines[i].total) MakeCounterPanel(page, lines[i].total, col.total, top);
    if (lines[i].pass) {
      auto* pass = new QLabel(QString::fromUtf8(std::string(lines[i].pass) == "lblEMail2ndRun" ? "2.Lauf" : "2. Lauf"),
                              page);
      pass->setObjectName(lines[i].pass);
      pass->setGeometry(col.pass + 2, top, col.passWidth - 2, kCounterHeight);
      pass->setVisible(false);
    }
  }
}

}  // namespace

TfrmImport::TfrmImport(WizardSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  dbxProvider_ = std::make_unique<TRQDBDBXProvider>();
  connection_ = std::make_unique<DbxTargetConnection>(*dbxProvider_);
  state_ = std::make_unique<WizardState>(session_.registry, session_.paths, *session_.environment, connection_.get());
  state_->SetOverrides(session_.options);
  // The database layer's trace goes to the log folder; when it cannot be
  // made, the window says so in a message box.
  TDiagnosys::Instance().SetLogFolder(session_.logFolder);
  TDiagnosys::Instance().SetProgram(session_.environment->ExecutableFile().filename().string(), BuildDateText(),
                                    Cp1252ToUtf8(session_.environment->ComputerName()));
  TDiagnosys::Instance().SetMessageHandler([](const std::string& message) { MsgBox(message, MB_OK); });

  // A system menu, a minimise box and a close box; no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  pctMain = new QStackedWidget(this);
  tshNKPKImportStart = new QWidget;
  tshAuswahl = new QWidget;
  tshImportKassero = new QWidget;
  for (QWidget* page : {tshNKPKImportStart, tshAuswahl, tshImportKassero}) pctMain->addWidget(page);
  tshNKPKImportStart->setObjectName("tshNKPKImportStart");
  tshAuswahl->setObjectName("tshAuswahl");
  tshImportKassero->setObjectName("tshImportKassero");
  BuildPageStart();
  BuildPageLocations();
  BuildPageImport();
  InstallCheckPkLogAction(*this);
  NameControls();
  OpenFile = OpenWithDesktop;
  FormCreate();
}

void TfrmImport::NameControls() {
  // The exception report lists the active control and its parents by these
  // names; a control without one would show as "".
  setObjectName("frmImport");
  pctMain->setObjectName("pctMain");
  const std::pair<QObject*, const char*> named[] = {
      {gbxImport, "gbxImport"}, {cbxPkImport, "cbxPkImport"}, {cbxNKImport, "cbxNKImport"},
      {lblTKImportinfo, "lblTKImportinfo"}, {panFirstHint, "panFirstHint"}, {btnNext01, "btnNext01"},
      {btnClose01, "btnClose01"}, {lblDirChoice, "lblDirChoice"}, {gbxPaths, "gbxPaths"}, {gbxZiel, "gbxZiel"},
      {lblDataPath, "lblDataPath"}, {lblMailDataPath, "lblMailDataPath"}, {lblUserPath, "lblUserPath"},
      {lblFormPath, "lblFormPath"}, {lblDBServer, "lblDBServer"}, {lblDBName, "lblDBName"},
      {btnDataPath, "btnDataPath"}, {btnMailDataPath, "btnMailDataPath"}, {btnUserPath, "btnUserPath"},
      {btnFormPath, "btnFormPath"}, {btnDBName, "btnDBName"}, {panImportHint, "panImportHint"},
      {btnBack02, "btnBack02"}, {btnNext02, "btnNext02"}, {btnClose02, "btnClose02"}, {sbxHeader, "sbxHeader"},
      {panKeyProgress, "panKeyProgress"}, {lblSchluesselwert, "lblSchluesselwert"}, {cbxCache, "cbxCache"},
      {btnBack03, "btnBack03"}, {btnImport, "btnImport"}, {btnClose03, "btnClose03"},
  };
  for (const auto& [control, name] : named)
    if (control && control->objectName().isEmpty()) control->setObjectName(QLatin1String(name));
  // The editable boxes type into a line edit of their own.
  for (QComboBox* box : {edtDataPath, edtMailDataPath, edtUserPath, edtFormPath, edtDBServer, edtDBName})
    if (box->lineEdit() && box->lineEdit()->objectName().isEmpty())
      box->lineEdit()->setObjectName(box->objectName() + QLatin1String("Text"));
}

TfrmImport::~TfrmImport() { TDiagnosys::Instance().SetMessageHandler(nullptr); }

QPushButton* TfrmImport::AddButton(QWidget* page, const char* caption, int left, int width) {
  auto* button = new QPushButton(QString::fromUtf8(caption), page);
  button->setGeometry(left, kButtonTop, width, kButtonHeight);
  return button;
}

void TfrmImport::BuildPageStart() {
  QWidget* page = tshNKPKImportStart;
  lblTopInfo = MakeMarkupLabel(page, "lblTopInfo", kPageMargin, 15);
  lblTopInfo->setCaption(std::string(kTopInfoCaption));

  gbxImport = new QGroupBox(QString::fromUtf8(kImportGroupCaption), page);
  gbxImport->setGeometry(kPageMargin, 150, kPanelWidth, 82);
  cbxPkImport = new QCheckBox(QString::fromUtf8(kPkImportCaption), gbxImport);
  cbxPkImport->setGeometry(15, 26, 640, 22);
  cbxNKImport = new QCheckBox(QString::fromUtf8(kNkImportCaption), gbxImport);
  cbxNKImport->setGeometry(15, 51, 640, 22);
  cbxPkImport->setProperty("Tag", kModeMail);
  cbxNKImport->setProperty("Tag", kModeInvoicing);

  lblTKImportinfo = new QLabel(PlainCaption(kTkImportInfoCaption), page);
  lblTKImportinfo->setGeometry(kPageMargin + 2, 248, kPanelWidth, 54);
  lblTKImportinfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  panFirstHint = MakeInfoPanel(page, QRect(kPageMargin, 318, kPanelWidth, 48));
  lblFirstHint = MakeMarkupLabel(panFirstHint, "lblFirstHint", 10, 8);
  panFirstHint->setVisible(false);

  btnNext01 = AddButton(page, kNextCaption, kCloseLeft - 85, kButtonWidth);
  btnNext01->setEnabled(false);
  btnClose01 = AddButton(page, kCloseCaption, kCloseLeft, kButtonWidth);

  connect(cbxPkImport, &QCheckBox::clicked, this, [this] { cbxPkImportClick(); });
  connect(cbxNKImport, &QCheckBox::clicked, this, [this] { cbxPkImportClick(); });
  connect(btnNext01, &QPushButton::clicked, this, [this] { btnNext01Click(); });
  connect(btnClose01, &QPushButton::clicked, this, [this] { btnClose03Click(); });
}

void TfrmImport::BuildPageLocations() {
  QWidget* page = tshAuswahl;
  lblDirChoice = new QLabel(PlainCaption(kDirChoiceCaption), page);
  QFont bold = lblDirChoice->font();
  bold.setBold(true);
  lblDirChoice->setFont(bold);
  lblDirChoice->setGeometry(kPageMargin, 15, kPanelWidth, 54);
  lblDirChoice->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  gbxPaths = new QGroupBox(QStringLiteral("Quelle"), page);
  gbxPaths->setGeometry(kPageMargin, 85, kPanelWidth, 122);
  gbxZiel = new QGroupBox(QStringLiteral("Ziel"), page);
  gbxZiel->setGeometry(kPageMargin, 222, kPanelWidth, 95);

  auto makeRow = [](QGroupBox* box, const char* caption, int top, int comboWidth, QLabel*& label, QComboBox*& combo,
                    QToolButton** browse) {
    combo = new QComboBox(box);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(15);
    combo->setGeometry(kComboLeft, top, comboWidth, kComboHeight);
    label = new QLabel(QString::fromUtf8(caption), box);
    label->setGeometry(kRowLabelLeft, top + 2, kRowLabelWidth, 20);
    label->setBuddy(combo);
    if (browse) {
      *browse = new QToolButton(box);
      (*browse)->setText(QStringLiteral("..."));
      (*browse)->setGeometry(kBrowseLeft, top, kBrowseWidth, kComboHeight);
    }
  };
  makeRow(gbxPaths, "&Daten-Pfad", 28, kComboWidth, lblDataPath, edtDataPath, &btnDataPath);
  makeRow(gbxPaths, "&Maildaten-Pfad", 55, kComboWidth, lblMailDataPath, edtMailDataPath, &btnMailDataPath);
  makeRow(gbxPaths, "&User-Pfad", 82, kComboWidth, lblUserPath, edtUserPath, &btnUserPath);
  makeRow(gbxPaths, "&Formular-Pfad", 82, kComboWidth, lblFormPath, edtFormPath, &btnFormPath);
  makeRow(gbxZiel, "DB-&Server", 28, 250, lblDBServer, edtDBServer, nullptr);
  makeRow(gbxZiel, "DB-&Name", 58, kComboWidth, lblDBName, edtDBName, &btnDBName);
  edtDataPath->setObjectName("edtDataPath");
  edtMailDataPath->setObjectName("edtMailDataPath");
  edtUserPath->setObjectName("edtUserPath");
  edtFormPath->setObjectName("edtFormPath");
  edtDBServer->setObjectName("edtDBServer");
  edtDBName->setObjectName("edtDBName");

  panImportHint = MakeInfoPanel(page, QRect(kPageMargin, 335, kPanelWidth, 64));
  lblImportHint = MakeMarkupLabel(panImportHint, "lblImportHint", 10, 8);

  btnBack02 = AddButton(page, kBackCaption, kCloseLeft - 170, kButtonWidth);
  btnNext02 = AddButton(page, kNextCaption, kCloseLeft - 85, kButtonWidth);
  btnClose02 = AddButton(page, kCloseCaption, kCloseLeft, kButtonWidth);

  connect(btnDataPath, &QToolButton::clicked, this, [this] { btnDataPathClick(); });
  connect(btnMailDataPath, &QToolButton::clicked, this, [this] { btnMailDataPathClick(); });
  connect(btnUserPath, &QToolButton::clicked, this, [this] { btnUserPathClick(); });
  connect(btnFormPath, &QToolButton::clicked, this, [this] { btnFormPathClick(); });
  connect(btnDBName, &QToolButton::clicked, this, [this] { btnDBNameClick(); });
  connect(btnBack02, &QPushButton::clicked, this, [this] { btnBack03Click(); });
  connect(btnNext02, &QPushButton::clicked, this, [this] { btnNext02Click(); });
  connect(btnClose02, &QPushButton::clicked, this, [this] { btnClose03Click(); });

  lblPreflight = new QLabel(page);
  lblPreflight->setObjectName("lblPreflight");
  lblPreflight->setTextFormat(Qt::RichText);
  lblPreflight->setToolTip(QString::fromUtf8("Liest Quellen und Ziel, schreibt nichts, und zeigt, was der Import vorfindet"));
  lblPreflight->setGeometry(kPageMargin, kButtonTop + 4, 260, 20);
  lblPreflight->setVisible(false);
  ShowPreflightLinks();
  connect(lblPreflight, &QLabel::linkActivated, this, [this](const QString& link) {
    if (link == QLatin1String("#bericht")) {
      if (!lastPreflightReport_.empty()) OpenFile(lastPreflightReport_);
      return;
    }
    lblPreflightClick();
  });
  for (QComboBox* box : {edtDataPath, edtMailDataPath, edtUserPath, edtFormPath, edtDBServer, edtDBName})
    connect(box, &QComboBox::editTextChanged, this, [this] { UpdatePreflightLink(); });
}

void TfrmImport::BuildPageImport() {
  QWidget* page = tshImportKassero;
  sbxHeader = new QFrame(page);
  sbxHeader->setGeometry(10, 8, 680, 60);
  sbxHeader->setFrameShape(QFrame::StyledPanel);
  lblHeader1 = MakeMarkupLabel(sbxHeader, "lblHeader1", 8, 5);
  lblHeader2 = MakeMarkupLabel(sbxHeader, "lblHeader2", 8, 5);

  const ColumnGeometry left = MeasureColumn(page, 12, kLeftCounters, std::size(kLeftCounters));
  const ColumnGeometry right = MeasureColumn(page, left.End() + kColumnGap, kRightCounters, std::size(kRightCounters));
  BuildCounterColumn(page, left, kLeftCounters, std::size(kLeftCounters));
  BuildCounterColumn(page, right, kRightCounters, std::size(kRightCounters));

  panKeyProgress = new QFrame(page);
  panKeyProgress->setGeometry(12, 446, 676, 24);
  panKeyProgress->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lblSchluesselwert = new QLabel(QStringLiteral(" Eingelesener Datensatz: "), panKeyProgress);
  lblSchluesselwert->setGeometry(2, 3, 150, 18);
  lblKeyValue = new QLabel(panKeyProgress);
  lblKeyValue->setObjectName("lblKeyValue");
  lblKeyValue->setGeometry(152, 3, 520, 18);

  cbxCache = new QCheckBox(QString::fromUtf8(kCacheCaption), page);
  cbxCache->setGeometry(12, 477, 400, 22);
  cbxCache->setChecked(true);

  btnCheckPKLog = new QToolButton(page);
  btnCheckPKLog->setObjectName("btnCheckPKLog");
  btnCheckPKLog->setAutoRaise(true);
  btnCheckPKLog->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  btnCheckPKLog->setToolTip(QStringLiteral("Protokoll des Mailimports prüfen"));
  btnCheckPKLog->setGeometry(664, 476, 24, 24);

  btn2 = new QToolButton(page);  // no caption, no picture
  btn2->setObjectName("btn2");
  btn2->setAutoRaise(true);
  btn2->setGeometry(12, kButtonTop, 22, kButtonHeight);

  btnBack03 = AddButton(page, kBackCaption, kCloseLeft - 195, kButtonWidth);
  btnImport = AddButton(page, kImportCaption, kCloseLeft - 110, 105);
  btnClose03 = AddButton(page, kCloseCaption, kCloseLeft, kButtonWidth);
  connect(btnBack03, &QPushButton::clicked, this, [this] { btnBack03Click(); });
  connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
  connect(btn2, &QToolButton::clicked, this, [this] { btn2Click(); });
  connect(btnClose03, &QPushButton::clicked, this, [this] { btnClose03Click(); });

  lblShowReport = new QLabel(QStringLiteral("<a href=\"#\">Bericht anzeigen</a>"), page);
  lblShowReport->setObjectName("lblShowReport");
  lblShowReport->setTextFormat(Qt::RichText);
  lblShowReport->setGeometry(470, 479, 160, 20);
  lblShowReport->setVisible(false);
  connect(lblShowReport, &QLabel::linkActivated, this, [this] {
    if (!lastReport_.empty()) OpenFile(lastReport_);
  });
}

QLabel* TfrmImport::CounterPanel(const QString& name) const {
  return tshImportKassero->findChild<QLabel*>(name);
}

QComboBox* TfrmImport::LocationBox(LocationField field) const {
  switch (field) {
    case LocationField::DataPath: return edtDataPath;
    case LocationField::MailDataPath: return edtMailDataPath;
    case LocationField::UserPath: return edtUserPath;
    case LocationField::FormPath: return edtFormPath;
    case LocationField::DBServer: return edtDBServer;
    case LocationField::DBName: break;
  }
  return edtDBName;
}

template <typename F>
void TfrmImport::Guarded(F&& handler) {
  try {
    handler();
  } catch (...) {
    // Errors nobody handled where they arose ("Unbekanntes Produkt", a
    // settings file that cannot be written) go to the exception dialog.
    ShowUnhandledError();
  }
}

void TfrmImport::FormCreate() {
  debugLog_.reset();

  // Fit the window to its buttons. The pages place their controls at fixed
  // positions, so the window keeps that size: maximised it would only show
  // the same pages in a corner.
  const int width = btnClose01->x() + btnClose01->width() + 15;
  const int height = btnClose01->y() + btnClose01->height() + 15;
  setFixedSize(width, height);
  pctMain->setGeometry(0, 0, width, height);

  setWindowTitle(FromUtf8(FormCaptionWithBuildDate()));

  Guarded([this] {
    state_->Create();
    if (!state_->Versions().AreDefaults()) {
      lblTopInfo->setCaption(state_->Caption(kTopInfoCaption));
      cbxPkImport->setText(FromUtf8(state_->Caption(kPkImportCaption)));
      cbxNKImport->setText(FromUtf8(state_->Caption(kNkImportCaption)));
      lblTKImportinfo->setText(PlainCaption(state_->Caption(kTkImportInfoCaption)));
      lblDirChoice->setText(PlainCaption(state_->Caption(kDirChoiceCaption)));
    }
  });
  cbxNKImport->setProperty("Tag", kModeInvoicing);
  cbxPkImport->setProperty("Tag", kModeMail);
  pctMain->setCurrentIndex(0);
  Guarded([this] { LoadSettings(); });
}

void TfrmImport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (pctMain) pctMain->setGeometry(rect());
}

std::filesystem::path TfrmImport::LinkLogFile() const {
  return LinkLogFileOf(session_, !pkLogFileName_.empty());
}

void TfrmImport::LoadSettings() {
  IniFile ini(session_.settingsFile);
  state_->LoadSettings(ini);
  const WizardSettings& settings = state_->Settings();
  if (settings.DebugPkImport) pkLogFileName_ = session_.pkLogFile.string();
  if (settings.Debug) debugLog_ = std::make_unique<TosLogfile>(session_.debugLogFile.string());
  cbxCache->setChecked(settings.UseCache);
  ShowHistories();
}

void TfrmImport::ShowHistories() {
  for (LocationField field : {LocationField::DataPath, LocationField::MailDataPath, LocationField::UserPath,
                              LocationField::FormPath, LocationField::DBServer, LocationField::DBName}) {
    QComboBox* box = LocationBox(field);
    const QString text = box->currentText();
    box->clear();
    for (const std::string& entry : state_->History(field)) box->addItem(FromCp1252(entry));
    box->setCurrentText(text);
  }
}

void TfrmImport::ShowLocations() {
  const LocationTexts& texts = state_->Locations();
  for (LocationField field : {LocationField::DataPath, LocationField::MailDataPath, LocationField::UserPath,
                              LocationField::FormPath, LocationField::DBServer, LocationField::DBName})
    LocationBox(field)->setCurrentText(FromCp1252(texts.Text(field)));
}

void TfrmImport::TakeLocations() {
  LocationTexts& texts = state_->Locations();
  for (LocationField field : {LocationField::DataPath, LocationField::MailDataPath, LocationField::UserPath,
                              LocationField::FormPath, LocationField::DBServer, LocationField::DBName})
    texts.Text(field) = ToCp1252(LocationBox(field)->currentText());
}

void TfrmImport::cbxPkImportClick() {
  state_->SetChecks(cbxNKImport->isChecked(), cbxPkImport->isChecked());
  btnNext01->setEnabled(state_->NextEnabled());
  if (auto hint = state_->FirstHint()) {
    lblFirstHint->setCaption(*hint);
    panFirstHint->setVisible(true);
  } else {
    panFirstHint->setVisible(false);
  }
}

void TfrmImport::btnNext01Click() {
  if (state_->ImportMode() == kModeNone) {
    QApplication::beep();
    return;
  }
  Guarded([this] {
    TakeLocations();  // the target boxes keep their texts when loading fails
    pctMain->setCurrentIndex(1);
    LayoutLocationsForMode();
    UpdatePreflightLink();
    try {
      state_->Next01();
    } catch (...) {
      ShowLocations();
      throw;
    }
    ShowLocations();
  });
}

void TfrmImport::LayoutLocationsForMode() {
  const SourceLayout layout = state_->Layout();
  gbxPaths->setTitle(FromUtf8(layout.PathsCaption));
  lblImportHint->setCaption(layout.ImportHint);

  auto placeBelow = [](QComboBox* above, QComboBox* combo, QLabel* label, QToolButton* button) {
    const int top = above->y() + above->height() + 3;
    combo->move(combo->x(), top);
    label->move(label->x(), top + 2);
    button->move(button->x(), top);
  };
  for (QWidget* w : {static_cast<QWidget*>(edtMailDataPath), static_cast<QWidget*>(lblMailDataPath),
                     static_cast<QWidget*>(btnMailDataPath)})
    w->setVisible(layout.MailDataRowVisible);
  for (QWidget* w : {static_cast<QWidget*>(edtUserPath), static_cast<QWidget*>(lblUserPath),
                     static_cast<QWidget*>(btnUserPath)})
    w->setVisible(layout.UserRowVisible);
  if (layout.MailDataRowVisible) {
    placeBelow(edtDataPath, edtMailDataPath, lblMailDataPath, btnMailDataPath);
    placeBelow(edtMailDataPath, edtFormPath, lblFormPath, btnFormPath);
  } else {
    placeBelow(edtDataPath, edtFormPath, lblFormPath, btnFormPath);
  }
  // The source box ends below its last row (no empty row in mode 1); the
  // target box and the hint follow it.
  gbxPaths->resize(gbxPaths->width(), edtFormPath->y() + edtFormPath->height() + 16);
  gbxZiel->move(gbxZiel->x(), gbxPaths->y() + gbxPaths->height() + 15);
  panImportHint->move(panImportHint->x(), gbxZiel->y() + gbxZiel->height() + 18);
}

void TfrmImport::btnNext02Click() {
  Guarded([this] {
    TakeLocations();
    auto problem = state_->Next02();
    ShowLocations();  // normalised texts stay, also after a failed check
    if (problem) {
      LocationBox(problem->Field)->setFocus();
      ErrorBox(problem->Message);
      return;
    }
    lblHeader1->setCaption(state_->HeaderLeft());
    lblHeader2->setCaption(state_->HeaderRight());
    lblHeader2->move(lblHeader1->x() + lblHeader1->width(), lblHeader2->y());
    pctMain->setCurrentIndex(2);
  });
}

void TfrmImport::btnBack03Click() {
  state_->Back();
  pctMain->setCurrentIndex(static_cast<int>(state_->Page()));
  UpdatePreflightLink();
}

void TfrmImport::btnClose03Click() {
  close();
  QApplication::quit();
}

void TfrmImport::PrepareRun() {
  TakeLocations();
  state_->UseCache = cbxCache->isChecked();
  ImportSettings settings;
  settings.importMode = state_->ImportMode();
  const LocationTexts& loc = state_->Locations();
  settings.dataDir = state_->LocalPath(loc.DataPath);
  settings.mailDataDir = state_->LocalPath(loc.MailDataPath);
  if (!Trim(loc.FormPath).empty()) settings.formDir = state_->LocalPath(loc.FormPath);
  settings.useCache = state_->UseCache;
  settings.readAhead = state_->ReadAhead;

  if (!pageThreeUi_) pageThreeUi_ = std::make_unique<PageThreeUi>(*this);
  reporter_.reset();
  run_.reset();
  engine_.reset();
  dbxProvider_->SetRejectSink(nullptr);
  // Each run gets its logs (and their header line) before it writes
  // anything; a log folder that cannot be written stops it here.
  logs_.reset();
  logs_ = std::make_unique<RunLogs>(
      session_.debugLogFile.parent_path(),
      MakeRunLogHeader(settings.importMode, {settings.dataDir, settings.mailDataDir}, loc.DBServer, loc.DBName));
  engine_ = std::make_unique<InvoicingImport>(*dbxProvider_, *pageThreeUi_, settings);
  engine_->SetLogs(*logs_);
  reporter_ = std::make_unique<RunReporter>(
      *dbxProvider_, *logs_,
      MakeRunLogHeader(settings.importMode, {settings.dataDir, settings.mailDataDir}, loc.DBServer, loc.DBName),
      ProgramVersion());
  reporter_->DeletedRows = [this] { return engine_->DeletedRows(); };
  mailLines_.clear();
  reporter_->ExtraSteps = [this] { return ReportStepsOf(mailLines_); };
  engine_->DebugLog = [this](const std::string& line) {
    if (debugLog_) debugLog_->Log(line);
  };
  engine_->StopRequested = [] { return StopRequested(); };
  run_ = std::make_unique<ImportRun>(*engine_, *pageThreeUi_);
  run_->SaveSettings = [this] {
    IniFile ini(session_.settingsFile);
    state_->SaveSettings(ini);
    ShowHistories();
  };
  run_->ReportError = [](const std::string& message) {
    // Nobody is there to answer a box when a signal (a logout) ends the
    // run: the error and its context go to standard error instead.
    if (StopRequested()) {
      std::fprintf(stderr, "%s\n", markup::PlainText(message).c_str());
      return;
    }
    // Called inside the run's handler: the dialog shows the error's class and stack.
    ShowUnhandledError(message);
  };
  // The way back: a backup of the target before the first write, and no
  // second copy of what an earlier run of this installation appended.
  if (state_->Settings().BackupBeforeImport) {
    run_->BackUpTarget = [this] {
      return BackUpTarget(*dbxProvider_, logs_->Folder(), Now(), reporter_->CountsBefore(),
                          [this](int64_t done, int64_t expected) { pageThreeUi_->ShowBackupProgress(done, expected); });
    };
  } else {
    reporter_->Backup = "keine (in der Einstellungsdatei abgeschaltet)";
  }
  run_->FindEarlierImport = [this, settings] {
    return FindEarlierImport(*dbxProvider_, settings.formDir.empty() ? std::filesystem::path() : settings.dataDir,
                             settings.importMode & 16 ? settings.mailDataDir : std::filesystem::path());
  };
  run_->EarlierBackup = [this] { return NewestTargetBackup(logs_->Folder()); };
  run_->MailImport = [this] {
    MailHandOver h = HandOverFromWizard(*state_, session_);
    h.contactLinks = std::move(engine_->ContactLinks);
    h.importMailArchive = run_->ImportMailArchive();
    h.logs = logs_.get();
    h.stopRequested = [] { return StopRequested(); };
    mailLines_ = RunMailImport(std::move(h), *pageThreeUi_,
                               [this](const std::string& key) { engine_->ImportKeyProgress(key); });
  };
}

bool TfrmImport::Running() const { return run_ && run_->Running(); }

template <typename F>
void TfrmImport::RunWithReport(F&& runIt) {
  if (Running()) return;
  Guarded([this, &runIt] {
    PrepareRun();
    reporter_->Started();
    const ImportRun::Outcome outcome = runIt();
    const std::filesystem::path backup = run_->BackupFile();
    if (!backup.empty()) {
      reporter_->Backup = backup.string();
      if (outcome == ImportRun::Outcome::Failed)
        reporter_->RestoreCommand = RestoreCommand(backup, Cp1252ToUtf8(state_->Locations().DBServer),
                                                   Cp1252ToUtf8(state_->Locations().DBName), session_.settingsFile);
    }
    lastReport_ = reporter_->Finish(*engine_, ResultOf(*run_, outcome)).Page();
    lblShowReport->setVisible(true);
    if (outcome == ImportRun::Outcome::Failed && !backup.empty() && !StopRequested()) OfferRestore(backup);
  });
  CloseIfAsked();
}

void TfrmImport::OfferRestore(const std::filesystem::path& backup) {
  const std::string question =
      "<B>Der Import wurde nicht vollständig ausgeführt.</B>\r\n\r\nSoll die Zieldatenbank auf den Stand vor dem "
      "Import zurückgesetzt werden?\r\n\r\nDie Sicherung\r\n" +
      backup.string() +
      "\r\nwird dann über die Zieldatenbank zurückgeschrieben; Norvane-Kassero und Norvane-Postkontor dürfen "
      "dabei nicht geöffnet sein.";
  if (MsgBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_HTML) != IDYES) return;
  pageThreeUi_->PushBusy();
  try {
    const RestoreResult result = RestoreTarget(
        *dbxProvider_, backup, [this](int64_t done, int64_t total) { pageThreeUi_->ShowBackupProgress(done, total); });
    pageThreeUi_->PopBusy();
    std::string text = "Die Zieldatenbank ist auf den Stand vor dem Import zurückgesetzt.";
    if (!result.CountsChecked()) {
      text += "\r\n\r\nDie Zeilenzahlen vor dem Lauf fehlen; sie konnten nicht verglichen werden.";
    } else if (!result.differences.empty()) {
      text += "\r\n\r\n<B>Die Zeilenzahlen weichen von denen vor dem Lauf ab:</B>";
      for (const auto& d : result.differences) text += "\r\n" + d;
      MsgBox(text, MB_OK | MB_ICONWARNING | MB_HTML);
      return;
    }
    MsgBox(text, MB_OK | MB_ICONINFORMATION | MB_HTML);
  } catch (const std::exception& e) {
    pageThreeUi_->PopBusy();
    ErrorBox(e.what());
  }
}

void TfrmImport::btnImportClick() {
  RunWithReport([this] { return run_->RunFull(); });
}

void TfrmImport::btn2Click() {
  RunWithReport([this] { return run_->RunShort(); });
}

void TfrmImport::RunBillOfMaterialsShortcut() {
  RunWithReport([this] { return run_->RunBillOfMaterials(); });
}

void TfrmImport::UpdatePreflightLink() {
  if (!lblPreflight || !state_) return;
  // On the boxes' texts as they stand, without taking them into the state:
  // the boxes change one by one while page 2 is filled.
  LocationTexts texts = state_->Locations();
  for (LocationField field : {LocationField::DataPath, LocationField::MailDataPath, LocationField::UserPath,
                              LocationField::FormPath, LocationField::DBServer, LocationField::DBName})
    texts.Text(field) = ToCp1252(LocationBox(field)->currentText());
  lblPreflight->setVisible(state_->LocationsValid(texts));
}

void TfrmImport::ShowPreflightLinks() {
  // After a check its page can be opened again from here.
  QString text = QString::fromUtf8("<a href=\"#pruefen\">Vorab prüfen</a>");
  if (!lastPreflightReport_.empty()) text += QString::fromUtf8(" &nbsp; <a href=\"#bericht\">Bericht anzeigen</a>");
  lblPreflight->setText(text);
}

std::string PreflightBoxText(const MigrationReportData& report, const std::filesystem::path& page) {
  return "<B>Vorabprüfung: " + report.verdict + "</B>\r\n\r\n" + SeverityCounts(report.findings) +
         "\r\n\r\nDer Bericht steht in\r\n" + page.string() +
         "\r\n\r\nAuf Seite 2 öffnet ihn \"Bericht anzeigen\" neben \"Vorab prüfen\" wieder.";
}

std::filesystem::path TfrmImport::lblPreflightClick() {
  std::filesystem::path page;
  if (Running()) return page;
  Guarded([this, &page] {
    TakeLocations();
    auto problem = state_->Next02();
    ShowLocations();
    if (problem) {
      LocationBox(problem->Field)->setFocus();
      ErrorBox(problem->Message);
      return;
    }
    state_->Back();  // the check leaves the wizard on page 2
    QApplication::setOverrideCursor(Qt::WaitCursor);
    preflight::PreflightResult result;
    try {
      result = preflight::RunWizardPreflight(
          *state_, *dbxProvider_,
          [](const std::string&, int64_t, int64_t) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          },
          [] { return StopRequested(); },
          state_->Settings().BackupBeforeImport ? session_.debugLogFile.parent_path() : std::filesystem::path());
      page = preflight::WritePreflightReport(session_.debugLogFile.parent_path(), result);
    } catch (const preflight::ECheckStopped&) {
      // The window is closing on the stop request; there is no verdict.
      QApplication::restoreOverrideCursor();
      return;
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
    lastPreflightReport_ = page;
    ShowPreflightLinks();
    OpenFile(page);
    const uint32_t icon = result.verdict == preflight::Verdict::Ready      ? MB_ICONINFORMATION
                          : result.verdict == preflight::Verdict::Warnings ? MB_ICONWARNING
                                                                           : MB_ICONSTOP;
    // Message-box texts are UTF-8 like the page's name.
    MsgBox(PreflightBoxText(result.report, page), MB_OK | icon | MB_HTML);
  });
  return page;
}

void TfrmImport::CloseIfAsked() {
  if (!closeAfterRun_) return;
  close();
  if (StopRequested()) QCoreApplication::exit(kExitStopped);
}

void TfrmImport::EndOnStopRequest() {
  closeAfterRun_ = true;
  if (Running()) {
    // A question of the run still open is answered as Esc would; the run
    // then stops at its next record.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    return;
  }
  if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
  CloseIfAsked();
}

void TfrmImport::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  if (pctMain->currentWidget() == tshImportKassero && event->key() == Qt::Key_S &&
      mods == (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) {
    RunBillOfMaterialsShortcut();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmImport::closeEvent(QCloseEvent* event) {
  // The run's objects live on the stack below this event: the window goes
  // when the run has ended.
  if (Running()) {
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmImport::BrowseFolder(QComboBox* box) {
  const std::string current = ToCp1252(box->currentText());
  QString start;
  if (auto local = session_.paths.ToLocal(current)) start = QString::fromStdString(local->string());
  const QString chosen = QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return;
  box->setCurrentText(FromCp1252(session_.paths.ToWindows(std::filesystem::path(chosen.toStdString()))));
}

void TfrmImport::btnDBNameClick() {
  QFileDialog odDBName(this, QStringLiteral("Datenbankauswahl"));
  odDBName.setObjectName("odDBName");
  odDBName.setNameFilter(QStringLiteral("Firebird Datenbanken (*.fdb)"));
  odDBName.setDefaultSuffix(QStringLiteral("fdb"));
  odDBName.setFileMode(QFileDialog::ExistingFile);
  odDBName.setOption(QFileDialog::ReadOnly, false);
  odDBName.selectFile(edtDBName->currentText());
  if (odDBName.exec() != QDialog::Accepted || odDBName.selectedFiles().isEmpty()) return;
  edtDBName->setCurrentText(odDBName.selectedFiles().first());
}

void TfrmImport::ImportKeyProgress(const std::string& keyValue) {
  if (debugLog_ && !keyValue.empty()) debugLog_->LogFmt("KeyValue: %s", {keyValue});
  lblKeyValue->setText(FromCp1252(keyValue));
  lblKeyValue->repaint();
}

}  // namespace nv
