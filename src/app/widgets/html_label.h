#pragma once
// TosHtmlLabel: a label that draws its caption with the small markup of the
// system (bold, italic, underline, colour tags, line breaks, tab stops); the
// layout comes from support/markup.h, this widget only measures and draws.
#include <QColor>
#include <QWidget>

#include <string>

#include "support/markup.h"

namespace nv {

class TosHtmlLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TosHtmlLabel(QWidget* parent = nullptr);
  TosHtmlLabel(const QString& caption, QWidget* parent = nullptr);

  // The caption with markup (UTF-8 or QString).
  void setCaption(const QString& caption);
  void setCaption(const std::string& utf8Caption);
  void setCaption(const char* utf8Caption) { setCaption(QString::fromUtf8(utf8Caption)); }
  QString caption() const { return caption_; }
  // The caption without tags.
  QString plainText() const;

  void setAlignment(markup::Alignment alignment);
  markup::Alignment alignment() const { return options_.alignment; }
  // Vertical placement of the lines ("Layout").
  void setTextLayout(markup::Layout layout);
  markup::Layout textLayout() const { return options_.layout; }
  void setTabWidth(int pixels);
  int tabWidth() const { return options_.tabWidth; }
  // Resizes the label to its text now and whenever the caption changes; with
  // right alignment the right edge stays where it is.
  void setAutoSize(bool on);
  bool autoSize() const { return autoSize_; }
  // No background fill when set (the default).
  void setTransparent(bool on);
  bool transparent() const { return transparent_; }
  void setBackgroundColor(const QColor& color);
  // The base colour; "</C>" returns to it. Default: the palette's window text.
  void setTextColor(const QColor& color);
  QColor textColor() const;

  // The size the text needs (AutoSize's size).
  QSize textSize() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The runs as the last layout placed them (for tests).
  std::vector<markup::PlacedRun> layoutRuns() const;

  // A colour of the markup as a QColor (system colours from the palette,
  // the default colour as `base`).
  static QColor toQColor(uint32_t color, const QColor& base, const QPalette& palette);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyAutoSize();

  QString caption_;
  markup::LayoutOptions options_;
  bool autoSize_ = false;
  bool transparent_ = true;
  QColor background_;
  QColor textColor_;
};

}  // namespace nv
