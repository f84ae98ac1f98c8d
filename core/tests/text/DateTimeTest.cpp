#include "core/text/DateTime.h"
#include "core/tests/support/TestText.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>

namespace quor {

// Readable values in failure messages.
void PrintTo(const DateTime& value, std::ostream* out)
{
    *out << "{day " << value.day << ", ns " << value.timeOfDay << "}";
}
void PrintTo(const SystemTime& t, std::ostream* out)
{
    *out << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":" << t.second << "."
         << t.milliseconds;
}

namespace {

constexpr int64_t kNsPerHour = 3600LL * 1000000000LL;
constexpr int64_t kNsPerDay = 24 * kNsPerHour;

using quor::test::narrow;

DateTime plusNanoseconds(DateTime value, int64_t ns)
{
    value.timeOfDay += ns;
    return value;
}

// Sets TZ for the lifetime of the object and restores the previous value.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            m_had = true;
            m_old = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(DateTimeTest, PatternFormatter)
{
    const DateTime jan5 = fromFields(2024, 1, 5, 9, 7, 3);
    struct Row {
        int64_t microsecondsOfSecond;
        const char* pattern;
        const char* expected;
    };
    const Row rows[] = {
        {0, "yyyyMMddThhmmss", "20240105T090703"},
        {0, "d/M/yy h:m", "5/1/2024 9:7"},
        {0, "y.yy.yyyy", "2024.2024.2024"},
        {0, "HH:mm", "HH:07"}, // upper-case H is no pattern letter
        {0, "MMM MMMM", "Jan January"},
        {0, "[MMMMM][ddd][hhh][mmm][sss]", "[][][][][]"}, // runs longer than listed give nothing
        {0, "dd.MM s ss", "05.01 3 03"},
        {120000, "f|fff", "12|120000"},
        {500000, "f ff", "5 500000"},
        {12000, "f", "012"},
        {0, "f ff", "0 000000"},
        {999999, "f", "999999"},
        {0, "\xB0T x'y' %%", "\u00B0T x'2024' %%"}, // other characters copied, bytes above 127 as Windows-1252
        {0, "", ""},
    };
    for (const Row& row : rows) {
        DateTime value = jan5;
        value.timeOfDay += row.microsecondsOfSecond * 1000 + 999; // nanoseconds below a microsecond are dropped
        EXPECT_EQ(narrow(formatDateTime(value, row.pattern)), row.expected) << "pattern " << row.pattern;
    }
}

TEST(DateTimeTest, DefaultFormatAndNullAndRange)
{
    EXPECT_EQ(narrow(formatDateTime(fromFields(2024, 1, 5, 9, 5, 0))), "5 Jan 2024, 9:05");
    EXPECT_EQ(narrow(formatDateTime(fromFields(2024, 12, 31, 23, 59, 59))), "31 Dec 2024, 23:59");

    // A null value (no date) is 1 January 2000 at its time of day.
    EXPECT_EQ(narrow(formatDateTime(DateTime{}, "yyyy-MM-dd hh:mm")), "2000-01-01 00:00");
    EXPECT_EQ(narrow(formatDateTime(DateTime{0, 13 * kNsPerHour}, "yyyy-MM-dd hh")), "2000-01-01 13");

    // Dates outside the years 1400 to 9999 give the empty text, at the exact limits and one day beyond.
    const DateTime first = fromFields(1400, 1, 1);
    const DateTime last = fromFields(9999, 12, 31);
    EXPECT_EQ(narrow(formatDateTime(first, "yyyy-MM-dd")), "1400-01-01");
    EXPECT_EQ(narrow(formatDateTime(last, "yyyy-MM-dd")), "9999-12-31");
    EXPECT_EQ(narrow(formatDateTime(DateTime{first.day - 1, 0}, "yyyy")), "");
    EXPECT_EQ(narrow(formatDateTime(DateTime{last.day + 1, 0}, "yyyy")), "");
    EXPECT_EQ(narrow(formatDateTime(DateTime{INT64_MIN, INT64_MIN})), "");
    EXPECT_EQ(narrow(formatDateTime(DateTime{INT64_MAX, INT64_MAX}, "yyyy")), "");

    EXPECT_EQ(narrow(formatCompact(fromFields(2024, 1, 5, 9, 7, 3))), "20240105T090703");
}

TEST(DateTimeTest, FormatSystemTime)
{
    SystemTime t;
    t.year = 2024;
    t.month = 2;
    t.day = 29;
    t.hour = 25; // not checked, not carried
    t.minute = 4;
    t.second = 5;
    t.milliseconds = 120;
    EXPECT_EQ(narrow(formatSystemTime(t, "yyyy-MM-dd hh:mm:ss.f")), "2024-02-29 25:04:05.12");

    SystemTime bad = t;
    bad.year = 2023; // 29 February does not exist
    EXPECT_EQ(narrow(formatSystemTime(bad, "yyyy")), "");
    bad = t;
    bad.month = 13;
    EXPECT_EQ(narrow(formatSystemTime(bad)), "");
    bad = t;
    bad.day = 0;
    EXPECT_EQ(narrow(formatSystemTime(bad)), "");
    EXPECT_EQ(narrow(formatSystemTime(SystemTime{})), "");
}

TEST(DateTimeTest, FromFieldsNumbersAndCarry)
{
    EXPECT_EQ(fromFields(2000, 1, 1).day, 2451545);
    EXPECT_EQ(fromFields(2000, 1, 1).timeOfDay, 0);
    EXPECT_EQ(fromFields(1970, 1, 1).day, 2440588);

    const DateTime t = fromFields(2024, 1, 5, 9, 7, 3, 250);
    EXPECT_EQ(t.timeOfDay, ((9 * 60 + 7) * 60 + 3) * 1000000000LL + 250000000LL);

    // Hours, minutes, seconds and milliseconds carry into the following days.
    const DateTime carried = fromFields(2024, 12, 31, 25, 61, 61, 1001);
    EXPECT_EQ(carried.day, fromFields(2025, 1, 1).day);
    EXPECT_EQ(carried.timeOfDay, fromFields(2024, 1, 1, 2, 2, 2, 1).timeOfDay);
    // The largest field values do not overflow.
    const DateTime far = fromFields(2024, 1, 1, 0xFFFFFFFFu, 0, 0, 0);
    EXPECT_EQ(far.day, fromFields(2024, 1, 1).day + 0xFFFFFFFFLL / 24);
    EXPECT_EQ(far.timeOfDay, (0xFFFFFFFFLL % 24) * kNsPerHour);
}

TEST(DateTimeTest, FromFieldsRangeErrors)
{
    struct Row {
        unsigned year, month, day;
        const char* message;
    };
    const Row rows[] = {
        {2024, 1, 0, "Day of month value is out of range 1..31"},
        {2024, 1, 32, "Day of month value is out of range 1..31"},
        {2024, 0, 5, "Month number is out of range 1..12"},
        {2024, 13, 5, "Month number is out of range 1..12"},
        {1399, 1, 5, "Year is out of valid range: 1400..9999"},
        {10000, 1, 5, "Year is out of valid range: 1400..9999"},
        {65536 + 2024, 1, 5, "Year is out of valid range: 1400..9999"}, // not narrowed to 16 bits first
        {2023, 2, 29, "Day of month is not valid for year"},
        {2024, 4, 31, "Day of month is not valid for year"},
        {1900, 2, 29, "Day of month is not valid for year"},
        {9999, 13, 32, "Day of month value is out of range 1..31"}, // day is checked first, then month
        {0, 13, 5, "Month number is out of range 1..12"},
    };
    for (const Row& row : rows) {
        try {
            fromFields(row.year, row.month, row.day);
            ADD_FAILURE() << row.year << "-" << row.month << "-" << row.day << " did not throw";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), row.message) << row.year << "-" << row.month << "-" << row.day;
        }
    }
    EXPECT_NO_THROW(fromFields(2000, 2, 29));
    EXPECT_NO_THROW(fromFields(1400, 1, 1));
    EXPECT_NO_THROW(fromFields(9999, 12, 31));
}

