#include "app/widgets/msg_box_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/widgets/html_label.h"

namespace nv {
namespace {

// Plain texts wrap at this width.
constexpr int kMaxTextWidth = 520;

QRect ToQRect(const markup::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

QStyle::StandardPixmap PixmapFor(MsgBoxIcon icon) {
  switch (icon) {
    case MsgBoxIcon::Stop: return QStyle::SP_MessageBoxCritical;
    case MsgBoxIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MsgBoxIcon::Warning: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

bool TfrmMsgBox::modernStyle() { return true; }

TfrmMsgBox::TfrmMsgBox(const MsgBoxRequest& request, QWidget* parent) : QDialog(parent) {
  setObjectName("frmMsgBox");
  content_.caption = request.caption.empty() ? ApplicationTitle() : request.caption;
  content_.flags = request.flags;
  content_.text = request.text;
  const bool html = request.flags & MB_HTML;
  const auto shown = ApplyAutomaticHeadline(request.headline, request.text, request.flags, modernStyle());
  content_.headline = shown.headline;

  setWindowTitle(QString::fromUtf8(content_.caption));
  // The close command of the system menu is off: only the buttons (and Esc
  // where a button takes it) close the dialog.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (request.flags & MB_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
  setModal(true);

  QFont dialogFont = font();
  dialogFont.setPointSize(9);
  setFont(dialogFont);
  if (modernStyle()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    setPalette(p);
    setAutoFillBackground(true);
  }

  MsgBoxMeasures measures;
  const MsgBoxIcon icon = IconForFlags(request.flags);
  if (icon != MsgBoxIcon::None) {
    imgMsg_ = new QLabel(this);
    imgMsg_->setObjectName("imgMsg");
    imgMsg_->setPixmap(style()->standardIcon(PixmapFor(icon), nullptr, this).pixmap(32, 32));
    measures.icon = true;
  }

  if (!shown.headline.empty()) {
    lblHeadline_ = new QLabel(QString::fromUtf8(shown.headline), this);
    lblHeadline_->setObjectName("lblHeadline");
    lblHeadline_->setTextFormat(Qt::PlainText);
    QFont f = font();
    if (modernStyle()) {
      f.setPixelSize(16);
      QPalette p = lblHeadline_->palette();
      p.setColor(QPalette::WindowText, QColor(47, 55, 153));
      lblHeadline_->setPalette(p);
    } else {
      f.setBold(true);
    }
    lblHeadline_->setFont(f);
    const QSize s = lblHeadline_->sizeHint();
    measures.headline = {s.width(), s.height()};
  }

  if (html) {
    htmlText_ = new TosHtmlLabel(this);
    htmlText_->setObjectName("lblMsgText");
    htmlText_->setCaption(shown.text);
    const QSize s = htmlText_->textSize();
    measures.text = {s.width(), s.height()};
  } else {
    lblMsgText_ = new QLabel(QString::fromUtf8(shown.text), this);
    lblMsgText_->setObjectName("lblMsgText");
    lblMsgText_->setTextFormat(Qt::PlainText);
    lblMsgText_->setWordWrap(true);
    const QRect r = QFontMetrics(font()).boundingRect(QRect(0, 0, kMaxTextWidth, 100000), Qt::TextWordWrap,
                                                      lblMsgText_->text());
    measures.text = {r.width() + 2, r.height()};
  }

  if (ShowsNeverShowAgain(request.flags)) {
    cbxNeverShowAgain_ = new QCheckBox(QString::fromUtf8(kNeverShowAgainCaption), this);
    cbxNeverShowAgain_->setObjectName("cbxNeverShowAgain");
    const QSize s = cbxNeverShowAgain_->sizeHint();
    measures.checkBox = true;
    measures.checkBoxSize = {s.width(), s.height()};
  }

  const MsgBoxButtons set = ButtonsForFlags(request.flags);
  measures.buttonCount = static_cast<int>(set.buttons.size());
  const MsgBoxGeometry g = ComputeMsgBoxGeometry(measures);

  if (imgMsg_) imgMsg_->setGeometry(ToQRect(g.icon));
  if (lblHeadline_) lblHeadline_->setGeometry(ToQRect(g.headline));
  if (htmlText_) htmlText_->setGeometry(ToQRect(g.text));
  if (lblMsgText_) lblMsgText_->setGeometry(ToQRect(g.text));
  if (cbxNeverShowAgain_) cbxNeverShowAgain_->setGeometry(ToQRect(g.checkBox));

  for (size_t i = 0; i < set.buttons.size(); ++i) {
    const MsgBoxButton& b = set.buttons[i];
    auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
    button->setObjectName(QString::fromStdString(b.name));
    button->setGeometry(ToQRect(g.buttons[i]));
    button->setAutoDefault(true);
    const int result = b.result;
    connect(button, &QPushButton::clicked, this, [this, result] { finishWith(result); });
    buttons_.push_back(button);
  }
  focusIndex_ = set.focusIndex;
  escapeResult_ = set.EscapeResult();
  if (QPushButton* focus = focusButton()) {
    focus->setDefault(true);
    focus->setFocus(Qt::OtherFocusReason);
  }

  setFixedSize(g.client.width, g.client.height);
  if (request.position) {
    move(request.position->first, request.position->second);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(g.client.width / 2, g.client.height / 2));
  }
}

QPushButton* TfrmMsgBox::focusButton() const {
  return focusIndex_ >= 0 && focusIndex_ < static_cast<int>(buttons_.size()) ? buttons_[focusIndex_] : nullptr;
}

int TfrmMsgBox::execute() {
  if (QPushButton* focus = focusButton()) focus->setFocus(Qt::OtherFocusReason);
  exec();
  return result_;
}

void TfrmMsgBox::finishWith(int result) {
  result_ = (cbxNeverShowAgain_ && cbxNeverShowAgain_->isChecked()) ? -result : result;
  done(QDialog::Accepted);
}

QString TfrmMsgBox::clipboardText() const { return QString::fromUtf8(MsgBoxClipboardText(content_)); }
QString TfrmMsgBox::messageText() const { return QString::fromUtf8(MsgBoxMessageText(content_)); }

void TfrmMsgBox::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (ctrl && (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert || event->key() == Qt::Key_T)) {
    // No exception may leave a Qt event handler: a missing clipboard is
    // reported in a box of its own instead.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard) clipboard->setText(event->key() == Qt::Key_T ? messageText() : clipboardText());
    else ErrorBox("Die Zwischenablage kann nicht geöffnet werden");
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmMsgBox::reject() {
  // Esc answers only where a button takes it.
  if (escapeResult_ != 0) finishWith(escapeResult_);
}

void TfrmMsgBox::closeEvent(QCloseEvent* event) {
  if (result_ == 0) event->ignore();
  else QDialog::closeEvent(event);
}

void InstallMsgBoxDialog() {
  SetMsgBoxPresenter([](const MsgBoxRequest& request) {
    QWidget* owner = static_cast<QWidget*>(request.owner);
    if (!owner) owner = QApplication::activeWindow();
    TfrmMsgBox dialog(request, owner);
    return dialog.execute();
  });
}

}  // namespace nv
