// The framework's operations that the steps rely on, on a real embedded
// target and small tables written by the project's Paradox writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "platform/date_format.h"
#include "paradox/table_header.h"
#include "paradox/table_writer.h"
#include "scripted_ui.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace px = nv::paradox;

class FrameworkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new testing::TempDatabase(testing::TempDatabase::TargetSchema()); }
  static void TearDownTestSuite() { delete db_; }

  void SetUp() override {
    dir_ = db_->folder() / ("src-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    provider_ = db_->MakeDbxProvider();
    provider_->ExecSQL("DELETE FROM ADRESSEN");
    ImportSettings s;
    s.dataDir = dir_;
    logs_ = std::make_unique<RunLogs>(dir_ / "logs", RunLogHeader{"1", dir_.string(), "ziel"});
    engine_ = std::make_unique<InvoicingImport>(*provider_, ui_, s);
    engine_->SetLogs(*logs_);
    engine_->PrepareLookups();
  }
  void TearDown() override { engine_->ReleaseLookups(); }

  static testing::TempDatabase* db_;
  static int counter_;
  std::filesystem::path dir_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
  testing::ScriptedUi ui_;
  std::unique_ptr<RunLogs> logs_;
  std::unique_ptr<InvoicingImport> engine_;
};
testing::TempDatabase* FrameworkTest::db_ = nullptr;
int FrameworkTest::counter_ = 0;

TEST_F(FrameworkTest, FlushPointsCommitWrittenRowsEveryFewTimesAndTheEndCommitsTheRest) {
  int commits = 0;
  provider_->OnCommit = [&](TRQDBProvider&) { ++commits; };
  // What another connection sees: only committed rows.
  auto other = db_->MakeDbxProvider();
  auto committed = [&](int lfdnr) {
    auto q = other->CreateQuery("SELECT COUNT(*) FROM ADRESSEN WHERE LFDNR = " + std::to_string(lfdnr));
    q->Open();
    return q->GetDataSet().Field(0).AsInteger() == 1;
  };
  const int every = InvoicingImport::kFlushPointsPerCommit;
  engine_->BeginBatch();
  // Flush points with only reads between them (a lookup) commit nothing and
  // do not count towards the next commit.
  engine_->KundeLfdnr("4711");
  for (int i = 0; i < 2 * every; ++i) engine_->ProcessMessages();
  EXPECT_EQ(commits, 0);

  provider_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, NR, ART) VALUES (91, '91', 'K')");
  for (int i = 1; i < every; ++i) engine_->ProcessMessages();
  EXPECT_EQ(commits, 0);
  EXPECT_FALSE(committed(91));
  engine_->ProcessMessages();
  EXPECT_EQ(commits, 1);
  EXPECT_TRUE(committed(91));
  for (int i = 0; i < 2 * every; ++i) engine_->ProcessMessages();
  EXPECT_EQ(commits, 1) << "nothing written since";

  // The end of the run (and an error, see ImportRun) commits what the flush
  // points have not.
  provider_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, NR, ART) VALUES (92, '92', 'K')");
  engine_->ProcessMessages();
  EXPECT_FALSE(committed(92));
  engine_->EndBatch();
  EXPECT_EQ(commits, 2);
  EXPECT_TRUE(committed(92));
  provider_->OnCommit = nullptr;
}

TEST_F(FrameworkTest, KeyWidthsComeFromTheTarget) {
  EXPECT_EQ(engine_->NrWidth(), 8);
  EXPECT_EQ(engine_->ArtikelNrWidth(), 20);
  EXPECT_EQ(engine_->AuftragNrWidth(), 12);
}

TEST_F(FrameworkTest, MissingTableNamesTheFullPathBeforeTheReadersMessage) {
  try {
    engine_->OpenTable(dir_, "Kunden.db");
    FAIL();
  } catch (const Error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("Die Tabelle \"" + dir_.string() + "/Kunden.db\" konnte nicht geöffnet werden.\r\n\r\n", 0), 0u)
        << m;
    EXPECT_GT(m.size(), dir_.string().size() + 60) << "the reader's own text follows";
  }
}

