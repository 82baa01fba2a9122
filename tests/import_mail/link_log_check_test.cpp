// The link-log check on a small log and small old mail tables written by the
// project's own writer: the head, the title and rule lines, every searched
// table in its order, the archives, entries found nowhere, a second check,
// and what happens to short, missing and broken logs.
#include "import_mail/link_log_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../paradox/test_dir.h"
#include "import_mail/mail_import.h"
#include "paradox/table_writer.h"
#include "platform/cp1252.h"
#include "support/msg_box.h"

namespace nv {
namespace {

namespace fs = std::filesystem;
using paradox::FieldDef;
using paradox::FieldType;
using paradox::testing::TempDir;

void WriteMailTable(const fs::path& dir, const std::string& file, const std::vector<std::pair<int, int>>& rows) {
  paradox::TableWriter w(dir, file,
                         {{"LfdNr", FieldType::Long}, {"Benutzer", FieldType::Long}, {"Betreff", FieldType::Alpha, 40}},
                         {.primaryKeyFields = 1});
  for (const auto& [number, user] : rows) w.Append({number, user, "Betreff " + std::to_string(number)});
  w.Close();
}

std::string Entry(const std::string& table, int old, const std::string& field, const std::string& referenced) {
  auto right = [](std::string s, size_t w) { return s.size() < w ? std::string(w - s.size(), ' ') + s : s; };
  auto left = [](std::string s, size_t w) { return s.size() < w ? s + std::string(w - s.size(), ' ') : s; };
  return left(table, 15) + "   " + right(std::to_string(old), 11) + "   " + left(field, 20) + "   " +
         right(referenced, 11);
}

const std::string kTitle = Utf8ToCp1252("Originaltabelle | Lfdnr       | Verknüpfung          | Lfdnr der Verknüpfung");

std::string Found(const std::string& paddedFile, int user) {
  return "Original-Datensatz wurde gefunden. Tabelle: \"" + paddedFile + "\"  Benutzer.Nr: " + std::to_string(user);
}
const std::string kNotFound =
    Utf8ToCp1252("Sorry, not found (möglicherweise ist der Original-Datensatz bereits gelöscht worden)");

class LinkLogCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    mailDir_ = dir_.path() / "Mail";
    userDir_ = dir_.path() / "Benutzer";
    fs::create_directories(mailDir_);
    fs::create_directories(userDir_);
    WriteMailTable(mailDir_, "MailGesendet.DB", {{100, 1}});
    WriteMailTable(mailDir_, "MailEingang.DB", {{200, 2}, {500, 5}});
    WriteMailTable(mailDir_, "MailAusgang.DB", {{300, 3}});
    WriteMailTable(userDir_, "MailTrash.DB", {{400, 4}, {500, 9}});
    WriteMailTable(mailDir_, "MailGesendetArchiv.DB", {{600, 6}});
    WriteMailTable(mailDir_, "MailEingangArchiv.DB", {{700, 7}});
    log_ = dir_.path() / "Log.txt";
    module_.LogfileName = log_;
    previous_ = SetMsgBoxPresenter([this](const MsgBoxRequest& request) {
      messages_.push_back(request.text);
      return IDOK;
    });
  }
  void TearDown() override { SetMsgBoxPresenter(previous_); }

