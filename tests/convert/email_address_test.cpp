#include "convert/email_address.h"

#include <gtest/gtest.h>

#include "convert/header.h"
#include "convert/idna.h"

namespace nv {
namespace {

std::string Normalised(std::string_view text) {
  TosEMailAddressList list;
  list.Parse(text);
  return list.Format(1);
}

TEST(EMailAddressList, ParsesAndFormatsInModeOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"   ", ""},
      {"a@b.de", "a@b.de"},
      {"a@b.de; <>; c@d.de", "a@b.de; c@d.de"},
      {"\"Meier, Karl\" <k.meier@firma.de>, b@c.de", "k.meier@firma.de (Meier, Karl); b@c.de"},
      {"Meier, Karl <k@x.de>", "k@x.de (Meier Karl)"},
      {"Meier", "(Meier)"},
      {"k@x.de (Karl Meier)", "k@x.de (Karl Meier)"},
      {"'Karl Meier' <k@x.de>", "k@x.de (Karl Meier)"},
      {"a@b.de <a@b.de>", "a@b.de"},
      {"a@b.de\r\nc@d.de\n\ne@f.de", "a@b.de; c@d.de; e@f.de"},
      {"Karl  \"der  Gro\xDF" "e\"   <k@x.de>;;", "k@x.de (Karl \"der Gro\xDF" "e\")"},
      {"\"Back\\\\slash \\\"q\\\"\" <b@x.de>", "b@x.de (Back\\slash \"q\")"},
      {"stra\xDF" "e@x.de", "strasse@x.de"},
      {"Team: a@b.de, c@d.de;", "a@b.de; c@d.de"},
      // An empty group keeps its whole name.
      {"Undisclosed recipients:;", "(Undisclosed recipients)"},
      {"undisclosed-recipients:;", "(undisclosed-recipients)"},
      {"<>", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Normalised(text), expected) << text;
}

// Address lists as mail programs other than the old product wrote them.
TEST(EMailAddressList, ForeignListsLoseNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"=?ISO-8859-1?Q?J=FCrgen_M=FCller?= <j@x.de>", "j@x.de (J\xFCrgen M\xFCller)"},
      {"=?utf-8?B?SsO8cmdlbg==?= <j@x.de>", "j@x.de (J\xFCrgen)"},
      {"\"=?UTF-8?q?M=C3=BCller=2C?= =?UTF-8?Q?_Karl?=\" <k@x.de>", "k@x.de (M\xFCller, Karl)"},
      {"=?windows-1251?Q?=C8=E2=E0=ED?= <i@x.ru>", "i@x.ru (=?windows-1251?Q?=C8=E2=E0=ED?=)"},
      {"=?UTF-8?B?8J+YgA==?= Fan <f@x.de>", "f@x.de (=?UTF-8?B?8J+YgA==?= Fan)"},
      {"=?no-such?Q?x?= <n@x.de>", "n@x.de (=?no-such?Q?x?=)"},
      // An unclosed quote ends at the separator.
      {"\"Meier <k@x.de>; b@y.de, c@z.de", "k@x.de (Meier); b@y.de; c@z.de"},
      {"\"Meier <k@x.de>, \"Schulz\" <s@y.de>", "k@x.de (Meier); s@y.de (Schulz)"},
      // A quoted local part is part of the address.
      {"\"k,m\"@x.de; b@y.de", "\"k,m\"@x.de; b@y.de"},
      {"Karl <\"k;m\"@x.de>", "\"k;m\"@x.de (Karl)"},
      {"post@XN--MLLER-KVA.DE", "post@m\xFCller.DE"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Normalised(text), expected) << text;
  TosEMailAddressItem item;
  item.SetText("\"k,m\"@x.de");
  EXPECT_EQ(item.DisplayText(), "<\"k,m\"@x.de>");
  EXPECT_EQ(item.AsciiAddress, "\"k,m\"@x.de");
}