TEST_F(FrameworkTest, StepCounterContinuesFromThePanelsThousands) {
  ui_.panels[Panel::panGrp] = "1.999";
  engine_->StepCounter(Panel::panGrp);
  EXPECT_EQ(ui_.panels[Panel::panGrp], "2.000");
  ui_.panels[Panel::panGrp] = "kaputt";
  engine_->StepCounter(Panel::panGrp);
  EXPECT_EQ(ui_.panels[Panel::panGrp], "1");
  engine_->StartCounter(Panel::panKun, Panel::panKunAnz, 12345);
  EXPECT_EQ(ui_.panels[Panel::panKun], "0");
  EXPECT_EQ(ui_.panels[Panel::panKunAnz], "12.345");
  for (int i = 0; i < 1000; ++i) engine_->StepCounter();
  EXPECT_EQ(ui_.panels[Panel::panKun], "1.000");
}

TEST_F(FrameworkTest, CopyFieldsTakesDatesFrom1900To2500Only) {
  {
    px::TableWriter w(dir_, "Daten.db",
                      {{"NR", px::FieldType::Alpha, 8}, {"ANGELEGTAM", px::FieldType::Date}, {"NAME", px::FieldType::Alpha, 20},
                       {"UNBEKANNT", px::FieldType::Alpha, 5}});
    w.Append({"1", px::FieldValue::DateTime(EncodeDate(1899, 12, 31)), "a", "x"});
    w.Append({"2", px::FieldValue::DateTime(EncodeDate(1900, 1, 1)), "b", "x"});
    w.Append({"3", px::FieldValue::DateTime(EncodeDate(2500, 12, 31)), "c", "x"});
    w.Append({"4", px::FieldValue::DateTime(EncodeDate(2501, 1, 1)), "d", "x"});
    w.Append({"5", px::FieldValue::Null(), "e", "x"});
    w.Close();
  }
  auto table = engine_->OpenTable(dir_, "daten.DB");
  auto ds = engine_->OpenAppendTable("ADRESSEN");
  std::vector<std::string> dates;
  for (table->First(); !table->Eof(); table->Next()) {
    ds->Append();
    EXPECT_FALSE(engine_->CopyFields(*table, *ds));
    const DataField& f = ds->FieldByName("ANGELEGTAM");
    dates.push_back(f.IsNull() ? "-" : f.AsString());
    EXPECT_EQ(ds->FieldByName("NAME").AsString().size(), 1u);
    ds->Cancel();
  }
  EXPECT_EQ(dates, (std::vector<std::string>{"-", "01.01.1900", "31.12.2500", "-", "-"}));
}

// The warning log's lines of this run (header left out).
std::vector<std::string> WarningLines(const RunLogs& logs) {
  std::ifstream in(logs.PathOf(RunLogKind::Warning), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("=== ", 0) != 0) lines.push_back(line);
  return lines;
}

