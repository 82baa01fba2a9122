// Reading a table ahead on a second thread: the queue between the reader and
// its consumer keeps the order, ends where the producer ends, hands the
// producer's error over after the items before it, never holds more than it
// may, and lets either side stop without the other hanging; a table read
// ahead shows the same records and values as one read without; values
// prepared ahead from a table's records reach the consumer by the record's
// place, and where the reader has none the consumer is told so.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "paradox/paradox_error.h"
#include "paradox/read_ahead_queue.h"
#include "paradox/record_read_ahead.h"
#include "paradox/table.h"
#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(ReadAheadQueue, KeepsOrderEndsAndDeliversTheErrorAfterTheItemsBeforeIt) {
  struct Case {
    const char* what;
    int items;
    bool fails;
    size_t maxItems, maxBytes;
  };
  const Case cases[] = {
      {"empty, ends", 0, false, 4, 1000},
      {"many items through a small queue", 5000, false, 3, 1000},
      {"items larger than the byte bound pass one by one", 200, false, 8, 5},
      {"error after items", 700, true, 4, 1000},
      {"error before any item", 0, true, 4, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadAheadQueue<std::string> q(c.maxItems, c.maxBytes);
    std::thread producer([&] {
      for (int i = 0; i < c.items; ++i)
        if (!q.Push(std::to_string(i), 10)) return;
      q.Finish(c.fails ? std::make_exception_ptr(std::runtime_error("Satz kaputt")) : nullptr);
    });
    std::vector<std::string> got;
    std::string error;
    try {
      while (auto item = q.Pop()) got.push_back(*item);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    producer.join();
    ASSERT_EQ(got.size(), static_cast<size_t>(c.items));
    for (int i = 0; i < c.items; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], std::to_string(i));
    EXPECT_EQ(error, c.fails ? "Satz kaputt" : "");
    // Asking again gives the same end.
    if (c.fails) {
      EXPECT_THROW(q.Pop(), std::runtime_error);
    } else {
      EXPECT_FALSE(q.Pop().has_value());
    }
  }
}

