#pragma once
// TExceptionManager: the one component that routes every error nobody
// handled where it arose to TExceptionDialog. The program creates it right
// after the application and before the main window; while it lives, throws
// record their stacks (support/throw_trace.h).
//
// Errors of other threads are described on their own thread (where their
// stack record is) and shown on the main thread. An error that arrives while
// a dialog is open goes to the standard error message instead.
#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/tdatetime.h"
#include "support/caught_error.h"

namespace nv {

class Registry;
class TExceptionDialog;

class TExceptionManager : public QObject {
  Q_OBJECT
 public:
  // `registry` keeps "SavePath" (may be null); `saveFallbackFolder` is
  // proposed for saving when none is kept.
  explicit TExceptionManager(Registry* registry = nullptr, std::filesystem::path saveFallbackFolder = {},
                             QObject* parent = nullptr);
  ~TExceptionManager() override;

  // The manager of the program, or null.
  static TExceptionManager* Instance();

  // Called before the dialog for every error; not set in this program.
  std::function<void(const CaughtError&)> OnException;
  // Called with every dialog right after it was made (tests drive it here).
  std::function<void(TExceptionDialog&)> OnDialogCreated;

  // Where saving starts, once the registry files are read.
  void SetSaveLocations(Registry* registry, std::filesystem::path saveFallbackFolder);

  bool DialogShowing() const { return showing_; }

  // Shows the dialog for an error of the main thread.
  void ShowError(const CaughtError& error);
  // Shows an error of another thread on the main thread (callable from any thread).
  void ShowThreadError(CaughtError error, const std::string& threadDescription);

  // In a catch handler of the main thread: the error being handled, with
  // `message` in place of its own when given (an error context added to it).
  void ShowCurrentError(const std::optional<std::string>& message = std::nullopt);
  // In a catch handler of another thread.
  void ShowCurrentThreadError(const std::string& threadDescription);

 private:
  void Show(const CaughtError& error, bool onMainThread);

  Registry* registry_;
  std::filesystem::path saveFallbackFolder_;
  bool showing_ = false;
};

// In a catch handler: the manager's dialog when there is a manager, else the
// standard error message. `message` replaces the error's own when given.
void ShowUnhandledError(const std::optional<std::string>& message = std::nullopt);

}  // namespace nv
