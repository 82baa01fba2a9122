#pragma once
// Versions of the installed new products, as the registry names them
// ("Letzte Version" or the subkeys below the product key).
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

struct TVersionNumber {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;

  // Up to four parts separated by "."; each part is trimmed and read as a
  // decimal number ("0x" hexadecimal). A missing or unreadable part, or one
  // that does not fit 16 bits, is 0: "8.5" is 8.5.0.0, "" is 0.0.0.0.
  static TVersionNumber FromText(std::string_view text);

  // Major "." Minor, the way versions are written for the user.
  std::string ToText() const;

  bool IsZero() const { return Major == 0 && Minor == 0 && Release == 0 && Build == 0; }

  friend auto operator<=>(const TVersionNumber&, const TVersionNumber&) = default;
};

// Version names highest first (8.0, 9.0, 10.0 gives 10.0, 9.0, 8.0: version
// order, not text order). Equal versions keep their order.
std::vector<std::string> SortVersionNamesDescending(std::vector<std::string> names);

}  // namespace nv
