#include "core/props/PropertyPolicy.h"

#include "core/text/NumberText.h"

namespace quor {

bool BoolPropertyPolicy::fromText(const String& text, bool& value) const
{
    value = stringToBool(text);
    return true;
}

bool BoolPropertyPolicy::fromVariant(const Variant& variant, bool& value) const
{
    if (isTextVariant(variant))
        return fromText(variant.toString(), value);
    value = variant.toBool();
    return true;
}

String YesNoPolicy::text(bool value) const
{
    return translate(value ? L"Yes" : L"No");
}

bool YesNoPolicy::fromText(const String& text, bool& value) const
{
    // The policy's own texts come back from grids and archives; in a translated build they are not English words.
    const String trimmed = text.trimmed();
    if (trimmed == translate(L"Yes") || trimmed == translate(L"No")) {
        value = trimmed == translate(L"Yes");
        return true;
    }
    bool ok = true;
    const bool read = stringToBool(text, &ok);
    value = ok && read;
    return true;
}

bool YesNoPolicy::fromVariant(const Variant& variant, bool& value) const
{
    value = variant.toBool();
    return true;
}

} // namespace quor
