// Settings, dunning levels, number ranges and print forms end to end on the
// small sample installation (expected rows follow from
// tools/sample_install/ledger_tables.cpp), the odd counter and switch values
// on settings tables written here, unreadable form files, and the shortened
// run.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "paradox/table.h"
#include "paradox/table_writer.h"
#include "small_target.h"

namespace nv {
namespace {

using testing::Row;

class SettingsFormsTest : public testing::SmallTargetTest {
 protected:
  ImportRun::Outcome Run(int mode, const std::filesystem::path& formDir, bool shortRun = false) {
    Engine(mode).MutableSettings().formDir = formDir;
    ImportRun run(*engine_, ui_);
    run.ReportError = [](const std::string& m) { ADD_FAILURE() << m; };
    return shortRun ? run.RunShort() : run.RunFull();
  }
  std::string Setting(const std::string& key, const std::string& user = "SYS") {
    const auto rows = Rows("SELECT WERT FROM SETUP WHERE BENUTZERKUERZEL = '" + user + "' AND SCHLUESSEL = '" + key + "'");
    if (rows.size() != 1) return "<" + std::to_string(rows.size()) + " rows>";
    return rows[0].at("WERT");
  }
  int64_t NextNumber(const char* generator) {
    return Count(std::string("SELECT GEN_ID(") + generator + ", 0) FROM RDB$DATABASE") + 1;
  }
  std::vector<std::string> WarningBoxes() {
    std::vector<std::string> out;
    for (const MsgBoxRequest& r : ui_.boxes)
      if (r.text.rfind("Key ", 0) == 0) {
        EXPECT_EQ(r.flags, static_cast<uint32_t>(MB_ICONWARNING | MB_OK));
        out.push_back(r.text);
      }
    return out;
  }
  static std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Cp1252ToUtf8(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
};

TEST_F(SettingsFormsTest, SettingsRangesAndDunningLevels) {
  provider_->ExecSQL("INSERT INTO SETUP (LFDNR, BENUTZERKUERZEL, SCHLUESSEL, WERT) VALUES (1, 'SYS', 'FibuPVC', 'C1')");
  provider_->ExecSQL("INSERT INTO SETUP (LFDNR, BENUTZERKUERZEL, SCHLUESSEL, WERT) VALUES (2, 'SYS', 'FibuPVLT', 'L1')");
  provider_->ExecSQL("INSERT INTO SETUP (LFDNR, BENUTZERKUERZEL, SCHLUESSEL, WERT) VALUES (3, 'SYS', 'DezStMenge', '9')");
  provider_->ExecSQL("INSERT INTO SETUP (LFDNR, BENUTZERKUERZEL, SCHLUESSEL, WERT) VALUES (4, 'HM', 'DezStMenge', '1')");
  provider_->ExecSQL("INSERT INTO MAHNPARA (LFDNR, NR, MAHNTITEL) VALUES (5, 9, 'alt')");
  ASSERT_EQ(Run(1, {}), ImportRun::Outcome::Done);

  // Kept: the two protected keys and other users' settings.
  EXPECT_EQ(Setting("FibuPVC") + "|" + Setting("FibuPVLT") + "|" + Setting("DezStMenge", "HM"), "C1|L1|1");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SETUP WHERE BENUTZERKUERZEL = 'SYS'"), 2 + 148 - 3 + 10 + 1)
      << "every setting but the three missing ones, the quantity switches and CheckBLZ";
  EXPECT_EQ(WarningBoxes(), (std::vector<std::string>{"Key KunFreiF10 nicht gefunden",
                                                      "Key FibuArchivierArt nicht gefunden",
                                                      "Key DatevSachbearbeiter nicht gefunden"}));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DezStMenge", "3"},                    // a number field in its text form, replacing the old SYS row
      {"AtrOPVorhandenHinweis", "True"},      // a logical field
      {"Eurokurs", "1,95583"},                // decimal comma
      {"AtrANMenBuchen", "B"},                // "j" under its new key
      {"AtrABMenBuchen", "N"},                // "n"
      {"AtrLSMenBuchen", "B"},
      {"AtrRGMenBuchen", "X"},                // upper case otherwise
      {"BstBAMenBuchen", "B"},
      {"BstBEMenBuchen", "B"},
      {"BstSOMenBuchen", "N"},
      {"AtrFreifeld1", "Projekt"},
      {"BKUBZahlungstermin", "3"},            // the longest old key
      {"KunFibuKtoNr", "10000"},              // the column is named in lower case
      {"KunFreifeld9", "Kundenfeld 9"},
      {"PfadBuchhaltung", "C:\\FIBU\\DATEN"},
      {"Bu_GeldKto", "1200"},
      {"FensterAbsender", "Muster-Handel GmbH · Lindenstraße 4 · 70173 Stuttgart"},
      {"BLZStellen", "8"},
      {"CheckBLZ", "J"},
      {"BKAktiv", "N"},
      {"FibuAktiv", "TE"},                    // Bu_Aktiv "J"; no old FibuAktiv column is read
      {"FibuDebitKreditKtoAutom", "J"},
      {"EuroFibuKtoAutomAnlegen", "J"},
      {"DatevAbrechnungsnr", "1/2009"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(Setting(key), value) << key;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SETUP WHERE SCHLUESSEL = 'AtrAGMenBuchen'"), 0) << "old key not written";

  // Number ranges: " 10500 " -> 10500, "0x1F" -> 31, "abc", "", "0" and "-5" -> 1.
  const std::vector<std::pair<const char*, int64_t>> ranges = {
      {"GEN_KUNNR", 10500}, {"GEN_LFRNR", 31},    {"GEN_MABNR", 1},     {"GEN_ARTNR", 1},    {"GEN_ATRANNR", 1},
      {"GEN_ATRABNR", 1},   {"GEN_ATRLSNR", 3001}, {"GEN_ATRRGNR", 20001}, {"GEN_ATRRBNR", 25001},
      {"GEN_ATRGSNR", 30001}, {"GEN_BSTBANR", 4001}, {"GEN_BSTBENR", 5004}, {"GEN_BSTSTNR", 6001},
      {"GEN_BSTSONR", 7001}, {"GEN_BSTWENR", 1}};
  for (const auto& [gen, next] : ranges) EXPECT_EQ(NextNumber(gen), next) << gen;

  std::vector<std::string> levels;
  for (const Row& r : Rows("SELECT * FROM MAHNPARA ORDER BY NR"))
    levels.push_back(Cols(r, {"NR", "MAHNTITEL", "MAHNGEBUEHR", "ANGELEGTVON"}));
  EXPECT_EQ(levels, (std::vector<std::string>{"1|Zahlungserinnerung|0|ADM", "2|1. Mahnung|2,5|ADM",
                                              "3|2. Mahnung|5|ADM", "4|Letzte Mahnung|10|ADM",
                                              "5|Inkasso|25,5|ADM"}));
  EXPECT_EQ(Value("SELECT MAHNTEXT FROM MAHNPARA WHERE NR = 2"),
            "Sehr geehrte Damen und Herren,\r\nbitte überweisen Sie den offenen Betrag (Stufe 2, Gebühr 2 €).");

  paradox::Table setup(report_->DataDirectory, "Setup.DB"), setup2(report_->DataDirectory, "Setup2.DB");
  EXPECT_EQ(ui_.panels[Panel::panSetupAnz], WithThousands(setup.FieldCount() + setup2.FieldCount()))
      << "the columns of both tables, not the rows written";
  EXPECT_EQ(ui_.panels[Panel::panSetup], "156");
  EXPECT_EQ(ui_.panels[Panel::panMahnpar] + "/" + ui_.panels[Panel::panMahnparAnz], "5/5");
  // Headless the boxes are lines of the output; the run's warning log has them too.
  const auto warnings = LogLines(RunLogKind::Warning);
  for (const char* key : {"KunFreiF10", "FibuArchivierArt", "DatevSachbearbeiter"})
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        std::string("SETUP (") + key + "): " + key + ": Key " + key +
                            " nicht gefunden (weder in Setup.DB noch in Setup2.DB)"),
              warnings.end())
        << key;
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "Setup.DB (MabNr): MabNr: \"abc\" ist keine Zahl; GEN_MABNR beginnt bei 1"),
            warnings.end());
}

