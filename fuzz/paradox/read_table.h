#pragma once
// What the paradox fuzzers do with a table once it opened: every value of
// every record in every form the steps read it, then key searches, ranges and
// each secondary index. The engine's own errors are allowed; anything else
// (a crash, a hang, an out-of-bounds read) is a finding.
#include <vector>

#include "paradox/paradox_error.h"
#include "paradox/table.h"

namespace nv::paradox::fuzzing {

inline void ReadEverything(Table& t) {
  int rows = 0;
  std::vector<FieldValue> firstKey;
  for (t.First(); !t.Eof() && rows < 100000; t.Next(), ++rows) {
    for (int i = 0; i < t.FieldCount(); ++i) {
      const Field& f = t.FieldAt(i);
      try {
        (void)f.IsNull();
        (void)f.AsString();
        (void)f.Value();
        (void)f.AsFloat();
      } catch (const ParadoxError&) {
      }
    }
    if (rows == 0)
      for (int k : t.IndexFields()) firstKey.push_back(t.FieldAt(k).Value());
  }
  if (!t.IndexFields().empty()) {
    try {
      (void)t.FindKey(firstKey);
      t.SetRange(std::vector<FieldValue>(firstKey.begin(), firstKey.begin() + (firstKey.empty() ? 0 : 1)));
      for (t.First(); !t.Eof(); t.Next()) (void)t.FieldAt(0).AsString();
    } catch (const ParadoxError&) {
    }
  }
  for (const IndexInfo& ix : t.SecondaryIndexes()) {
    try {
      t.SetIndexName(ix.name);
      t.First();
      if (!t.Eof()) {
        const FieldValue v = t.FieldAt(ix.fields.front()).Value();
        t.SetRange({v});
        for (; !t.Eof(); t.Next()) (void)t.FieldAt(0).AsString();
      }
    } catch (const ParadoxError&) {
    }
  }
}

}  // namespace nv::paradox::fuzzing