// A quoted local part is part of the address, whatever it holds, and the
// domain is decoded; an unclosed quote ends at the next separator.
TEST(EMailAddressList, AQuotedLocalPartIsNeverTakenForAName) {
  struct Case {
    const char* text;
    const char* name;
    const char* address;
    const char* ascii;
  };
  const Case cases[] = {
      {"\"j\xF6rg.m\xFCller\"@xn--mller-kva.de", "", "\"j\xF6rg.m\xFCller\"@m\xFCller.de",
       "\"j\xF6rg.m\xFCller\"@xn--mller-kva.de"},
      {"J\xF6rg <\"j\xF6rg.m\xFCller\"@xn--mller-kva.de>", "J\xF6rg", "\"j\xF6rg.m\xFCller\"@m\xFCller.de",
       "\"j\xF6rg.m\xFCller\"@xn--mller-kva.de"},
      {"\"M\xFCller, J\xF6rg\" <\"j.m\"@xn--mller-kva.de>", "M\xFCller, J\xF6rg", "\"j.m\"@m\xFCller.de",
       "\"j.m\"@xn--mller-kva.de"},
  };
  for (const Case& c : cases) {
    TosEMailAddressItem item;
    item.SetText(c.text);
    EXPECT_EQ(item.Name, c.name) << c.text;
    EXPECT_EQ(item.Address, c.address) << c.text;
    EXPECT_EQ(item.AsciiAddress, c.ascii) << c.text;
  }
  const std::pair<const char*, const char*> lists[] = {
      {"\"j\xF6rg.m\xFCller\"@xn--mller-kva.de; b@y.de", "\"j\xF6rg.m\xFCller\"@m\xFCller.de; b@y.de"},
      {"\"j\xF6rg, m\xFCller\"@xn--mller-kva.de, b@y.de", "\"j\xF6rg, m\xFCller\"@m\xFCller.de; b@y.de"},
      {"\"J\xF6rg <j@xn--mller-kva.de>, b@y.de", "j@m\xFCller.de (J\xF6rg); b@y.de"},
      {"\"J\xF6rg <j@xn--mller-kva.de>; \"j.m\"@x.de", "j@m\xFCller.de (J\xF6rg); \"j.m\"@x.de"},
  };
  for (const auto& [text, expected] : lists) EXPECT_EQ(Normalised(text), expected) << text;
}

TEST(EMailAddressList, ItemsKeepNameAndBothAddressForms) {
  TosEMailAddressList list;
  list.Parse("\"Meier, Karl\" <Info@xn--mller-kva.de>; Gr\xFC\xDF" "e <post@M\xFC" "ller.de>");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).Name, "Meier, Karl");
  EXPECT_EQ(list.Items(0).Address, "Info@m\xFCller.de");
  EXPECT_EQ(list.Items(0).AsciiAddress, "Info@xn--mller-kva.de");
  EXPECT_EQ(list.Items(0).DisplayText(), "\"Meier, Karl\" <Info@m\xFCller.de>");
  EXPECT_EQ(list.Items(1).Name, "Gr\xFC\xDF" "e");
  EXPECT_EQ(list.Items(1).Address, "post@M\xFCller.de");
  EXPECT_EQ(list.Items(1).AsciiAddress, "post@xn--mller-kva.de");
  EXPECT_EQ(list.IndexOf("POST@xn--MLLER-kva.de"), 1);
  EXPECT_EQ(list.IndexOf("info@m\xFCller.de"), 0);
  EXPECT_EQ(list.IndexOf("x@y.de"), -1);
}

TEST(EMailAddressList, DisplayForm) {
  TosEMailAddressItem item;
  item.SetText("Karl Meier <k@x.de>");
  EXPECT_EQ(item.DisplayText(), "Karl Meier <k@x.de>");
  item.SetText("k@x.de");
  EXPECT_EQ(item.DisplayText(), "k@x.de");
  item.SetText("Meier");
  EXPECT_EQ(item.DisplayText(), "Meier <>");
  item.SetText("Karl <k,m@x.de>");
  EXPECT_EQ(item.DisplayText(), "Karl <\"k,m\"@x.de>");
}