// A number a column cannot hold is left out with a warning line, never
// wrapped into the column's range or rounded to its scale.
TEST_F(FrameworkTest, CopyFieldsLeavesOutNumbersTheColumnCannotHold) {
  provider_->ExecSQL(
      "RECREATE TABLE ZAHLEN (LFDNR INTEGER, KLEIN SMALLINT, GANZ INTEGER, GROSS BIGINT, BETRAG NUMERIC(15,2), "
      "MENGE NUMERIC(9,4))");
  struct Case {
    const char* column;
    double value;
    const char* stored;  // "-": left out with a warning
  };
  const Case cases[] = {
      {"GANZ", 3000000000.0, "-"},   {"GANZ", 2147483647.0, "2147483647"}, {"GANZ", -2147483648.0, "-2147483648"},
      {"GANZ", -2147483649.0, "-"},  {"GANZ", 2.5, "-"},                   {"GANZ", 7.0, "7"},
      {"KLEIN", 40000.0, "-"},       {"KLEIN", -32768.0, "-32768"},        {"KLEIN", -3.5, "-"},
      {"GROSS", 1e19, "-"},          {"GROSS", 4e15, "4000000000000000"},  {"BETRAG", 19.99, "19,99"},
      {"BETRAG", 1.005, "-"},        {"BETRAG", 1e17, "-"},                {"BETRAG", -0.5, "-0,5"},
      {"MENGE", 99999.9999, "99999,9999"},   {"MENGE", 214748.3647, "-"},  {"MENGE", 300000.0, "-"},
      {"MENGE", 0.00005, "-"},
  };
  {
    px::TableWriter w(dir_, "Zahlen.db",
                      {{"NR", px::FieldType::Alpha, 8}, {"KLEIN", px::FieldType::Number}, {"GANZ", px::FieldType::Number},
                       {"GROSS", px::FieldType::Number}, {"BETRAG", px::FieldType::Number},
                       {"MENGE", px::FieldType::Number}});
    int n = 0;
    for (const Case& c : cases) {
      std::vector<px::FieldValue> row(6, px::FieldValue::Null());
      row[0] = std::to_string(++n);
      const char* names[] = {"NR", "KLEIN", "GANZ", "GROSS", "BETRAG", "MENGE"};
      for (int i = 1; i < 6; ++i)
        if (std::string(names[i]) == c.column) row[static_cast<size_t>(i)] = c.value;
      w.Append(row);
    }
    w.Close();
  }
  auto table = engine_->OpenTable(dir_, "Zahlen.db");
  auto ds = engine_->OpenAppendTable("ZAHLEN");
  size_t i = 0, leftOut = 0;
  for (table->First(); !table->Eof(); table->Next(), ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.value));
    engine_->ImportKeyProgress(table->FieldByName("NR").AsString());
    ds->Append();
    EXPECT_FALSE(engine_->CopyFields(*table, *ds));
    const DataField& f = ds->FieldByName(c.column);
    EXPECT_EQ(f.IsNull() ? "-" : f.AsString(), c.stored);
    if (std::string(c.stored) == "-") {
      ++leftOut;
      ASSERT_EQ(WarningLines(*logs_).size(), leftOut);
      const std::string line = WarningLines(*logs_).back();
      EXPECT_EQ(line.rfind("Zahlen.db (" + std::to_string(i + 1) + "): " + c.column + ": Der Wert ", 0), 0u) << line;
      EXPECT_NE(line.find("passt nicht in die Spalte " + std::string(c.column)), std::string::npos) << line;
    }
    ds->Post();
  }
  EXPECT_EQ(ds->ApplyUpdates(), 0) << "what was copied fits";
  EXPECT_EQ(logs_->Total(RunCount::Refused), 0);
}

