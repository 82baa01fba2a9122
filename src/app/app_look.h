#pragma once
// The look every window of the program shares: the font of the old
// dialogs' size (DejaVu Sans on Linux, where Tahoma is missing) and German
// texts in Qt's own dialogs.
class QApplication;

namespace nv {

void ApplyApplicationLook(QApplication& app);
// Qt's file dialog shows dates as the system locale writes them, which Qt
// reads from LC_ALL, LC_TIME or LANG; a machine left at "C" shows "13 Dec".
// Called before Qt starts: where the time locale is C, POSIX or not set,
// LC_TIME becomes German (LC_ALL, which would override it, passes its value
// on to LANG, so the other categories stay as they were). Numbers are not
// touched. Returns true when it changed the environment.
bool PreferGermanDates();
// Installs Qt's German translations; false when they are not installed.
bool LoadGermanQtTexts(QApplication& app);

}  // namespace nv
