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
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <vector>

#include "app/widgets/html_label.h"

namespace nv {
namespace {

// Plain texts wrap at this width.
constexpr int kMaxTextWidth = 520;

QRect ToQRect(const markup::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// What a title bar needs for `caption`: the text in the bold, larger font
// window managers use, plus their icon and close button.
int CaptionWidth(const QString& caption) {
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPointSizeF(std::max(font.pointSizeF(), 10.0));
  constexpr int kTitleBarButtonsAndIcon = 110;
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarButtonsAndIcon;
}

QStyle::StandardPixmap PixmapFor(MsgBoxIcon icon) {
  switch (icon) {
    case MsgBoxIcon::Stop: return QStyle::SP_MessageBoxCritical;
    case MsgBoxIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MsgBoxIcon::Warning: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

bool HoldsSeparator(const QString& text) { return text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('/')); }

bool EndsInExtension(const QString& word) {
  static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z0-9]{1,4}[\"'.,;:)]*$"));
  return extension.match(word).hasMatch();
}

}  // namespace

QString KeepPathsWhole(const QString& text) {
  // Ranges [first, last) of the text that must stay on one line.
  std::vector<std::pair<qsizetype, qsizetype>> ranges;
  auto covered = [&](qsizetype at) {
    for (const auto& r : ranges)
      if (at >= r.first && at < r.second) return true;
    return false;
  };
  // A quoted text naming a folder or file, blanks and all.
  for (qsizetype open = text.indexOf(QLatin1Char('"')); open >= 0;) {
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) break;
    const QString inside = text.mid(open, close - open + 1);
    if (!inside.contains(QLatin1Char('\n')) && HoldsSeparator(inside)) ranges.emplace_back(open, close + 1);
    open = text.indexOf(QLatin1Char('"'), close + 1);
  }
  // Words between blanks and line ends.
  struct Word {
    qsizetype first, last;
  };
  std::vector<Word> words;
  for (qsizetype i = 0; i < text.size();) {
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))) ++i;
    const qsizetype first = i;
    while (i < text.size() && text[i] != QLatin1Char(' ') && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) ++i;
    if (i > first) words.push_back({first, i});
  }
  // A word naming a path, with the words after it up to a file name with an
  // extension when the path's last part has none ("DGS 20261213 101010.xml").
  for (size_t w = 0; w < words.size(); ++w) {
    const QString word = text.mid(words[w].first, words[w].last - words[w].first);
    if (covered(words[w].first) || !HoldsSeparator(word)) continue;
    qsizetype last = words[w].last;
    if (!EndsInExtension(word)) {
      for (size_t n = w + 1; n < words.size() && n <= w + 3; ++n) {
        const bool sameLine = !text.mid(words[n - 1].last, words[n].first - words[n - 1].last).contains(QLatin1Char('\n'));
        if (!sameLine) break;
        if (EndsInExtension(text.mid(words[n].first, words[n].last - words[n].first))) {
          last = words[n].last;
          break;
        }
      }
    }
    ranges.emplace_back(words[w].first, last);
  }
  if (ranges.empty()) return text;
  std::sort(ranges.begin(), ranges.end());
  QString out;
  qsizetype at = 0;
  for (const auto& r : ranges) {
    if (r.first < at) continue;  // inside a range already kept
    out += text.mid(at, r.first - at);
    for (qsizetype i = r.first; i < r.second; ++i) {
      if (i > r.first) out += QChar(0x2060);  // word joiner: no break here
      out += text[i] == QLatin1Char(' ') ? QChar(0x00A0) : text[i];
    }
    at = r.second;
  }
  out += text.mid(at);
  return out;
}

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
    // Lines break at blanks, never inside a path; the text grows wider for
    // a path longer than the usual width (up to most of the screen).
    const QString shownText = KeepPathsWhole(QString::fromUtf8(shown.text));
    lblMsgText_ = new QLabel(shownText, this);
    lblMsgText_->setObjectName("lblMsgText");
    lblMsgText_->setTextFormat(Qt::PlainText);
    lblMsgText_->setWordWrap(true);
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& word : shownText.split(QRegularExpression(QStringLiteral("[ \r\n]")), Qt::SkipEmptyParts))
      widest = std::max(widest, fm.horizontalAdvance(word) + 4);
    int maxWidth = std::max(kMaxTextWidth, widest);
    if (QScreen* screen = QGuiApplication::primaryScreen())
      maxWidth = std::min(maxWidth, screen->availableGeometry().width() - 160);
    const QRect r = fm.boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, shownText);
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
  measures.captionWidth = CaptionWidth(windowTitle());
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
