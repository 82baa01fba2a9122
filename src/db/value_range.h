#pragma once
// Whether a value fits an exact numeric column (SMALLINT, INTEGER, BIGINT and
// the NUMERIC/DECIMAL columns stored in them). A value that does not fit is
// never wrapped into the storage's range nor rounded to the column's scale:
// two different old values must not arrive as one, or as another number.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/data_set.h"
#include "db/value.h"
#include "platform/error.h"

namespace nv {

// "Der Wert %s passt nicht in die Spalte %s: ..."
class EValueRange : public Error {
 public:
  using Error::Error;
};

// The integer an exact column of `storageBytes` (2, 4 or 8) with `scale`
// digits after the point stores for `v` (v times 10^scale). Raises
// EValueRange naming the column when the column cannot hold v exactly.
// `precision` > 0: the column is declared with that many digits (NUMERIC(p,s));
// a value with more than p - s digits before the point does not fit either,
// although the storage would take it.
int64_t ExactColumnInteger(const Value& v, int storageBytes, int scale, std::string_view column, int precision = 0);

// Empty when column `c` can hold `v`, else the reason (UTF-8). Columns that
// are not exact numbers take any value here.
std::string WhyColumnCannotHold(const Value& v, const ColumnDef& c);

}  // namespace nv
