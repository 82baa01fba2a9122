#pragma once
// The small sample installation (written once per test process) and a fresh
// embedded target database per test, with the engine, a scripted face and
// readers that give rows as texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "import_common/run_logs.h"
#include "import_invoicing/import_run.h"
#include "platform/cp1252.h"
#include "sample_install/sample_install.h"
#include "scripted_ui.h"
#include "temp_database.h"

namespace nv::testing {

using Row = std::map<std::string, std::string>;  // column -> text ("<null>" for NULL), UTF-8

class SmallTargetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("nv-small-orders-" + std::to_string(::getpid())));
    report_ = new sample::SampleReport(sample::WriteSmallInstallation(*source_));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*source_);
    delete report_;
    delete source_;
  }

  void SetUp() override {
    db_ = std::make_unique<TempDatabase>(TempDatabase::TargetSchema());
    provider_ = db_->MakeDbxProvider();
  }

  InvoicingImport& Engine(int mode = 1, bool cache = true) {
    ImportSettings s;
    s.importMode = mode;
    s.dataDir = report_->DataDirectory;
    s.mailDataDir = report_->MailDataDirectory;
    s.useCache = cache;
    engine_.reset();
    logs_.reset();
    logs_ = std::make_unique<RunLogs>(db_->folder() / "logs", RunLogHeader{std::to_string(mode), "alt", "ziel"});
    engine_ = std::make_unique<InvoicingImport>(*provider_, ui_, s);
    engine_->SetLogs(*logs_);
    return *engine_;
  }

  ImportRun::Outcome RunFull(int mode = 1, bool cache = true) {
    Engine(mode, cache);
    ImportRun run(*engine_, ui_);
    run.ReportError = [](const std::string& m) { ADD_FAILURE() << m; };
    return run.RunFull();
  }

  std::vector<Row> Rows(const std::string& utf8Sql) {
    auto q = provider_->CreateQuery(Utf8ToCp1252(utf8Sql));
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

  // The texts of the given columns, joined by "|".
  static std::string Cols(const Row& r, std::initializer_list<const char*> columns) {
    std::string out;
    for (const char* c : columns) {
      if (!out.empty()) out += "|";
      const auto it = r.find(c);
      out += it == r.end() ? "<missing " + std::string(c) + ">" : it->second;
    }
    return out;
  }

  std::string Key(const std::string& table, const std::string& where) {
    return Value("SELECT LFDNR FROM " + table + " WHERE " + where);
  }
  std::string AddressKey(const std::string& art, const std::string& nr) {
    return Key("ADRESSEN", "ART = '" + art + "' AND NR = '" + nr + "'");
  }
  std::string ArticleKey(const std::string& storedNr) { return Key("ARTIKEL", "ARTIKELNR = '" + storedNr + "'"); }
  std::string DocumentKey(const std::string& art, const std::string& storedNr) {
    return Key("AUFTRAG", "ART = '" + art + "' AND AUFTRAGNR = '" + storedNr + "'");
  }

  // The lines a log received in this run (UTF-8, header left out).
  std::vector<std::string> LogLines(RunLogKind kind) const {
    std::ifstream in(logs_->PathOf(kind), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("=== ", 0) != 0) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> Cuts() const { return LogLines(RunLogKind::Cut); }

  static std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

  static std::filesystem::path* source_;
  static sample::SampleReport* report_;
  std::unique_ptr<TempDatabase> db_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
  ScriptedUi ui_;
  std::unique_ptr<RunLogs> logs_;
  std::unique_ptr<InvoicingImport> engine_;
};

inline std::filesystem::path* SmallTargetTest::source_ = nullptr;
inline sample::SampleReport* SmallTargetTest::report_ = nullptr;

}  // namespace nv::testing
