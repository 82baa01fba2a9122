// Reading the old tables ahead on a second thread changes nothing a run
// writes: the whole migration of the small sample installation, once on one
// thread (by option and by the settings file) and once reading ahead, leaves
// the same rows with the same keys and the same log contents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/cli_options.h"
#include "cli/headless_run.h"
#include "db/query.h"
#include "import_common/run_logs.h"
#include "platform/environment.h"
#include "platform/ini_file.h"
#include "sample_install/sample_install.h"
#include "temp_database.h"
#include "wizard/wizard_settings.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = 0;
  std::string rows;  // every table's rows, ordered by key
  std::string logs;  // the five logs, their header lines masked
};

class ReadAheadRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("nv-read-ahead-" + std::to_string(::getpid())));
    report_ = new sample::SampleReport(sample::WriteSmallInstallation(*root_ / "alt"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete report_;
    delete root_;
  }

  // The whole migration (mode 17) into a new target, with `settings` as the
  // settings file's text and `args` added to the command line.
  static RunResult Migrate(const std::string& settings, std::vector<std::string> args) {
    testing::TempDatabase db(testing::TempDatabase::TargetSchema());
    const fs::path ini = db.folder() / "ImportTK2NK.ini";
    std::ofstream(ini, std::ios::binary) << settings;
    std::vector<std::string> all = {"--registry", report_->RegistryFile.string(), "--drive", "C:=" + (*root_ / "alt").string(),
                                    "--settings", ini.string(), "--log-dir", (db.folder() / "logs").string(),
                                    "--db-server", "embedded", "--db-name", db.path().string(), "--mode", "17", "--quiet"};
    all.insert(all.end(), args.begin(), args.end());
    auto env = std::make_unique<FakeEnvironment>();
    env->executable = db.folder() / "tk7import";
    env->ipv4 = "127.0.0.1";
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    RunResult r;
    r.exitCode = RunHeadless(ParseCliOptions(all), out, err, std::move(env));
    std::fclose(out);
    std::fclose(err);
    r.rows = Rows(db);
    for (int k = 0; k < static_cast<int>(RunLogKind::Count); ++k) {
      const char* name = RunLogs::FileName(static_cast<RunLogKind>(k));
      std::ifstream f(db.folder() / "logs" / name, std::ios::binary);
      std::string line;
      r.logs += std::string("## ") + name + "\n";
      while (std::getline(f, line)) r.logs += (line.rfind("=== Lauf vom", 0) == 0 ? "=== header" : line) + "\n";
    }
    return r;
  }

  static std::string Rows(const testing::TempDatabase& db) {
    auto p = db.MakeDbxProvider();
    auto tables = p->CreateQuery(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    tables->Open();
    std::vector<std::string> names;
    for (DataSet& t = tables->GetDataSet(); !t.Eof(); t.Next()) names.push_back(t.Field(0).AsString());
    // Columns the database fills with the moment of the run differ between
    // runs, as do the new identifiers of events and the salted scrambles of
    // passwords that every run draws afresh.
    const std::regex drawn("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}|PASSWORT=[0-9]+");
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%d.%m.%Y", std::localtime(&now));
    const std::regex moment(std::string(today) + " [0-9]{2}:[0-9]{2}:[0-9]{2}");
    std::string text;
    for (const auto& name : names) {
      text += "## " + name + "\n";
      auto q = p->CreateQuery("SELECT * FROM \"" + name + "\" ORDER BY LFDNR");
      q->Open();
      for (DataSet& d = q->GetDataSet(); !d.Eof(); d.Next()) {
        std::string row;
        for (int i = 0; i < d.FieldCount(); ++i)
          row += d.Field(i).Name() + "=" + (d.Field(i).IsNull() ? "<null>" : d.Field(i).AsString()) + "|";
        text += std::regex_replace(std::regex_replace(row, moment, "<moment of the run>"), drawn, "<drawn>") + "\n";
      }
    }
    return text;
  }

  static fs::path* root_;
  static sample::SampleReport* report_;
};
fs::path* ReadAheadRun::root_ = nullptr;
sample::SampleReport* ReadAheadRun::report_ = nullptr;

TEST_F(ReadAheadRun, SameRowsKeysAndLogsOnOneThreadAndReadingAhead) {
  const RunResult ahead = Migrate("", {});
  ASSERT_TRUE(ahead.exitCode == kExitDone || ahead.exitCode == kExitRowsRefused) << ahead.exitCode;
  ASSERT_NE(ahead.rows.find("## EMAILS\nLFDNR="), std::string::npos) << "the e-mails arrived";
  ASSERT_NE(ahead.logs.find("Warnungen.log\n=== header\n"), std::string::npos);
  const struct {
    const char* what;
    std::string settings;
    std::vector<std::string> args;
  } oneThread[] = {
      {"option --read-ahead nein", "", {"--read-ahead", "nein"}},
      {"settings file ReadAhead=0", "[Main]\r\nReadAhead=0\r\n", {}},
  };
  for (const auto& c : oneThread) {
    SCOPED_TRACE(c.what);
    const RunResult single = Migrate(c.settings, c.args);
    EXPECT_EQ(single.exitCode, ahead.exitCode);
    EXPECT_EQ(single.rows, ahead.rows);
    EXPECT_EQ(single.logs, ahead.logs);
  }
}

TEST(ReadAheadSetting, OptionAndSettingsFileChooseIt) {
  EXPECT_FALSE(ParseCliOptions({"--read-ahead", "nein"}).readAhead.value_or(true));
  EXPECT_TRUE(ParseCliOptions({"--read-ahead", "ja"}).readAhead.value_or(false));
  EXPECT_FALSE(ParseCliOptions({}).readAhead.has_value());
  EXPECT_THROW(ParseCliOptions({"--read-ahead", "vielleicht"}), EWizardOptionError);
  const struct {
    const char* text;
    bool readAhead;
  } files[] = {{"", true}, {"[Main]\r\nReadAhead=0\r\n", false}, {"[Main]\r\nReadAhead=1\r\n", true}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.text);
    const fs::path file = fs::temp_directory_path() / ("nv-read-ahead-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file, std::ios::binary) << f.text;
    EXPECT_EQ(LoadWizardSettings(IniFile(file)).ReadAhead, f.readAhead);
    fs::remove(file);
  }
}

}  // namespace
}  // namespace nv
