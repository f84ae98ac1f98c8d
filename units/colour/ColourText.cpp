#include "units/colour/ColourText.h"

#include "core/text/HexText.h"
#include "core/text/TextHelpers.h"

namespace quor::gui::wx {

namespace {

void appendHexByte(String& text, unsigned char byte)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    text.wxString::append(1, digits[byte >> 4]);
    text.wxString::append(1, digits[byte & 0x0F]);
}

} // namespace

String hexColourText(const Rgba8& value)
{
    String text(L"#");
    if (value.alpha != 255)
        appendHexByte(text, value.alpha);
    appendHexByte(text, value.red);
    appendHexByte(text, value.green);
    appendHexByte(text, value.blue);
    return text;
}

namespace {

template <class Characters> bool readHexPairs(const Characters& text, size_t length, Rgba8& value)
{
    if (length == 0 || text(0) != '#')
        return false;
    unsigned char bytes[4] = {};
    int pairs = 0;
    size_t at = 1;
    while (pairs < 4 && at + 2 <= length) {
        const int high = hexDigit(text(at));
        const int low = hexDigit(text(at + 1));
        if (high < 0 || low < 0)
            break;
        bytes[pairs++] = static_cast<unsigned char>(high * 16 + low);
        at += 2;
    }
    if (pairs == 3)
        value = Rgba8(bytes[0], bytes[1], bytes[2], 255);
    else if (pairs == 4)
        value = Rgba8(bytes[1], bytes[2], bytes[3], bytes[0]);
    else
        return false;
    return true;
}

} // namespace

size_t hexColourText(const Rgba8& value, char* out)
{
    static const char digits[] = "0123456789ABCDEF";
    size_t length = 0;
    out[length++] = '#';
    const unsigned char bytes[] = {value.alpha, value.red, value.green, value.blue};
    for (size_t i = value.alpha == 255 ? 1 : 0; i < 4; ++i) {
        out[length++] = digits[bytes[i] >> 4];
        out[length++] = digits[bytes[i] & 0x0F];
    }
    return length;
}

bool readHexColour(const String& text, Rgba8& value)
{
    const auto at = [&text](size_t i) { return static_cast<int>(static_cast<wchar_t>(text[i])); };
    return readHexPairs(at, text.length(), value);
}

bool readHexColour(const char* text, size_t length, Rgba8& value)
{
    const auto at = [text](size_t i) { return static_cast<int>(static_cast<unsigned char>(text[i])); };
    return readHexPairs(at, length, value);
}

bool readDecimalColour(const String& text, Rgba8& value)
{
    const std::vector<String> fields = split(text, L',', false);
    if (fields.size() < 3)
        return false;
    unsigned char bytes[4] = {0, 0, 0, 255};
    const size_t used = fields.size() >= 4 ? 4 : 3;
    for (size_t i = 0; i < used; ++i) {
        String field = fields[i];
        trimLeft(field);
        trimRight(field);
        bool ok = false;
        const int32_t number = field.toInt(&ok, 10);
        // Out-of-range fields are refused rather than wrapped into a different colour.
        if (!ok || number < 0 || number > 255)
            return false;
        bytes[i] = static_cast<unsigned char>(number);
    }
    value = Rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

bool readPlainColour(const String& text, Rgba8& value)
{
    if (!text.empty() && text[0] == L'#')
        return readHexColour(text, value);
    return readDecimalColour(text, value);
}

} // namespace quor::gui::wx
