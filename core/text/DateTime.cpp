#include "core/text/DateTime.h"

#include <langinfo.h>
#include <time.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/date_time/posix_time/time_parsers.hpp>
#include <boost/regex.hpp>
#include <wx/datetime.h>

#include "core/text/CodePage.h"

namespace quor {

namespace {

constexpr int64_t kNanosecondsPerDay = 86400LL * 1000000000LL;
constexpr int64_t kMicrosecondsPerDay = 86400LL * 1000000LL;
// Julian day number of 1 January 1970 and 1 January 1601.
constexpr int64_t kJdnUnixEpoch = 2440588;
constexpr int64_t kJdnFileTimeEpoch = 2305814;
constexpr int64_t kJdnNullDate = 2451545; // 1 January 2000
// File time of 1 January 1970.
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

struct CivilDate {
    int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1 January 1970 of a proleptic Gregorian date (any year, month 1 to 12).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The proleptic Gregorian date of a day count since 1 January 1970 (|z| well below 2^62).
constexpr CivilDate civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{y + (m <= 2), m, d};
}

constexpr int64_t kJdnFirstValid = daysFromCivil(1400, 1, 1) + kJdnUnixEpoch;
constexpr int64_t kJdnLastValid = daysFromCivil(9999, 12, 31) + kJdnUnixEpoch;
static_assert(daysFromCivil(2000, 1, 1) + kJdnUnixEpoch == kJdnNullDate);
static_assert(daysFromCivil(1601, 1, 1) + kJdnUnixEpoch == kJdnFileTimeEpoch);

unsigned daysInMonth(int64_t year, unsigned month)
{
    static const unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return lengths[month - 1];
}

// Checks day, month and year in that order with the Boost date library's errors; answers the Julian day number.
int64_t checkedJulianDay(unsigned year, unsigned month, unsigned day)
{
    // The values are checked before they are narrowed to the library's 16-bit field types.
    if (day < 1 || day > 31)
        throw boost::gregorian::bad_day_of_month();
    if (month < 1 || month > 12)
        throw boost::gregorian::bad_month();
    if (year < 1400 || year > 9999)
        throw boost::gregorian::bad_year();
    const boost::gregorian::date date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                      static_cast<unsigned short>(day));
    return static_cast<int64_t>(date.julian_day());
}

// The day plus a time of day given in nanoseconds that may exceed one day.
DateTime withCarry(int64_t julianDay, unsigned __int128 nanoseconds)
{
    DateTime result;
    result.day = julianDay + static_cast<int64_t>(nanoseconds / kNanosecondsPerDay);
    result.timeOfDay = static_cast<int64_t>(nanoseconds % kNanosecondsPerDay);
    return result;
}

DateTime fromCheckedFields(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second,
                           unsigned millisecond)
{
    const int64_t julianDay = checkedJulianDay(year, month, day);
    using U128 = unsigned __int128;
    const U128 ns = ((U128(hour) * 60 + minute) * 60 + second) * U128(1000000000) + U128(millisecond) * 1000000;
    return withCarry(julianDay, ns);
}

void appendNumber(String& out, int64_t value, int width)
{
    std::wstring digits = std::to_wstring(value < 0 ? -value : value);
    if (value < 0)
        out += L'-';
    for (int i = static_cast<int>(digits.size()); i < width; ++i)
        out += L'0';
    out += digits;
}

void appendAscii(String& out, const char* text)
{
    for (; *text; ++text)
        out += static_cast<wchar_t>(*text);
}

// The pattern formatter: runs of one repeated pattern letter are fields, every other character is copied.
String formatFields(int64_t year, unsigned month, unsigned day, int64_t microseconds, const char* pattern)
{
    const int64_t hour = microseconds / 3600000000LL;
    const int64_t minute = microseconds / 60000000LL - hour * 60;
    const int64_t second = microseconds / 1000000LL - (microseconds / 60000000LL) * 60;
    int64_t fraction = microseconds % 1000000LL;
    if (fraction < 0)
        fraction = -fraction;

    if (!pattern) {
        return translate(L"%1 %2 %3, %4:%5")
            .arg(static_cast<int>(day))
            .arg(kShortMonths[month - 1], L' ')
            .arg(static_cast<long long>(year))
            .arg(static_cast<long long>(hour))
            .arg(static_cast<long long>(minute), 2, 10, L'0')
            .str();
    }

    String out;
    const size_t length = std::strlen(pattern);
    out.reserve(length + 16);
    for (size_t i = 0; i < length;) {
        const char letter = pattern[i];
        size_t run = 1;
        while (i + run < length && pattern[i + run] == letter)
            ++run;
        switch (letter) {
        case 'y':
            appendNumber(out, year, 0);
            break;
        case 'M':
            if (run <= 2)
                appendNumber(out, month, static_cast<int>(run));
            else if (run == 3)
                appendAscii(out, kShortMonths[month - 1]);
            else if (run == 4)
                appendAscii(out, kLongMonths[month - 1]);
            break;
        case 'd':
        case 'h':
        case 'm':
        case 's':
            if (run <= 2) {
                const int64_t value = letter == 'd' ? day : letter == 'h' ? hour : letter == 'm' ? minute : second;
                appendNumber(out, value, static_cast<int>(run));
            }
            break;
        case 'f':
            if (run == 1) {
                // Trailing zeros removed, at least one digit, left-padded to the digits kept.
                int digits = 6;
                int64_t value = fraction;
                while (digits > 1 && value % 10 == 0) {
                    value /= 10;
                    --digits;
                }
                appendNumber(out, value, digits);
            } else {
                appendNumber(out, fraction, 6);
            }
            break;
        default:
            // Not a pattern letter: copied, each character once. Bytes above 127 are read in the ANSI code page.
            for (size_t k = 0; k < run; ++k) {
                if (static_cast<unsigned char>(letter) < 128)
                    out += static_cast<wchar_t>(letter);
                else
                    out += toWide(&letter, 1, CP_ACP);
            }
            break;
        }
        i += run;
    }
    return out;
}

SystemTime systemTimeFromTm(const struct tm& tm, unsigned milliseconds)
{
    SystemTime result;
    result.year = static_cast<uint16_t>(tm.tm_year + 1900);
    result.month = static_cast<uint16_t>(tm.tm_mon + 1);
    result.day = static_cast<uint16_t>(tm.tm_mday);
    result.hour = static_cast<uint16_t>(tm.tm_hour);
    result.minute = static_cast<uint16_t>(tm.tm_min);
    result.second = static_cast<uint16_t>(tm.tm_sec);
    result.milliseconds = static_cast<uint16_t>(milliseconds);
    return result;
}

// Whether the record is a time the system's file-time conversions accept (years 1601 to 30827).
bool isValidSystemTime(const SystemTime& t)
{
    return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
           t.milliseconds < 1000;
}

int64_t unixSecondsOf(const SystemTime& t)
{
    return (daysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 3600 + t.minute * 60 + t.second;
}

DateTime dateTimeFromTm(const struct tm& tm)
{
    return fromFields(static_cast<unsigned>(tm.tm_year + 1900), static_cast<unsigned>(tm.tm_mon + 1),
                      static_cast<unsigned>(tm.tm_mday), static_cast<unsigned>(tm.tm_hour),
                      static_cast<unsigned>(tm.tm_min), static_cast<unsigned>(tm.tm_sec), 0);
}

// Reads "month name, day, year[, hour, minute[, second]]" groups (given as the group numbers of each field).
DateTime parseWithRegex(const String& text, const boost::wregex& expression, int monthGroup, int dayGroup, bool& ok)
{
    ok = false;
    try {
        const std::wstring wide = text.ToStdWstring();
        boost::wsmatch match;
        if (!boost::regex_match(wide, match, expression))
            return DateTime();
        auto number = [&](int group) -> unsigned {
            // Groups hold 1 to 4 decimal digits.
            unsigned value = 0;
            for (wchar_t c : match[group].str())
                value = value * 10 + static_cast<unsigned>(c - L'0');
            return value;
        };
        for (int group : {dayGroup, 3, 4, 5, 6})
            for (wchar_t c : match[group].str())
                if (c < L'0' || c > L'9')
                    return DateTime();
        const unsigned day = number(dayGroup);
        const unsigned year = number(3);
        const unsigned month = static_cast<unsigned>(monthFromName(String(match[monthGroup].str())));
        if (month == 0 || day < 1 || day > 31 || year < 1400 || year > 9999 || day > daysInMonth(year, month))
            return DateTime();
        const unsigned hour = match[4].matched ? number(4) : 0;
        const unsigned minute = match[5].matched ? number(5) : 0;
        const unsigned second = match[6].matched ? number(6) : 0;
        const DateTime result = fromFields(year, month, day, hour, minute, second, 0);
        ok = true;
        return result;
    } catch (...) {
        // Regular-expression limits and range errors mean the text is not a date.
        return DateTime();
    }
}

} // namespace

// ---- clocks ----

DateTime nowUtc()
{
    const time_t now = time(nullptr);
    struct tm tm {};
    if (!gmtime_r(&now, &tm))
        throw std::runtime_error("could not convert calendar time to UTC time");
    return dateTimeFromTm(tm);
}

DateTime nowLocal()
{
    const time_t now = time(nullptr);
    struct tm tm {};
    if (!localtime_r(&now, &tm))
        throw std::runtime_error("could not convert calendar time to local time");
    return dateTimeFromTm(tm);
}

FileTime nowFileTimeUtc()
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return kFileTimeUnixEpoch + static_cast<uint64_t>(ts.tv_sec) * 10000000ULL +
           static_cast<uint64_t>(ts.tv_nsec) / 100;
}