// A NUMERIC(p,s) column takes p - s digits before the point, although its
// storage would take more: a larger value is left out when copied and
// refuses its row when the step sets it, and the text gives the declared
// limit.
TEST_F(FrameworkTest, DeclaredPrecisionLimitsTheDigitsBeforeThePoint) {
  provider_->ExecSQL("RECREATE TABLE BETRAEGE (LFDNR INTEGER, BETRAG NUMERIC(15,2), STEUER NUMERIC(15,4))");
  struct Case {
    const char* column;
    double value;
    const char* why;  // nullptr: taken
  };
  const Case cases[] = {
      {"BETRAG", 1e15, "Der Wert 1e+15 passt nicht in die Spalte BETRAG: erlaubt sind höchstens 13 Stellen vor dem "
                       "Komma (NUMERIC(15,2))"},
      {"BETRAG", -2.5e14, "Der Wert -250000000000000 passt nicht in die Spalte BETRAG: erlaubt sind höchstens 13 Stellen vor "
                          "dem Komma (NUMERIC(15,2))"},
      {"BETRAG", 9999999999999.99, nullptr},
      {"BETRAG", -9999999999999.99, nullptr},
      {"STEUER", 1e12, "Der Wert 1000000000000 passt nicht in die Spalte STEUER: erlaubt sind höchstens 11 Stellen vor "
                       "dem Komma (NUMERIC(15,4))"},
      {"STEUER", 99999999999.9999, nullptr},
  };
  {
    px::TableWriter w(dir_, "Betraege.db", {{"NR", px::FieldType::Alpha, 8}, {"BETRAG", px::FieldType::Number},
                                            {"STEUER", px::FieldType::Number}});
    int n = 0;
    for (const Case& c : cases) {
      std::vector<px::FieldValue> row{std::to_string(++n), px::FieldValue::Null(), px::FieldValue::Null()};
      row[std::string(c.column) == "BETRAG" ? 1 : 2] = c.value;
      w.Append(row);
    }
    w.Close();
  }
  // Copied: left out with a warning, the row is written.
  auto table = engine_->OpenTable(dir_, "Betraege.db");
  auto copied = engine_->OpenAppendTable("BETRAEGE");
  size_t i = 0, named = 0;
  for (table->First(); !table->Eof(); table->Next(), ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.value);
    engine_->ImportKeyProgress(table->FieldByName("NR").AsString());
    copied->Append();
    copied->FieldByName("LFDNR").SetAsInteger(static_cast<int64_t>(i) + 1);
    engine_->CopyFields(*table, *copied);
    EXPECT_EQ(copied->FieldByName(c.column).IsNull(), c.why != nullptr);
    if (c.why) {
      ASSERT_EQ(WarningLines(*logs_).size(), ++named);
      EXPECT_EQ(WarningLines(*logs_).back(), "Betraege.db (" + std::to_string(i + 1) + "): " + c.column + ": " +
                                                 c.why + "; der Wert wurde nicht übernommen");
    }
    copied->Post();
  }
  EXPECT_EQ(copied->ApplyUpdates(), 0);
  // Set by the step: the row is refused with its values.
  auto set = engine_->OpenAppendTable("BETRAEGE");
  int refused = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    set->Append();
    set->FieldByName("LFDNR").SetAsInteger(static_cast<int64_t>(k) + 100);
    set->FieldByName(cases[k].column).SetAsFloat(cases[k].value);
    set->Post();
    if (cases[k].why) ++refused;
  }
  EXPECT_EQ(set->ApplyUpdates(), refused);
  auto q = provider_->CreateQuery("SELECT COUNT(*) FROM BETRAEGE WHERE LFDNR >= 100");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsInteger(), static_cast<int64_t>(std::size(cases)) - refused);
}

// A date CopyFields leaves out (outside 1900 to 2500, or a text that is no
// date of the system's format) is named with table, key, field and value;
// the column stays empty as before, and empty values are no loss.
TEST_F(FrameworkTest, CopyFieldsNamesTheDatesItLeavesOut) {
  struct Case {
    TDateTime changed;      // 0: none
    const char* created;    // text field
    std::vector<std::string> named;
  };
  const std::string out = "; der Wert wurde nicht übernommen";
  const Case cases[] = {
      {EncodeDate(1850, 1, 1), "2009-03-15",
       {"GeaendertAm: Datum 01.01.1850 liegt außerhalb der Jahre 1900 bis 2500" + out,
        "AngelegtAm: \"2009-03-15\" ist kein Datum" + out}},
      {EncodeDate(2600, 6, 1), "gestern",
       {"GeaendertAm: Datum 01.06.2600 liegt außerhalb der Jahre 1900 bis 2500" + out,
        "AngelegtAm: \"gestern\" ist kein Datum" + out}},
      {EncodeDate(1895, 3, 3), "", {"GeaendertAm: Datum 03.03.1895 liegt außerhalb der Jahre 1900 bis 2500" + out}},
      {EncodeDate(2000, 1, 1), "15.03.2001", {}},
      {0, "   ", {}},
  };
  {
    px::TableWriter w(dir_, "Daten.db", {{"NR", px::FieldType::Alpha, 8}, {"GeaendertAm", px::FieldType::Timestamp},
                                         {"AngelegtAm", px::FieldType::Alpha, 20}});
    int n = 0;
    for (const Case& c : cases)
      w.Append({std::to_string(++n), c.changed == 0 ? px::FieldValue::Null() : px::FieldValue::DateTime(c.changed),
                c.created});
    w.Close();
  }
  auto table = engine_->OpenTable(dir_, "Daten.db");
  auto ds = engine_->OpenAppendTable("ADRESSEN");
  size_t i = 0;
  std::vector<std::string> expected;
  for (table->First(); !table->Eof(); table->Next(), ++i) {
    engine_->ImportKeyProgress(table->FieldByName("NR").AsString());
    ds->Append();
    EXPECT_FALSE(engine_->CopyFields(*table, *ds));
    const bool changedCopied = cases[i].changed != 0 && DecodeDateTime(cases[i].changed).year >= 1900 &&
                               DecodeDateTime(cases[i].changed).year <= 2500;
    EXPECT_EQ(ds->FieldByName("GEAENDERTAM").IsNull(), !changedCopied) << i;
    for (const auto& n : cases[i].named) expected.push_back("Daten.db (" + std::to_string(i + 1) + "): " + n);
    ds->Cancel();
  }
  EXPECT_EQ(WarningLines(*logs_), expected);
}

