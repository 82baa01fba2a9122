#pragma once
// The look every window of the program shares: the font of the old
// dialogs' size (DejaVu Sans on Linux, where Tahoma is missing).
class QApplication;

namespace nv {

void ApplyApplicationLook(QApplication& app);

}  // namespace nv
