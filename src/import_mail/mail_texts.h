#pragma once
// Conversions of single values of the old mail tables into the columns of
// the new product: address lists, header blocks, the message id, subjects,
// dates that the target can hold, and the start of a task. Texts are
// windows-1252; an empty optional stands for NULL.
#include <optional>
#include <string>
#include <string_view>

#include "platform/tdatetime.h"

namespace nv {

class TosEMailAddressList;

// The old list of addresses rewritten in the list's full form ("address
// (Name)"), separated by "; ". An empty text gives NULL and leaves `list`
// alone; `list` is the run's one address list.
std::optional<std::string> ConvertAddresses(TosEMailAddressList& list, std::string_view text);

// The old product kept header lines as "name=value": the first "=" of each
// line becomes ": ", lines are joined with CR LF. An empty text gives NULL.
std::optional<std::string> ConvertHeaders(std::string_view text);

// The "Message-Id" of a converted header block without "<" and ">"; empty
// when there is none.
std::string MessageIdOf(std::string_view headers);

// The subject trimmed, its first character in upper case.
std::string SubjectOf(std::string_view betreff);

// Whether a timestamp column of the target can hold the value (years 1 to
// 9999); other values are left out of the row.
bool IsStorableDateTime(TDateTime value);
// The sending date is kept only when later than 1 January 1900, 00:00.
bool IsKeptSendingDate(TDateTime value);

// The day `date` at the time of day `timeOfDay` (a fraction of a day), the
// time counted towards the later instant also before 30 December 1899.
TDateTime AtTimeOfDay(TDateTime date, double timeOfDay);

// Start of a task from its date and its time text of hours and minutes.
struct TaskStart {
  std::optional<std::string> startTime;      // STARTTIME: Zeit + ":00"; NULL without Zeit
  std::optional<TDateTime> startDate;        // STARTDATE and EVENTITEMS.EVENTDATE: the day
  std::optional<TDateTime> startDateTime;    // STARTDATETIME: the day at the start time
  bool timeUnreadable = false;               // Zeit was no time of day; the day's midnight is used
};
TaskStart ComposeTaskStart(std::optional<TDateTime> datum, std::optional<std::string> zeit);

// "hh:mm" or "hh:mm:ss" as a fraction of a day; nullopt when the text is no
// time of day.
std::optional<double> ParseTimeOfDay(std::string_view text);

}  // namespace nv
