// Runs the provider against a real Firebird server. The test script starts a
// private server and exports NV_TEST_SERVER ("127.0.0.1/port"), the folder the
// server creates databases in (NV_TEST_DATA_DIR) and the test user's
// credentials; without them the test skips itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "db/db_error.h"
#include "db/embedded_engine.h"
#include "db/fb_client.h"
#include "db/fb_service.h"
#include "db/generator.h"
#include "db/query.h"
#include "db/target_tables.h"
#include "temp_database.h"

#include <unistd.h>

namespace nv {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

TEST(RealServer, ProviderWorksOverTcp) {
  const std::string server = Env("NV_TEST_SERVER");
  if (server.empty()) GTEST_SKIP() << "no Firebird server started (run the suite through ./run test)";
  std::string dataDir = Env("NV_TEST_DATA_DIR");
  if (dataDir.empty()) dataDir = "/var/lib/firebird/3.0/data";
  const std::string user = Env("NV_TEST_DB_USER");
  const std::string password = Env("NV_TEST_DB_PASSWORD");
  const std::string path = dataDir + "/nv-test-" + std::to_string(::getpid()) + ".fdb";

  {  // create through the server, as the test user
    fb::AttachParams p{server + ":" + path, user, password, "", "ISO8859_1", 3};
    auto att = fb::Attachment::Create(p);
    auto tra = att->StartTransaction();
    att->ExecuteImmediate(tra.get(), "CREATE TABLE T (LFDNR INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    att->ExecuteImmediate(tra.get(), "CREATE GENERATOR GEN_LFDNR");
    fb::Call([&](Firebird::ThrowStatusWrapper* st) { tra->commit(st); });
    tra.detach();
  }

  TRQDBDBXProvider p;
  testing::ConfigureDbx(p, server, path, "Norvane03", password);  // user names are case-insensitive
  EXPECT_EQ(p.SQLConnection().Params.Values("Database"), server + ":" + path);
  p.Open();
  TSQLGenerator gen("GEN_LFDNR", &p);
  auto ds = OpenAppendTable(p, "T");
  ds->Append();
  ds->FieldByName("LFDNR").SetAsInteger(gen.NextValue());
  ds->FieldByName("NAME").SetAsString("Stra\xDF" "e \x80");
  ds->Post();
  EXPECT_EQ(ds->ApplyUpdates(), 0);
  auto q = p.CreateQuery("SELECT NAME, CURRENT_USER FROM T");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsString(), "Stra\xDF" "e \x80");
  EXPECT_EQ(q->GetDataSet().Field(1).AsString(), "NORVANE03");
  // The limits for the engine inside this process never reach a server.
  q = p.CreateQuery("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
  q->Open();
  EXPECT_NE(q->GetDataSet().Field(0).AsInteger(), fb::kEmbeddedCachePages);
  q.reset();
  ds.reset();

  {  // a wrong password gives the server's message and never shows the password
    TRQDBDBXProvider wrong;
    testing::ConfigureDbx(wrong, server, path, user, "not-the-password");
    try {
      wrong.Open();
      ADD_FAILURE() << "wrong password accepted";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos);
    }
  }

  auto att = fb::Attachment::Attach(fb::AttachParams{server + ":" + path, user, password, "", "ISO8859_1", 3});
  p.Close();
  att->Drop();
}

// The backup before a run comes back over the connection and lands on this
// machine, not in the server's folders; the restore sends it back the same way.
TEST(RealServer, ABackupIsStreamedToTheClientAndRestoredFromIt) {
  const std::string server = Env("NV_TEST_SERVER");
  if (server.empty()) GTEST_SKIP() << "no Firebird server started (run the suite through ./run test)";
  std::string dataDir = Env("NV_TEST_DATA_DIR");
  if (dataDir.empty()) dataDir = "/var/lib/firebird/3.0/data";
  const fb::AttachParams params{server + ":" + dataDir + "/nv-backup-" + std::to_string(::getpid()) + ".fdb",
                                Env("NV_TEST_DB_USER"), Env("NV_TEST_DB_PASSWORD"), "", "ISO8859_1", 3};
  const auto count = [&params] {
    auto att = fb::Attachment::Attach(params);
    auto tra = att->StartTransaction(true);
    fb::Statement st(*att, tra.get(), "SELECT COUNT(*), MAX(NAME) FROM T");
    EXPECT_TRUE(st.ExecuteSingleRow(tra.get()));
    const auto rows = st.output().Get(0, att->get(), tra.get()).AsInteger();
    fb::Call([&](Firebird::ThrowStatusWrapper* s) { tra->commit(s); });
    tra.detach();
    return rows;
  };
  const auto execute = [&params](const std::string& sql) {
    auto att = fb::Attachment::Attach(params);
    auto tra = att->StartTransaction();
    att->ExecuteImmediate(tra.get(), sql);
    fb::Call([&](Firebird::ThrowStatusWrapper* s) { tra->commit(s); });
    tra.detach();
  };
  {
    auto att = fb::Attachment::Create(params);
    auto tra = att->StartTransaction();
    att->ExecuteImmediate(tra.get(), "CREATE TABLE T (LFDNR INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    fb::Call([&](Firebird::ThrowStatusWrapper* s) { tra->commit(s); });
    tra.detach();
  }
  for (int i = 1; i <= 50; ++i) execute("INSERT INTO T VALUES (" + std::to_string(i) + ", 'Zeile " + std::to_string(i) + "')");

  std::string backup;
  fb::ServiceManager::For(params)->Backup(
      [&backup](const unsigned char* data, size_t size) { backup.append(reinterpret_cast<const char*>(data), size); });
  EXPECT_GT(backup.size(), 1000u);
  execute("DELETE FROM T WHERE LFDNR > 10");
  EXPECT_EQ(count(), 10);

  size_t sent = 0;
  fb::ServiceManager::For(params)->Restore([&](unsigned char* data, size_t capacity) {
    const size_t n = std::min(capacity, backup.size() - sent);
    std::memcpy(data, backup.data() + sent, n);
    sent += n;
    return n;
  });
  EXPECT_EQ(sent, backup.size());
  EXPECT_EQ(count(), 50);
  fb::Attachment::Attach(params)->Drop();
}

}  // namespace
}  // namespace nv
