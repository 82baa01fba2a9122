#include "app/page_three_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/import_window.h"
#include "app/qt_text.h"

#include <algorithm>

namespace nv {

void PageThreeUi::SetPanelText(Panel panel, const std::string& text) {
  if (QLabel* label = form_.CounterPanel(QString::fromLatin1(PanelName(panel)))) {
    label->setText(QString::fromStdString(text));
    label->repaint();
  }
}

std::string PageThreeUi::PanelText(Panel panel) const {
  if (QLabel* label = form_.CounterPanel(QString::fromLatin1(PanelName(panel)))) return label->text().toStdString();
  return {};
}

void PageThreeUi::ShowPassLabel(PassLabel label) {
  if (auto* l = form_.findChild<QLabel*>(QString::fromLatin1(PassLabelName(label)))) {
    l->setVisible(true);
    l->repaint();
  }
}

void PageThreeUi::ShowKey(const std::string& key) {
  form_.lblKeyValue->setText(FromCp1252(key));
  form_.lblKeyValue->repaint();
}

void PageThreeUi::ProcessMessages() { QCoreApplication::processEvents(); }

void PageThreeUi::PushBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
void PageThreeUi::PopBusy() { QGuiApplication::restoreOverrideCursor(); }

void PageThreeUi::RunPrepared() {
  form_.cbxCache->setEnabled(false);
  form_.btnBack03->setEnabled(false);
  form_.btnImport->setEnabled(false);
  form_.btnCheckPKLog->setEnabled(false);
}

void PageThreeUi::RunCompleted() { form_.btnCheckPKLog->setEnabled(true); }

// The key label tells how far the backup (or its restore) is.
void PageThreeUi::ShowBackupProgress(int64_t done, int64_t expected) {
  const int64_t percent = expected > 0 ? std::min<int64_t>(100, done * 100 / expected) : 0;
  form_.lblKeyValue->setText(QStringLiteral("Sicherung der Zieldatenbank: %1 %").arg(percent));
  form_.lblKeyValue->repaint();
  QCoreApplication::processEvents();
}

}  // namespace nv
