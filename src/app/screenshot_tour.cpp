#include "app/screenshot_tour.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

#include "app/import_window.h"
#include "app/widgets/msg_box_dialog.h"
#include "platform/stop_signals.h"

namespace nv {

ScreenshotTour::ScreenshotTour(TfrmImport& form, std::filesystem::path folder)
    : form_(form), folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  connect(&watcher_, &QTimer::timeout, this, [this] { CatchDialog(); });
  watcher_.start(50);

  auto check = [](QCheckBox* box) {
    if (!box->isChecked()) box->click();
  };
  steps_ = {
      [this, check] {
        check(form_.cbxNKImport);
        Save(&form_, "page1-invoicing.png");
        check(form_.cbxPkImport);
        Save(&form_, "page1.png");
      },
      [this] {
        form_.btnNext01->click();
        Save(&form_, "page2.png");
      },
      [this] {
        // A data folder that does not exist: the check's error box.
        const QString proposed = form_.edtDataPath->currentText();
        form_.edtDataPath->setCurrentText(proposed + QStringLiteral("\\Fehlt"));
        dialogNames_.push_back("message-box-check.png");
        form_.btnNext02->click();
        form_.edtDataPath->setCurrentText(proposed);
      },
      [this] {
        dialogNames_.push_back("folder-dialog.png");
        form_.btnDataPath->click();
      },
      [this] {
        dialogNames_.push_back("file-dialog.png");
        form_.btnDBName->click();
      },
      [this] {
        // The pre-flight check's box; its page is not opened on the way.
        form_.OpenFile = [](const std::filesystem::path&) {};
        dialogNames_.push_back("message-box-preflight.png");
        form_.lblPreflightClick();
        Save(&form_, "page2-after-check.png");
      },
      [this] {
        form_.btnNext02->click();
        Save(&form_, "page3.png");
      },
      [this] {
        form_.btnImport->click();  // returns when the run has ended
        if (!StopRequested()) Save(&form_, "page3-after-run.png");
      },
  };
  QTimer::singleShot(200, this, [this] { Next(); });
}

void ScreenshotTour::Next() {
  if (steps_.empty() || StopRequested()) {
    watcher_.stop();
    QCoreApplication::exit(0);
    return;
  }
  auto step = std::move(steps_.front());
  steps_.pop_front();
  step();
  QTimer::singleShot(100, this, [this] { Next(); });
}

void ScreenshotTour::Save(QWidget* widget, const QString& name) {
  QCoreApplication::processEvents();
  const std::filesystem::path file = folder_ / name.toStdString();
  if (widget->grab().save(QString::fromStdString(file.string())))
    std::printf("Bild: %s\n", file.c_str());
  else
    std::fprintf(stderr, "Bild nicht gespeichert: %s\n", file.c_str());
  std::fflush(stdout);
}

void ScreenshotTour::CatchDialog() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || dialog == handled_ || !dialog->isVisible()) return;
  handled_ = dialog;
  QString name;
  if (!dialogNames_.empty()) {
    name = dialogNames_.front();
    dialogNames_.pop_front();
  } else {
    name = QStringLiteral("message-box-run-%1.png").arg(++runBoxes_);
  }
  Save(dialog, name);
  if (auto* box = qobject_cast<TfrmMsgBox*>(dialog)) {
    // Enter: the button with the focus, as a user who only confirms would.
    if (QPushButton* button = box->focusButton()) {
      button->click();
      return;
    }
  }
  dialog->reject();
}

}  // namespace nv
