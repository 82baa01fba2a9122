#include "db/db_error.h"

#include <ibase.h>

#include <algorithm>

namespace nv {

bool DbError::HasCode(intptr_t code) const {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

namespace {

constexpr intptr_t kRowRefusals[] = {
    isc_no_dup,         isc_unique_key_violation, isc_foreign_key,       isc_check_constraint,
    isc_not_valid,      isc_not_valid_for_var,    isc_primary_key_notnull, isc_arith_except,
    isc_convert_error,  isc_string_truncation,    isc_numeric_out_of_range, isc_except,
    isc_except2,        isc_read_only_field,
};

}  // namespace

bool IsRowRefusal(const DbError& e) {
  for (intptr_t code : kRowRefusals)
    if (e.HasCode(code)) return true;
  return false;
}

}  // namespace nv
