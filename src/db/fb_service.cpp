#include "db/fb_service.h"

#include <ibase.h>

#include <algorithm>
#include <vector>

namespace nv::fb {

using namespace Firebird;

namespace {

// Replies and sent blocks carry 2-byte lengths.
constexpr unsigned kReplyBuffer = 32000;
constexpr unsigned kSendChunk = 30000;

std::vector<unsigned char> Buffer(IXpbBuilder* b, ThrowStatusWrapper* st) {
  const unsigned char* p = b->getBuffer(st);
  return std::vector<unsigned char>(p, p + b->getBufferLength(st));
}

std::string ServiceName(const std::string& server) { return server.empty() ? "service_mgr" : server + ":service_mgr"; }

unsigned ReadLength(const unsigned char* p, int bytes) {
  return static_cast<unsigned>(isc_portable_integer(p, static_cast<short>(bytes)));
}

}  // namespace

std::unique_ptr<ServiceManager> ServiceManager::For(const AttachParams& database) {
  const auto [server, file] = SplitServerAndFile(database.database);
  auto manager = std::unique_ptr<ServiceManager>(new ServiceManager());
  manager->file_ = file;
  manager->server_ = server;
  const auto spb = Call([&](ThrowStatusWrapper* st) {
    Ref<IXpbBuilder> b(Util()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
    if (!database.user.empty()) b->insertString(st, isc_spb_user_name, database.user.c_str());
    if (!database.password.empty()) b->insertString(st, isc_spb_password, database.password.c_str());
    if (!database.role.empty()) b->insertString(st, isc_spb_sql_role_name, database.role.c_str());
    // The server checks the login against the security database this
    // database is configured for.
    b->insertString(st, isc_spb_expected_db, file.c_str());
    return Buffer(b.get(), st);
  });
  try {
    manager->service_.reset(Call([&](ThrowStatusWrapper* st) {
      Ref<IProvider> provider(Master()->getDispatcher());
      return provider->attachServiceManager(st, ServiceName(server).c_str(), static_cast<unsigned>(spb.size()),
                                            spb.data());
    }));
  } catch (const DbError& e) {
    throw e.WithContext(server.empty() ? std::string("Der Sicherungsdienst der Datenbank ist nicht erreichbar:")
                                       : "Der Sicherungsdienst des Servers \"" + server + "\" ist nicht erreichbar:");
  }
  return manager;
}

ServiceManager::~ServiceManager() {
  if (!service_) return;
  try {
    Call([&](ThrowStatusWrapper* st) { service_->detach(st); });
    service_.detach();
  } catch (const std::exception&) {
    // nobody to report to at teardown; the reference goes with the holder
  }
}

void ServiceManager::StartBackup(const std::string& file) {
  const auto start = Call([&](ThrowStatusWrapper* st) {
    Ref<IXpbBuilder> b(Util()->getXpbBuilder(st, IXpbBuilder::SPB_START, nullptr, 0));
    b->insertTag(st, isc_action_svc_backup);
    b->insertString(st, isc_spb_dbname, file_.c_str());
    b->insertString(st, isc_spb_bkp_file, file.c_str());
    b->insertInt(st, isc_spb_options, isc_spb_bkp_no_garbage_collect);
    return Buffer(b.get(), st);
  });
  Call([&](ThrowStatusWrapper* st) { service_->start(st, static_cast<unsigned>(start.size()), start.data()); });
}

void ServiceManager::Backup(const Sink& sink) {
  // "stdout": the file's bytes come back through the service's output.
  StartBackup("stdout");
  Drain(sink, nullptr, isc_info_svc_to_eof);
}

void ServiceManager::BackupToFile(const std::string& file, const std::function<void()>& tick) {
  StartBackup(file);
  Drain([](const unsigned char*, size_t) {}, nullptr, isc_info_svc_line, &tick);
}

std::string ServiceManager::Restore(const Source& source) {
  const auto start = Call([&](ThrowStatusWrapper* st) {
    Ref<IXpbBuilder> b(Util()->getXpbBuilder(st, IXpbBuilder::SPB_START, nullptr, 0));
    b->insertTag(st, isc_action_svc_restore);
    b->insertString(st, isc_spb_dbname, file_.c_str());
    // "stdin": the service asks this process for the file's bytes.
    b->insertString(st, isc_spb_bkp_file, "stdin");
    b->insertInt(st, isc_spb_options, isc_spb_res_replace);
    return Buffer(b.get(), st);
  });
  Call([&](ThrowStatusWrapper* st) { service_->start(st, static_cast<unsigned>(start.size()), start.data()); });
  std::string messages;
  Drain([&messages](const unsigned char* data, size_t size) { messages.append(reinterpret_cast<const char*>(data), size); },
        &source, isc_info_svc_line);
  return messages;
}

void ServiceManager::Drain(const Sink& sink, const Source* source, unsigned char outputItem,
                           const std::function<void()>* tick) {
  std::vector<unsigned char> reply(kReplyBuffer);
  std::vector<unsigned char> send;
  std::vector<unsigned char> chunk(kSendChunk);
  unsigned wanted = 0;  // bytes the service asked for
  bool sourceEnded = false;
  for (;;) {
    send.clear();
    if (wanted > 0 && source) {
      // Never more than asked: the service refuses a larger block.
      size_t n = sourceEnded ? 0 : (*source)(chunk.data(), std::min<size_t>(wanted, kSendChunk));
      if (n == 0) sourceEnded = true;
      send.push_back(isc_info_svc_line);
      send.push_back(static_cast<unsigned char>(n & 0xff));
      send.push_back(static_cast<unsigned char>((n >> 8) & 0xff));
      send.insert(send.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    } else if (tick) {
      // A silent service answers after a second at the latest.
      send = {isc_info_svc_timeout, 1, 0, 0, 0};
    }
    std::vector<unsigned char> items;
    if (source) items.push_back(isc_info_svc_stdin);
    items.push_back(outputItem);
    Call([&](ThrowStatusWrapper* st) {
      service_->query(st, static_cast<unsigned>(send.size()), send.data(), static_cast<unsigned>(items.size()),
                      items.data(), static_cast<unsigned>(reply.size()), reply.data());
    });
    if (tick) (*tick)();
    wanted = 0;
    bool pending = false;
    size_t received = 0;
    const unsigned char* p = reply.data();
    const unsigned char* const end = reply.data() + reply.size();
    while (p < end && *p != isc_info_end) {
      const unsigned char tag = *p++;
      if (tag == isc_info_svc_to_eof || tag == isc_info_svc_line) {
        const unsigned length = ReadLength(p, 2);
        p += 2;
        if (length > 0) sink(p, length);
        received += length;
        p += length;
      } else if (tag == isc_info_svc_stdin) {
        wanted = ReadLength(p, 4);
        p += 4;
      } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready || tag == isc_info_svc_timeout) {
        pending = true;
      } else {
        break;  // an item this loop did not ask for
      }
    }
    if (pending || received > 0 || wanted > 0) continue;
    // Nothing came and nothing was asked for: ended, or only busy.
    const unsigned char running[] = {isc_info_svc_running};
    Call([&](ThrowStatusWrapper* st) {
      service_->query(st, 0, nullptr, sizeof running, running, static_cast<unsigned>(reply.size()), reply.data());
    });
    if (reply[0] != isc_info_svc_running || ReadLength(reply.data() + 1, 4) == 0) return;
  }
}

}  // namespace nv::fb
