#include "logdata/channels/LogFormatting.h"

#include <cmath>
#include <limits>

#include "core/archive/Archive.h"
#include "core/text/TextHelpers.h"
#include "logdata/channels/Var.h"

namespace zel {

namespace {

constexpr uint64_t kNanoPerSecond = 1000000000;
constexpr int kMaxFieldChars = 31;

quor::String twoDigits(int64_t value)
{
    quor::String text = quor::numberToString(static_cast<long long>(value), 10);
    if (text.length() < 2)
        text.prepend(L"0");
    return text;
}

// The magnitude of a signed count without overflow for the most negative value.
uint64_t magnitude(int64_t value)
{
    return value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : value;
}

} // namespace

SplitTime splitTime(int64_t ns)
{
    SplitTime time;
    time.negative = ns < 0;
    const uint64_t abs = magnitude(ns);
    const uint64_t wholeSeconds = abs / kNanoPerSecond;
    const uint64_t wholeMinutes = wholeSeconds / 60;
    time.days = static_cast<int64_t>(wholeMinutes / 1440);
    time.hours = static_cast<int64_t>(wholeMinutes / 60) - 24 * time.days;
    time.minutes = static_cast<int64_t>(wholeMinutes % 60);
    time.seconds = static_cast<int64_t>(wholeSeconds - 60 * wholeMinutes);
    time.nanoseconds = static_cast<int64_t>(abs % kNanoPerSecond);
    return time;
}

int64_t joinTime(const SplitTime& time)
{
    const int64_t seconds = time.minutes * 60 + time.hours * 3600 + time.days * 86400 + time.seconds;
    const int64_t ns = seconds * static_cast<int64_t>(kNanoPerSecond) + time.nanoseconds;
    return time.negative ? -ns : ns;
}

quor::String formatSplitTime(const SplitTime& time, int fractionDigits)
{
    quor::String text;
    if (time.negative)
        text += L"-";
    if (time.days != 0) {
        text += quor::numberToString(static_cast<long long>(time.days), 10);
        text += L"d";
    }
    text += quor::numberToString(static_cast<long long>(time.hours), 10);
    text += L":";
    text += twoDigits(time.minutes);
    text += L":";
    text += twoDigits(time.seconds);
    if (fractionDigits > 0) {
        if (fractionDigits > 9)
            fractionDigits = 9;
        quor::String digits = quor::numberToString(static_cast<long long>(time.nanoseconds), 10);
        digits.prepend(quor::String(9 - std::min<size_t>(digits.length(), 9), L'0'));
        text += L".";
        text += digits.substring(0, static_cast<size_t>(fractionDigits));
    }
    return text;
}

quor::String formatTimeOfDay(int64_t ns, int decimals)
{
    const SplitTime time = splitTime(ns);
    int digits = 0;
    if (decimals >= 0) {
        digits = decimals < 6 ? decimals : 6;
    } else {
        // The position of the lowest non-zero digit of the nine fraction digits.
        int64_t fraction = time.nanoseconds;
        int position = 0;
        if (fraction != 0) {
            position = 9;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --position;
            }
        }
        digits = position < 3 ? 3 : position;
    }
    return formatSplitTime(time, digits);
}

quor::String formatTimeOffset(int64_t ns, int decimals)
{
    quor::String text = formatTimeOfDay(ns, decimals);
    if (ns > 0)
        text.prepend(L"+");
    return text;
}

quor::String formatDuration(int64_t ns)
{
    const SplitTime time = splitTime(ns);
    quor::String text;
    if (time.negative)
        text += L"-";
    if (time.days != 0) {
        text += quor::numberToString(static_cast<long long>(time.days), 10);
        text += L"d";
    }
    if (time.days != 0 || time.hours != 0) {
        text += quor::numberToString(static_cast<long long>(time.hours), 10);
        text += L"h";
    }
    if (time.days != 0 || time.hours != 0 || time.minutes != 0) {
        text += twoDigits(time.minutes);
        text += L"m";
    }
    text += twoDigits(time.seconds);
    text += L"s";
    return text;
}

int64_t parseDecimalField(const wchar_t*& chars, const wchar_t* end, bool& ok)
{
    int64_t value = 0;
    int read = 0;
    bool overflow = false;
    while (chars < end && read < kMaxFieldChars && *chars >= L'0' && *chars <= L'9') {
        const int digit = *chars - L'0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
        ++chars;
        ++read;
    }
    if (read == 0 || overflow)
        ok = false;
    return overflow ? 0 : value;
}

