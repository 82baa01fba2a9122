// The index files of a sound keyed table (.PX, .Xnn/.Ynn, .XGn/.YGn) through
// the key searches the import steps make: FindKey and SetRange on the primary
// index and on every secondary one, and whole scans in index order. The
// first input byte chooses the index file, the rest is its content; the
// table itself stays sound. A damaged index file may cost an index (an
// error) or time, never a row: every search that answers must answer what
// the sound files answer. No input may crash, hang or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../fuzz_files.h"
#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "paradox/table_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace nv::paradox;

const char* const kIndexes[] = {"", "Ort", "NameIdx", "NrName"};

// The values searched on each index: each value of the index's first field in
// the sound table, and a few it does not hold (one beyond every integer field).
using SearchValues = std::vector<std::vector<FieldValue>>;

struct Fixture {
  fs::path dir;
  std::vector<fs::path> indexFiles;   // every file but the table
  std::map<fs::path, std::string> sound;
  SearchValues values;
  std::vector<std::string> expected;  // one answer per query
};

void WriteTable(const fs::path& dir) {
  TableWriter w(dir, "T.DB",
                {{"Nr", FieldType::Long}, {"Pos", FieldType::Short}, {"Name", FieldType::Alpha, 10},
                 {"Ort", FieldType::Alpha, 6}},
                {.primaryKeyFields = 2, .blockSizeKb = 1});
  const char* names[] = {"meier", "Meier", "MEIER", "M\xFCller", "Schulz", "", "Zahn", "abc", "Abc"};
  const char* towns[] = {"Bonn", "K\xF6ln", "bonn", ""};
  for (int i = 0; i < 90; ++i) w.Append({(i / 3) * 7 - 20, i % 3, names[(i * 7) % 9], towns[i % 4]});
  w.AddSecondaryIndex("Ort", {"Ort"}, false);
  w.AddSecondaryIndex("NameIdx", {"Name"}, true);
  w.AddSecondaryIndex("NrName", {"Nr", "Name"}, false);
  w.Close();
}

std::string Row(const Table& t) {
  std::string row;
  for (int i = 0; i < t.FieldCount(); ++i) row += t.FieldAt(i).AsString() + "|";
  return row;
}

std::string Scan(Table& t) {
  std::string rows;
  for (t.First(); !t.Eof(); t.Next()) rows += Row(t) + "\n";
  return rows;
}

SearchValues ValuesToSearch(Table& t) {
  SearchValues values;
  for (const char* index : kIndexes) {
    std::vector<FieldValue> firsts = {FieldValue("nix"), FieldValue(-21), FieldValue(int64_t{1} << 40)};
    t.SetIndexName(index);
    const int first = t.IndexFields().front();
    for (t.First(); !t.Eof(); t.Next())
      if (!(t.FieldAt(first).Value() == firsts.back())) firsts.push_back(t.FieldAt(first).Value());
    values.push_back(std::move(firsts));
  }
  return values;
}

// The searches, each answered on its own ("error" when it raised).
std::vector<std::string> Ask(Table& t, const SearchValues& values) {
  std::vector<std::string> answers;
  auto ask = [&](const char* index, auto&& query) {
    try {
      t.SetIndexName(index);
      t.CancelRange();
      answers.push_back(query());
    } catch (const ParadoxError&) {
      answers.push_back("error");
    }
  };
  for (size_t i = 0; i < std::size(kIndexes); ++i) {
    const char* index = kIndexes[i];
    ask(index, [&] { return Scan(t); });
    for (const FieldValue& v : values[i]) {
      ask(index, [&] { return t.FindKey({v}) ? "found " + Row(t) : std::string("none"); });
      ask(index, [&] {
        t.SetRange({v});
        return Scan(t);
      });
    }
  }
  for (int nr : {-20, -13, 0, 50, 183, 184})
    for (int pos : {0, 2, 3})
      ask("", [&] { return t.FindKey({nr, pos}) ? "found " + Row(t) : std::string("none"); });
  return answers;
}

std::vector<std::string> AskTable(const fs::path& dir, const SearchValues& values) {
  Table t(dir, "T.DB");
  return Ask(t, values);
}

Fixture& TheFixture() {
  static Fixture f = [] {
    Fixture x;
    x.dir = nv::fuzz::PrivateDir("nv_fuzz_paradox_index");
    WriteTable(x.dir);
    for (const auto& entry : fs::directory_iterator(x.dir))
      if (entry.path().filename() != "T.DB") x.indexFiles.push_back(entry.path());
    std::sort(x.indexFiles.begin(), x.indexFiles.end());
    for (const fs::path& p : x.indexFiles) x.sound[p] = nv::fuzz::ReadFile(p);
    {
      Table t(x.dir, "T.DB");
      x.values = ValuesToSearch(t);
    }
    x.expected = AskTable(x.dir, x.values);
    // The sound files must be the ones read, or the searches try nothing.
    Table t(x.dir, "T.DB");
    for (const char* index : kIndexes) {
      t.SetIndexName(index);
      t.FindKey({FieldValue(1)});
      if (!t.OrderFromIndexFile()) nv::fuzz::Fail("a sound index file is not used");
    }
    if (const fs::path out = nv::fuzz::SeedFolder(); !out.empty()) {
      fs::create_directories(out);
      for (size_t i = 0; i < x.indexFiles.size(); ++i) {
        const std::string seed = std::string(1, static_cast<char>(i)) + x.sound[x.indexFiles[i]];
        nv::fuzz::WriteFile(out / x.indexFiles[i].filename(), seed.data(), seed.size());
      }
    }
    return x;
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = TheFixture();
  if (size < 1) return 0;
  const fs::path& file = f.indexFiles[data[0] % f.indexFiles.size()];
  nv::fuzz::WriteFile(file, data + 1, size - 1);
  const std::vector<std::string> answers = AskTable(f.dir, f.values);
  for (size_t i = 0; i < answers.size(); ++i)
    if (answers[i] != "error" && answers[i] != f.expected[i]) {
      fprintf(stderr, "search %zu with %s damaged answered\n%s\ninstead of\n%s\n", i, file.filename().c_str(),
              answers[i].c_str(), f.expected[i].c_str());
      nv::fuzz::Fail("a damaged index file changed the rows a search gives");
    }
  const std::string& sound = f.sound[file];
  nv::fuzz::WriteFile(file, sound.data(), sound.size());
  return 0;
}
