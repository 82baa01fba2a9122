#pragma once
// Texts cross into Qt here: data values are windows-1252, the program's own
// texts UTF-8; a caption's "\r\n" is a line break.
#include <QString>

#include <string>

#include "platform/cp1252.h"

namespace nv {

inline QString FromCp1252(const std::string& text) { return QString::fromUtf8(Cp1252ToUtf8(text)); }
inline std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toUtf8().toStdString()); }
inline QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// A plain caption with CR LF line ends, as QLabel wants it.
inline QString PlainCaption(const std::string& utf8) { return FromUtf8(utf8).replace("\r\n", "\n"); }

}  // namespace nv
