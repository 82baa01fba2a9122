#pragma once
// How the settings import turns old setting texts into new values.
#include <string>

namespace nv {

struct CounterValue {
  bool isNumber = false;  // the text held a whole number (decimal or "0x" hex)
  int next = 1;           // the generator's next number: the counter, or 1
};

// An old document counter, trimmed; "0x" (or Delphi's "$") marks a
// hexadecimal number. Empty, not a number, beyond 32 bits, 0 or negative:
// the next number is 1.
CounterValue ParseCounter(const std::string& text);

// Quantity-booking switches: upper case, where "J" (book) becomes "B".
std::string QuantityBookingValue(const std::string& text);

// "J" when the old bank-code length is a number of at least 1, else "N".
std::string BankCodeCheckValue(const std::string& text);

}  // namespace nv