  std::vector<std::string> Head(bool withUserDir) {
    std::vector<std::string> head = {"MailDir: " + mailDir_.string()};
    if (withUserDir) head.push_back("UserDir: " + userDir_.string());
    head.insert(head.end(), {"", Utf8ToCp1252("Folgende E-Mail-Verknüpfungen konnten nicht gefunden werden."), "",
                             kTitle, std::string(76, '=')});
    return head;
  }
  void WriteLog(const std::vector<std::string>& lines) {
    std::ofstream out(log_, std::ios::binary);
    for (const auto& line : lines) out << line << "\r\n";
  }
  std::string LogText() {
    std::ifstream in(log_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    const std::string text = LogText();
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  void Check() {
    CheckLinkLog(module_, [this](const fs::path& file) { opened_.push_back(file); });
  }

  TempDir dir_;
  fs::path mailDir_, userDir_, log_;
  TdmMailImport module_;
  MsgBoxPresenter previous_;
  std::vector<std::string> messages_;
  std::vector<fs::path> opened_;
};

TEST_F(LinkLogCheck, EveryTableOfTheOrderFindsItsEntryAndTheRestIsNotFound) {
  std::vector<std::string> log = Head(true);
  const std::vector<std::pair<std::string, std::string>> entries = {
      {Entry("MailEingang.DB", 11, "LfdNrUrsprung", "100"), Found("MailGesendet.DB", 1)},
      {Entry("MailEingang.DB", 12, "LfdNrUrsprung", "200"), Found("MailEingang.DB ", 2)},
      {Entry("MailGesendet.DB", 13, "LfdNrWeitergeleitet", "300"), Found("MailAusgang.DB ", 3)},
      {Entry("MailEingang.DB", 14, "LfdNrUrsprung", "400"), Found("MailTrash.DB   ", 4)},
      {Entry("MailEingang.DB", 15, "LfdNrUrsprung", "500"), Found("MailEingang.DB ", 5)},  // not the trash
      {Entry("MailGesendetArchiv.DB", 16, "LfdNrUrsprung", "600"), Found("MailGesendetArchiv.DB", 6)},
      {Entry("MailEingangArchiv.DB", 17, "LfdNrUrsprung", "0x2BC"), Found("MailEingangArchiv.DB", 7)},
      {Entry("MailEingang.DB", 18, "LfdNrUrsprung", "$2BC"), Found("MailEingangArchiv.DB", 7)},
      {Entry("MailEingang.DB", 19, "LfdNrUrsprung", "999"), kNotFound},
  };
  for (const auto& e : entries) log.push_back(e.first);
  WriteLog(log);
  Check();

  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), log.size());
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i], log[i]) << "the head stays";
  const std::string& title = lines[5];
  EXPECT_EQ(title.substr(0, 76), kTitle);
  EXPECT_EQ(title.substr(76, 13), " | Check vom ");
  EXPECT_EQ(title.size(), 76u + 13u + 19u) << "date and time as dd.mm.yyyy hh:nn:ss: " << title;
  EXPECT_EQ(lines[6], std::string(title.size(), '='));
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& line = lines[7 + i];
    const std::string& entry = entries[i].first;
    const std::string kept = entry.size() > 66 ? entry : entry.substr(0, 66);
    EXPECT_EQ(line, kept + std::string(14, ' ') + entries[i].second) << i;
  }
  EXPECT_EQ(messages_, std::vector<std::string>{"Die Überprüfung der Logdatei ist abgeschlossen."});
  EXPECT_EQ(opened_, std::vector<fs::path>{log_});
}

TEST_F(LinkLogCheck, ASecondCheckRebuildsTheSameEntries) {
  std::vector<std::string> log = Head(true);
  log.push_back(Entry("MailEingang.DB", 12, "LfdNrUrsprung", "200"));
  log.push_back(Entry("MailEingang.DB", 19, "LfdNrUrsprung", "999"));
  log.push_back(Entry("MailEingangArchiv.DB", 17, "LfdNrUrsprung", "700"));
  WriteLog(log);
  Check();
  const std::vector<std::string> first = LogLines();
  Check();
  const std::vector<std::string> second = LogLines();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 7; i < first.size(); ++i) EXPECT_EQ(second[i], first[i]);
  EXPECT_EQ(second[5].substr(0, 90), kTitle + "  | Check vom ") << "the title cut to 77 characters before the new date";
  EXPECT_EQ(second[6], std::string(second[5].size(), '='));
}

TEST_F(LinkLogCheck, WithoutAUserDirLineTheTrashIsSearchedOnlyInTheModulesUserDir) {
  std::vector<std::string> log = Head(false);
  log.push_back(Entry("MailEingang.DB", 14, "LfdNrUrsprung", "400"));
  WriteLog(log);
  Check();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_NE(lines[4].find(" | Check vom "), std::string::npos) << "the title is line 4";
  EXPECT_EQ(lines[6].substr(66), std::string(14, ' ') + kNotFound);

  WriteLog(log);
  module_.Pdx().SetUserDir(userDir_.string());
  Check();
  lines = LogLines();
  EXPECT_EQ(lines[6].substr(66), std::string(14, ' ') + Found("MailTrash.DB   ", 4));
}

TEST_F(LinkLogCheck, TheHeadsDirectoriesFallBackToTheModules) {
  const std::vector<std::string> lines = {"MailDir: ", "UserDir:", "", "x"};
  const LinkLogHead head = ReadLinkLogHead(lines, "/alt/mail", "/alt/user");
  EXPECT_EQ(head.mailDir, "/alt/mail");
  EXPECT_EQ(head.userDir, "/alt/user");
  EXPECT_EQ(head.titleIndex, 5u);
  const LinkLogHead plain = ReadLinkLogHead({"/m", "", "", "t"}, "", "/u");
  EXPECT_EQ(plain.mailDir, "/m");
  EXPECT_EQ(plain.userDir, "/u");
  EXPECT_EQ(plain.titleIndex, 3u);
  EXPECT_EQ(ReadLinkLogHead({"maildir:/m", "USERDIR: /u", "", ""}, "", "").userDir, "/u");
}

