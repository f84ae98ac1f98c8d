// Small shared operations of views, reports, dialogs and data sources: nanosecond times split and joined, time and
// duration texts, value texts with units, hexadecimal texts and raw data-type names.
#pragma once

#include <cstdint>

#include "core/text/String.h"

namespace quor {
class Archive;
}

namespace zel {

// A signed nanosecond count split into its parts; all parts are of the magnitude.
struct SplitTime {
    bool negative = false;
    int64_t days = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;

    int64_t milliseconds() const { return nanoseconds / 1000000; }
};

SplitTime splitTime(int64_t ns);
// ((minutes * 60 + hours * 3600 + days * 86400 + seconds) * 1e9 + nanoseconds), negated when negative.
int64_t joinTime(const SplitTime& time);

// "-", days with "d" (when not 0), hours, ":", two-digit minutes, ":", two-digit seconds, then "." and the first
// fractionDigits (0 to 9) digits of the nanoseconds.
quor::String formatSplitTime(const SplitTime& time, int fractionDigits);

// The time with min(decimals, 6) fraction digits; a negative decimals takes as many as the nanoseconds need, at
// least 3.
quor::String formatTimeOfDay(int64_t ns, int decimals);
// As formatTimeOfDay, with "+" in front of a time above 0.
quor::String formatTimeOffset(int64_t ns, int decimals);
// "-", then "1d", "2h", "03m" as far as needed, and "05s"; no fraction.
quor::String formatDuration(int64_t ns);

// A base-10 integer from at most 31 characters starting at chars (moved past the digits read); ok is cleared when
// no digit was read or the number does not fit.
int64_t parseDecimalField(const wchar_t*& chars, const wchar_t* end, bool& ok);
// Splits a duration text ("1d2:03:04.5", "1h01m01s", "-12.25", "3:07") into its parts; false when it does not
// parse.
bool parseTimeFields(const quor::String& text, SplitTime& time);
// The duration's nanoseconds; ok tells whether the text parsed (0 when not).
int64_t parseDuration(const quor::String& text, bool& ok);

// A value shown in other units: value = x * scale + offset.
struct ScaledValue {
    double scale = 1.0;
    double offset = 0.0;
    quor::String units;

    double valueOf(double x) const { return x * scale + offset; }
};

// The scaled value of x in the default real formatting, then " [", the units and "]".
quor::String formatScaledValue(const ScaledValue& scaled, double x);
// "invalid" (translated) for NaN, else the real's text.
quor::String formatReal(double x);
// Empty for 0, else "0x" and upper-case hexadecimal digits padded to whole bytes ("0x05", "0x01FF").
quor::String formatHex(uint64_t value);
// The name of a raw data-type code ("u8", "i16", "f64", "u8[4]", "unknown"...), translated.
quor::String dataTypeName(uint32_t code);

// A time (nanoseconds) with its distance, stored as the attributes "t" and "d".
struct TimeDistance {
    int64_t time = 0;
    double distance = 0.0;
};
void serializeTimeDistance(quor::Archive& archive, TimeDistance& value);

} // namespace zel