TEST(DateTimeTest, FileTimes)
{
    constexpr FileTime unixEpoch = 116444736000000000ULL;
    EXPECT_TRUE(fromFileTime(0).isNull());
    EXPECT_EQ(fromFileTime(unixEpoch), fromFields(1970, 1, 1));
    // Microsecond precision: 1.5 microseconds become 1.
    EXPECT_EQ(fromFileTime(unixEpoch + 15).timeOfDay, 1000);
    EXPECT_EQ(fromFileTime(1), (DateTime{2305814, 0}));                      // 1 January 1601
    const FileTime jan5 = unixEpoch + 1704445623ULL * 10000000ULL + 1234567; // 2024-01-05 09:07:03.1234567
    EXPECT_EQ(fromFileTime(jan5), plusNanoseconds(fromFields(2024, 1, 5, 9, 7, 3, 123), 456000));

    SystemTime expected;
    expected.year = 2024;
    expected.month = 1;
    expected.day = 5;
    expected.hour = 9;
    expected.minute = 7;
    expected.second = 3;
    expected.milliseconds = 123;
    EXPECT_EQ(fileTimeToSystemTime(jan5), expected);
    EXPECT_EQ(fileTimeToSystemTime(0), SystemTime{});
    EXPECT_EQ(fileTimeToSystemTime(~0ULL), SystemTime{});
    const SystemTime first = fileTimeToSystemTime(1);
    EXPECT_EQ(first.year, 1601);
    EXPECT_EQ(first.month, 1);
    EXPECT_EQ(first.day, 1);
}

