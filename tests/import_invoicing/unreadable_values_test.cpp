// Values the invoicing steps read themselves that cannot be read (the
// settings' memo file missing, cut or empty, a customer price of -Inf, a
// form's remark pointing into a missing memo file): the record arrives
// without that value, as it would with the field empty, the run goes on, and
// the value is named in the warning log and counted.
#include <cmath>

#include "paradox/stored_values.h"
#include "small_target.h"
#include "stored_field_patch.h"

namespace nv {
namespace {

namespace fs = std::filesystem;
using paradox::testing::PatchStoredField;
using testing::Row;

class UnreadableValuesTest : public testing::SmallTargetTest {
 protected:
  // A copy of the small installation's data folder.
  fs::path CopyOfData(const std::string& name) {
    const fs::path dir = db_->folder() / name;
    fs::create_directories(dir);
    fs::copy(report_->DataDirectory, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
  }
  // The warning lines that name a value of `table` as unreadable.
  std::vector<std::string> Unreadable(const std::string& table) {
    std::vector<std::string> out;
    for (const std::string& l : LogLines(RunLogKind::Warning))
      if (l.rfind(table + " (", 0) == 0 && l.find(" nicht lesbar: ") != std::string::npos) out.push_back(l);
    return out;
  }
};

// Setup.MB holds the five dunning texts: missing, cut or empty, every
// setting and every dunning level is still written, the texts empty.
TEST_F(UnreadableValuesTest, SettingsWithoutTheirMemoFileAreWrittenWithEmptyDunningTexts) {
  enum class Damage { Missing, Cut, Empty };
  for (Damage damage : {Damage::Missing, Damage::Cut, Damage::Empty}) {
    SCOPED_TRACE(static_cast<int>(damage));
    SetUp();
    const fs::path data = CopyOfData("setup");
    const fs::path mb = data / "Setup.MB";
    ASSERT_TRUE(fs::exists(mb));
    if (damage == Damage::Missing) fs::remove(mb);
    if (damage == Damage::Cut) fs::resize_file(mb, 4096 + 16);
    if (damage == Damage::Empty) fs::resize_file(mb, 0);
    InvoicingImport& engine = Engine(1);
    engine.MutableSettings().dataDir = data;
    engine.ImportSetup();

    EXPECT_EQ(Count("SELECT COUNT(*) FROM SETUP"), 156) << "as from intact tables";
    std::vector<std::string> levels;
    for (const Row& r : Rows("SELECT * FROM MAHNPARA ORDER BY NR"))
      levels.push_back(Cols(r, {"NR", "MAHNTITEL", "MAHNGEBUEHR"}) + "|" +
                       (r.at("MAHNTEXT") == "<null>" ? std::string() : r.at("MAHNTEXT")));
    EXPECT_EQ(levels, (std::vector<std::string>{"1|Zahlungserinnerung|0|", "2|1. Mahnung|2,5|", "3|2. Mahnung|5|",
                                                "4|Letzte Mahnung|10|", "5|Inkasso|25,5|"}));
    const auto lines = Unreadable("Setup.DB");
    ASSERT_EQ(lines.size(), 5u);
    for (int n = 1; n <= 5; ++n)
      EXPECT_EQ(lines[static_cast<size_t>(n - 1)].rfind(
                    "Setup.DB (" + std::to_string(n) + "): Mahntext" + std::to_string(n) + " nicht lesbar: ", 0),
                0u)
          << lines[static_cast<size_t>(n - 1)];
    EXPECT_EQ(logs_->CountOf("Setup.DB", RunCount::Unreadable), 5);
  }
}

// A customer price of -Inf: the price row is written as with the price
// empty (0), named with article and customer.
TEST_F(UnreadableValuesTest, ACustomerPriceThatCannotBeReadIsWrittenAsAnEmptyOne) {
  const fs::path data = CopyOfData("prices");
  PatchStoredField(data, "KunPreis.db", "Artikelnr", "42", "VK",
                   [](unsigned char* p, int) { paradox::EncodeDouble(p, -INFINITY); });
  Engine(1).MutableSettings().dataDir = data;
  ImportRun run(*engine_, ui_);
  run.ReportError = [](const std::string& m) { ADD_FAILURE() << m; };
  ASSERT_EQ(run.RunFull(), ImportRun::Outcome::Done);

  EXPECT_EQ(Value("SELECT P.PREIS FROM ARTIKELPREISE P JOIN ARTIKEL A ON A.LFDNR = P.ARTIKELLFDNR "
                  "JOIN ADRESSEN K ON K.LFDNR = P.KUNLFRLFDNR WHERE TRIM(A.ARTIKELNR) = '42' AND "
                  "K.ART = 'K' AND K.NR = '     101'"),
            "0");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ARTIKELPREISE P JOIN ADRESSEN K ON K.LFDNR = P.KUNLFRLFDNR WHERE K.ART = 'K'"),
            3)
      << "every customer price as from the intact table";
  const auto lines = Unreadable("KunPreis.db");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("KunPreis.db (42;101): VK nicht lesbar: ", 0), 0u) << lines[0];
  EXPECT_EQ(logs_->Total(RunCount::Unreadable), 1);
}

// A form's remark that points into a missing memo file: the form is
// imported without the remark, named under the form's own key.
TEST_F(UnreadableValuesTest, APrintFormWhoseRemarkCannotBeReadIsImportedWithoutIt) {
  const fs::path data = CopyOfData("forms");
  fs::remove(data / "Formular.MB");
  PatchStoredField(data, "Formular.db", "Bezeichnung", "Rechnung Standard", "Bemerkung", [](unsigned char* p, int size) {
    const int leader = size - 10;
    p[leader + 1] = 0x10;  // block 4096 of a memo file that is not there
  });
  InvoicingImport& engine = Engine(1);
  engine.MutableSettings().dataDir = data;
  engine.MutableSettings().formDir = report_->FormDirectory;
  engine.ImportFormulare();

  std::vector<std::string> forms;
  for (const Row& r : Rows("SELECT * FROM DRUCKFORMULAR ORDER BY SORTIERUNG"))
    forms.push_back(Cols(r, {"MODUL", "SORTIERUNG", "AUSDRUCKE", "BEMERKUNG"}));
  EXPECT_EQ(forms, (std::vector<std::string>{"AtrLRG|1|2|<null>", "Kun|2|1|<null>", "Art|5|1|Querformat"}));
  EXPECT_TRUE(ui_.boxes.empty()) << "no question: the form was read";
  for (const std::string& l : LogLines(RunLogKind::Discarded)) EXPECT_EQ(l.find("Rechnung Standard"), std::string::npos) << l;
  const auto lines = Unreadable("Formular.db");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Formular.db (Auftrag/Rechnung/Rechnung Standard): Bemerkung nicht lesbar: ", 0), 0u)
      << lines[0];
  EXPECT_EQ(logs_->CountOf("Formular.db", RunCount::Unreadable), 1);
}

}  // namespace
}  // namespace nv
