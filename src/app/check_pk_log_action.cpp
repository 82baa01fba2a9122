#include "app/check_pk_log_action.h"

#include <QAction>
#include <QDesktopServices>
#include <QToolButton>
#include <QUrl>

#include "app/import_window.h"
#include "app/widgets/exception_manager.h"
#include "import_mail/link_log_check.h"
#include "import_mail/mail_import.h"
#include "support/msg_box.h"

namespace nv {

void OpenWithDesktop(const std::filesystem::path& file) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

QAction* InstallCheckPkLogAction(TfrmImport& form, OpenFileFunction openFile) {
  auto* action = new QAction(QString::fromUtf8("Postkontor-Import: Logfile prüfen"), &form);
  action->setObjectName("actCheckPKLog");
  action->setToolTip(action->text());
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
  action->setShortcutContext(Qt::WindowShortcut);
  action->setIcon(form.btnCheckPKLog->icon());
  form.addAction(action);
  form.btnCheckPKLog->setDefaultAction(action);
  QObject::connect(action, &QAction::triggered, &form,
                   [&form, openFile = std::move(openFile)] { actCheckPKLogExecute(form, openFile); });
  return action;
}

void actCheckPKLogExecute(TfrmImport& form, const OpenFileFunction& openFile) {
  if (form.Running()) return;
  try {
    const std::filesystem::path file = form.LinkLogFile();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      MsgBox("Die Logdatei \"" + file.string() + "\" gibt es nicht.\r\n\r\nDer Postkontor-Import legt sie im "
             "Protokollordner an, sobald er einen Verweis zwischen E-Mails nicht zuordnen kann.",
             MB_ICONINFORMATION | MB_OK);
      return;
    }
    TdmMailImport module;
    module.LogfileName = file;
    CheckLinkLog(module, openFile);
  } catch (...) {
    ShowUnhandledError();
  }
}

}  // namespace nv
