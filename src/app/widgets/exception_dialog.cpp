#include "app/widgets/exception_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

#include "platform/date_format.h"
#include "support/msg_box.h"

namespace nv {
namespace {

constexpr int kClientWidth = 350;
constexpr int kClientHeight = 255;
constexpr int kButtonsRightGap = kClientWidth - 270;  // left edge of the buttons from the right
constexpr int kIconGap = 15;
constexpr int kIconSize = 32;

const char* const kCopyHint = "Mit Strg+C können Sie die Fehlermeldung in die Zwischenablage kopieren";
const char* const kDetailsHint = "Detailierte Fehler-Informationen anzeigen/verbergen";

QString Shown(const std::string& crlfText) {
  QString text = QString::fromUtf8(crlfText);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

bool IsCopyKey(QKeyEvent* key) {
  return key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_C;
}

std::filesystem::path AskForSaveFile(QWidget* parent, const std::filesystem::path& folder,
                                     const std::string& proposedName) {
  const QString start = QString::fromStdString((folder / proposedName).string());
  const QString chosen = QFileDialog::getSaveFileName(parent, QString(), start, QStringLiteral("Log-Datei (*.log)"));
  return chosen.isEmpty() ? std::filesystem::path() : std::filesystem::path(chosen.toStdString());
}

}  // namespace

TExceptionDialog::TExceptionDialog(ExceptionDialogSetup setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      setup_(std::move(setup)) {
  setObjectName("ExceptionDialog");
  setWindowTitle(QString::fromUtf8(setup_.title + " - Anwendungsfehler"));
  setMinimumWidth(200);
  resize(kClientWidth, kClientHeight);

  TextLabel = new QPlainTextEdit(this);
  TextLabel->setObjectName("TextLabel");
  TextLabel->setReadOnly(true);
  TextLabel->setFrameShape(QFrame::NoFrame);
  TextLabel->setBackgroundRole(QPalette::Window);
  TextLabel->viewport()->setAutoFillBackground(false);
  TextLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TextLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  TextLabel->setToolTip(QString::fromUtf8(kCopyHint));
  TextLabel->setGeometry(56, 8, 199, 75);

  btnOk = new QPushButton(QStringLiteral("&OK"), this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnOk->setGeometry(270, 4, 75, 25);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  btnSave = new QPushButton(QStringLiteral("&Speichern"), this);
  btnSave->setObjectName("btnSave");
  btnSave->setEnabled(false);
  btnSave->setToolTip(QString::fromUtf8(kDetailsHint));
  btnSave->setGeometry(270, 32, 75, 25);
  connect(btnSave, &QPushButton::clicked, this, &TExceptionDialog::btnSaveClick);

  btnDetails = new QPushButton(QStringLiteral("&Details"), this);
  btnDetails->setObjectName("btnDetails");
  btnDetails->setEnabled(false);
  btnDetails->setToolTip(QString::fromUtf8(kDetailsHint));
  btnDetails->setGeometry(270, 60, 75, 25);
  connect(btnDetails, &QPushButton::clicked, this, &TExceptionDialog::btnDetailsClick);

  shpDetails = new QFrame(this);
  shpDetails->setObjectName("shpDetails");
  shpDetails->setFrameShape(QFrame::Box);
  shpDetails->setForegroundRole(QPalette::Dark);  // the button-shadow colour
  shpDetails->setGeometry(6, 92, 338, 152);

  memDetails = new QPlainTextEdit(this);
  memDetails->setObjectName("memDetails");
  memDetails->setReadOnly(true);
  memDetails->setFrameShape(QFrame::NoFrame);
  memDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
  memDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(9);
  memDetails->setFont(fixed);
  memDetails->setToolTip(QString::fromUtf8(kCopyHint));
  memDetails->setGeometry(9, 93, 334, 150);

  setTabOrder(TextLabel, btnOk);
  setTabOrder(btnOk, btnDetails);
  setTabOrder(btnDetails, memDetails);
  setTabOrder(memDetails, btnSave);
  for (QWidget* w : {static_cast<QWidget*>(TextLabel), TextLabel->viewport(), static_cast<QWidget*>(memDetails),
                     memDetails->viewport()})
    w->installEventFilter(this);

  // The message and the lines known at once; the rest follows when drawn.
  messageText_ = ExceptionMessageText(setup_.error.message);
  TextLabel->setPlainText(Shown(messageText_));
  AppendDetails(ExceptionHeadText(setup_.error));

  ShowDetails(false);
  btnOk->setFocus();
}

void TExceptionDialog::AppendDetails(const std::string& text) {
  detailsText_ += text;
  memDetails->setPlainText(Shown(detailsText_));
}

std::string TExceptionDialog::ReportClipboardText() const { return ReportText(messageText_, detailsText_); }

void TExceptionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (collectionScheduled_) return;
  collectionScheduled_ = true;
  QApplication::beep();
  if (setup_.onMainThread)
    QTimer::singleShot(0, this, &TExceptionDialog::CollectDetails);  // after the first paint
  else
    CollectDetails();
}

void TExceptionDialog::CollectDetails() {
  if (detailsCollected_) return;
  detailsCollected_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The report must never raise a second error: what cannot be read is left out.
  try {
    ReportInput input = GatherReportInput(setup_.error, setup_.title, setup_.programVersion);
    if (QScreen* screen = QGuiApplication::primaryScreen())
      input.screen = ScreenInfo{screen->size().width(), screen->size().height(), screen->depth()};
    input.activeControls = setup_.activeControls;
    AppendDetails(ReportSectionsText(input));
  } catch (...) {
  }
  memDetails->moveCursor(QTextCursor::Start);
  memDetails->ensureCursorVisible();
  btnOk->setEnabled(true);
  btnDetails->setEnabled(true);
  btnSave->setEnabled(true);
  btnOk->setFocus();
  QApplication::restoreOverrideCursor();
}

void TExceptionDialog::btnDetailsClick() { ShowDetails(!detailsShown_); }

void TExceptionDialog::ShowDetails(bool show) {
  if (show == detailsShown_) return;
  detailsShown_ = show;
  if (show) {
    btnDetails->setText(QStringLiteral("<< &Details"));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    setMinimumHeight(collapsedHeight_ + 100);
    setMaximumHeight(screen ? screen->availableGeometry().height() : QWIDGETSIZE_MAX);
    resize(width(), expandedClientHeight_);
    memDetails->setEnabled(true);
    memDetails->show();
    shpDetails->show();
  } else {
    expandedClientHeight_ = height();
    btnDetails->setText(QStringLiteral("&Details >>"));
    if (collapsedHeight_ == 0) collapsedHeight_ = btnDetails->y() + btnDetails->height() + 5;
    setMinimumHeight(collapsedHeight_);
    setMaximumHeight(collapsedHeight_);
    resize(width(), collapsedHeight_);
    memDetails->setEnabled(false);
    memDetails->hide();
    shpDetails->hide();
  }
  LayoutDetails();
}

void TExceptionDialog::LayoutDetails() {
  const int w = width();
  const int buttonsLeft = w - kButtonsRightGap;
  TextLabel->setGeometry(56, 8, std::max(10, buttonsLeft - 15 - 56), 75);
  btnOk->move(buttonsLeft, 4);
  btnSave->move(buttonsLeft, 32);
  btnDetails->move(buttonsLeft, 60);
  if (!detailsShown_) return;
  const int memoHeight = std::max(10, height() - 93 - 5);
  memDetails->setGeometry(9, 93, w - 16, memoHeight);
  shpDetails->setGeometry(6, 92, w - 12, memoHeight + 2);
}

void TExceptionDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutDetails();
}

void TExceptionDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
  const QRect at = ErrorIconRect();
  painter.drawPixmap(at.topLeft(), icon.pixmap(at.size()));
}

QRect TExceptionDialog::ErrorIconRect() const {
  // The layout leaves the system icon size of 32 pixels left of the label;
  // a style with bigger message-box icons would paint past the left edge.
  const int size = std::min(kIconSize, style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this));
  return QRect(TextLabel->x() - size - kIconGap, TextLabel->y(), size, size);
}

void TExceptionDialog::CopyReport() {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(ReportClipboardText()));
  QApplication::beep();
}

void TExceptionDialog::keyPressEvent(QKeyEvent* event) {
  if (IsCopyKey(event)) {
    CopyReport();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TExceptionDialog::eventFilter(QObject* watched, QEvent* event) {
  // The memos would copy only their selection; Ctrl+C copies the whole report.
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsCopyKey(key)) {
      if (event->type() == QEvent::KeyPress) CopyReport();
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TExceptionDialog::btnSaveClick() {
  const std::filesystem::path folder =
      setup_.registry ? InitialSaveFolder(*setup_.registry, setup_.saveFallbackFolder) : setup_.saveFallbackFolder;
  const std::string proposed = ErrorReportFileName(Now());
  const std::filesystem::path file =
      ChooseSaveFile ? ChooseSaveFile(folder, proposed) : AskForSaveFile(this, folder, proposed);
  if (file.empty()) return;
  try {
    WriteReportFile(file, ReportClipboardText());
    if (setup_.registry) RememberSaveFolder(*setup_.registry, file);
  } catch (const std::exception& e) {
    ErrorBox(e.what());  // the dialog stays open
  }
}

}  // namespace nv
