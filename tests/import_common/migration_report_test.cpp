#include "import_common/migration_report.h"

#include <gtest/gtest.h>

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
