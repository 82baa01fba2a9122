#pragma once
// The two settings objects of the mail import: where the old tables lie
// (TPdxConnectionProp) and how the target database is reached
// (TFbdConnectionProp). Each setter stores its value and announces the
// change, unless a BeginUpdate/EndUpdate bracket is open; the wizard fills
// several values inside one bracket and applies the object once.
#include <atomic>
#include <functional>
#include <string>

#include "platform/error.h"

namespace nv {

// "Das Verzeichnis "%s" konnte nicht gefunden werden."
class EosDirNotFound : public Error {
 public:
  explicit EosDirNotFound(const std::string& dir);
};

class TConnectionProp {
 public:
  using ChangeEvent = std::function<void(TConnectionProp&)>;
  virtual ~TConnectionProp() = default;

  ChangeEvent OnChange;
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { --updateCount_; }
  // Raises OnChange unless an update bracket is open.
  void Changed();
  int UpdateCount() const { return updateCount_; }

 private:
  std::atomic<int> updateCount_{0};
};

class TPdxConnectionProp : public TConnectionProp {
 public:
  enum Index { idxDataDir = 0, idxMailDir = 1, idxUserDir = 2 };

  const std::string& DataDir() const { return dirs_[idxDataDir]; }
  const std::string& MailDir() const { return dirs_[idxMailDir]; }
  const std::string& UserDir() const { return dirs_[idxUserDir]; }
  void SetDataDir(const std::string& dir) { SetDir(idxDataDir, dir); }
  void SetMailDir(const std::string& dir) { SetDir(idxMailDir, dir); }
  void SetUserDir(const std::string& dir) { SetDir(idxUserDir, dir); }
  // Data and mail directory must exist (EosDirNotFound, nothing stored);
  // the value is stored trimmed and without a trailing separator.
  void SetDir(int index, const std::string& dir);
  // Copies the values without announcing them.
  void AssignValues(const TPdxConnectionProp& other);

 private:
  std::string dirs_[3];
};

class TFbdConnectionProp : public TConnectionProp {
 public:
  const std::string& CharSet() const { return charSet_; }
  int Protocol() const { return protocol_; }
  int SQLDialect() const { return sqlDialect_; }
  const std::string& Server() const { return server_; }
  const std::string& DatabaseName() const { return databaseName_; }
  const std::string& Username() const { return username_; }
  const std::string& Password() const { return password_; }
  // Kept as the wizard sets it; the connection never hands it to the
  // database, whose forced-writes setting is stored in the database itself.
  int ForcedWrites() const { return forcedWrites_; }

  void SetCharSet(const std::string& v) { charSet_ = v; Changed(); }
  void SetProtocol(int v) { protocol_ = v; Changed(); }
  void SetSQLDialect(int v) { sqlDialect_ = v; Changed(); }
  void SetServer(const std::string& v) { server_ = v; Changed(); }
  void SetDatabaseName(const std::string& v) { databaseName_ = v; Changed(); }
  void SetUsername(const std::string& v) { username_ = v; Changed(); }
  void SetPassword(const std::string& v) { password_ = v; Changed(); }
  void SetForcedWrites(int v) { forcedWrites_ = v; Changed(); }
  void AssignValues(const TFbdConnectionProp& other);

 private:
  std::string charSet_ = "ISO8859_1";
  int protocol_ = 2;  // TCP/IP
  int sqlDialect_ = 3;
  std::string server_;
  std::string databaseName_;
  std::string username_ = "Norvane03";
  std::string password_;  // from the settings (MailImportSettings), never built in
  int forcedWrites_ = 0;
};

}  // namespace nv
