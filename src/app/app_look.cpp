#include "app/app_look.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <string>

#include "support/msg_box.h"
#include "wizard/wizard_texts.h"

namespace nv {

bool LoadGermanQtTexts(QApplication& app) {
  // Qt's own dialogs (folder and file selection, their buttons and context
  // menus) speak German like the rest of the program, whatever the
  // desktop's language: Debian's qt6-translations-l10n brings qtbase_de.
  static QTranslator* translator = nullptr;
  if (translator) return true;
  auto* loaded = new QTranslator(&app);
  if (!loaded->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  app.installTranslator(loaded);
  translator = loaded;
  return true;
}

namespace {

bool IsCLocale(const char* name) {
  if (name == nullptr || *name == 0) return true;
  const std::string n = name;
  return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0;
}

const char* Variable(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? v : nullptr;
}

}  // namespace

bool PreferGermanDates() {
  const char* all = Variable("LC_ALL");
  const char* time = all ? all : Variable("LC_TIME") ? Variable("LC_TIME") : Variable("LANG");
  if (!IsCLocale(time)) return false;
  if (all) {
    const std::string kept = all;
    ::setenv("LANG", kept.c_str(), 1);
    ::unsetenv("LC_ALL");
  }
  ::setenv("LC_TIME", "de_DE.UTF-8", 1);
  return true;
}

void ApplyApplicationLook(QApplication& app) {
  app.setApplicationName(QStringLiteral("ImportTK2NK"));
  SetApplicationTitle(kApplicationTitle);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  LoadGermanQtTexts(app);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(8);
  app.setFont(font);
}

}  // namespace nv