TEST(EMailAddressList, DuplicatesAndGroups) {
  TosEMailAddressList list;
  list.AllowDuplicates = false;
  list.Parse("a@b.de, Anna <A@B.DE>, c@d.de");
  EXPECT_EQ(list.Format(1), "a@b.de; c@d.de");

  std::vector<std::string> groups;
  list.OnGroup = [&](const std::string& text) {
    groups.push_back(text);
    return true;
  };
  list.Parse("Team Nord: a@b.de, x@y.de;");
  EXPECT_EQ(groups, std::vector<std::string>{" a@b.de"});
  EXPECT_EQ(list.Format(1), "x@y.de");

  list.Separator = ", ";
  list.Enclosure = "'";
  list.OnGroup = nullptr;
  list.Parse("a@b.de; c@d.de");
  EXPECT_EQ(list.Format(1), "'a@b.de', 'c@d.de'");
}

TEST(Punycode, KnownLabelsAndBadInput) {
  std::string encoded;
  ASSERT_TRUE(PunycodeEncode(U"b\u00FCcher", encoded));
  EXPECT_EQ(encoded, "bcher-kva");
  ASSERT_TRUE(PunycodeEncode(U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", encoded));
  EXPECT_EQ(encoded, "ihqwcrb4cv8a8dqg056pqjye");
  std::u32string decoded;
  ASSERT_TRUE(PunycodeDecode("mnchen-3ya", decoded));
  EXPECT_EQ(decoded, U"m\u00FCnchen");
  EXPECT_FALSE(PunycodeDecode("99999999999999999", decoded));
  EXPECT_FALSE(PunycodeDecode("a-!", decoded));
  EXPECT_EQ(DomainToAscii("B\xFC" "cher.Example.de"), "xn--bcher-kva.example.de");
  EXPECT_EQ(DomainToUnicode("XN--bcher-kva.de"), "b\xFC" "cher.de");
  EXPECT_EQ(DomainToUnicode("xn--ihqwcrb4cv8a8dqg056pqjye.cn"), "xn--ihqwcrb4cv8a8dqg056pqjye.cn");  // no cp1252
  EXPECT_EQ(DomainToUnicode("xn--zz.de"), "xn--zz.de");
}

TEST(Headers, FindsValuesIgnoringCaseAndUnfolds) {
  const std::string block =
      "From: a@b.de\r\nMessage-Id: <abc@x>\r\nSubject: Hallo\r\n\tWelt\r\nX-Note:   viele   Blanks \r\n"
      " hier\nTo: c@d.de\rReceived: 1\r\nReceived: 2";
  EXPECT_EQ(GetHeaderValue(block, "message-id"), "<abc@x>");
  EXPECT_EQ(GetHeaderValue(block, "Subject"), "HalloWelt");
  EXPECT_EQ(GetHeaderValue(block, "X-Note"), "viele Blanks hier");
  EXPECT_EQ(GetHeaderValue(block, "TO"), "c@d.de");
  EXPECT_EQ(GetHeaderValue(block, "Received"), "1");
  EXPECT_EQ(GetHeaderValue(block, "Message"), "");
  EXPECT_EQ(GetHeaderValue("", "Subject"), "");

  TosHeaders headers;
  headers.SetText(block);
  EXPECT_EQ(headers.Count(), 7);
  EXPECT_EQ(headers.Values("subject"), "HalloWelt");
  headers.SetText("");
  headers.Add("Subject", std::string(60, 'a') + " " + std::string(30, 'b'));
  EXPECT_EQ(headers.Text(), "Subject: " + std::string(60, 'a') + "\r\n " + std::string(30, 'b') + "\r\n");
}

TEST(Headers, LocalHostAddressIsDottedQuadOrEmpty) {
  const std::string address = LocalHostAddress();
  if (!address.empty()) {
    int a, b, c, d;
    EXPECT_EQ(std::sscanf(address.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d), 4) << address;
  }
}

}  // namespace
}  // namespace nv
