// The link list: names with or without regard to case (windows-1252 letters
// included), the first entry of a name finding it, decimal and "0x" values,
// and the same answers as a plain list of texts through growth, replaced
// values and switches of the case rule.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "import_invoicing/link_list.h"
#include "platform/cp1252.h"

namespace nv {
namespace {

TEST(LinkList, NamesFollowTheCaseRule) {
  const struct {
    std::string stored, asked;
    bool foundIgnoringCase, foundCaseSensitive;
  } cases[] = {
      {"abc", "abc", true, true},
      {"abc", "ABC", true, false},
      {Utf8ToCp1252("Müller"), Utf8ToCp1252("MÜLLER"), true, false},
      {Utf8ToCp1252("ä"), "a", false, false},
      {Utf8ToCp1252("÷"), Utf8ToCp1252("×"), false, false},  // no letters: never folded
      {Utf8ToCp1252("ÿ"), "\x9f", false, false},             // Ÿ is outside Latin-1's folding
      {"", "", true, true},
      {"abc", "abc ", false, false},
  };
  for (const bool sensitive : {false, true}) {
    for (const auto& c : cases) {
      TLinkList list(sensitive);
      list.SetIntValue(c.stored, 42);
      const bool expected = sensitive ? c.foundCaseSensitive : c.foundIgnoringCase;
      EXPECT_EQ(list.IndexOfName(c.asked), expected ? 0 : -1) << c.stored << " / " << c.asked << " " << sensitive;
      EXPECT_EQ(list.GetIntValue(c.asked), expected ? 42 : 0) << c.stored << " / " << c.asked << " " << sensitive;
    }
  }
}

TEST(LinkList, ValuesAreDecimalOrHexAndAnythingElseIsZero) {
  const struct {
    std::string entry;
    int64_t value;
  } cases[] = {
      {"k:17", 17},  {"k:-5", -5},   {"k:0x1F", 31}, {"k:0X1f", 31}, {"k:0x", 0},
      {"k:12a", 0},  {"k:", 0},      {"k", 0},       {"k:1:2", 0},   {"k:9223372036854775807", INT64_MAX},
      {"k:9223372036854775808", 0},
  };
  for (const auto& c : cases) {
    TLinkList list;
    list.Add(c.entry);
    EXPECT_EQ(list.GetIntValue("K"), c.value) << c.entry;
    EXPECT_EQ(list.IntValueFromIndex(0), c.value) << c.entry;
    EXPECT_EQ(list.Names(0), "k") << c.entry;
    EXPECT_EQ(list.Strings(0), c.entry);
  }
  TLinkList list;
  list.SetIntValue("big", INT64_MIN);
  EXPECT_EQ(list.Strings(0), "big:" + std::to_string(INT64_MIN));
  EXPECT_EQ(list.GetIntValue("big"), INT64_MIN);
  EXPECT_EQ(list.GetIntValue("missing"), 0);
  EXPECT_THROW(list.Names(1), std::out_of_range);
  EXPECT_THROW(list.IntValueFromIndex(-1), std::out_of_range);
  EXPECT_THROW(list.Strings(5), std::out_of_range);
}

TEST(LinkList, TheFirstEntryOfANameWinsAndIsTheOneReplaced) {
  TLinkList list;
  list.Add("a:1");
  list.Add("A:2");
  EXPECT_EQ(list.IndexOfName("a"), 0);
  EXPECT_EQ(list.GetIntValue("A"), 1);
  list.SetIntValue("A", 123456789);  // longer than before
  list.IncValue("a");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(0), "a:123456790") << "the text takes the case of the name last given";
  EXPECT_EQ(list.Strings(1), "A:2");

  list.SetCaseSensitive(true);
  EXPECT_EQ(list.GetIntValue("A"), 2);
  EXPECT_EQ(list.IndexOfName("a"), 0);
  list.SetCaseSensitive(false);
  EXPECT_EQ(list.IndexOfName("A"), 0);

  // A name holding the separator is stored under its part before it, so
  // asking for the whole name finds nothing and a second call adds again.
  list.SetIntValue("x:y", 5);
  list.SetIntValue("x:y", 6);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetIntValue("x:y"), 0);
  EXPECT_EQ(list.GetIntValue("x"), 0) << "the text after the first separator is \"y:5\"";
  EXPECT_EQ(list.IndexOfName("X"), 2);

