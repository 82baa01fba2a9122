// Values the mail steps read themselves that cannot be read (a memo file
// emptied, a memo longer than its leader, a date outside the calendar): the
// record arrives without that value, as it would with the field empty, and
// the value is named in the warning log and counted. Characters the target's
// windows-1252 lacks are named too.
#include <cmath>
#include <fstream>

#include "mail_steps_fixture.h"
#include "paradox/stored_values.h"
#include "paradox/table_header.h"
#include "stored_field_patch.h"

namespace nv::testing {
namespace {

namespace fs = std::filesystem;
using paradox::testing::PatchStoredField;

class UnreadableMailValuesTest : public MailStepsTest {
 protected:
  // A copy of the small content's folder `name` ("data" or "mail").
  fs::path CopyOf(const std::string& name) {
    const fs::path dir = db_->folder() / ("copy-" + name);
    fs::create_directories(dir);
    fs::copy(*source_ / name, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
  }
  std::vector<std::string> WarningsAbout(const std::string& table) {
    std::vector<std::string> lines;
    std::istringstream in(LogText(RunLogKind::Warning));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(table + " (", 0) == 0) lines.push_back(line);
    return lines;
  }
  // Whether a line names `field` of the record `key` as unreadable.
  static bool Names(const std::vector<std::string>& lines, const std::string& table, const std::string& key,
                    const std::string& field) {
    const std::string head = table + " (" + key + "): " + field + " nicht lesbar: ";
    for (const auto& l : lines)
      if (l.rfind(head, 0) == 0) return true;
    return false;
  }
};

// An emptied memo file: every text kept there is left out, the texts in
// their leaders still arrive, and each text module is written.
TEST_F(UnreadableMailValuesTest, TextModulesWithAnEmptyMemoFileArriveWithoutThoseTexts) {
  const fs::path mail = CopyOf("mail");
  fs::resize_file(mail / "Texte.MB", 0);
  TdmMailImport& m = Module(false, mail);
  m.ImportBoilerplates();

  const auto rows = Rows("SELECT * FROM TEXTE ORDER BY LFDNR");
  ASSERT_EQ(rows.size(), 4u) << "every text module of a migrated user";
  std::vector<std::string> got;
  for (const Row& r : rows) got.push_back(Cols(r, {"BEZEICHNUNG", "TEXTFORMATIERT", "TEXTUNFORMATIERT", "ANLAGEN"}));
  EXPECT_EQ(got, (std::vector<std::string>{"Gruß RTF|<null>|<null>|<null>", "Gruß HTML|<null>|<null>|<null>",
                                           "Gruß Text|<null>|<null>|<null>", "Nur unformatiert|<null>|nur Text|C:\\a.pdf"}));
  const auto lines = WarningsAbout("Texte.DB");
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_TRUE(Names(lines, "Texte.DB", "Gruß RTF", "TextFormatiert"));
  EXPECT_TRUE(Names(lines, "Texte.DB", "Gruß RTF", "TextUnformatiert"));
  EXPECT_TRUE(Names(lines, "Texte.DB", "Gruß HTML", "TextFormatiert"));
  EXPECT_TRUE(Names(lines, "Texte.DB", "Gruß Text", "TextFormatiert"));
  EXPECT_EQ(logs_->CountOf("Texte.DB", RunCount::Unreadable), 4);
}

// A sending date of 1e18 milliseconds and a body longer than its leader
// (and no memo file to hold it): both e-mails arrive, without that value.
TEST_F(UnreadableMailValuesTest, EMailsWithAnUnreadableDateOrBodyArriveWithoutIt) {
  const fs::path mail = CopyOf("mail");
  PatchStoredField(mail, "MailEingang.DB", "LfdNr", "30", "GesendetAm",
                   [](unsigned char* p, int) { paradox::EncodeDouble(p, 1e18); });
  PatchStoredField(mail, "MailEingang.DB", "LfdNr", "31", "Text", [](unsigned char* p, int size) {
    // No block in the memo file, and five bytes more than the leader holds.
    const int leader = size - 10;
    p[leader] = p[leader + 1] = p[leader + 2] = p[leader + 3] = 0;
    const uint32_t length = static_cast<uint32_t>(leader + 5);
    for (int i = 0; i < 4; ++i) p[leader + 4 + i] = static_cast<unsigned char>(length >> (8 * i));
  });
  TdmMailImport& m = Module(false, mail);
  m.ImportTasks();
  m.ImportMails();

  const Row reply = One("SELECT * FROM EMAILS WHERE BETREFF = 'Re: Angebot'");
  EXPECT_EQ(reply.at("GESENDETAM"), "<null>");
  EXPECT_NE(reply.at("TEXT"), "<null>") << "the other values arrive";
  const Row note = One("SELECT * FROM EMAILS WHERE BETREFF = 'Lieferschein'");
  EXPECT_EQ(Cols(note, {"TEXT", "TEXTALTERN", "FORMAT", "GESENDETAM"}), "<null>|<null>|TXT|19.03.2009 12:00:00");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM EMAILS"), 6) << "every e-mail as without the damage";

  const auto lines = WarningsAbout("MailEingang.DB");
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Names(lines, "MailEingang.DB", "30", "GesendetAm"));
  EXPECT_TRUE(Names(lines, "MailEingang.DB", "31", "Text"));
  EXPECT_EQ(logs_->CountOf("MailEingang.DB", RunCount::Unreadable), 2);
}

// A task day outside the calendar starts the task as one without a day.
TEST_F(UnreadableMailValuesTest, ATaskWithAnUnreadableDayArrivesAsOneWithoutADay) {
  const fs::path data = CopyOf("data");
  PatchStoredField(data, "Aufgaben.DB", "LfdNr", "1", "Datum",
                   [](unsigned char* p, int) { paradox::EncodeInteger(p, 4, 2000000000); });
  TdmMailImport& m = Module();
  m.Pdx().SetDataDir(data.string());
  m.ImportTasks();

  const Row task = One("SELECT * FROM EVENTDETAILS WHERE SUBJECT = 'Angebot nachfassen'");
  EXPECT_EQ(Cols(task, {"STARTDATE", "STARTTIME", "STARTDATETIME", "NOTES"}), "<null>|14:30:00|<null>|Preis 1.250 €");
  EXPECT_EQ(Value("SELECT I.EVENTDATE FROM EVENTITEMS I JOIN EVENTDETAILS D ON D.EVENTID = I.EVENTID "
                  "WHERE D.SUBJECT = 'Angebot nachfassen'"),
            "<null>");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM EVENTDETAILS"), 4);
  const auto lines = WarningsAbout("Aufgaben.DB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Names(lines, "Aufgaben.DB", "1", "Datum")) << lines[0];
  EXPECT_EQ(logs_->CountOf("Aufgaben.DB", RunCount::Unreadable), 1);
}

// A mail table whose header names code page 866: its "ü" and "€" read as
// Cyrillic letters and box lines, which windows-1252 lacks. Each becomes
// "?", and the warning log names the table and field once per field, the
// same whether the e-mails' texts are worked out ahead on a second thread or
// on the row's own; the rows are the same too. (Its counter row's folder no
// longer reads as the counter-row text, so that row arrives as an e-mail.)
TEST_F(UnreadableMailValuesTest, CharactersWithoutWindows1252AreNamedOnceWithOrWithoutReadingAhead) {
  std::vector<std::string> warnings[2];
  std::vector<Row> rows[2];
  for (const bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "reading ahead" : "on one thread");
    TearDown();
    SetUp();
    const fs::path mail = CopyOf("mail");
    {
      std::fstream f(mail / "MailGesendet.DB", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(paradox::hdr::kCodePage);
      f.write("\x62\x03", 2);  // 866, little-endian
    }
    TdmMailImport& m = Module(false, mail);
    m.ReadAhead = ahead;
    m.ImportTasks();
    m.ImportMails();
    warnings[ahead] = WarningsAbout("MailGesendet.DB");
    rows[ahead] = Rows("SELECT BETREFF, VON, AN, KOPFZEILEN, TEXT, TEXTALTERN FROM EMAILS ORDER BY LFDNR");
  }
  EXPECT_EQ(warnings[1], warnings[0]);
  EXPECT_EQ(rows[1], rows[0]);
  int betreff = 0;
  for (const std::string& line : warnings[0]) {
    EXPECT_NE(line.find("durch \"?\" ersetzt"), std::string::npos) << line;
    // Also a value the row's filters read is named under the row's own number.
    EXPECT_EQ(line.find("ohne Schl"), std::string::npos) << line;
    if (line.find("): Betreff:") != std::string::npos) ++betreff;
  }
  EXPECT_EQ(betreff, 1) << "once per field";
  int offer = 0;
  for (const Row& r : rows[0]) offer += r.at("BETREFF") == "Angebot f?r Sie";
  EXPECT_EQ(offer, 1);
}

}  // namespace
}  // namespace nv::testing
