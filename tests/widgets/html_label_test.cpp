#include "app/widgets/html_label.h"

#include <QImage>

#include <gtest/gtest.h>

namespace nv {
namespace {

using markup::Alignment;

int CountPixels(const QImage& image, bool (*match)(QColor)) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += match(image.pixelColor(x, y));
  return n;
}

QImage Render(TosHtmlLabel& label) {
  label.setTransparent(false);
  label.setBackgroundColor(Qt::white);
  label.setTextColor(Qt::black);
  return label.grab().toImage();
}

TEST(TosHtmlLabel, DrawsBoldAndColouredRuns) {
  TosHtmlLabel label;
  label.setAutoSize(true);
  label.setCaption(std::string("Wirklich <b>löschen</b>?"));
  auto runs = label.layoutRuns();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].text, "löschen");
  EXPECT_TRUE(runs[1].style.bold);
  EXPECT_FALSE(runs[2].style.bold);
  EXPECT_EQ(label.plainText(), QString::fromUtf8("Wirklich löschen?"));

  // Colours really reach the pixels: "$0000FF" is red, unknown names keep black.
  label.setCaption(std::string("<c:$0000FF>WWWW</C>"));
  const QImage red = Render(label);
  EXPECT_GT(CountPixels(red, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }), 10);
  label.setCaption(std::string("<c:Quatsch>WWWW</C>"));
  const QImage black = Render(label);
  EXPECT_EQ(CountPixels(black, [](QColor c) { return c.red() > 200 && c.green() < 60; }), 0);
  EXPECT_GT(CountPixels(black, [](QColor c) { return c.value() < 60; }), 10);
}

TEST(TosHtmlLabel, AutoSizeKeepsTheRightEdgeWithRightAlignment) {
  QWidget parent;
  TosHtmlLabel label(&parent);
  label.setAlignment(Alignment::Right);
  label.setGeometry(100, 10, 50, 20);
  label.setAutoSize(true);
  label.setCaption(std::string("eine lange Zeile\r\nzwei"));
  EXPECT_EQ(label.x() + label.width(), 150);
  EXPECT_EQ(label.size(), label.textSize());
  EXPECT_EQ(label.height(), 2 * QFontMetrics(label.font()).height());
}

TEST(TosHtmlLabel, CutsTooLongLines) {
  TosHtmlLabel label;
  label.resize(60, 20);
  label.setCaption(std::string("Ein viel zu langer Text für dieses Feld"));
  const auto runs = label.layoutRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].text.ends_with("...")) << runs[0].text;
  EXPECT_LT(runs[0].text.size(), 20u);
}

}  // namespace
}  // namespace nv