// A refused row of a table without an old number of its own names the old
// record it came from, not only its new key.
TEST_F(FrameworkTest, ARefusedRowNamesItsOldRecord) {
  auto ds = engine_->OpenAppendTable("ATRPOS");
  {
    const InvoicingImport::LogKeyScope named(*engine_, "A 10001;4");
    ds->Append();
    ds->FieldByName("LFDNR").SetAsInteger(77);
    ds->FieldByName("ARTIKELNR").SetAsString("42");
    ds->FieldByName("MENGE").SetAsFloat(1e30);
    ds->Post();
  }
  EXPECT_EQ(ds->ApplyUpdates(), 1);
  std::ifstream in(logs_->PathOf(RunLogKind::Refused), std::ios::binary);
  std::string header, line;
  std::getline(in, header);
  std::getline(in, line);
  EXPECT_EQ(line.rfind("Abgewiesen: ATRPOS (A 10001;4, LFDNR=77): Der Wert 1e+30 passt nicht in die Spalte MENGE", 0),
            0u)
      << line;
}

// A column the step sets itself refuses the whole row: it goes to the
// reject log with its values, the other rows are written.
TEST_F(FrameworkTest, AnExplicitValueTheColumnCannotHoldRefusesTheRow) {
  struct Case {
    const char* column;
    Value value;
    bool refused;
  };
  const Case cases[] = {
      {"VERTRETERLFDNR", Value::Integer(3000000000LL), true},
      {"VERTRETERLFDNR", Value::Integer(-2147483648LL), false},
      {"VERTRETERLFDNR", Value::Float(2.5), true},
      {"RABATT", Value::Float(12.5), false},
      {"RABATT", Value::Float(0.00005), true},
      {"RABATT", Value::Float(1e15), true},
  };
  auto ds = engine_->OpenAppendTable("ADRESSEN");
  int key = 100;
  for (const Case& c : cases) {
    ds->Append();
    ds->FieldByName("LFDNR").SetAsInteger(++key);
    ds->FieldByName(c.column).SetValue(c.value);
    ds->Post();
  }
  EXPECT_EQ(ds->ApplyUpdates(), 4);
  EXPECT_EQ(logs_->CountOf("ADRESSEN", RunCount::Refused), 4);
  EXPECT_EQ(logs_->CountOf("ADRESSEN", RunCount::Inserted), 2);
  auto q = provider_->CreateQuery("SELECT LFDNR FROM ADRESSEN ORDER BY LFDNR");
  std::vector<int64_t> written;
  for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next()) written.push_back(q->GetDataSet().Field(0).AsInteger());
  std::vector<int64_t> expected;
  for (size_t i = 0; i < std::size(cases); ++i)
    if (!cases[i].refused) expected.push_back(101 + static_cast<int64_t>(i));
  EXPECT_EQ(written, expected);
  std::ifstream in(logs_->PathOf(RunLogKind::Refused), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Der Wert 3000000000 passt nicht in die Spalte VERTRETERLFDNR"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("  VERTRETERLFDNR = 3000000000"), std::string::npos) << text.str();
}