TEST_F(LinkLogCheck, ShortMissingAndBusyLogs) {
  const std::vector<std::string> three = {"MailDir: " + mailDir_.string(), "", "Folgende"};
  WriteLog(three);
  const std::string before = LogText();
  Check();
  EXPECT_EQ(LogText(), before) << "three lines are left as they are";
  EXPECT_EQ(messages_.size(), 1u) << "but the message is shown";
  EXPECT_EQ(opened_.size(), 1u) << "and the file opened";

  module_.LogfileName = dir_.path() / "fehlt.txt";
  Check();
  EXPECT_EQ(messages_.size(), 1u) << "no file: nothing happens";
  EXPECT_FALSE(fs::exists(module_.LogfileName));

  module_.LogfileName = log_;
  module_.BusyCount = 1;
  Check();
  EXPECT_EQ(messages_.size(), 1u) << "a busy module: nothing happens";
  module_.BusyCount = 0;

  // A check started again while the first one shows its message.
  int reentered = 0;
  SetMsgBoxPresenter([&](const MsgBoxRequest& request) {
    messages_.push_back(request.text);
    if (reentered++ == 0) Check();
    return IDOK;
  });
  Check();
  EXPECT_EQ(messages_.size(), 2u) << "the second check on the busy module did nothing";
  EXPECT_EQ(module_.BusyCount.load(), 0);
}

TEST_F(LinkLogCheck, AnEntryWithoutANumberEndsTheCheckAfterTheMessageAndKeepsTheFile) {
  std::vector<std::string> log = Head(true);
  log.push_back(Entry("MailEingang.DB", 12, "LfdNrUrsprung", "200"));
  log.push_back(Entry("MailEingang.DB", 13, "LfdNrUrsprung", "12x"));
  WriteLog(log);
  const std::string before = LogText();
  try {
    Check();
    FAIL() << "no error";
  } catch (const ELinkLogEntryError& e) {
    EXPECT_NE(std::string(e.what()).find("Zeile 9"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'12x'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(log_.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(LogText(), before);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(module_.BusyCount.load(), 0) << "a later check runs again";
}

TEST_F(LinkLogCheck, AMissingMailTableEndsTheCheckNamingIt) {
  fs::remove(mailDir_ / "MailAusgang.DB");
  std::vector<std::string> log = Head(true);
  log.push_back(Entry("MailEingang.DB", 13, "LfdNrUrsprung", "999"));
  WriteLog(log);
  const std::string before = LogText();
  try {
    Check();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("MailAusgang.DB"), std::string::npos) << e.what();
  }
  EXPECT_EQ(LogText(), before);
}

TEST(LinkLogEntry, FieldsByTheirBlankSeparatedOrder) {
  const std::string standard = Entry("MailEingang.DB", 4711, "LfdNrUrsprung", "815");
  EXPECT_EQ(standard.size(), 66u);
  EXPECT_EQ(LinkLogEntryPart(standard), standard);
  EXPECT_EQ(LinkLogEntryPart(standard + std::string(14, ' ') + kNotFound), standard);
  const std::string archive = Entry("MailGesendetArchiv.DB", 4711, "LfdNrUrsprung", "815");
  EXPECT_EQ(LinkLogEntryPart(archive + "              Original-Datensatz"), archive);
  EXPECT_EQ(LinkLogReferencedNumber(archive), 815);
  EXPECT_EQ(LinkLogReferencedNumber(Entry("MailEingang.DB", 1, "F", "0x10")), 16);
  EXPECT_EQ(LinkLogReferencedNumber(Entry("MailEingang.DB", 1, "F", "$ff")), 255);
  EXPECT_EQ(LinkLogReferencedNumber(Entry("MailEingang.DB", 1, "F", "-3")), -3);
  EXPECT_EQ(LinkLogReferencedNumber(Entry("MailEingang.DB", 1, "F", "9223372036854775807")), INT64_MAX);
  EXPECT_EQ(LinkLogReferencedNumber(Entry("MailEingang.DB", 1, "F", "-9223372036854775807")), -INT64_MAX);
  EXPECT_EQ(LinkLogReferencedNumber(Entry("MailEingang.DB", 1, "F", "0x7fffffffffffffff")), INT64_MAX);
  // Numbers beyond 64 bits are no numbers (they must not wrap to another one).
  for (const char* bad : {"", "0x", "$", "1.5", "99999999999999999999", "9223372036854775808",
                          "0x8000000000000000", "$10000000000000001", "0x1ffffffffffffffff"})
    EXPECT_THROW(LinkLogReferencedNumber(Entry("MailEingang.DB", 1, "F", bad)), ELinkLogEntryError) << bad;
}

}  // namespace
}  // namespace nv
