#pragma once
// A scripted walk through the window for its pictures: page 1 with both
// migrations chosen, page 2 with the proposed locations, the error box of a
// failed check, the folder and database file dialogs, page 3, then a whole
// run on the proposed locations with every message box it shows, and page
// 3 after the run. Each picture is saved as a PNG in the folder and named
// on standard output; the program ends when the walk is done.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>

class QWidget;

namespace nv {

class TfrmImport;

class ScreenshotTour : public QObject {
 public:
  ScreenshotTour(TfrmImport& form, std::filesystem::path folder);

 private:
  void Next();
  void Save(QWidget* widget, const QString& name);
  // Grabs and answers a dialog that has just opened (Enter for a message
  // box, Cancel for a file dialog).
  void CatchDialog();

  TfrmImport& form_;
  std::filesystem::path folder_;
  std::deque<std::function<void()>> steps_;
  std::deque<QString> dialogNames_;  // names for the next dialogs, in order
  QPointer<QDialog> handled_;  // the dialog answered last, while it exists
  QTimer watcher_;
  int runBoxes_ = 0;
};

}  // namespace nv