// Settings tables written here with one odd value each: counters, the bank
// code length and the accounting switch.
TEST_F(SettingsFormsTest, CountersBankCodeLengthAndAccountingSwitch) {
  struct Case {
    const char* kunNr;
    const char* blzPruefLaenge;
    const char* buAktiv;
    int64_t nextCustomer;
    const char* checkBlz;
    const char* fibuAktiv;
  };
  const Case cases[] = {
      {" 10500 ", "8", "J", 10500, "J", "TE"},
      {"0x1F", "", "N", 31, "N", "A"},
      {"abc", "0", "j", 1, "N", "A"},
      {"", "x", "", 1, "N", "A"},
      {"-7", "2", "J", 1, "J", "TE"},
      {"99999999999", "1", "J", 1, "J", "TE"},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("nv-setup-cases-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("KunNr \"") + c.kunNr + "\", BLZPruefLaenge \"" + c.blzPruefLaenge + "\"");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<paradox::FieldDef> fields;
    std::vector<paradox::FieldValue> values;
    auto add = [&](const std::string& name, paradox::FieldValue v) {
      fields.push_back({name, paradox::FieldType::Alpha, 20});
      values.push_back(std::move(v));
    };
    add("KunNr", *c.kunNr ? paradox::FieldValue(c.kunNr) : paradox::FieldValue());
    for (const char* n : {"LfrNr", "MabNr", "ArtNr", "AGNr", "ABNr", "LSNr", "RGNr", "RBNr", "GSNr", "PANr", "BENr",
                          "STNr", "SONr"})
      add(n, "5");
    for (const char* n : {"AtrAGMenBuchen", "AtrABMenBuchen", "AtrLSMenBuchen", "AtrRGMenBuchen", "AtrRBMenBuchen",
                          "AtrGSMenBuchen", "BstANMenBuchen", "BstBEMenBuchen", "BstSTMenBuchen", "BstSOMenBuchen"})
      add(n, "J");
    for (int i = 1; i <= 5; ++i)
      for (const char* n : {"Mahntitel", "Mahntext", "MahnGebuehr"}) add(n + std::to_string(i), "1");
    add("BLZPruefLaenge", *c.blzPruefLaenge ? paradox::FieldValue(c.blzPruefLaenge) : paradox::FieldValue());
    add("Bu_Aktiv", *c.buAktiv ? paradox::FieldValue(c.buAktiv) : paradox::FieldValue());
    paradox::TableWriter setup(dir, "SETUP.DB", fields);
    setup.Append(values);
    setup.Close();
    paradox::TableWriter setup2(dir, "setup2.db", {{"FibuAktiv", paradox::FieldType::Alpha, 2}});
    setup2.Append({paradox::FieldValue("A")});
    setup2.Close();

    provider_->ExecSQL("DELETE FROM SETUP");
    InvoicingImport& engine = Engine(17);
    engine.MutableSettings().dataDir = dir;
    ui_.boxes.clear();
    engine.ImportSetup();
    EXPECT_EQ(NextNumber("GEN_KUNNR"), c.nextCustomer);
    EXPECT_EQ(NextNumber("GEN_LFRNR"), 5);
    EXPECT_EQ(Setting("CheckBLZ"), c.checkBlz);
    EXPECT_EQ(Setting("BLZStellen"), c.blzPruefLaenge) << "copied as it stands";
    EXPECT_EQ(Setting("FibuAktiv"), c.fibuAktiv);
    EXPECT_EQ(Setting("AtrANMenBuchen"), "B");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MAHNPARA"), 5);
    // Every other setting is missing here: one box each, and the run goes on.
    EXPECT_EQ(WarningBoxes().size(), 148u - 2u) << "all copied keys but BLZPruefLaenge and FibuAktiv";
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsFormsTest, PrintFormsWithTheirFiles) {
  ASSERT_EQ(Run(1, report_->FormDirectory), ImportRun::Outcome::Done);
  const auto forms = Rows("SELECT * FROM DRUCKFORMULAR ORDER BY SORTIERUNG");
  ASSERT_EQ(forms.size(), 3u) << "the unlisted type, the missing sketch and the folder name stay behind";
  const std::initializer_list<const char*> cols = {"MODUL",    "TYP",      "BEZEICHNUNG",     "AUSGABE",
                                                   "READONLY", "SORTIERUNG", "AUSDRUCKE",     "BEMERKUNG",
                                                   "EMAILANLAGENAME", "EMAILANLAGETYP", "ANGELEGTVON"};
  const auto& dir = report_->FormDirectory;
  EXPECT_EQ(Cols(forms[0], cols), "AtrLRG|L|Rechnung Standard (RECHNG aus Vor-Version)|S|N|1|2|Mit Logo|Anlage.PDF|PDF|ADM")
      << "listed as RECHNG.LST, found as RECHNG.lst";
  EXPECT_EQ(forms[0].at("LLDATA"), FileBytes(dir / "RECHNG.lst"));
  EXPECT_EQ(forms[0].at("LLSKETCH"), FileBytes(dir / "RECHNG.lsv"));
  EXPECT_EQ(Cols(forms[1], cols), "Kun|E|Adressetikett 3x8 (Kunetik aus Vor-Version)|S|N|2|1|<null>|Anlage.PDF|PDF|ADM")
      << "\"kunden\"/\"etikett\" match in another case";
  EXPECT_EQ(forms[1].at("LLDATA"), FileBytes(dir / "KUNETIK.LBL"));
  EXPECT_EQ(forms[1].at("LLSKETCH"), FileBytes(dir / "kunetik.LBV"));
  const std::string cut = forms[2].at("BEZEICHNUNG");
  EXPECT_EQ(cut, "Rechnung mit Zahlschein und Bankverbindung (Querformat) ( au") << "cut to 60";
  EXPECT_EQ(Cols(forms[2], {"MODUL", "TYP", "AUSGABE", "LLDATA", "LLSKETCH"}), "Art|L|P|<null>|<null>");
  EXPECT_EQ(ui_.panels[Panel::panFormulare] + "/" + ui_.panels[Panel::panFormulareAnz], "6/6");
  std::vector<std::string> discarded;
  for (const std::string& line : LogLines(RunLogKind::Discarded))
    if (line.rfind("DRUCKFORMULAR", 0) == 0) discarded.push_back(line);
  EXPECT_EQ(discarded,
            (std::vector<std::string>{
                "DRUCKFORMULAR (Auftrag/Mahnung/Mahnung alt): Modul und Typ sind im neuen Programm unbekannt",
                "DRUCKFORMULAR (Auftrag/Lieferschein/Lieferschein): Datei fehlt: LIEFER.lsv",
                "DRUCKFORMULAR (Bestellung/Bestellung/Bestellung): Dateiname mit Verzeichnis oder Laufwerk: "
                "C:\\TopKass7\\BEST.LST"}));
  // The description of 55 characters fits by itself; the text made from it
  // does not, and its cut (which drops the file reference) is named too.
  std::vector<std::string> cuts;
  for (const std::string& line : LogLines(RunLogKind::Cut))
    if (line.rfind("DRUCKFORMULAR", 0) == 0) cuts.push_back(line);
  EXPECT_EQ(cuts, (std::vector<std::string>{
                      "DRUCKFORMULAR (Artikel/Liste/Rechnung mit Zahlschein und Bankverbindung (Querformat)): "
                      "BEZEICHNUNG auf 60 Zeichen gekürzt, Länge 74"}));
  EXPECT_EQ(logs_->CountOf("DRUCKFORMULAR", RunCount::Cut), 1);

  // Forms are added, not replaced.
  ASSERT_EQ(Run(1, report_->FormDirectory), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DRUCKFORMULAR"), 6);
}

TEST_F(SettingsFormsTest, FormsRunInEveryModeWhenAFolderIsGiven) {
  ASSERT_EQ(Run(16, {}), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DRUCKFORMULAR"), 0) << "no form folder: nothing";
  ASSERT_EQ(Run(16, report_->FormDirectory), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DRUCKFORMULAR"), 3) << "mode 16 imports the forms";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SETUP") + Count("SELECT COUNT(*) FROM MAHNPARA") +
                Count("SELECT COUNT(*) FROM OFFPOS") + Count("SELECT COUNT(*) FROM FIBU"),
            0);
}

// A form file that cannot be read asks whether to go on: yes keeps going,
// no ends the step; the rows posted before stay either way.
TEST_F(SettingsFormsTest, AnUnreadableFormFileAsksWhetherToGoOn) {
  const auto dir = std::filesystem::temp_directory_path() / ("nv-forms-bad-" + std::to_string(::getpid()));
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* f : {"RECHNG.lst", "RECHNG.lsv", "kunetik.lbv"}) std::ofstream(dir / f) << f;
    std::filesystem::create_directories(dir / "KUNETIK.LBL");  // a folder where the form file should be
    provider_->ExecSQL("DELETE FROM DRUCKFORMULAR");
    InvoicingImport& engine = Engine(1);
    engine.MutableSettings().formDir = dir;
    ui_.boxes.clear();
    ui_.answers = {answer};
    engine.ImportFormulare();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].flags, static_cast<uint32_t>(MB_YESNO | MB_ICONSTOP));
    EXPECT_EQ(ui_.boxes[0].text.rfind("Beim Einlesen ist ein Fehler aufgetreten: ", 0), 0u) << ui_.boxes[0].text;
    EXPECT_NE(ui_.boxes[0].text.find("KUNETIK.LBL"), std::string::npos) << "the reader's message names the file";
    EXPECT_NE(ui_.boxes[0].text.find(".\r\nSoll der Formularimport fortgeführt werden?"), std::string::npos);
    std::vector<std::string> modules;
    for (const Row& r : Rows("SELECT MODUL FROM DRUCKFORMULAR ORDER BY SORTIERUNG")) modules.push_back(r.at("MODUL"));
    const std::vector<std::string> expected =
        answer == IDYES ? std::vector<std::string>{"AtrLRG", "Art"} : std::vector<std::string>{"AtrLRG"};
    EXPECT_EQ(modules, expected);
  }
  std::filesystem::remove_all(dir);
}

// btn2 (and "--run tail") repeats bookkeeping, tax rates, forms and settings.
TEST_F(SettingsFormsTest, TheShortenedRunRepeatsTheLastFourSteps) {
  ASSERT_EQ(Run(1, report_->FormDirectory), ImportRun::Outcome::Done);
  for (const char* t : {"OFFPOS", "UMSATZ", "FIBU", "FIBUARCHIV", "STSATZ", "SETUP", "MAHNPARA", "ARTIKEL"})
    provider_->ExecSQL(std::string("DELETE FROM ") + t);
  ASSERT_EQ(Run(1, report_->FormDirectory, true), ImportRun::Outcome::Done);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM FIBU"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM FIBUARCHIV"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM STSATZ"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SETUP"), 156);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MAHNPARA"), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DRUCKFORMULAR"), 6);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OFFPOS") + Count("SELECT COUNT(*) FROM UMSATZ") +
                Count("SELECT COUNT(*) FROM ARTIKEL"),
            0)
      << "no other step runs";
}

}  // namespace
}  // namespace nv