SystemTime nowLocalSystemTime()
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm {};
    if (!localtime_r(&ts.tv_sec, &tm))
        return SystemTime();
    return systemTimeFromTm(tm, static_cast<unsigned>(ts.tv_nsec / 1000000));
}

// ---- conversions ----

DateTime fromFields(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second,
                    unsigned millisecond)
{
    return fromCheckedFields(year, month, day, hour, minute, second, millisecond);
}

DateTime fromFileTime(FileTime fileTime)
{
    if (fileTime == 0)
        return DateTime();
    const uint64_t microseconds = fileTime / 10;
    DateTime result;
    result.day = kJdnFileTimeEpoch + static_cast<int64_t>(microseconds / kMicrosecondsPerDay);
    result.timeOfDay = static_cast<int64_t>(microseconds % kMicrosecondsPerDay) * 1000;
    return result;
}

SystemTime fileTimeToSystemTime(FileTime fileTime)
{
    // Values from 2^63 on are no valid file times.
    if (fileTime == 0 || fileTime >= (uint64_t(1) << 63))
        return SystemTime();
    const uint64_t milliseconds = fileTime / 10000;
    const uint64_t msOfDay = milliseconds % 86400000ULL;
    const CivilDate date =
        civilFromDays(static_cast<int64_t>(milliseconds / 86400000ULL) + kJdnFileTimeEpoch - kJdnUnixEpoch);
    SystemTime result;
    result.year = static_cast<uint16_t>(date.year);
    result.month = static_cast<uint16_t>(date.month);
    result.day = static_cast<uint16_t>(date.day);
    result.hour = static_cast<uint16_t>(msOfDay / 3600000);
    result.minute = static_cast<uint16_t>(msOfDay / 60000 % 60);
    result.second = static_cast<uint16_t>(msOfDay / 1000 % 60);
    result.milliseconds = static_cast<uint16_t>(msOfDay % 1000);
    return result;
}