TEST(ReadAheadQueue, TheProducerStaysWithinTheBound) {
  constexpr size_t kMaxItems = 4;
  ReadAheadQueue<int> q(kMaxItems, 1 << 20);
  std::atomic<int> pushed{0};
  std::thread producer([&] {
    for (int i = 0; i < 2000; ++i) {
      if (!q.Push(i, 1)) return;
      ++pushed;
    }
    q.Finish();
  });
  int popped = 0;
  while (auto item = q.Pop()) {
    ASSERT_EQ(*item, popped);
    ++popped;
    // At most the bound beyond what was taken, however fast the producer.
    ASSERT_LE(pushed.load(), popped + static_cast<int>(kMaxItems));
    if (popped % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  producer.join();
  EXPECT_EQ(popped, 2000);
}

TEST(ReadAheadQueue, CancelReleasesAWaitingProducer) {
  ReadAheadQueue<int> q(2, 1000);
  std::atomic<int> refusedAt{-1};
  std::thread producer([&] {
    for (int i = 0; i < 1000000; ++i) {
      if (!q.Push(i, 1)) {
        refusedAt = i;
        return;
      }
    }
  });
  ASSERT_EQ(*q.Pop(), 0);
  q.Cancel();
  producer.join();  // hangs here if Cancel did not wake the producer
  EXPECT_GE(refusedAt.load(), 1);
}

// A table of `records` records in 1 KiB blocks, with a memo long enough to
// live in the blob file (some records without one).
void WriteTable(const fs::path& dir, int records) {
  TableWriter w(dir, "Mails.db",
                {{"Nr", FieldType::Long}, {"Betreff", FieldType::Alpha, 20}, {"Text", FieldType::Memo, 1},
                 {"Bild", FieldType::Graphic, 1}},
                {.primaryKeyFields = 1, .blockSizeKb = 1, .codePage = 1252});
  for (int i = 1; i <= records; ++i) {
    const std::string body = i % 7 == 0 ? std::string() : std::string(static_cast<size_t>(100 + i % 300), 'a' + i % 26);
    w.Append({i, "Betreff " + std::to_string(i), body, i % 5 == 0 ? std::string(50, '\x01') : std::string()});
  }
}

// Every value of every record, an unreadable one as its message.
std::vector<std::string> Rows(Table& t) {
  std::vector<std::string> rows;
  for (t.First(); !t.Eof(); t.Next()) {
    std::string row;
    for (int f = 0; f < t.FieldCount(); ++f) {
      try {
        row += t.FieldAt(f).AsString() + "|" + t.FieldAt(f).AsUtf8() + "|";
      } catch (const ParadoxValueError& e) {
        row += std::string("!") + e.what() + "|";
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Blob values read ahead, sound or not, are the values read without: the
// second scan of a table reads every blob field ahead from its first record.
TEST(TableReadAhead, BlobValuesAndTheirErrorsAsWithout) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> damage;
    bool unreadable;
  } cases[] = {
      {"sound", [](const fs::path&) {}, false},
      {"cut blob file", [](const fs::path& d) { fs::resize_file(d / "Mails.MB", 8192); }, true},
      {"missing blob file", [](const fs::path& d) { fs::remove(d / "Mails.MB"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteTable(dir.path(), 300);
    c.damage(dir.path());
    Table plain(dir.path(), "Mails.db");
    const std::vector<std::string> expected = Rows(plain);
    ASSERT_EQ(expected.size(), 300u);
    bool anyUnreadable = false;
    for (const auto& row : expected) anyUnreadable |= row.find("|!") != std::string::npos;
    EXPECT_EQ(anyUnreadable, c.unreadable);
    Table ahead(dir.path(), "Mails.db");
    ahead.SetReadAhead(true);
    EXPECT_EQ(Rows(ahead), expected);
    EXPECT_EQ(Rows(ahead), expected);
  }
}

TEST(TableReadAhead, SameRowsAsWithoutAndSearchesBetweenScans) {
  TempDir dir;
  WriteTable(dir.path(), 500);
  Table plain(dir.path(), "Mails.db");
  const std::vector<std::string> expected = Rows(plain);
  ASSERT_EQ(expected.size(), 500u);

  Table t(dir.path(), "Mails.db");
  t.SetReadAhead(true);
  EXPECT_TRUE(t.ReadsAhead());
  EXPECT_EQ(Rows(t), expected);
  EXPECT_EQ(Rows(t), expected);  // a second scan reads ahead again from the start

  // A key search in the middle of a scan ends the reader; the scan after it
  // starts one again.
  t.First();
  for (int i = 0; i < 50; ++i) t.Next();
  ASSERT_TRUE(t.FindKey({FieldValue(int64_t{321})}));
  EXPECT_EQ(t.FieldByName("Nr").AsInteger(), 321);
  EXPECT_EQ(t.FieldByName("Text").AsBytes(), std::string(100 + 321 % 300, 'a' + 321 % 26));
  t.SetIndexName("");
  EXPECT_EQ(Rows(t), expected);

  // Switched off in the middle of a scan, the scan goes on from the file.
  t.First();
  std::vector<std::string> rows;
  for (int i = 0; i < 3 && !t.Eof(); ++i, t.Next()) rows.push_back(t.FieldByName("Nr").AsString());
  t.SetReadAhead(false);
  for (; !t.Eof(); t.Next()) rows.push_back(t.FieldByName("Nr").AsString());
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows.back(), "500");
}

TEST(TableReadAhead, ATableLeftInTheMiddleOfAScanClosesWithoutWaiting) {
  TempDir dir;
  WriteTable(dir.path(), 3000);  // far more than the reader may hold ahead
  for (int stopAfter : {0, 1, 40}) {
    Table t(dir.path(), "Mails.db");
    t.SetReadAhead(true);
    t.First();
    for (int i = 0; i < stopAfter; ++i) t.Next();
    // Let the reader fill its queue and wait for room.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }  // each table's destructor stops its reader; a hang fails the test by its timeout
  SUCCEED();
}

// The value of a record as the consumer would work it out itself.
std::string Prepared(Table& t) { return t.FieldByName("Nr").AsString() + ":" + t.FieldByName("Text").AsString(); }

TEST(RecordReadAhead, ValuesByPlaceDeclinedOnesAndAReaderThatEnds) {
  TempDir dir;
  WriteTable(dir.path(), 600);
  Table plain(dir.path(), "Mails.db");
  std::vector<std::string> expected;
  for (plain.First(); !plain.Eof(); plain.Next()) expected.push_back(Prepared(plain));

  const struct {
    const char* what;
    std::function<std::optional<std::string>(Table&)> prepare;
    int raisesAt;  // the place whose reader raises there, ending its later places; -1: none
  } cases[] = {
      {"every record", [](Table& t) { return std::optional<std::string>(Prepared(t)); }, -1},
      {"every third declined",
       [](Table& t) {
         return t.FieldByName("Nr").AsInteger() % 3 == 0 ? std::nullopt : std::optional<std::string>(Prepared(t));
       },
       -1},
      {"a reader that raises at 401",
       [](Table& t) {
         if (t.FieldByName("Nr").AsInteger() == 401) throw std::runtime_error("kaputt");
         return std::optional<std::string>(Prepared(t));
       },
       400},
  };
  for (const int readers : {1, 2, 3}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", readers: " + std::to_string(readers));
      RecordReadAhead<std::string> ahead([&] { return std::make_unique<Table>(dir.path(), "Mails.db"); },
                                         [&] { return c.prepare; }, [](const std::string& v) { return v.size(); },
                                         readers);
      // The consumer skips every fifth place, as a step skips rows it filters out.
      for (int place = 0; place < 600; ++place) {
        if (place % 5 == 4) continue;
        const std::optional<std::string> value = ahead.Take(place);
        const bool declined = std::string(c.what) == "every third declined" && (place + 1) % 3 == 0;
        // A reader that raises ends only its own places.
        const bool ended = c.raisesAt >= 0 && place >= c.raisesAt && place % readers == c.raisesAt % readers;
        if (ended || declined) {
          EXPECT_FALSE(value) << place;
        } else {
          ASSERT_TRUE(value) << place;
          EXPECT_EQ(*value, expected[static_cast<size_t>(place)]);
        }
      }
    }
  }
  // A table the reader cannot open: nothing prepared, no wait.
  RecordReadAhead<std::string> none([&] { return std::make_unique<Table>(dir.path(), "Fehlt.db"); },
                                    [] { return [](Table& t) { return std::optional<std::string>(Prepared(t)); }; },
                                    [](const std::string& v) { return v.size(); }, 2);
  EXPECT_FALSE(none.Take(0));
  EXPECT_FALSE(none.Take(1));
}

TEST(RecordReadAhead, AConsumerThatStopsEarlyDoesNotWait) {
  TempDir dir;
  WriteTable(dir.path(), 3000);  // far more than the reader may hold ahead
  for (int stopAfter : {0, 1, 40}) {
    RecordReadAhead<std::string> ahead([&] { return std::make_unique<Table>(dir.path(), "Mails.db"); },
                                       [] { return [](Table& t) { return std::optional<std::string>(Prepared(t)); }; },
                                       [](const std::string& v) { return v.size(); }, 2);
    for (int place = 0; place < stopAfter; ++place) EXPECT_TRUE(ahead.Take(place));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }  // each destructor stops its reader; a hang fails the test by its timeout
  SUCCEED();
}

}  // namespace
}  // namespace nv::paradox
