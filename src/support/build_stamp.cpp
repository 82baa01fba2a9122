#include "support/build_stamp.h"

#include <cstdlib>
#include <cstring>

namespace nv {

TDateTime ProgramBuildStamp() {
  // __DATE__ is "Mmm dd yyyy", __TIME__ "hh:mm:ss" (the compiler's local time).
  static constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;
  const char* time = __TIME__;
  int monthNumber = 1;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(kMonths + 3 * m, date, 3) == 0) monthNumber = m + 1;
  return EncodeDateTime(DateParts{std::atoi(date + 7), monthNumber, std::atoi(date + 4), std::atoi(time),
                                  std::atoi(time + 3), std::atoi(time + 6), 0});
}

}  // namespace nv
