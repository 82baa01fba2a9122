#include "import_mail/connection_props.h"

#include <filesystem>

#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/windows_paths.h"

namespace nv {

EosDirNotFound::EosDirNotFound(const std::string& dir)
    : Error(Format("Das Verzeichnis \"%s\" konnte nicht gefunden werden.", {Cp1252ToUtf8(dir)})) {}

void TConnectionProp::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(*this);
}

void TPdxConnectionProp::SetDir(int index, const std::string& dir) {
  if (index < 0 || index > 2) return;
  std::string value = Trim(dir);
  while (value.size() > 1 && (value.back() == '\\' || value.back() == '/')) value.pop_back();
  if (index != idxUserDir) {
    std::error_code ec;
    if (value.empty() || !std::filesystem::is_directory(value, ec)) throw EosDirNotFound(dir);
  }
  dirs_[index] = value;
  Changed();
}

void TPdxConnectionProp::AssignValues(const TPdxConnectionProp& other) {
  for (int i = 0; i < 3; ++i) dirs_[i] = other.dirs_[i];
}

void TFbdConnectionProp::AssignValues(const TFbdConnectionProp& other) {
  charSet_ = other.charSet_;
  protocol_ = other.protocol_;
  sqlDialect_ = other.sqlDialect_;
  server_ = other.server_;
  databaseName_ = other.databaseName_;
  username_ = other.username_;
  password_ = other.password_;
  forcedWrites_ = other.forcedWrites_;
}

}  // namespace nv