// Dates kept in text fields are copied when they read as dates of the
// system's format with a year from 1900 to 2500.
TEST_F(FrameworkTest, CopyFieldsTakesDatesFromTextFields) {
  const std::pair<const char*, const char*> cases[] = {
      {"15.03.2001", "15.03.2001 00:00:00"},
      {"15.03.2001 10:30:00", "15.03.2001 10:30:00"},
      {" 1.2.2003 7:05", "01.02.2003 07:05:00"},
      {"01.01.1900", "01.01.1900 00:00:00"},
      {"31.12.1899", "-"},
      {"01.01.2501", "-"},
      {"31.02.2001", "-"},
      {"2001-03-15", "-"},
      {"15.03.2001 25:00", "-"},
      {"15.03.2001x", "-"},
      {"", "-"},
  };
  {
    px::TableWriter w(dir_, "Texte.db", {{"NR", px::FieldType::Alpha, 8}, {"ANGELEGTAM", px::FieldType::Alpha, 30}});
    int n = 0;
    for (const auto& [text, stored] : cases) w.Append({std::to_string(++n), text});
    w.Close();
  }
  auto table = engine_->OpenTable(dir_, "Texte.db");
  auto ds = engine_->OpenAppendTable("ADRESSEN");
  size_t i = 0;
  for (table->First(); !table->Eof(); table->Next(), ++i) {
    ds->Append();
    EXPECT_FALSE(engine_->CopyFields(*table, *ds));
    const DataField& f = ds->FieldByName("ANGELEGTAM");
    EXPECT_EQ(f.IsNull() ? "-" : FormatDateTime("dd.mm.yyyy hh:nn:ss", f.AsDateTime()), cases[i].second)
        << cases[i].first;
    ds->Cancel();
  }
  EXPECT_EQ(i, std::size(cases));
}

// Text from a table of another code page: a character windows-1252 lacks
// becomes "?", and the warning log names the table and field once.
TEST_F(FrameworkTest, CharactersWithoutWindows1252AreNamedOncePerField) {
  {
    // Bytes as a code page 866 table holds them ("Привет", "Павел"), written
    // as they stand; the header then names code page 866.
    px::TableWriter w(dir_, "Kyrill.db", {{"NR", px::FieldType::Alpha, 8}, {"NAME", px::FieldType::Alpha, 30}});
    w.Append({"1", "\x8F\xE0\xA8\xA2\xA5\xE2"});
    w.Append({"2", "\x8F\xA0\xA2\xA5\xAB"});
    w.Append({"3", "Meyer"});
    w.Close();
    std::fstream f(dir_ / "Kyrill.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(px::hdr::kCodePage);
    f.write("\x62\x03", 2);  // 866, little-endian
  }
  auto table = engine_->OpenTable(dir_, "Kyrill.db");
  auto ds = engine_->OpenAppendTable("ADRESSEN");
  std::vector<std::string> names;
  for (table->First(); !table->Eof(); table->Next()) {
    ds->Append();
    engine_->CopyFields(*table, *ds);
    names.push_back(ds->FieldByName("NAME").AsString());
    ds->Cancel();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"??????", "?????", "Meyer"}));
  std::ifstream in(dir_ / "logs" / "Warnungen.log");
  std::string line;
  int lines = 0;
  while (std::getline(in, line))
    if (line.find("durch \"?\" ersetzt") != std::string::npos) {
      ++lines;
      EXPECT_NE(line.find("Kyrill.db"), std::string::npos) << line;
      EXPECT_NE(line.find("NAME"), std::string::npos) << line;
    }
  EXPECT_EQ(lines, 1);
}

