#include "app/app_look.h"

#include <QApplication>
#include <QFont>

#include "support/msg_box.h"
#include "wizard/wizard_texts.h"

namespace nv {

void ApplyApplicationLook(QApplication& app) {
  app.setApplicationName(QStringLiteral("ImportTK2NK"));
  SetApplicationTitle(kApplicationTitle);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(8);
  app.setFont(font);
}

}  // namespace nv
