// Text modules and letter salutations, end to end into an embedded target.
#include "mail_steps_fixture.h"

#include "convert/text_to_html.h"

namespace nv::testing {
namespace {

using TextsTest = MailStepsTest;

TEST_F(TextsTest, TextModulesOfAllThreeKindsAndWithoutFormattedText) {
  TdmMailImport& m = Module();
  m.ImportBoilerplates();
  const auto rows = Rows("SELECT * FROM TEXTE ORDER BY LFDNR");
  ASSERT_EQ(rows.size(), 4u);  // user 9 is not migrated

  // RTF after leading blanks: converted.
  EXPECT_EQ(Cols(rows[0], {"BEZEICHNUNG", "BENUTZERLFDNR", "ORDNER", "BETREFF", "TEXTUNFORMATIERT", "PRIVAT",
                           "NURLESEN", "VERWENDET", "ANGELEGTVON", "ANGELEGTAM", "ZULETZTVERWENDET", "GEAENDERTAM",
                           "GEAENDERTVON"}),
            "Gruß RTF|9001|Allgemein|Grüße|Grüße aus Köln: 1.250 €|J|J|0|1|<null>|<null>|06.05.2008 07:08:09|ABC");
  EXPECT_EQ(rows[0].at("TEXTFORMATIERT").rfind("<HTML>", 0), 0u);
  EXPECT_NE(rows[0].at("TEXTFORMATIERT").find("Gr&uuml;&szlig;e aus K&ouml;ln: 1.250 €"), std::string::npos);
  // "<html>" anywhere: kept as it is.
  EXPECT_EQ(Cols(rows[1], {"BENUTZERLFDNR", "TEXTFORMATIERT", "PRIVAT", "ANGELEGTVON"}),
            "9002|Vorspann <html><body>Hi</body></html>|N|2");
  // Plain text: a page with one paragraph per line in Arial 10.
  const std::string page = rows[2].at("TEXTFORMATIERT");
  EXPECT_EQ(page, Cp1252ToUtf8(PlainTextToHtml("Zeile 1\r\nZeile 2", "Norvane Postkontor 3.0", 10, "Arial",
                                               "iso-8859-1")));
  EXPECT_NE(page.find("<p class=Normal>Zeile 1</p>\r\n<p class=Normal>Zeile 2</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("Arial"), std::string::npos);
  // No formatted text: empty, the plain text copied.
  EXPECT_EQ(Cols(rows[3], {"TEXTFORMATIERT", "TEXTUNFORMATIERT", "ANLAGEN"}), "<null>|nur Text|C:\\a.pdf");
  EXPECT_EQ(m.Counter(TImportCounter::imcBoilerplate), 4);
}

TEST_F(TextsTest, SalutationsIntoAnEmptyTargetKeepDuplicates) {
  TdmMailImport& m = Module();
  m.ImportSalutations();
  std::vector<std::string> got;
  for (const Row& r : Rows("SELECT * FROM BRANREDE ORDER BY LFDNR")) got.push_back(Cols(r, {"ANREDE", "BRIEFANREDE"}));
  EXPECT_EQ(got, (std::vector<std::string>{"Herr|Sehr geehrter Herr", "Frau|Sehr geehrte Frau",
                                           "Firma|Sehr geehrte Damen und Herren", "Herr|Lieber Herr"}));
  EXPECT_EQ(m.Counter(TImportCounter::imcSalut), 4);
}

TEST_F(TextsTest, SalutationsIntoANonEmptyTargetOnlyAddWhatIsMissing) {
  reader_->ExecSQL("INSERT INTO BRANREDE (LFDNR, ANREDE, BRIEFANREDE) VALUES (1, 'Herr', 'Werter Herr')");
  TdmMailImport& m = Module();
  m.ImportSalutations();
  std::vector<std::string> got;
  for (const Row& r : Rows("SELECT * FROM BRANREDE ORDER BY LFDNR")) got.push_back(Cols(r, {"ANREDE", "BRIEFANREDE"}));
  EXPECT_EQ(got, (std::vector<std::string>{"Herr|Werter Herr", "Frau|Sehr geehrte Frau",
                                           "Firma|Sehr geehrte Damen und Herren"}));
  EXPECT_EQ(m.Counter(TImportCounter::imcSalut), 2);
  EXPECT_EQ(logs_->CountOf("BRANREDE", RunCount::Discarded), 2);
}

TEST_F(TextsTest, MissingTargetTablesSkipTheSteps) {
  reader_->ExecSQL("DROP TABLE TEXTE");
  reader_->ExecSQL("DROP TABLE BRANREDE");
  TdmMailImport& m = Module();
  m.ImportBoilerplates();
  EXPECT_EQ(keys_, (std::vector<std::string>{"", "Zieltabelle nicht gefunden!"}));
  keys_.clear();
  m.ImportSalutations();
  EXPECT_EQ(keys_, (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace nv::testing