SystemTime systemTimeUtcToLocal(const SystemTime& utc)
{
    if (!isValidSystemTime(utc))
        return SystemTime();
    const time_t seconds = static_cast<time_t>(unixSecondsOf(utc));
    struct tm tm {};
    if (!localtime_r(&seconds, &tm))
        return SystemTime();
    return systemTimeFromTm(tm, utc.milliseconds);
}

SystemTime systemTimeLocalToUtc(const SystemTime& local)
{
    if (!isValidSystemTime(local))
        return SystemTime();
    struct tm tm {};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;
    errno = 0;
    const time_t seconds = mktime(&tm);
    struct tm utc {};
    if ((seconds == static_cast<time_t>(-1) && errno != 0) || !gmtime_r(&seconds, &utc))
        return SystemTime();
    return systemTimeFromTm(utc, local.milliseconds);
}

wxDateTime toWxDateTime(const DateTime& value)
{
    if (value.isNull())
        return wxDateTime();
    // A time of day outside one day moves into the neighbouring days.
    int64_t days = value.day + value.timeOfDay / kNanosecondsPerDay;
    int64_t ns = value.timeOfDay % kNanosecondsPerDay;
    if (ns < 0) {
        ns += kNanosecondsPerDay;
        --days;
    }
    if (days < 1 || days > kJdnLastValid)
        return wxDateTime();
    const CivilDate date = civilFromDays(days - kJdnUnixEpoch);
    if (date.year < 1)
        return wxDateTime();
    const int64_t ms = ns / 1000000;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.day), static_cast<wxDateTime::Month>(date.month - 1),
                      static_cast<int>(date.year), static_cast<wxDateTime::wxDateTime_t>(ms / 3600000),
                      static_cast<wxDateTime::wxDateTime_t>(ms / 60000 % 60),
                      static_cast<wxDateTime::wxDateTime_t>(ms / 1000 % 60),
                      static_cast<wxDateTime::wxDateTime_t>(ms % 1000));
}

DateTime fromWxDateTime(const wxDateTime& value)
{
    if (!value.IsValid()) {
        // An invalid value has no month: the month range error.
        throw boost::gregorian::bad_month();
    }
    const wxDateTime::Tm tm = value.GetTm();
    return fromFields(static_cast<unsigned>(tm.year), static_cast<unsigned>(tm.mon) + 1, tm.mday, tm.hour, tm.min,
                      tm.sec, tm.msec);
}

// ---- texts ----

