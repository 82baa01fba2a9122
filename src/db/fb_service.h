#pragma once
// Firebird's services manager: a backup of a database streamed to this
// process, and a restore streamed from it. The backup file always lands on
// this machine, whether the database is opened in this process or on a
// server: the server runs its backup tool and sends the file's bytes over
// the connection, so nothing depends on the server's file system or on
// rights to the server's folders.
#include <firebird/Interface.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "db/fb_client.h"

namespace nv::fb {

class ServiceManager {
 public:
  // Attaches to the services manager of the server that `database` names
  // (AttachParams::database), or to the one of the engine in this process,
  // with the same login.
  static std::unique_ptr<ServiceManager> For(const AttachParams& database);
  ~ServiceManager();

  // Receives the backup's bytes in order; raises to abort the backup.
  using Sink = std::function<void(const unsigned char* data, size_t size)>;
  // Fills at most `capacity` bytes and returns how many; 0 at the end.
  using Source = std::function<size_t(unsigned char* data, size_t capacity)>;

  // Backs the database up into `sink` (the server's backup tool in its
  // transportable format). Garbage is left for the database's own sweeps:
  // collecting it would make the backup write to the database it saves.
  void Backup(const Sink& sink);
  // The same into a file the engine writes itself: only for the engine in
  // this process, where that file is on this machine and no bytes need to
  // pass through a buffer of the services manager. `tick` is called about
  // every second while the backup runs.
  void BackupToFile(const std::string& file, const std::function<void()>& tick);
  // Whether the services manager is the engine in this process.
  bool InProcess() const { return server_.empty(); }
  // Restores a backup read from `source` over the database, which is
  // replaced. Returns the restore tool's messages.
  std::string Restore(const Source& source);

 private:
  ServiceManager() = default;
  // Queries the running service until it ends: its output goes to `sink`,
  // and its requests for input are served from `source` (when given).
  void Drain(const Sink& sink, const Source* source, unsigned char outputItem,
             const std::function<void()>* tick = nullptr);
  void StartBackup(const std::string& file);

  Ref<Firebird::IService> service_;
  std::string server_;
  std::string file_;  // the database file as the services manager sees it
};

}  // namespace nv::fb
