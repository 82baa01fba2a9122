#pragma once
// Text forms of values as the BDE's AsString shows them under German
// settings (decimal comma, dd.mm.yyyy, hh:nn:ss).
#include <string>

#include "platform/tdatetime.h"

namespace nv::paradox {

// Up to 15 significant digits, decimal comma, no thousands separator,
// exponent form ("1,5E20") only for very large or small values.
std::string FloatText(double value);
std::string DateText(TDateTime value);
std::string TimeText(TDateTime value);
// The date alone when the time of day is 0.
std::string DateTimeText(TDateTime value);

// Paradox day numbers (1 = 0001-01-01) and TDateTime.
constexpr int64_t kParadoxDayOf18991230 = 693594;

}  // namespace nv::paradox
