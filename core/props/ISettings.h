#pragma once

#include "core/text/String.h"
#include "core/value/Variant.h"

namespace quor {

// The key/value interface of a settings store; the store itself (kept in an XML settings file) implements it.
class ISettings {
public:
    virtual ~ISettings() = default;

    // A Null value removes the key and answers whether it was there. Otherwise an equal stored value changes nothing
    // and answers false; a new or different value is stored, the store is marked modified and the answer is true.
    virtual bool setValueForKey(const String& key, const Variant& value) = 0;

    // The value stored under the key, or defaultValue when the key is absent.
    virtual Variant valueForKey(const String& key, const Variant& defaultValue) const = 0;
};

} // namespace quor
