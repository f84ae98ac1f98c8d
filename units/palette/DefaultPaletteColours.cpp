#include "units/palette/DefaultPaletteColours.h"

#include <cstdint>

#include "units/colour/ColourText.h"

namespace zel {

namespace {

std::vector<quor::Rgba8> buildDark()
{
    static const wchar_t* const texts[] = {
        L"#33BBEE", L"#EE7733", L"#009988", L"#EE3377", L"#BBCC33", L"#EEDD88", L"#BBBBBB", L"#0077BB",
        L"#AA4499", L"#77AADD", L"#99DDFF", L"#EE8866", L"#44BB99", L"#FFAABB", L"#AAAA00", L"#EEEEBB",
        L"#DDDDDD", L"#CCEEFF", L"#BBCCEE", L"#CCDDAA", L"#88CCEE", L"#CC3311", L"#117733", L"#FFCCCC",
        L"#999933", L"#DDCC77", L"#CC6677", L"#6699CC", L"#882255", L"#44AA99",
    };
    std::vector<quor::Rgba8> colours;
    colours.reserve(std::size(texts));
    for (const wchar_t* text : texts) {
        quor::Rgba8 value = quor::opaqueBlack;
        if (!quor::gui::wx::readPlainColour(quor::String(text), value))
            value = quor::opaqueBlack;
        colours.push_back(value);
    }
    return colours;
}

std::vector<quor::Rgba8> buildLight()
{
    static const uint32_t rgb[] = {
        0x3366CC, 0x999933, 0x99CCFF, 0x666699, 0xCC9933, 0x006666, 0x3399FF, 0x993300, 0xCCCC99, 0x666666,
        0xFFCC66, 0x6699CC, 0x663366, 0x9999CC, 0xCCCCCC, 0x669999, 0xCCCC66, 0xCC6600, 0x9999FF, 0x0066CC,
        0x99CCCC, 0x999999, 0xFFCC00, 0x009999, 0x99CC33, 0xFF9900, 0x999966, 0x66CCCC, 0x339966, 0xCCCC33,
    };
    std::vector<quor::Rgba8> colours;
    colours.reserve(std::size(rgb));
    for (uint32_t value : rgb)
        colours.emplace_back(static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                             static_cast<unsigned char>(value), 255);
    return colours;
}

} // namespace

const std::vector<quor::Rgba8>& defaultPaletteColoursDark()
{
    static const std::vector<quor::Rgba8> s_colours = buildDark();
    return s_colours;
}

const std::vector<quor::Rgba8>& defaultPaletteColoursLight()
{
    static const std::vector<quor::Rgba8> s_colours = buildLight();
    return s_colours;
}

} // namespace zel
