#pragma once
// TExceptionDialog: shows an error that nobody handled where it arose, with
// the message at once and the detailed report (support/exception_report.h)
// collected after the dialog has been drawn. The report can be copied with
// Ctrl+C and saved as "ERR yyyy-mm-dd hhnnss.log".
#include <QDialog>
#include <QRect>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/tdatetime.h"
#include "support/caught_error.h"
#include "support/exception_report.h"

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace nv {

class Registry;

struct ExceptionDialogSetup {
  CaughtError error;
  std::string title;  // the application title
  std::string programVersion;  // the release
  // The per-user store that keeps "SavePath"; none: nothing is kept.
  Registry* registry = nullptr;
  // The folder proposed when no kept one exists ("Log" beside the program).
  std::filesystem::path saveFallbackFolder;
  std::vector<ControlInfo> activeControls;  // the active control first
  bool onMainThread = true;
};

class TExceptionDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TExceptionDialog(ExceptionDialogSetup setup, QWidget* parent = nullptr);

  QPlainTextEdit* TextLabel = nullptr;
  // Where the error icon is painted: left of TextLabel, inside the dialog.
  QRect ErrorIconRect() const;
  QPushButton* btnOk = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnDetails = nullptr;
  QFrame* shpDetails = nullptr;
  QPlainTextEdit* memDetails = nullptr;

  bool DetailsShown() const { return detailsShown_; }
  bool DetailsCollected() const { return detailsCollected_; }
  // The report text as Ctrl+C copies it (CR LF line ends).
  std::string ReportClipboardText() const;
  // The message as shown (CR LF line ends) and the details collected so far.
  const std::string& MessageText() const { return messageText_; }
  const std::string& DetailsText() const { return detailsText_; }

  void btnDetailsClick();
  void btnSaveClick();
  void CopyReport();
  void CollectDetails();

  // Asks for the file to save to; empty: cancelled. Tests replace it.
  std::function<std::filesystem::path(const std::filesystem::path& folder, const std::string& proposedName)>
      ChooseSaveFile;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowDetails(bool show);
  void LayoutDetails();
  void UpdateTextLabelScrollBar();
  void AppendDetails(const std::string& text);

  ExceptionDialogSetup setup_;
  std::string messageText_;
  std::string detailsText_;
  bool detailsShown_ = true;
  bool detailsCollected_ = false;
  bool collectionScheduled_ = false;
  int collapsedHeight_ = 0;
  int expandedClientHeight_ = 255;
};

}  // namespace nv
