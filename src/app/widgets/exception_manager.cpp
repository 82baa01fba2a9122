#include "app/widgets/exception_manager.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include "app/widgets/exception_dialog.h"
#include "platform/program_version.h"
#include "support/msg_box.h"

namespace nv {
namespace {

TExceptionManager* theManager = nullptr;

bool OnMainThread() { return qApp && QThread::currentThread() == qApp->thread(); }

// The focused widget and its parents, as the report lists them.
std::vector<ControlInfo> ActiveControlChain() {
  std::vector<ControlInfo> chain;
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    chain.push_back({w->metaObject()->className(), w->objectName().toStdString()});
  return chain;
}

}  // namespace

TExceptionManager::TExceptionManager(Registry* registry, std::filesystem::path saveFallbackFolder, QObject* parent)
    : QObject(parent ? parent : qApp),
      registry_(registry),
      saveFallbackFolder_(std::move(saveFallbackFolder)) {
  theManager = this;
  SetThrowTracking(true);
}

TExceptionManager::~TExceptionManager() {
  if (theManager == this) theManager = nullptr;
  SetThrowTracking(false);
}

TExceptionManager* TExceptionManager::Instance() { return theManager; }

void TExceptionManager::SetSaveLocations(Registry* registry, std::filesystem::path saveFallbackFolder) {
  registry_ = registry;
  saveFallbackFolder_ = std::move(saveFallbackFolder);
}

void TExceptionManager::ShowError(const CaughtError& error) { Show(error, true); }

void TExceptionManager::ShowThreadError(CaughtError error, const std::string& threadDescription) {
  error.threadDescription = threadDescription.empty() ? "?" : threadDescription;
  if (OnMainThread()) {
    Show(error, true);
    return;
  }
  QPointer<TExceptionManager> self(this);
  QMetaObject::invokeMethod(
      this, [self, error] { if (self) self->Show(error, false); }, Qt::QueuedConnection);
}

void TExceptionManager::ShowCurrentError(const std::optional<std::string>& message) {
  CaughtError error = DescribeCurrentException();
  if (message) error.message = *message;
  ShowError(error);
}

void TExceptionManager::ShowCurrentThreadError(const std::string& threadDescription) {
  ShowThreadError(DescribeCurrentException(), threadDescription);
}

void TExceptionManager::Show(const CaughtError& error, bool onMainThread) {
  if (OnException) OnException(error);
  if (showing_) {  // never a second dialog
    ErrorBox(error.message);
    return;
  }
  showing_ = true;
  try {
    ExceptionDialogSetup setup;
    setup.error = error;
    setup.title = ApplicationTitle();
    setup.programVersion = ProgramVersion();
    setup.registry = registry_;
    setup.saveFallbackFolder = saveFallbackFolder_;
    setup.activeControls = ActiveControlChain();
    setup.onMainThread = onMainThread;
    TExceptionDialog dialog(std::move(setup));
    if (OnDialogCreated) OnDialogCreated(dialog);
    dialog.exec();
  } catch (...) {
    showing_ = false;
    throw;
  }
  showing_ = false;
}

void ShowUnhandledError(const std::optional<std::string>& message) {
  if (TExceptionManager* manager = TExceptionManager::Instance()) {
    manager->ShowCurrentError(message);
    return;
  }
  if (message) {
    ErrorBox(*message);
    return;
  }
  ErrorBox(DescribeCurrentException().message);
}

}  // namespace nv