  TLinkList copy(true);
  copy.SetIntValue("old", 1);
  copy.Assign(list);
  EXPECT_FALSE(copy.CaseSensitive());
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.GetIntValue("OLD"), 0);
  copy.SetIntValue("a", 7);
  EXPECT_EQ(list.GetIntValue("a"), 123456790) << "the copy is a list of its own";
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.IndexOfName("a"), -1);
  EXPECT_EQ(copy.GetIntValue("A"), 7);
}

// A plain list of texts searched from the front: the meaning of the list.
struct PlainList {
  bool sensitive = false;
  std::vector<std::string> entries;
  static std::string NameOf(const std::string& e) { return e.substr(0, e.find(':')); }
  bool NameIs(const std::string& entry, const std::string& name) const {
    if (entry.size() < name.size() || (entry.size() > name.size() && entry[name.size()] != ':')) return false;
    if (name.find(':') != std::string::npos) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (sensitive ? entry[i] != name[i] : UpperIso8859_1(entry[i]) != UpperIso8859_1(name[i])) return false;
    return true;
  }
  int IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (NameIs(entries[i], name)) return static_cast<int>(i);
    return -1;
  }
  int64_t Value(int i) const {
    if (i < 0) return 0;
    const size_t sep = entries[static_cast<size_t>(i)].find(':');
    int64_t v = 0;
    if (sep == std::string::npos || !ParseLinkValue(entries[static_cast<size_t>(i)].substr(sep + 1), v)) return 0;
    return v;
  }
  void Set(const std::string& name, int64_t value) {
    const int i = IndexOfName(name);
    const std::string e = name + ":" + std::to_string(value);
    if (i >= 0) entries[static_cast<size_t>(i)] = e; else entries.push_back(e);
  }
};

TEST(LinkList, ManyChangesAnswerAsAPlainListDoes) {
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(std::to_string(i * 7919));
  for (const char* n : {"Müller", "MÜLLER", "müller", "Straße", "STRASSE", "a:b", "", "0x10"})
    names.push_back(Utf8ToCp1252(n));
  auto anyName = [&] { return names[random() % names.size()]; };

  TLinkList list;
  PlainList plain;
  for (int step = 0; step < 8000; ++step) {
    const unsigned op = random() % 1000;
    if (op < 550) {
      // Values of changing length make replaced texts pile up in the list.
      const int64_t value = static_cast<int64_t>(random()) * (random() % 2 ? 1 : 1000000007LL);
      const std::string name = anyName();
      list.SetIntValue(name, value);
      plain.Set(name, value);
    } else if (op < 800) {
      const std::string name = anyName();
      list.IncValue(name);
      plain.Set(name, plain.Value(plain.IndexOfName(name)) + 1);
    } else if (op < 999) {
      const std::string entry = random() % 3 ? anyName() + ":0x" + std::to_string(random() % 1000) : anyName();
      list.Add(entry);
      plain.entries.push_back(entry);
    } else {
      plain.sensitive = !plain.sensitive;
      list.SetCaseSensitive(plain.sensitive);
    }
    if (step % 500 == 499 || op == 999) {
      ASSERT_EQ(list.Count(), static_cast<int>(plain.entries.size()));
      for (const auto& name : names) {
        const int i = plain.IndexOfName(name);
        ASSERT_EQ(list.IndexOfName(name), i) << name << " at step " << step;
        ASSERT_EQ(list.GetIntValue(name), plain.Value(i)) << name << " at step " << step;
      }
    }
  }
  // Every value rewritten, alternately longer and shorter: the list's
  // store of texts is tidied up on the way.
  for (int round = 0; round < 6; ++round) {
    for (const auto& name : names) {
      const int64_t value = round % 2 ? round : INT64_MIN + round;
      list.SetIntValue(name, value);
      plain.Set(name, value);
    }
  }
  ASSERT_EQ(list.Count(), static_cast<int>(plain.entries.size()));
  for (int i = 0; i < list.Count(); ++i) {
    ASSERT_EQ(list.Strings(i), plain.entries[static_cast<size_t>(i)]);
    ASSERT_EQ(list.Names(i), PlainList::NameOf(plain.entries[static_cast<size_t>(i)]));
    ASSERT_EQ(list.IntValueFromIndex(i), plain.Value(i));
  }
}

}  // namespace
}  // namespace nv
