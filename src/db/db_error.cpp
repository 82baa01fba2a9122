#include "db/db_error.h"

#include <algorithm>

namespace nv {

bool DbError::HasCode(intptr_t code) const {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

}  // namespace nv
