// The wizard with its window: "Import von TK7 + PK2".
#include <QApplication>
#include <QScreen>

#include <iostream>

#include "app/app_look.h"
#include "app/import_window.h"
#include "app/widgets/exception_manager.h"
#include "app/widgets/msg_box_dialog.h"
#include "support/msg_box.h"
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

void PrintHelp() {
  std::cout << "ImportTK2NK: " << nv::kApplicationTitle << "\n\nAufruf: ImportTK2NK [Optionen]\n"
            << nv::WizardOptionsHelp();
}

}  // namespace

int main(int argc, char** argv) {
  // Help needs no display.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      PrintHelp();
      return 0;
    }
  ImportApplication app(argc, argv);
  nv::ApplyApplicationLook(app);
  nv::InstallMsgBoxDialog();
  nv::TExceptionManager exceptionManager;

  std::vector<std::string> args, rest;
  for (const QString& arg : app.arguments().mid(1)) args.push_back(arg.toStdString());
  nv::WizardOptions options;
  try {
    options = nv::ParseWizardOptions(args, &rest);
  } catch (const nv::EWizardOptionError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  for (const std::string& arg : rest) {
    std::cerr << "Unbekannte Option: " << arg << "\n";
    return 2;
  }

  nv::WizardSession session = nv::OpenWizardSession(options);
  // "SavePath" of the report is the one value the program keeps per user.
  session.registry.SetUserStore(session.environment->UserDataFolder() / "user-registry.ini");
  exceptionManager.SetSaveLocations(&session.registry, nv::FileBesideProgram(*session.environment, "Log"));
  nv::TfrmImport frmImport(session);
  if (QScreen* screen = app.primaryScreen())  // the window opens centred
    frmImport.move(screen->availableGeometry().center() - frmImport.rect().center());
  frmImport.show();
  return app.exec();
}
