#pragma once
// The look every window of the program shares: the font of the old
// dialogs' size (DejaVu Sans on Linux, where Tahoma is missing) and German
// texts in Qt's own dialogs.
class QApplication;

namespace nv {

void ApplyApplicationLook(QApplication& app);
// Installs Qt's German translations; false when they are not installed.
bool LoadGermanQtTexts(QApplication& app);

}  // namespace nv
