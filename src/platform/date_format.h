#pragma once
// Dates and times written the Delphi way: pictures such as "dd.mm.yyyy",
// "hh:nn:ss" or "yyyy-mm-dd hhnnss". The German short date of this system has
// a four-digit year ("09.12.2009"), unlike Qt's German locale.
#include <string>
#include <string_view>

#include "platform/tdatetime.h"

namespace nv {

// The short date picture of the system.
inline constexpr std::string_view kShortDateFormat = "dd.mm.yyyy";
inline constexpr std::string_view kLongTimeFormat = "hh:nn:ss";

// Picture letters (without regard to case): d dd (day), m mm (month; after h
// or hh it means minutes), yy yyyy, h hh, n nn, s ss, z zzz (milliseconds);
// text in "..." or '...' is copied. Other characters are copied as they are.
std::string FormatDateTime(std::string_view picture, TDateTime value);

// The date in the short picture: "09.12.2009".
std::string DateToStr(TDateTime value);

// The current local date and time.
TDateTime Now();

}  // namespace nv