// A value that cannot be read leaves its field out; the record is copied
// and table, key, field and reason reach the warning log and the counts.
TEST_F(FrameworkTest, UnreadableValuesAreLeftOutAndNamed) {
  enum class Damage { None, MissingMemoFile, CutMemoFile, OverwrittenMemoFile, DayZero, NegativeDay };
  struct Case {
    const char* name;
    Damage damage;
    const char* field;  // the field named, or "" when all is read
  };
  const Case cases[] = {
      {"intact", Damage::None, ""},
      {"memo file missing", Damage::MissingMemoFile, "BEMERKUNG"},
      {"memo file cut", Damage::CutMemoFile, "BEMERKUNG"},
      {"memo file overwritten", Damage::OverwrittenMemoFile, "BEMERKUNG"},
      {"day 0", Damage::DayZero, "GEAENDERTAM"},
      {"negative day", Damage::NegativeDay, "GEAENDERTAM"},
  };
  const std::string memo(3000, 'm');
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = dir_ / ("case" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    TDateTime day = EncodeDate(2001, 3, 15);
    if (c.damage == Damage::DayZero) day = -693594.0;
    if (c.damage == Damage::NegativeDay) day = -693594.0 - 40;
    {
      px::TableWriter w(dir, "Notiz.db",
                        {{"NR", px::FieldType::Alpha, 8}, {"NAME", px::FieldType::Alpha, 20},
                         {"BEMERKUNG", px::FieldType::Memo, 10}, {"GEAENDERTAM", px::FieldType::Date}});
      w.Append({"K-7", "Meyer", memo, px::FieldValue::DateTime(day)});
      w.Close();
    }
    const auto mb = dir / "Notiz.MB";
    ASSERT_TRUE(std::filesystem::exists(mb));
    if (c.damage == Damage::MissingMemoFile) std::filesystem::remove(mb);
    if (c.damage == Damage::CutMemoFile) std::filesystem::resize_file(mb, 4096 + 100);
    if (c.damage == Damage::OverwrittenMemoFile) {
      std::fstream f(mb, std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(4096);
      const std::string junk(64, '\x7F');
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    auto table = engine_->OpenTable(dir, "Notiz.db");
    auto ds = engine_->OpenAppendTable("ADRESSEN");
    const size_t before = WarningLines(*logs_).size();
    const int64_t unreadableBefore = logs_->Total(RunCount::Unreadable);
    table->First();
    engine_->ImportKeyProgress(table->FieldByName("NR").AsString());
    ds->Append();
    EXPECT_EQ(engine_->CopyFields(*table, *ds), *c.field != '\0');
    EXPECT_EQ(ds->FieldByName("NAME").AsString(), "Meyer") << "the record's other fields arrive";
    if (*c.field == '\0') {
      EXPECT_EQ(ds->FieldByName("BEMERKUNG").AsString(), memo);
      EXPECT_EQ(WarningLines(*logs_).size(), before);
    } else {
      EXPECT_TRUE(ds->FieldByName(c.field).IsNull());
      const auto lines = WarningLines(*logs_);
      ASSERT_EQ(lines.size(), before + 1);
      EXPECT_EQ(lines.back().rfind("Notiz.db (K-7): " + std::string(c.field) + " nicht lesbar: ", 0), 0u)
          << lines.back();
      EXPECT_EQ(logs_->Total(RunCount::Unreadable), unreadableBefore + 1);
    }
    ds->Cancel();
  }
}

TEST_F(FrameworkTest, LookupsUseTheCacheAndAlignedNumbers) {
  provider_->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (7, 'K', '     123')");
  EXPECT_EQ(engine_->KundeLfdnr("123"), 7);
  EXPECT_EQ(engine_->KundeLfdnr(" 123 "), 7);
  EXPECT_EQ(engine_->LieferantLfdnr("123"), 0);
  EXPECT_EQ(engine_->KundeLfdnr("123456789"), 0) << "longer than the column: not found, no error";
  // A cached number answers without the database.
  engine_->Cache(InvoicingImport::CacheKind::Customers)->Add("     555", 99);
  EXPECT_EQ(engine_->KundeLfdnr("555"), 99);
  // Groups compare in upper case in the database, without regard to case in the cache.
  provider_->ExecSQL("INSERT INTO GRUPPEN (LFDNR, KURZBEZ) VALUES (11, 'KUNDEN')");
  EXPECT_EQ(engine_->GruppeLfdnr("Kunden"), 11);
  engine_->Cache(InvoicingImport::CacheKind::Groups)->Add("VIP", 12);
  EXPECT_EQ(engine_->GruppeLfdnr("vip"), 12);
  provider_->ExecSQL("DELETE FROM GRUPPEN");
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// Group assignments wait in their dataset and go in blocks; the check answers
// as if every row had been written at once: pairs already in the target, a
// pair still pending, a pair whose row the database refused, a pair given
// twice, with the caches on (answers from memory) and off (from the database).
TEST_F(FrameworkTest, GroupAssignmentCheckAnswersAsIfEachRowWereWrittenAtOnce) {
  for (const bool cache : {true, false}) {
    SCOPED_TRACE(cache ? "caches on" : "caches off");
    provider_->ExecSQL("DELETE FROM GRZUORD");
    provider_->ExecSQL("INSERT INTO GRZUORD (LFDNR, KUNDENLFDNR, GRUPPELFDNR) VALUES (900, 1, 10)");
    ImportSettings s;
    s.dataDir = dir_;
    s.useCache = cache;
    InvoicingImport imp(*provider_, ui_, s);
    imp.SetLogs(*logs_);
    imp.PrepareLookups();
    auto grzuord = imp.OpenAppendTable("GRZUORD");
    imp.BeginGroupAssignments(*grzuord, true);
    auto add = [&](int lfdnr, int k, int g) {
      grzuord->Append();
      grzuord->FieldByName("LFDNR").SetAsInteger(lfdnr);
      grzuord->FieldByName("KUNDENLFDNR").SetAsInteger(k);
      grzuord->FieldByName("GRUPPELFDNR").SetAsInteger(g);
      grzuord->Post();
      imp.AddGroupAssignment(k, g);
    };

    EXPECT_TRUE(imp.GrZuordExists(1, 10)) << "in the target before the run";
    EXPECT_FALSE(imp.GrZuordExists(10, 1));
    add(901, 2, 20);
    add(900, 3, 30);  // the key is taken: the database refuses the row
    add(902, 4, 40);
    EXPECT_EQ(grzuord->ChangeCount(), 3) << "the rows wait to go together";
    EXPECT_TRUE(imp.GrZuordExists(2, 20)) << "a pending pair is written, then found";
    EXPECT_EQ(grzuord->ChangeCount(), 0);
    EXPECT_FALSE(imp.GrZuordExists(3, 30)) << "its row was refused";
    EXPECT_TRUE(imp.GrZuordExists(4, 40));
    // The same pair again in one list: asked before its row was sent.
    add(903, 5, 50);
    EXPECT_TRUE(imp.GrZuordExists(5, 50));
    add(904, 6, 60);
    imp.EndGroupAssignments();
    EXPECT_TRUE(imp.GrZuordExists(6, 60));
    EXPECT_FALSE(imp.GrZuordExists(6, 50));

    auto q = provider_->CreateQuery("SELECT LIST(KUNDENLFDNR || ':' || GRUPPELFDNR, ' ') FROM "
                                    "(SELECT KUNDENLFDNR, GRUPPELFDNR FROM GRZUORD ORDER BY LFDNR)");
    q->Open();
    EXPECT_EQ(q->GetDataSet().Field(0).AsString(), "1:10 2:20 4:40 5:50 6:60");
    EXPECT_EQ(grzuord->RejectedCount(), 1);
    imp.ReleaseLookups();
  }
}

}  // namespace
}  // namespace nv
