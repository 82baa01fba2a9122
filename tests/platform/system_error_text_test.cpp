#include "platform/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace nv {
namespace {

TEST(SystemErrorText, GermanReasonsForTheCommonFailures) {
  EXPECT_EQ(SystemErrorText(ENOENT), "Datei oder Verzeichnis nicht gefunden");
  EXPECT_EQ(SystemErrorText(EACCES), "Keine Berechtigung");
  EXPECT_EQ(SystemErrorText(ENOSPC), "Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
  EXPECT_EQ(SystemErrorText(EROFS), "Das Dateisystem ist nur lesbar");
  // An unusual one keeps the library's text and says which it was.
  EXPECT_NE(SystemErrorText(EPROTO).find("(Fehler " + std::to_string(EPROTO) + ")"), std::string::npos);
}

}  // namespace
}  // namespace nv
