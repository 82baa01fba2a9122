#include "app/widgets/html_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace nv {
namespace {

// Measures in the label's font with the run's style applied.
class QtMeasurer : public markup::TextMeasurer {
 public:
  explicit QtMeasurer(const QFont& font) : base_(font) {}
  QFont FontFor(const markup::Style& style) const {
    QFont f = base_;
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    return f;
  }
  int Width(std::string_view text, const markup::Style& style) const override {
    return QFontMetrics(FontFor(style)).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  int LineHeight() const override { return QFontMetrics(base_).height(); }
  int Ascent() const { return QFontMetrics(base_).ascent(); }

 private:
  QFont base_;
};

}  // namespace

TosHtmlLabel::TosHtmlLabel(QWidget* parent) : QWidget(parent) {}

TosHtmlLabel::TosHtmlLabel(const QString& caption, QWidget* parent) : QWidget(parent) { setCaption(caption); }

void TosHtmlLabel::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  updateGeometry();
  applyAutoSize();
  update();
}

void TosHtmlLabel::setCaption(const std::string& utf8Caption) { setCaption(QString::fromUtf8(utf8Caption)); }

QString TosHtmlLabel::plainText() const { return QString::fromUtf8(markup::PlainText(caption_.toStdString())); }

void TosHtmlLabel::setAlignment(markup::Alignment alignment) {
  options_.alignment = alignment;
  update();
}

void TosHtmlLabel::setTextLayout(markup::Layout layout) {
  options_.layout = layout;
  update();
}

void TosHtmlLabel::setTabWidth(int pixels) {
  options_.tabWidth = pixels;
  updateGeometry();
  applyAutoSize();
  update();
}

void TosHtmlLabel::setAutoSize(bool on) {
  autoSize_ = on;
  applyAutoSize();
}

void TosHtmlLabel::setTransparent(bool on) {
  transparent_ = on;
  update();
}

void TosHtmlLabel::setBackgroundColor(const QColor& color) {
  background_ = color;
  update();
}

void TosHtmlLabel::setTextColor(const QColor& color) {
  textColor_ = color;
  update();
}

QColor TosHtmlLabel::textColor() const {
  return textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText);
}

QSize TosHtmlLabel::textSize() const {
  const auto size = markup::AutoSizeOf(caption_.toStdString(), QtMeasurer(font()), options_.tabWidth);
  return {size.width, size.height};
}

QSize TosHtmlLabel::sizeHint() const { return textSize(); }
QSize TosHtmlLabel::minimumSizeHint() const { return autoSize_ ? textSize() : QSize(0, 0); }

void TosHtmlLabel::applyAutoSize() {
  if (!autoSize_) return;
  const QSize size = textSize();
  if (options_.alignment == markup::Alignment::Right) {
    const int right = x() + width();
    setGeometry(right - size.width(), y(), size.width(), size.height());
  } else {
    resize(size);
  }
}

std::vector<markup::PlacedRun> TosHtmlLabel::layoutRuns() const {
  return markup::LayoutMarkup(caption_.toStdString(), QtMeasurer(font()), markup::Rect{0, 0, width(), height()},
                              options_);
}

QColor TosHtmlLabel::toQColor(uint32_t color, const QColor& base, const QPalette& palette) {
  if (color == markup::kDefaultColor || color == markup::kNoColor) return base;
  if (markup::IsSystemColor(color)) {
    switch (color & 0xFF) {
      case 5: return palette.color(QPalette::Base);                  // clWindow
      case 7: case 8: case 9: return palette.color(QPalette::WindowText);
      case 13: case 29: return palette.color(QPalette::Highlight);
      case 14: return palette.color(QPalette::HighlightedText);
      case 4: case 15: case 30: return palette.color(QPalette::Button);
      case 16: return palette.color(QPalette::Mid);
      case 17: return palette.color(QPalette::Disabled, QPalette::WindowText);
      case 18: return palette.color(QPalette::ButtonText);
      case 20: case 22: return palette.color(QPalette::Light);
      case 21: return palette.color(QPalette::Shadow);
      case 23: return palette.color(QPalette::ToolTipText);
      case 24: return palette.color(QPalette::ToolTipBase);
      case 26: return palette.color(QPalette::Link);
      default: return palette.color(QPalette::Window);
    }
  }
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

void TosHtmlLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!transparent_) {
    painter.fillRect(rect(), background_.isValid() ? background_ : palette().color(QPalette::Window));
  }
  const QtMeasurer measurer(font());
  const QColor base = textColor();
  for (const auto& run : layoutRuns()) {
    painter.setFont(measurer.FontFor(run.style));
    painter.setPen(run.style.color ? toQColor(*run.style.color, base, palette()) : base);
    painter.drawText(run.x, run.y + measurer.Ascent(), QString::fromUtf8(run.text));
  }
}

void TosHtmlLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    applyAutoSize();
  }
  QWidget::changeEvent(event);
}

}  // namespace nv
