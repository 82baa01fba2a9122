#pragma once
// TfrmMsgBox: the message-box dialog, and the presenter that shows every
// request of the message-box family (support/msg_box.h) with it.
#include <QDialog>
#include <QString>

#include <vector>

#include "support/msg_box.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace nv {

class TosHtmlLabel;

// The text as a plain message shows it: a path (a quoted text with "\\"
// or "/", or a word with them and the words up to its file name) is joined
// so that lines break only at the blanks between other words.
QString KeepPathsWhole(const QString& text);

class TfrmMsgBox : public QDialog {
  Q_OBJECT
 public:
  // Builds the dialog for the request (buttons, icon, headline, text, size).
  explicit TfrmMsgBox(const MsgBoxRequest& request, QWidget* parent = nullptr);

  // The result of the button that closed the dialog (negated when the
  // never-show-again box is ticked); 0 before.
  int result() const { return result_; }
  // Shows modally and gives the result.
  int execute();

  const std::vector<QPushButton*>& buttons() const { return buttons_; }
  QPushButton* focusButton() const;
  QLabel* headlineLabel() const { return lblHeadline_; }
  TosHtmlLabel* htmlText() const { return htmlText_; }  // HTML texts
  QLabel* plainText() const { return lblMsgText_; }     // plain texts
  QLabel* iconLabel() const { return imgMsg_; }
  QCheckBox* neverShowAgain() const { return cbxNeverShowAgain_; }

  // The two clipboard texts (Ctrl+C / Ctrl+Insert, Ctrl+T).
  QString clipboardText() const;
  QString messageText() const;

  // The modern visual style is assumed on Linux (the themes of Qt are).
  static bool modernStyle();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void finishWith(int result);

  MsgBoxContent content_;
  std::vector<QPushButton*> buttons_;
  int focusIndex_ = -1;
  int escapeResult_ = 0;
  int result_ = 0;
  QLabel* imgMsg_ = nullptr;
  QLabel* lblHeadline_ = nullptr;
  QLabel* lblMsgText_ = nullptr;
  TosHtmlLabel* htmlText_ = nullptr;
  QCheckBox* cbxNeverShowAgain_ = nullptr;
};

// Makes TfrmMsgBox the presenter of the message-box family.
void InstallMsgBoxDialog();

}  // namespace nv