bool parseTimeFields(const quor::String& text, SplitTime& time)
{
    const quor::String trimmed = text.trimmed();
    const std::wstring wide = trimmed.ToStdWstring();
    const wchar_t* p = wide.data();
    const wchar_t* const end = p + wide.size();
    SplitTime result;
    if (p < end && (*p == L'-' || *p == L'+')) {
        result.negative = *p == L'-';
        ++p;
    }
    if (p == end)
        return false;

    bool ok = true;
    int64_t colonFields[3] = {};
    int colonCount = 0;
    bool sawSuffix[4] = {}; // d, h, m, s
    bool sawFraction = false;
    bool lastWasColon = false;
    while (p < end) {
        const int64_t value = parseDecimalField(p, end, ok);
        if (!ok)
            return false;
        lastWasColon = false;
        int64_t fraction = -1;
        if (p < end && *p == L'.') {
            ++p;
            const wchar_t* start = p;
            fraction = 0;
            int digits = 0;
            while (p < end && *p >= L'0' && *p <= L'9') {
                if (digits < 9) {
                    fraction = fraction * 10 + (*p - L'0');
                    ++digits;
                }
                ++p;
            }
            if (p == start)
                return false;
            for (; digits < 9; ++digits)
                fraction *= 10;
        }
        const wchar_t c = p < end ? *p : L'\0';
        int suffix = -1;
        switch (c) {
        case L'd':
        case L'D':
            suffix = 0;
            break;
        case L'h':
        case L'H':
            suffix = 1;
            break;
        case L'm':
        case L'M':
            suffix = 2;
            break;
        case L's':
        case L'S':
            suffix = 3;
            break;
        default:
            break;
        }
        if (suffix >= 0) {
            if (sawSuffix[suffix] || colonCount > 0 || (fraction >= 0 && suffix != 3))
                return false;
            sawSuffix[suffix] = true;
            int64_t* fields[4] = {&result.days, &result.hours, &result.minutes, &result.seconds};
            *fields[suffix] = value;
            if (fraction >= 0) {
                result.nanoseconds = fraction;
                sawFraction = true;
            }
            ++p;
            continue;
        }
        if (colonCount == 3 || sawFraction)
            return false;
        colonFields[colonCount++] = value;
        if (fraction >= 0) {
            result.nanoseconds = fraction;
            sawFraction = true;
            if (p != end)
                return false;
        }
        if (c == L':') {
            ++p;
            lastWasColon = true;
        } else if (p != end) {
            return false;
        }
    }
    if (lastWasColon)
        return false;
    if (colonCount > 0) {
        // Right-aligned: [hours:]minutes:seconds, or seconds alone; none of them may repeat a suffixed part.
        int64_t* targets[3] = {&result.hours, &result.minutes, &result.seconds};
        const int first = 3 - colonCount;
        for (int i = 0; i < colonCount; ++i) {
            if (sawSuffix[1 + first + i])
                return false;
            *targets[first + i] = colonFields[i];
        }
    }
    // Guard the join against overflow: at most about 292 years fit in signed nanoseconds.
    const double total = (static_cast<double>(result.days) * 86400.0 + static_cast<double>(result.hours) * 3600.0 +
                          static_cast<double>(result.minutes) * 60.0 + static_cast<double>(result.seconds)) *
                         1e9;
    if (total >= 9.2e18)
        return false;
    time = result;
    return true;
}

int64_t parseDuration(const quor::String& text, bool& ok)
{
    SplitTime time;
    ok = parseTimeFields(text, time);
    return ok ? joinTime(time) : 0;
}

quor::String formatScaledValue(const ScaledValue& scaled, double x)
{
    quor::String text = quor::toString(scaled.valueOf(x));
    text += L" [";
    text += scaled.units;
    text += L"]";
    return text;
}

quor::String formatReal(double x)
{
    if (std::isnan(x))
        return quor::translate(L"invalid");
    return quor::toString(x);
}

quor::String formatHex(uint64_t value)
{
    if (value == 0)
        return quor::String();
    static const wchar_t digits[] = L"0123456789ABCDEF";
    quor::String hex;
    for (uint64_t v = value; v != 0; v >>= 4)
        hex.prepend(quor::String(1, digits[v & 0xF]));
    if (hex.length() % 2 != 0)
        hex.prepend(L"0");
    return quor::String(L"0x%0").arg(hex).str();
}

quor::String dataTypeName(uint32_t code)
{
    const wchar_t* name = nullptr;
    switch (code) {
    case 0:
        name = L"undefined";
        break;
    case quorcom::Var::UInt8:
        name = L"u8";
        break;
    case quorcom::Var::UInt16:
        name = L"u16";
        break;
    case quorcom::Var::UInt24:
        name = L"u24";
        break;
    case quorcom::Var::UInt32:
        name = L"u32";
        break;
    case quorcom::Var::UInt64:
        name = L"u64";
        break;
    case 66:
        name = L"f16";
        break;
    case quorcom::Var::Float:
        name = L"f32";
        break;
    case quorcom::Var::Double:
        name = L"f64";
        break;
    case quorcom::Var::Int8:
        name = L"i8";
        break;
    case quorcom::Var::Int16:
        name = L"i16";
        break;
    case quorcom::Var::Int24:
        name = L"i24";
        break;
    case quorcom::Var::Int32:
        name = L"i32";
        break;
    case quorcom::Var::Int64:
        name = L"i64";
        break;
    case 32768:
        name = L"u8[N]";
        break;
    default:
        break;
    }
    if (name)
        return quor::translate(name);
    if (code >= 32769 && code <= 32776)
        return quor::translate(quor::String(L"u8[") + quor::toString(static_cast<int>(code - 32768)) + L"]");
    return quor::translate(L"unknown");
}

void serializeTimeDistance(quor::Archive& archive, TimeDistance& value)
{
    quor::String time;
    quor::String distance;
    if (archive.isSaving()) {
        time = quor::numberToString(static_cast<long long>(value.time), 10);
        distance = quor::toString(value.distance, 'g', 17);
    }
    const bool hasTime = archive.attribute(L"t", time);
    const bool hasDistance = archive.attribute(L"d", distance);
    if (archive.isSaving())
        return;
    bool ok = false;
    const quor::String timeText = time.trimmed();
    const int64_t t = quor::isIntegerText(timeText, true) ? timeText.toInt64(&ok, 10) : 0;
    if (hasTime && ok)
        value.time = t;
    double d = 0;
    if (hasDistance && distance.trimmed().ToCDouble(&d))
        value.distance = d;
}

} // namespace zel
