#pragma once
// The wizard's action "Postkontor-Import: Logfile prüfen" (Ctrl+Alt+L, the
// flat button on page 3): checks the mail import's link log on a module of
// its own and shows the checked file with the desktop's program for it.
#include <filesystem>
#include <functional>

class QAction;

namespace nv {

class TfrmImport;

// Shows a file with the program the desktop associates with its type.
using OpenFileFunction = std::function<void(const std::filesystem::path&)>;
void OpenWithDesktop(const std::filesystem::path& file);

// Adds actCheckPKLog to the window and makes btnCheckPKLog show it.
QAction* InstallCheckPkLogAction(TfrmImport& form, OpenFileFunction openFile = OpenWithDesktop);

// The handler: nothing while a run is on the stack; else the window's
// LinkLogFile, or a message naming it when there is none. Errors end in the
// exception dialog.
void actCheckPKLogExecute(TfrmImport& form, const OpenFileFunction& openFile);

}  // namespace nv
