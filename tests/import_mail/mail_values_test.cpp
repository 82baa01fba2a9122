// Single values of the old mail tables on their way into the new columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert/email_address.h"
#include "import_mail/boilerplate_text.h"
#include "import_mail/link_log.h"
#include "import_mail/mail_codes.h"
#include "import_mail/mail_texts.h"
#include "import_mail/rtf_body.h"
#include "platform/cp1252.h"

namespace nv {
namespace {

std::string W(const char* utf8) { return Utf8ToCp1252(utf8); }

TEST(MailCodes, LettersAndWordsIgnoreCaseAndUnknownGivesDefault) {
  struct Case { const char* in; const char* priority; const char* confidentiality; };
  for (const Case& c : {Case{"A", "1", "0"}, Case{"a", "1", "0"}, Case{"C", "3", "2"}, Case{"b", "2", "1"},
                        Case{"D", "2", "3"}, Case{"", "2", "0"}, Case{"AB", "2", "0"}, Case{"Z", "2", "0"}}) {
    EXPECT_EQ(PriorityCode(c.in), c.priority) << c.in;
    EXPECT_EQ(ConfidentialityCode(c.in), c.confidentiality) << c.in;
  }
  EXPECT_EQ(RuleActionCode("move_to"), 1);
  EXPECT_EQ(RuleActionCode("MK_FOLLOW"), 7);
  EXPECT_EQ(RuleActionCode("MOVE"), 0);
  EXPECT_EQ(RuleFieldKey("betreff"), 5);
  EXPECT_EQ(RuleFieldKey("Text"), 256);
  EXPECT_EQ(RuleFieldKey("ANLAGEN"), 257);
  EXPECT_EQ(RuleFieldKey("Datum"), 0);
  EXPECT_EQ(RuleArgumentOf(1), RuleArgument::FolderKey);
  for (int code : {2, 3, 4}) EXPECT_EQ(RuleArgumentOf(code), RuleArgument::Null);
  for (int code : {0, 5, 6, 7}) EXPECT_EQ(RuleArgumentOf(code), RuleArgument::Unchanged);
}

TEST(MailCodes, FollowUpTextFromFirstCharacter) {
  EXPECT_EQ(FollowUpText("1"), "Zur Nachverfolgung");
  EXPECT_EQ(FollowUpText("5"), "Anwort nicht erforderlich");
  EXPECT_EQ(FollowUpText("9x"), W("Zur Überprüfung"));
  EXPECT_EQ(FollowUpText("0"), "");
  EXPECT_EQ(FollowUpText(""), "");
}

TEST(MailTexts, HeadersTurnFirstEqualsIntoColonAndGiveTheMessageId) {
  EXPECT_FALSE(ConvertHeaders("").has_value());
  EXPECT_EQ(*ConvertHeaders("Message-Id=<abc@x>"), "Message-Id: <abc@x>");
  EXPECT_EQ(*ConvertHeaders("  X-A=b=c\nSubject=Hallo\r\nNoValue\r\n "), "X-A: b=c\r\nSubject: Hallo\r\nNoValue");
  EXPECT_EQ(MessageIdOf(*ConvertHeaders("From=a@b\r\nmessage-id=<abc@x>")), "abc@x");
  EXPECT_EQ(MessageIdOf(*ConvertHeaders("From=a@b")), "");
  EXPECT_EQ(MessageIdOf("Message-Id: <>"), "");
}

TEST(MailTexts, AddressListsInFullFormAndEmptyStaysNull) {
  TosEMailAddressList list;
  EXPECT_FALSE(ConvertAddresses(list, "").has_value());
  EXPECT_EQ(*ConvertAddresses(list, W("\"Müller, Hans\" <h.mueller@example.com>; b@example.com")),
            W("h.mueller@example.com (Müller, Hans); b@example.com"));
  // Text that holds no address does not fail; the word is kept as a name.
  EXPECT_EQ(*ConvertAddresses(list, "Verteiler"), "(Verteiler)");
}

TEST(MailTexts, SubjectTrimmedWithCapitalFirstLetter) {
  EXPECT_EQ(SubjectOf("  angebot  "), "Angebot");
  EXPECT_EQ(SubjectOf(W("ärger")), W("Ärger"));
  EXPECT_EQ(SubjectOf(W("šalter")), W("Šalter"));
  EXPECT_EQ(SubjectOf("   "), "");
}

TEST(MailTexts, DatesOutsideTheTargetOrBefore1900AreLeftOut) {
  EXPECT_FALSE(IsKeptSendingDate(EncodeDate(1899, 12, 31)));
  EXPECT_FALSE(IsKeptSendingDate(EncodeDate(1900, 1, 1)));
  EXPECT_TRUE(IsKeptSendingDate(EncodeDate(1900, 1, 2)));
  EXPECT_TRUE(IsStorableDateTime(EncodeDate(1, 1, 1)));
  EXPECT_TRUE(IsStorableDateTime(EncodeDate(9999, 12, 31) + 0.5));
  EXPECT_FALSE(IsStorableDateTime(EncodeDate(9999, 12, 31) + 1));
  EXPECT_FALSE(IsStorableDateTime(-700000));
}

TEST(MailTexts, TaskStartFromDayAndTimeText) {
  const TDateTime day = EncodeDate(2009, 3, 17);
  TaskStart s = ComposeTaskStart(day, std::string("14:30"));
  EXPECT_EQ(*s.startTime, "14:30:00");
  EXPECT_EQ(*s.startDate, day);
  EXPECT_DOUBLE_EQ(*s.startDateTime, EncodeDateTime({2009, 3, 17, 14, 30, 0, 0}));

  s = ComposeTaskStart(day, std::nullopt);
  EXPECT_FALSE(s.startTime.has_value());
  EXPECT_DOUBLE_EQ(*s.startDateTime, day);

  s = ComposeTaskStart(std::nullopt, std::string("9:05"));
  EXPECT_EQ(*s.startTime, "9:05:00");
  EXPECT_FALSE(s.startDate.has_value());
  EXPECT_FALSE(s.startDateTime.has_value());

  // A time that is none keeps its text and starts the day at midnight.
  s = ComposeTaskStart(day, std::string("halb drei"));
  EXPECT_TRUE(s.timeUnreadable);
  EXPECT_DOUBLE_EQ(*s.startDateTime, day);

  // Before 30 December 1899 the time still lies later on that day.
  const TDateTime early = EncodeDate(1899, 12, 1);
  s = ComposeTaskStart(early, std::string("06:00"));
  EXPECT_DOUBLE_EQ(*s.startDateTime, EncodeDateTime({1899, 12, 1, 6, 0, 0, 0}));
}

TEST(LinkLog, HeadAndEntryKeepTheirColumns) {
  auto head = LinkLogHead("C:\\Mail", "");
  ASSERT_EQ(head.size(), 6u);
  EXPECT_EQ(head[0], "MailDir: C:\\Mail");
  EXPECT_EQ(head[2], W("Folgende E-Mail-Verknüpfungen konnten nicht gefunden werden."));
  EXPECT_EQ(head[4], W("Originaltabelle | Lfdnr       | Verknüpfung          | Lfdnr der Verknüpfung"));
  EXPECT_EQ(head[4].size(), 76u);
  EXPECT_EQ(head[5], std::string(76, '='));
  EXPECT_EQ(LinkLogHead("M", "U")[1], "UserDir: U");

  const std::string e = LinkLogEntry("MailEingang.DB", 4711, "LfdNrUrsprung", 815);
  EXPECT_EQ(e, "MailEingang.DB           4711   LfdNrUrsprung                  815");
  EXPECT_EQ(e.substr(55, 11), "        815");  // columns 56 to 66
  // Longer values are not cut.
  EXPECT_EQ(LinkLogEntry("MailEingangArchiv.DB", 1, "LfdNrWeiterleitung", 2).substr(0, 23), "MailEingangArchiv.DB   ");
}

TEST(LinkLog, WriterPutsTheHeadOnceBeforeTheFirstEntry) {
  const auto file = std::filesystem::temp_directory_path() / ("nv-linklog-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(file);
  {
    LinkLogWriter w(file.string(), "M", "");
    w.Write("MailEingang.DB", 1, 2, "LfdNrAntwort");
    w.Write("MailGesendet.DB", 3, 0, "LfdNrUrsprung");
    EXPECT_EQ(w.Entries(), 2);
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  EXPECT_EQ(text.find("MailDir: M\r\n\r\n"), 0u);
  EXPECT_EQ(text.find("MailDir:", 1), std::string::npos);
  EXPECT_NE(text.find("MailGesendet.DB" + std::string(13, ' ') + "3   LfdNrUrsprung" + std::string(20, ' ') + "0\r\n"), std::string::npos);
  std::filesystem::remove(file);
}

TEST(BoilerplateText, FirstMatchingRuleDecides) {
  EXPECT_EQ(FormattedTextKindOf(""), FormattedTextKind::Empty);
  EXPECT_EQ(FormattedTextKindOf("  {\\rtf1\\ansi x}"), FormattedTextKind::Rtf);
  EXPECT_EQ(FormattedTextKindOf("{\\RTF1 <html>}"), FormattedTextKind::Rtf);
  EXPECT_EQ(FormattedTextKindOf("Text <html><body>x</body></html>"), FormattedTextKind::Html);
  EXPECT_EQ(FormattedTextKindOf("Zeile 1\r\nZeile 2"), FormattedTextKind::Plain);
  EXPECT_EQ(FormattedTextKindOf("x {\\rtf1}"), FormattedTextKind::Plain);
}

TEST(RtfBody, ConvertsUmlautsAndEuroAndReportsRefusedBodiesWithoutThrowing) {
  PassThroughRichEdit richEdit;
  RtfBody ok = ConvertRtfBody(richEdit, W("{\\rtf1\\ansi\\ansicpg1252 Gr\\'fc\\'dfe \\'80 5}"));
  EXPECT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_NE(ok.html.find("Gr&uuml;&szlig;e \x80 5"), std::string::npos) << ok.html;

  // A body the reader refuses keeps its text and names the reason.
  RtfBody bad = ConvertRtfBody(richEdit, "{\\rtf1\\ansi kaputt \\'zz weiter}");
  EXPECT_FALSE(bad.error.empty());
  EXPECT_NE(bad.html.find("kaputt"), std::string::npos) << bad.html;

  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i) deep += '{';
  RtfBody nested = ConvertRtfBody(richEdit, deep);
  EXPECT_FALSE(nested.error.empty());
}

}  // namespace
}  // namespace nv
