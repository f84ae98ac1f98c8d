#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

#include "core/props/PropertyPolicy.h"

namespace quor {

// Real values (double, or int and unsigned values edited as reals): shown with a number of decimals or in the
// general format, optionally with an empty text standing for NaN; values are rounded to the decimals when they are
// set. Edited with a real-number edit, or a knob edit when the policy has a knob range.
class RealPropertyPolicy : public PropertyPolicy {
public:
    // Handed to the real edit's buddy link; may be empty.
    using BuddyFunction = std::function<void()>;

    explicit RealPropertyPolicy(double defaultValue = 0.0, int32_t decimals = -1, int32_t minDecimals = -1,
                                bool emptyIsNaN = false, SerializeMode serializeMode = SerializeMode::Always,
                                int32_t editorStyle = 0)
        : PropertyPolicy(serializeMode, editorStyle), m_default(defaultValue), m_decimals(decimals),
          m_minDecimals(minDecimals), m_emptyIsNaN(emptyIsNaN)
    {
    }

    // A flag for the owners of the policy; nothing here reads it.
    bool flag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    double defaultValue() const { return m_default; }
    void setDefaultValue(double value) { m_default = value; }
    // The value at knob position 0 and the width the knob sweeps (0: no knob).
    double knobMinimum() const { return m_knobMinimum; }
    double knobRange() const { return m_knobRange; }
    void setKnob(double minimum, double range)
    {
        m_knobMinimum = minimum;
        m_knobRange = range;
    }
    // Decimal places (negative: no rounding) and the fewest decimals shown (negative: none).
    int32_t decimals() const { return m_decimals; }
    void setDecimals(int32_t decimals) { m_decimals = decimals; }
    int32_t minDecimals() const { return m_minDecimals; }
    void setMinDecimals(int32_t minDecimals) { m_minDecimals = minDecimals; }
    bool emptyIsNaN() const { return m_emptyIsNaN; }
    void setEmptyIsNaN(bool emptyIsNaN) { m_emptyIsNaN = emptyIsNaN; }
    const BuddyFunction& buddy() const { return m_buddy; }
    void setBuddy(BuddyFunction buddy) { m_buddy = std::move(buddy); }

    // The text of a value: empty for NaN when empty means NaN; exactly minDecimals decimals when the value needs
    // fewer; the general format when there are no decimals to round to; else the decimals with trailing zeros cut.
    String formatValue(double x) const;
    // The text read as a real: NaN for the empty text when empty means NaN; false when it cannot be read. Rounded
    // to the decimals when there are any.
    bool parseValue(const String& text, double& value) const;
    double rounded(double value) const;

    template <class V> String text(V value) const { return formatValue(static_cast<double>(value)); }
    template <class V> bool fromText(const String& text, V& value) const
    {
        double real = 0;
        return parseValue(text, real) && toValue(real, value);
    }
    template <class V> Variant toVariant(V value) const { return Variant(static_cast<double>(value)); }
    // Any kind the variant can give a double for (an unreadable text throws BadStringConversion).
    template <class V> bool fromVariant(const Variant& variant, V& value) const
    {
        return toValue(rounded(variant.toDouble()), value);
    }
    // A NaN value is never default.
    template <class V> bool isDefaultValue(V value) const { return static_cast<double>(value) == m_default; }

private:
    // Integer values take the real cut to their range; a NaN leaves them as they are.
    template <class V> static bool toValue(double real, V& value)
    {
        if constexpr (std::is_floating_point_v<V>) {
            value = static_cast<V>(real);
            return true;
        } else {
            if (std::isnan(real))
                return false;
            constexpr double low = double(std::numeric_limits<V>::lowest());
            constexpr double high = double(std::numeric_limits<V>::max());
            if (real <= low)
                value = std::numeric_limits<V>::lowest();
            else if (real >= high)
                value = std::numeric_limits<V>::max();
            else
                value = static_cast<V>(real);
            return true;
        }
    }

    bool m_flag = false;
    double m_default;
    double m_knobMinimum = 0;
    double m_knobRange = 0;
    int32_t m_decimals;
    int32_t m_minDecimals;
    bool m_emptyIsNaN;
    BuddyFunction m_buddy;
};

} // namespace quor
