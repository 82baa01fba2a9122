#pragma once
// A fresh embedded target database with the development schema and a mail
// import connected to it, for tests of single mail steps; rows come back as
// UTF-8 texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/diagnosys.h"
#include "import_mail/mail_import.h"
#include "platform/cp1252.h"
#include "sample_install/sample_install.h"
#include "temp_database.h"

namespace nv::testing {

// The small sample installation, written once per test process.
inline const sample::SampleReport& SmallInstallation() {
  struct Written {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("nv-small-mail-" + std::to_string(::getpid()));
    sample::SampleReport report = sample::WriteSmallInstallation(root);
    ~Written() { std::filesystem::remove_all(root); }
  };
  static const Written written;
  return written.report;
}

class MailTargetTest : public ::testing::Test {
 protected:
  // Points the mail import at the small installation.
  TdmMailImport& OnSmallInstallation() {
    const auto& r = SmallInstallation();
    mail_->Pdx().BeginUpdate();
    mail_->Pdx().SetDataDir(r.DataDirectory.string());
    mail_->Pdx().SetMailDir(r.MailDataDirectory.string());
    mail_->Pdx().EndUpdate();
    mail_->ApplyConnection(mail_->Pdx());
    return *mail_;
  }

  void SetUp() override {
    db_ = std::make_unique<TempDatabase>(TempDatabase::TargetSchema());
    // Statements that fail on purpose leave their trace beside the database.
    TDiagnosys::Instance().SetLogFolder(db_->folder() / "Log");
    provider_ = db_->MakeIboProvider();
    mail_ = std::make_unique<TdmMailImport>();
    mail_->Fbd().BeginUpdate();
    mail_->Fbd().SetServer("");
    mail_->Fbd().SetDatabaseName(db_->path().string());
    mail_->Fbd().EndUpdate();
    mail_->ApplyConnection(mail_->Fbd());
  }
  void TearDown() override {
    mail_.reset();
    provider_.reset();
    TDiagnosys::Instance().Finish();
  }

  // The mail import's own connection, opened for calls outside RunImport.
  TdmMailImport& Connected() {
    if (!mail_->IBOProvider().Connected()) mail_->IBOProvider().Open();
    return *mail_;
  }

  void Exec(const std::string& utf8Sql) { provider_->ExecSQL(Utf8ToCp1252(utf8Sql)); }

  using Row = std::map<std::string, std::string>;
  std::vector<Row> Rows(const std::string& utf8Sql) {
    auto q = provider_->CreateQuery(Utf8ToCp1252(utf8Sql));
    std::vector<Row> rows;
    DataSet& ds = q->GetDataSet();
    for (q->Open(); !ds.Eof(); ds.Next()) {
      Row r;
      for (int i = 0; i < ds.FieldCount(); ++i)
        r[ds.Field(i).Name()] = ds.Field(i).IsNull() ? "<null>" : Cp1252ToUtf8(ds.Field(i).AsString());
      rows.push_back(std::move(r));
    }
    return rows;
  }
  std::string Value(const std::string& sql) {
    const auto rows = Rows(sql);
    EXPECT_EQ(rows.size(), 1u) << sql;
    return rows.empty() ? std::string() : rows[0].begin()->second;
  }
  int64_t Count(const std::string& sql) { return std::stoll(Value(sql)); }

  std::unique_ptr<TempDatabase> db_;
  std::unique_ptr<TRQDBIBOProvider> provider_;
  std::unique_ptr<TdmMailImport> mail_;
};

}  // namespace nv::testing
