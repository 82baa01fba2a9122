// The wizard with its window: "Import von TK7 + PK2".
#include <QApplication>
#include <QScreen>
#include <QSessionManager>

#include <csignal>

#include <iostream>

#include "app/app_command_line.h"
#include "app/app_look.h"
#include "app/import_window.h"
#include "app/screenshot_tour.h"
#include "app/widgets/exception_manager.h"
#include "app/widgets/msg_box_dialog.h"
#include "platform/program_version.h"
#include "platform/stop_signals.h"
#include "support/msg_box.h"
#include "support/msg_box_model.h"
#include "wizard/command_line.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_settings.h"

namespace {

// Errors must not travel through Qt's event code; every one that reaches
// the event loop ends in the exception dialog.
class ImportApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      nv::ShowUnhandledError();
    }
    return false;
  }
};

void PrintHelp(std::ostream& out) {
  out << "ImportTK2NK: " << nv::kApplicationTitle << "\n\nAufruf: ImportTK2NK [Optionen]\n"
      << nv::WizardOptionsHelp()
      << "  --screenshots VERZEICHNIS\n"
         "                          alle Seiten und Dialoge als PNG-Bilder speichern (mit dem\n"
         "                          Demo-Bestand: ein ganzer Lauf), dann beenden\n"
         "  --help                  diese Hilfe\n"
         "  --version               die Version des Programms\n";
}

// The program's window, wherever a queued call finds it.
nv::TfrmImport* ImportWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<nv::TfrmImport*>(w)) return form;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // First, before Qt or the database client start threads of their own:
  // SIGINT, SIGTERM and SIGHUP reach the window as a request to end.
  nv::WatchStopSignals([](int) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app,
          [] {
            if (nv::TfrmImport* form = ImportWindow())
              form->EndOnStopRequest();
            else
              QCoreApplication::exit(nv::kExitStopped);
          },
          Qt::QueuedConnection);
  });
  // Help and the version need no display.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--version") {
      std::cout << nv::VersionText("ImportTK2NK");
      return 0;
    }
  }
  // The options are read before Qt starts: help and a wrong option need
  // no display.
  nv::AppCommandLine line;
  try {
    line = nv::ParseAppCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const nv::EWizardOptionError& e) {
    std::cerr << e.what() << "\n\n";
    PrintHelp(std::cerr);
    return 2;
  }
  if (line.help) {
    PrintHelp(std::cout);
    return 0;
  }
  nv::PreferGermanDates();
  ImportApplication app(argc, argv);
  nv::ApplyApplicationLook(app);
  nv::InstallMsgBoxDialog();
  // Once the program is asked to end, a box is answered as Esc would
  // answer it: nobody is there to press a button.
  nv::MsgBoxPresenter dialog = nv::SetMsgBoxPresenter(nullptr);
  nv::SetMsgBoxPresenter([dialog](const nv::MsgBoxRequest& request) {
    if (nv::StopRequested()) return nv::ButtonsForFlags(request.flags).EscapeResult();
    return dialog(request);
  });
  nv::TExceptionManager exceptionManager;

  const nv::WizardOptions& options = line.options;
  const std::optional<std::string>& screenshots = line.screenshots;

  // A desktop that ends its session asks the program to commit its data:
  // that is a request to end like SIGTERM.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
    nv::RequestStop(SIGTERM);
    if (nv::TfrmImport* form = ImportWindow()) form->EndOnStopRequest();
  });

  nv::WizardSession session = nv::OpenWizardSession(options);
  // "SavePath" of the report is the one value the program keeps per user.
  session.registry.SetUserStore(session.environment->UserDataFolder() / "user-registry.ini");
  exceptionManager.SetSaveLocations(&session.registry, nv::FileBesideProgram(*session.environment, "Log"));
  nv::TfrmImport frmImport(session);
  if (QScreen* screen = app.primaryScreen())  // the window opens centred
    frmImport.move(screen->availableGeometry().center() - frmImport.rect().center());
  frmImport.show();
  std::unique_ptr<nv::ScreenshotTour> tour;
  if (screenshots) tour = std::make_unique<nv::ScreenshotTour>(frmImport, *screenshots);
  if (nv::StopRequested()) return nv::kExitStopped;  // asked before the window was there
  const int status = app.exec();
  return nv::StopRequested() ? nv::kExitStopped : status;
}
