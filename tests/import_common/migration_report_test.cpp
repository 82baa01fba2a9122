#include "import_common/migration_report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "import_common/run_report.h"

namespace nv {
namespace {

MigrationReportData Sample() {
  MigrationReportData d;
  d.startedAt = "13.12.2026 14:05:12";
  d.mode = "17";
  d.sources = {"/alt/Daten", "/alt/Mail"};
  d.target = "embedded:/x/ziel.fdb";
  d.programVersion = "1.0";
  d.seconds = 12.5;
  d.outcome = "Abgeschlossen";
  d.steps = {{"Kunden", 1000, 1000, 2.0}, {"Aufträge <alt>", 500, 500, 0.5}};
  ReportTable adressen{"ADRESSEN", 1000};
  adressen.refused = 2;
  adressen.countBefore = 7;
  adressen.deleted = 7;
  adressen.countAfter = 1000;
  ReportTable auftrag{"AUFTRAG", 500};
  auftrag.countBefore = 0;
  auftrag.countAfter = 499;
  d.tables = {adressen, auftrag};
  d.logs = {{"Abgewiesene Zeilen", "Abgewiesene Zeilen.log", 2}};
  return d;
}

TEST(MigrationReport, PageHasTheSectionsInOrderAndNoScript) {
  const std::string html = MigrationReportHtml(Sample());
  const size_t head = html.find("<h1>Migrationsbericht</h1>");
  const size_t steps = html.find("<h2>Schritte</h2>");
  const size_t bars = html.find("<svg");
  const size_t tables = html.find("<h2>Zieltabellen</h2>");
  const size_t logs = html.find("<h2>Protokolle</h2>");
  ASSERT_NE(head, std::string::npos);
  EXPECT_LT(head, steps);
  EXPECT_LT(steps, bars);
  EXPECT_LT(bars, tables);
  EXPECT_LT(tables, logs);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http://www.w3.org/2000/svg\""), html.find("http")) << "no other address than the SVG namespace";
  EXPECT_NE(html.find("Aufträge &lt;alt&gt;"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"n\">1.000</td>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"Abgewiesene Zeilen.log\">Abgewiesene Zeilen</a> (2 Einträge)"), std::string::npos);
}

TEST(MigrationReport, CountsAfterTheRunAreComparedWithWhatTheRunWrote) {
  const auto d = Sample();
  EXPECT_EQ(d.tables[0].Verdict(), "stimmt");    // 7 - 7 + 1000
  EXPECT_EQ(d.tables[1].Verdict(), "weicht ab");  // 0 + 500 != 499
  ReportTable uncounted{"GRUPPEN", 3};
  EXPECT_EQ(uncounted.Verdict(), "");
  const std::string html = MigrationReportHtml(d);
  EXPECT_NE(html.find("<td class=\"bad\">weicht ab</td>"), std::string::npos);
}

TEST(MigrationReport, JsonCarriesTheSameNumbers) {
  const std::string json = MigrationReportJson(Sample());
  EXPECT_NE(json.find("\"name\": \"ADRESSEN\", \"inserted\": 1000, \"updated\": 0, \"refused\": 2"), std::string::npos);
  EXPECT_NE(json.find("\"countAfter\": 499, \"matches\": false"), std::string::npos);
  EXPECT_NE(json.find("\"sources\": [\"/alt/Daten\", \"/alt/Mail\"]"), std::string::npos);
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  int depth = 0;
  for (char c : json) depth += (c == '{' || c == '[') - (c == '}' || c == ']');
  EXPECT_EQ(depth, 0);
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

struct HeadlineCase {
  const char* name;
  RunResult result;
  int64_t refused, cut;
  const char* headline;
  const char* code;
  std::vector<const char*> inPage;
};

TEST(MigrationReport, TheHeadlineSaysHowTheRunEndedWithItsCountsLinkedToTheirLogs) {
  RunResult failed{RunResult::Kind::Failed, "Tabelle ist beschädigt", "Aufträge (ImportAuftraege)", "10023", {}};
  RunResult stopped{RunResult::Kind::Stopped, "", "Kunden, Lieferanten und Mitarbeiter (ImportKunLfrMab)", "7", {}};
  const std::vector<HeadlineCase> cases = {
      {"clean", {}, 0, 0, "Abgeschlossen", "done", {"class=\"headline done\""}},
      {"refused",
       {},
       500,
       0,
       "Abgeschlossen mit 500 abgewiesenen Zeilen",
       "doneWithFindings",
       {"class=\"headline findings\"",
        "Abgeschlossen mit <a href=\"Abgewiesene Zeilen.log\">500 abgewiesenen Zeilen</a></p>",
        "<a href=\"#zieltabellen\">Zieltabellen</a>", "<section id=\"zieltabellen\">"}},
      {"one of each",
       {},
       1,
       1,
       "Abgeschlossen mit 1 abgewiesenen Zeile und 1 gekürzten Text",
       "doneWithFindings",
       {"<a href=\"Gekürzte Texte.log\">1 gekürzten Text</a>"}},
      {"failed",
       failed,
       2,
       0,
       "Mit Fehler beendet: Tabelle ist beschädigt – Schritt Aufträge (ImportAuftraege), Datensatz 10023",
       "failed",
       {"class=\"headline failed\"", "<li>Fehler: Tabelle ist beschädigt</li>",
        "<li>Schritt: Aufträge (ImportAuftraege)</li>", "<li>Datensatz: 10023</li>",
        "<li>Bis dahin geschrieben: 1.500 Zeilen in 2 Tabellen, gelöscht: 7 Zeilen; das bleibt in der Datenbank.</li>",
        "Protokolliert: <a href=\"Abgewiesene Zeilen.log\">2 abgewiesene Zeilen</a>"}},
      {"stopped",
       stopped,
       0,
       0,
       "Durch ein Signal beendet – Schritt Kunden, Lieferanten und Mitarbeiter (ImportKunLfrMab), Datensatz 7",
       "stopped",
       {"class=\"headline stopped\"", "<li>Datensatz: 7</li>"}},
      {"declined", {RunResult::Kind::Declined}, 0, 0, "Nicht gestartet (Frage verneint)", "declined",
       {"class=\"headline declined\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MigrationReportData d = Sample();
    d.outcome.clear();
    d.result = c.result;
    d.tables[0].refused = c.refused;
    d.tables[1].cut = c.cut;
    d.logs.push_back({"Gekürzte Texte", "Gekürzte Texte.log", c.cut, "cut"});
    d.logs[0].counts = "refused";
    EXPECT_EQ(RunHeadline(d), c.headline);
    EXPECT_STREQ(RunResultCode(d), c.code);
    const std::string html = MigrationReportHtml(d);
    const size_t headline = html.find("<div class=\"headline");
    ASSERT_NE(headline, std::string::npos);
    EXPECT_LT(headline, html.find("<dl>")) << "the headline comes first";
    for (const char* part : c.inPage) EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    EXPECT_EQ(html.find("<dt>Ergebnis</dt>"), std::string::npos) << "said once, in the headline";
    const std::string json = MigrationReportJson(d);
    EXPECT_NE(json.find("\"outcome\": " + JsonString(c.headline)), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"result\": {\"code\": \"") + c.code + "\", \"headline\": " +
                        JsonString(c.headline)),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"refused\": " + std::to_string(c.refused) + ", \"discarded\": 0"), std::string::npos) << json;
  }
}

TEST(MigrationReport, ARunThatWroteNothingKeepsTheLatestPageAndEveryRunHasItsOwn) {
  const auto folder = std::filesystem::temp_directory_path() / ("nv-report-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  MigrationReportData wrote = Sample();
  wrote.result = RunResult{};
  const WrittenReport first = WriteRunReport(folder, "2026-12-13 140512", wrote);
  EXPECT_EQ(first.ofRun.filename(), "Migrationsbericht 2026-12-13 140512.html");
  EXPECT_EQ(first.latest.filename(), "Migrationsbericht.html");
  EXPECT_EQ(first.Page(), first.latest);

  MigrationReportData declined;
  declined.result = RunResult{RunResult::Kind::Declined};
  ReportTable untouched{"ADRESSEN"};
  untouched.countBefore = untouched.countAfter = 1000;
  declined.tables = {untouched};
  const WrittenReport second = WriteRunReport(folder, "2026-12-13 140512", declined);
  EXPECT_EQ(second.ofRun.filename(), "Migrationsbericht 2026-12-13 140512 (2).html") << "same second, own file";
  EXPECT_TRUE(second.latest.empty());
  EXPECT_EQ(second.Page(), second.ofRun);

  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string latest = read(folder / "Migrationsbericht.html");
  EXPECT_NE(latest.find("class=\"headline findings\""), std::string::npos) << "the real run's page stays";
  EXPECT_EQ(read(first.ofRun), latest);
  EXPECT_NE(latest.find("Gespeichert als &quot;Migrationsbericht.html&quot;"), std::string::npos) << latest;
  const std::string own = read(second.ofRun);
  EXPECT_NE(own.find("Nicht gestartet (Frage verneint)"), std::string::npos);
  EXPECT_NE(own.find("dieser Lauf hat nichts geschrieben, &quot;Migrationsbericht.html&quot; bleibt"), std::string::npos)
      << own;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nv