TEST(DateTimeTest, UtcAndLocalSystemTimes)
{
    // Central European time with its summer rule, as a POSIX rule so no zone database is needed.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    SystemTime winter;
    winter.year = 2024;
    winter.month = 1;
    winter.day = 5;
    winter.hour = 23;
    winter.minute = 30;
    winter.milliseconds = 250;
    SystemTime local = systemTimeUtcToLocal(winter);
    EXPECT_EQ(local.day, 6);
    EXPECT_EQ(local.hour, 0);
    EXPECT_EQ(local.minute, 30);
    EXPECT_EQ(local.milliseconds, 250);
    EXPECT_EQ(local.dayOfWeek, 0);
    EXPECT_EQ(systemTimeLocalToUtc(local), winter);

    SystemTime summer = winter;
    summer.month = 7;
    EXPECT_EQ(systemTimeUtcToLocal(summer).hour, 1);
    EXPECT_EQ(systemTimeLocalToUtc(systemTimeUtcToLocal(summer)), summer);

    SystemTime invalid = winter;
    invalid.month = 13;
    EXPECT_EQ(systemTimeUtcToLocal(invalid), SystemTime{});
    EXPECT_EQ(systemTimeLocalToUtc(SystemTime{}), SystemTime{});
}

TEST(DateTimeTest, WxDateTimeRoundTrip)
{
    EXPECT_FALSE(toWxDateTime(DateTime{}).IsValid());
    const DateTime value = fromFields(2024, 1, 5, 9, 7, 3, 456);
    const wxDateTime wx = toWxDateTime(value);
    ASSERT_TRUE(wx.IsValid());
    EXPECT_EQ(wx.GetYear(), 2024);
    EXPECT_EQ(wx.GetMonth(), wxDateTime::Jan);
    EXPECT_EQ(wx.GetDay(), 5);
    EXPECT_EQ(wx.GetHour(), 9);
    EXPECT_EQ(wx.GetMillisecond(), 456);
    EXPECT_EQ(fromWxDateTime(wx), value);
    try {
        fromWxDateTime(wxDateTime());
        ADD_FAILURE() << "an invalid value did not throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Month number is out of range 1..12");
    }
}

TEST(DateTimeTest, ParseDayMonthYear)
{
    struct Row {
        const wchar_t* text;
        bool ok;
        DateTime expected;
    };
    const Row rows[] = {
        {L"5 January 2024", true, fromFields(2024, 1, 5)},
        {L"05-jan-2024 9:30", true, fromFields(2024, 1, 5, 9, 30)},
        {L"5/Jan/2024 09:30:15", true, fromFields(2024, 1, 5, 9, 30, 15)},
        {L"5.JAN.2024", true, fromFields(2024, 1, 5)},
        {L"5\\Jan, 2024 9 30", true, fromFields(2024, 1, 5, 9, 30)},
        {L"29 Feb 2024", true, fromFields(2024, 2, 29)},
        {L"5 Jan 2024 99:99:99", true, fromFields(2024, 1, 5, 99, 99, 99)},
        {L"5 Janu 2024", false, {}},
        {L"5 Sept 2024", false, {}},
        {L"32 Jan 2024", false, {}},
        {L"0 Jan 2024", false, {}},
        {L"29 Feb 2023", false, {}},
        {L"5 Jan 24", false, {}},
        {L"5 Jan 2024 9", false, {}},
        {L"5 Jan 1399", false, {}},
        {L" 5 Jan 2024", false, {}},
        {L"5 Jan 2024 ", false, {}},
        {L"5 5 2024", false, {}},
        {L"", false, {}},
    };
    for (const Row& row : rows) {
        bool ok = !row.ok;
        const DateTime result = parseDayMonthYear(String(row.text), ok);
        EXPECT_EQ(ok, row.ok) << String(row.text);
        EXPECT_EQ(result, row.expected) << String(row.text);
    }
}

TEST(DateTimeTest, ParseMonthDayYear)
{
    struct Row {
        const wchar_t* text;
        bool ok;
        DateTime expected;
    };
    const Row rows[] = {
        {L"Jan 5, 2024", true, fromFields(2024, 1, 5)},
        {L"January 05 2024 23:59:59", true, fromFields(2024, 1, 5, 23, 59, 59)},
        {L"Jan 5 2024 25:10", true, fromFields(2024, 1, 6, 1, 10)},
        {L"dec-31-9999", true, fromFields(9999, 12, 31)},
        {L"Feb 30 2024", false, {}},
        {L"Jan 5", false, {}},
        {L"5 Jan 2024", false, {}},
        {L"Jan 123 2024", false, {}},
    };
    for (const Row& row : rows) {
        bool ok = !row.ok;
        const DateTime result = parseMonthDayYear(String(row.text), ok);
        EXPECT_EQ(ok, row.ok) << String(row.text);
        EXPECT_EQ(result, row.expected) << String(row.text);
    }
}

