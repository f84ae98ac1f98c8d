#pragma once

#include <compare>
#include <cstdint>

#include "core/text/String.h"

class wxDateTime;

namespace quor {

// An instant as a calendar day and a time of day: the Julian day number of the date in the proleptic Gregorian
// calendar (1 January 2000 is 2,451,545; 0 means no date) and the nanoseconds since midnight.
struct DateTime {
    int64_t day = 0;
    int64_t timeOfDay = 0;

    bool isNull() const { return day == 0 && timeOfDay == 0; }
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// A broken-down time in the layout of the Windows SYSTEMTIME record (used by stored formats); the day of week is
// always left 0 here.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;

    friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

// Windows file time: 100-nanosecond intervals since 1 January 1601 UTC.
using FileTime = uint64_t;

// ---- clocks ----

// The current UTC (local) time to the second; throws std::runtime_error "could not convert calendar time to UTC
// time" ("... to local time") when the time cannot be broken down.
DateTime nowUtc();
DateTime nowLocal();
FileTime nowFileTimeUtc();
// The current local time with milliseconds.
SystemTime nowLocalSystemTime();

// ---- conversions ----

// The date and time of the fields. Day, month and year are checked in that order and throw the Boost date
// library's range errors (std::out_of_range: "Day of month value is out of range 1..31", "Month number is out of
// range 1..12", "Year is out of valid range: 1400..9999", "Day of month is not valid for year"). Hours, minutes,
// seconds and milliseconds are not limited and carry into the following days.
DateTime fromFields(unsigned year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0,
                    unsigned second = 0, unsigned millisecond = 0);
// Microsecond precision; 0 gives the null value.
DateTime fromFileTime(FileTime fileTime);
// 0 (and a value beyond the representable range) gives a record of zeros.
SystemTime fileTimeToSystemTime(FileTime fileTime);
// Between UTC and local time by the operating system's rules; a record that is no valid time gives zeros.
SystemTime systemTimeUtcToLocal(const SystemTime& utc);
SystemTime systemTimeLocalToUtc(const SystemTime& local);
// The same date and local clock time in the toolkit's type; invalid for the null value.
wxDateTime toWxDateTime(const DateTime& value);
// The toolkit's broken-down local fields through fromFields (an invalid value throws the month range error).
DateTime fromWxDateTime(const wxDateTime& value);

// ---- texts ----

// Formats with a pattern (see the definition for the letters), or "5 Jan 2024, 9:05" without one. A null value is
// taken as 1 January 2000 at its time of day. A date outside the years 1400 to 9999 gives the empty text.
String formatDateTime(const DateTime& value, const char* pattern = nullptr);
// The same for a broken-down time (day, month and year checked as fromFields does; hours and so on as given).
String formatSystemTime(const SystemTime& value, const char* pattern = nullptr);
// "yyyyMMddThhmmss" (names the log file of the run with the UTC start time).
String formatCompact(const DateTime& value);
String formatNowUtc();
String formatNowLocal();
// A file time in local time as the user's short date and time without seconds, joined by one blank.
String formatFileTimeLocale(FileTime fileTime);

// Free-form readers; ok tells whether the text was read, the result is null when not. None of them throws.
// "2024-01-05 09:05:00[.fff]": a date and a time separated by one blank.
DateTime parseDateTime(const String& text, bool& ok);
// "Jan 5, 2024", "January 05 2024 23:59:59": month name, day, year and optionally hour:minute[:second].
DateTime parseMonthDayYear(const String& text, bool& ok);
// "5 January 2024", "05-jan-2024 9:30": day, month name, year and optionally the time.
DateTime parseDayMonthYear(const String& text, bool& ok);

// 1 to 12 for an English month name or its three-letter form (any case), 0 otherwise.
int monthFromName(const String& text);

} // namespace quor
