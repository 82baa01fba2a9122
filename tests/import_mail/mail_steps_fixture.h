#pragma once
// The small mail content of the sample installation, written once per test
// process, and a fresh embedded target per test with the mail module set up
// as after the user, folder and account steps: users 1 and 2 ("ABC", "MÜL")
// are migrated, two customer addresses and one contact exist, the account
// "Anna Büro" is known. Readers give rows as UTF-8 texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "import_common/run_logs.h"
#include "import_mail/mail_import.h"
#include "platform/cp1252.h"
#include "sample_install/mail_messages.h"
#include "sample_install/sample_install.h"
#include "temp_database.h"

namespace nv::testing {

using Row = std::map<std::string, std::string>;  // column -> text ("<null>" for NULL), UTF-8

class MailStepsTest : public ::testing::Test {
 protected:
  static constexpr int kUser1 = 9001, kUser2 = 9002, kCustomer101 = 5101, kCustomer102 = 5102, kContact1 = 7001,
                       kAccountAnna = 8001;

  static void SetUpTestSuite() {
    source_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("nv-small-mail-content-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*source_ / "data");
    std::filesystem::create_directories(*source_ / "mail");
    sample::SampleReport report;
    sample::WriteSmallMailContent(*source_ / "data", *source_ / "mail", report);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*source_);
    delete source_;
  }

  void SetUp() override {
    db_ = std::make_unique<TempDatabase>(TempDatabase::TargetSchema());
    reader_ = db_->MakeDbxProvider();
    // New keys far above the old numbers, so that an old number written
    // where a key belongs shows.
    reader_->ExecSQL("SET GENERATOR GEN_LFDNR TO 20000");
    reader_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5101, 'K', '     101')");
    reader_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (5102, 'K', '102')");
    logFolder_ = db_->folder() / "log";
    logs_ = std::make_unique<RunLogs>(logFolder_, RunLogHeader{"16", "test", "test"});
    linkLog_ = db_->folder() / "Log.txt";
  }

  void TearDown() override {
    module_.reset();
    logs_.reset();
    reader_.reset();
  }

  // The module as the earlier steps leave it, connected, system folders there.
  TdmMailImport& Module(bool archive = false, const std::filesystem::path& mailDir = {}) {
    module_ = std::make_unique<TdmMailImport>();
    TdmMailImport& m = *module_;
    m.Fbd().SetServer("");
    m.Fbd().SetDatabaseName(db_->path().string());
    m.Pdx().SetDataDir((*source_ / "data").string());
    m.Pdx().SetMailDir((mailDir.empty() ? *source_ / "mail" : mailDir).string());
    m.LogfileName = linkLog_;
    m.ImportMailArchive = archive;
    m.SetLogs(logs_.get());
    m.LnkUserImport.SetIntValue("1", kUser1);
    m.LnkUserImport.SetIntValue("2", kUser2);
    m.LnkUserImport2.SetIntValue("ABC", kUser1);
    m.LnkUserImport2.SetIntValue(Utf8ToCp1252("MÜL"), kUser2);
    m.LnkContacts.SetIntValue("1", kContact1);
    m.AccountMap.SetIntValue(Utf8ToCp1252("Anna Büro"), kAccountAnna);
    m.OnKeyProgress = [this](TdmMailImport&, const std::string& key) { keys_.push_back(key); };
    m.IBOProvider().Open();
    m.PrepareSystemFolders();
    return m;
  }

  std::vector<Row> Rows(const std::string& utf8Sql) {
    auto q = reader_->CreateQuery(Utf8ToCp1252(utf8Sql));
    std::vector<Row> rows;
    for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next()) {
      Row r;
      DataSet& ds = q->GetDataSet();
      for (int i = 0; i < ds.FieldCount(); ++i)
        r[ds.Field(i).Name()] = ds.Field(i).IsNull() ? "<null>" : Cp1252ToUtf8(ds.Field(i).AsString());
      rows.push_back(std::move(r));
    }
    return rows;
  }
  Row One(const std::string& sql) {
    auto rows = Rows(sql);
    EXPECT_EQ(rows.size(), 1u) << sql;
    return rows.empty() ? Row{} : rows[0];
  }
  std::string Value(const std::string& sql) {
    const Row r = One(sql);
    return r.empty() ? std::string() : r.begin()->second;
  }
  int64_t Count(const std::string& sql) { return std::stoll(Value(sql)); }

  static std::string Cols(const Row& r, std::initializer_list<const char*> columns) {
    std::string out;
    for (const char* c : columns) {
      if (!out.empty()) out += "|";
      const auto it = r.find(c);
      out += it == r.end() ? "<missing " + std::string(c) + ">" : it->second;
    }
    return out;
  }

  // Key of a user folder below `parent`.
  std::string FolderKey(int parent, const std::string& name, int user) {
    return Value("SELECT LFDNR FROM MAILBAUM WHERE VATERLFDNR = " + std::to_string(parent) + " AND BEZEICHNUNG = '" +
                 name + "' AND BENUTZERLFDNR = " + std::to_string(user));
  }

  static std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string LogText(RunLogKind kind) { return ReadFile(logs_->PathOf(kind)); }

  static std::filesystem::path* source_;
  std::unique_ptr<TempDatabase> db_;
  std::unique_ptr<TRQDBDBXProvider> reader_;
  std::unique_ptr<RunLogs> logs_;
  std::filesystem::path logFolder_, linkLog_;
  std::unique_ptr<TdmMailImport> module_;
  std::vector<std::string> keys_;
};

inline std::filesystem::path* MailStepsTest::source_ = nullptr;

}  // namespace nv::testing