String formatDateTime(const DateTime& value, const char* pattern)
{
    const int64_t julianDay = value.day == 0 ? kJdnNullDate : value.day;
    if (julianDay < kJdnFirstValid || julianDay > kJdnLastValid)
        return String();
    const CivilDate date = civilFromDays(julianDay - kJdnUnixEpoch);
    return formatFields(date.year, date.month, date.day, value.timeOfDay / 1000, pattern);
}

String formatSystemTime(const SystemTime& value, const char* pattern)
{
    try {
        checkedJulianDay(value.year, value.month, value.day);
    } catch (const std::out_of_range&) {
        return String();
    }
    const int64_t microseconds = ((int64_t(value.hour) * 60 + value.minute) * 60 + value.second) * 1000000LL +
                                 int64_t(value.milliseconds) * 1000;
    return formatFields(value.year, value.month, value.day, microseconds, pattern);
}

String formatCompact(const DateTime& value)
{
    return formatDateTime(value, "yyyyMMddThhmmss");
}

String formatNowUtc()
{
    return formatDateTime(nowUtc());
}

String formatNowLocal()
{
    return formatDateTime(nowLocal());
}

String formatFileTimeLocale(FileTime fileTime)
{
    const int64_t ticks = static_cast<int64_t>(fileTime - kFileTimeUnixEpoch);
    int64_t seconds = ticks / 10000000;
    if (ticks % 10000000 < 0)
        --seconds;
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    if (!localtime_r(&t, &tm))
        return String();

    // The locale's time format without its seconds field (and the separator before it).
    std::string timeFormat = nl_langinfo(T_FMT);
    if (timeFormat == "%r")
        timeFormat = nl_langinfo(T_FMT_AMPM);
    if (timeFormat == "%T" || timeFormat.empty())
        timeFormat = "%H:%M:%S";
    const size_t secondsAt = timeFormat.find("%S");
    if (secondsAt != std::string::npos) {
        size_t from = secondsAt;
        if (from > 0 && (timeFormat[from - 1] == ':' || timeFormat[from - 1] == '.'))
            --from;
        timeFormat.erase(from, secondsAt + 2 - from);
    }

    char dateText[255];
    char timeText[255];
    if (std::strftime(dateText, sizeof dateText, "%x", &tm) == 0)
        dateText[0] = '\0';
    if (std::strftime(timeText, sizeof timeText, timeFormat.c_str(), &tm) == 0)
        timeText[0] = '\0';
    return translate(L"%0 %1")
        .arg(String(wxString(dateText, wxConvLibc)))
        .arg(String(wxString(timeText, wxConvLibc)))
        .str();
}

DateTime parseDateTime(const String& text, bool& ok)
{
    ok = false;
    try {
        const boost::posix_time::ptime time = boost::posix_time::time_from_string(toNarrow(text, CP_ACP));
        if (time.is_special())
            return DateTime();
        DateTime result;
        result.day = static_cast<int64_t>(time.date().julian_day());
        result.timeOfDay = time.time_of_day().total_nanoseconds();
        if (result.timeOfDay < 0 || result.timeOfDay >= kNanosecondsPerDay)
            return DateTime();
        ok = true;
        return result;
    } catch (...) {
        // Range errors, number conversion errors and malformed texts of the reader all mean: no date.
        return DateTime();
    }
}

DateTime parseMonthDayYear(const String& text, bool& ok)
{
    static const boost::wregex expression(LR"re((\w+)[,-\/\\\s]+(\d{1,2})[,-\/\\\s]+(\d{4}))re"
                                          LR"re((?:[,-\/\\\s]+(\d{1,2})[:\s]+(\d{1,2})(?:[:\s]+(\d{1,2}))?)?)re");
    return parseWithRegex(text, expression, 1, 2, ok);
}

DateTime parseDayMonthYear(const String& text, bool& ok)
{
    static const boost::wregex expression(LR"re((\d{1,2})[,-\/\\\s]+(\w+)[,-\/\\\s]+(\d{4}))re"
                                          LR"re((?:[,-\/\\\s]+(\d{1,2})[:\s]+(\d{1,2})(?:[:\s]+(\d{1,2}))?)?)re");
    return parseWithRegex(text, expression, 2, 1, ok);
}

int monthFromName(const String& text)
{
    std::string name = toNarrow(text, CP_ACP);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    static const char* const names[12][2] = {{"jan", "january"}, {"feb", "february"}, {"mar", "march"},
                                             {"apr", "april"},   {"may", "may"},      {"jun", "june"},
                                             {"jul", "july"},    {"aug", "august"},   {"sep", "september"},
                                             {"oct", "october"}, {"nov", "november"}, {"dec", "december"}};
    for (int i = 0; i < 12; ++i)
        if (name == names[i][0] || name == names[i][1])
            return i + 1;
    return 0;
}

} // namespace quor