TEST(DateTimeTest, ParseDateTime)
{
    struct Row {
        const wchar_t* text;
        bool ok;
        DateTime expected;
    };
    const Row rows[] = {
        {L"2024-01-05 09:05:00", true, fromFields(2024, 1, 5, 9, 5, 0)},
        {L"2024-01-05 09:05:00.5", true, fromFields(2024, 1, 5, 9, 5, 0, 500)},
        {L"2024-Jan-05 23:59:59.123456", true, plusNanoseconds(fromFields(2024, 1, 5, 23, 59, 59, 123), 456000)},
        {L"2024-02-30 00:00:00", false, {}},
        {L"2024-13-05 09:05:00", false, {}},
        {L"1399-01-05 09:05:00", false, {}},
        {L"2024-01-05 xx:05:00", false, {}},
        {L"2024-01-05 99999999999:00:00", false, {}},
        {L"not a date", false, {}},
        {L"", false, {}},
        {L" ", false, {}},
    };
    for (const Row& row : rows) {
        bool ok = !row.ok;
        const DateTime result = parseDateTime(String(row.text), ok);
        EXPECT_EQ(ok, row.ok) << String(row.text);
        EXPECT_EQ(result, row.expected) << String(row.text);
    }
}

TEST(DateTimeTest, MonthFromName)
{
    const struct {
        const wchar_t* text;
        int month;
    } rows[] = {{L"jan", 1},  {L"JANUARY", 1}, {L"May", 5}, {L"sep", 9},  {L"September", 9}, {L"dec", 12},
                {L"sept", 0}, {L"janu", 0},    {L"", 0},    {L" jan", 0}, {L"jan.", 0},      {L"\u00e9t\u00e9", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(monthFromName(String(row.text)), row.month) << String(row.text);
}

TEST(DateTimeTest, BadInputNeverCrashes)
{
    std::mt19937 random(12345);
    const wchar_t alphabet[] = L"0123456789 -:/.,\\JanFebDecyMdhmsf%{}()[]*+?\u00e9\U0001F600\t";
    const size_t letters = sizeof alphabet / sizeof alphabet[0] - 1;
    const DateTime value = fromFields(2024, 1, 5, 9, 7, 3);
    for (int i = 0; i < 3000; ++i) {
        String text;
        const size_t length = random() % 40;
        for (size_t k = 0; k < length; ++k)
            text += alphabet[random() % letters];
        bool ok = false;
        parseDateTime(text, ok);
        parseDayMonthYear(text, ok);
        parseMonthDayYear(text, ok);
        monthFromName(text);
        std::string pattern;
        for (size_t k = 0; k < length; ++k)
            pattern += static_cast<char>(random() % 255 + 1);
        formatDateTime(value, pattern.c_str());
        formatDateTime(DateTime{static_cast<int64_t>(random()) - 1000000, static_cast<int64_t>(random())},
                       pattern.c_str());
    }
    // A long text does not exhaust the regular expressions.
    bool ok = true;
    parseDayMonthYear(String(100000, L'a'), ok);
    EXPECT_FALSE(ok);
}

TEST(DateTimeTest, ClocksAgree)
{
    const DateTime utc = nowUtc();
    const FileTime fileTime = nowFileTimeUtc();
    EXPECT_EQ(utc.timeOfDay % 1000000000, 0); // to the second
    const DateTime fromFile = fromFileTime(fileTime);
    const int64_t difference = (fromFile.day - utc.day) * kNsPerDay + fromFile.timeOfDay - utc.timeOfDay;
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 60LL * 1000000000LL);
    EXPECT_EQ(formatCompact(utc).length(), 15u);
    EXPECT_FALSE(formatNowUtc().empty());
    EXPECT_FALSE(formatNowLocal().empty());
    EXPECT_NO_THROW(nowLocal());
    const SystemTime local = nowLocalSystemTime();
    EXPECT_GE(local.year, 2024);
    EXPECT_LT(local.milliseconds, 1000);
}

TEST(DateTimeTest, FileTimeLocaleTextHasNoSeconds)
{
    ScopedTimeZone zone("UTC");
    const FileTime jan5 = 116444736000000000ULL + 1704445623ULL * 10000000ULL; // 2024-01-05 09:07:03 UTC
    const std::string text = narrow(formatFileTimeLocale(jan5));
    EXPECT_NE(text.find("09:07"), std::string::npos) << text;
    EXPECT_EQ(text.find("09:07:03"), std::string::npos) << text;
    EXPECT_NE(text.find("24"), std::string::npos) << text;
}

} // namespace
} // namespace quor
