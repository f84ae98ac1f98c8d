// The appearance operations of Layers: colours, colour modes and factors per position, their persistence in
// "details_new" and keeping the icons of each position current.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/archive/Archive.h"
#include "units/colour/ColourGroup.h"
#include "units/palette/Palette.h"
#include "views/layers/Layers.h"

namespace zel {

using quor::Rgba8;
using quor::gui::wx::SmartColour;

namespace {

// The fallback colours of positions 8 and above; entry 0 matches no named colour.
constexpr std::array<std::array<unsigned char, 3>, 28> kLayerFallbackRgb = {{
    {127, 127, 127}, {128, 0, 0},    {25, 25, 112},   {34, 139, 34},   {0, 128, 128},   {178, 34, 34},
    {255, 105, 180}, {165, 42, 42},  {222, 184, 135}, {95, 158, 160},  {100, 149, 237}, {220, 20, 60},
    {184, 134, 11},  {0, 139, 139},  {85, 107, 47},   {143, 188, 139}, {0, 206, 209},   {30, 144, 255},
    {105, 105, 105}, {218, 165, 32}, {199, 21, 133},  {205, 92, 92},   {50, 205, 50},   {107, 142, 35},
    {255, 69, 0},    {139, 69, 19},  {188, 143, 143}, {216, 191, 216},
}};

struct LayerHsv {
    double h = 0; // degrees
    double s = 0;
    double v = 0;
};

LayerHsv layerRgbToHsv(const Rgba8& c)
{
    const double r = c.red / 255.0;
    const double g = c.green / 255.0;
    const double b = c.blue / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double delta = high - low;
    LayerHsv hsv;
    hsv.v = high;
    hsv.s = high > 0 ? delta / high : 0;
    if (delta > 0) {
        if (high == r)
            hsv.h = 60 * std::fmod((g - b) / delta, 6.0);
        else if (high == g)
            hsv.h = 60 * ((b - r) / delta + 2);
        else
            hsv.h = 60 * ((r - g) / delta + 4);
        if (hsv.h < 0)
            hsv.h += 360;
    }
    return hsv;
}

Rgba8 layerHsvToRgb(const LayerHsv& hsv, unsigned char alpha)
{
    const double c = hsv.v * hsv.s;
    const double hp = hsv.h / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const double m = hsv.v - c;
    const auto channel = [m](double value) {
        return static_cast<unsigned char>(std::clamp(std::lround((value + m) * 255.0), 0L, 255L));
    };
    return Rgba8{channel(r), channel(g), channel(b), alpha};
}

} // namespace

Rgba8 fallbackLayerColour(size_t position)
{
    const auto& rgb = kLayerFallbackRgb[(position + kLayerFallbackRgb.size() - 1) % kLayerFallbackRgb.size()];
    return Rgba8{rgb[0], rgb[1], rgb[2], 255};
}

Rgba8 adjustLayerColour(const LayerAppearance& appearance, Rgba8 colour)
{
    if (appearance.saturation != 1 || appearance.value != 1 || appearance.hueOffset != 0) {
        LayerHsv hsv = layerRgbToHsv(colour);
        hsv.s = std::clamp(hsv.s * appearance.saturation, 0.0, 1.0);
        hsv.v = std::clamp(hsv.v * appearance.value, 0.0, 1.0);
        const float hue = static_cast<float>(hsv.h) + static_cast<float>(appearance.hueOffset);
        hsv.h = hue - std::floor(hue / 360.0f) * 360.0f;
        if (hsv.h >= 360)
            hsv.h = 0;
        colour = layerHsvToRgb(hsv, colour.alpha);
    }
    if (appearance.opacity != 1)
        colour.alpha = static_cast<unsigned char>(std::clamp(colour.alpha * appearance.opacity, 0.0, 255.0));
    return colour;
}

// ---------------------------------------------------------------------------------------------------------------
// Entries

LayerAppearance& Layers::entry(size_t position)
{
    if (position >= m_appearances.size())
        m_appearances.resize(position + 1);
    return m_appearances[position];
}

const LayerAppearance* Layers::entryIfAny(size_t position) const
{
    return position < m_appearances.size() ? &m_appearances[position] : nullptr;
}

void Layers::ensureDefaultColour(size_t position)
{
    LayerAppearance& appearance = entry(position);
    if (appearance.colour)
        return;
    auto colour = std::make_shared<SmartColour>(
        SmartColour::fromPreferenceName(quor::String(L"LayerDefault%0").arg(static_cast<int64_t>(position)).str()));
    if (colour->source() == SmartColour::invalidSource() || !colour->source()) {
        // No preference colour for this position: the named colour of the fallback table, none for the gap.
        quor::gui::wx::IColourSource* named = quor::gui::wx::namedColourSourceFor(fallbackLayerColour(position));
        colour = std::make_shared<SmartColour>(named == SmartColour::invalidSource() ? nullptr : named);
        if (named == SmartColour::invalidSource())
            colour = std::make_shared<SmartColour>();
    }
    colour->makeDefault();
    appearance.colour = std::move(colour);
}

void Layers::resetAppearanceDefaults(size_t position)
{
    LayerAppearance& appearance = entry(position);
    if (appearance.colour && appearance.observed)
        appearance.colour->removeObserver(this);
    appearance = LayerAppearance();
    ensureDefaultColour(position);
    appearance.colourMode = position == 0 ? LayerColourMode::Palette : LayerColourMode::Fixed;
}

LayerAppearance& Layers::appearance(size_t position)
{
    ensureDefaultColour(position);
    return entry(position);
}

SmartColour& Layers::layerColour(size_t position)
{
    ensureDefaultColour(position);
    return *entry(position).colour;
}

void Layers::raiseConfigChanged()
{
    m_handlers.deliver(events::LayerConfigChanged{});
}

void Layers::setLayerColour(size_t position, quor::gui::wx::SmartColourBase* source)
{
    ensureDefaultColour(position);
    LayerAppearance& appearance = entry(position);
    SmartColour& colour = *appearance.colour;
    if (!source || colour.source() == source || source == &colour)
        return;
    if (appearance.observed)
        colour.removeObserver(this);
    colour.setSource(source);
    colour.addObserver(this);
    appearance.observed = true;
    iconEntry(position);
    raiseConfigChanged();
}

template <class T> void Layers::setField(size_t position, T LayerAppearance::*field, T value)
{
    LayerAppearance& appearance = entry(position);
    if (appearance.*field == value)
        return;
    appearance.*field = value;
    raiseConfigChanged();
}

void Layers::setOpacity(size_t position, double value)
{
    setField(position, &LayerAppearance::opacity, value);
}

void Layers::setSaturation(size_t position, double value)
{
    setField(position, &LayerAppearance::saturation, value);
}

void Layers::setValue(size_t position, double value)
{
    setField(position, &LayerAppearance::value, value);
}

void Layers::setHueOffset(size_t position, double value)
{
    setField(position, &LayerAppearance::hueOffset, value);
}

void Layers::setLineWidth(size_t position, double value)
{
    setField(position, &LayerAppearance::lineWidth, value);
}

void Layers::setColourMode(size_t position, LayerColourMode mode)
{
    setField(position, &LayerAppearance::colourMode, mode);
}

double Layers::opacity(size_t position) const
{
    const LayerAppearance* e = entryIfAny(position);
    return e ? e->opacity : 1;
}

double Layers::saturation(size_t position) const
{
    const LayerAppearance* e = entryIfAny(position);
    return e ? e->saturation : 1;
}

double Layers::value(size_t position) const
{
    const LayerAppearance* e = entryIfAny(position);
    return e ? e->value : 1;
}

double Layers::hueOffset(size_t position) const
{
    const LayerAppearance* e = entryIfAny(position);
    return e ? e->hueOffset : 0;
}

double Layers::lineWidth(size_t position) const
{
    const LayerAppearance* e = entryIfAny(position);
    return e ? e->lineWidth : 1;
}

LayerColourMode Layers::colourMode(size_t position) const
{
    const LayerAppearance* e = entryIfAny(position);
    return e ? e->colourMode : LayerColourMode::Fixed;
}

// ---------------------------------------------------------------------------------------------------------------
// Colours of traces

Rgba8 Layers::colourValue(size_t channel, size_t position, Palette* palette)
{
    ensureDefaultColour(position);
    const LayerAppearance& appearance = entry(position);
    Rgba8 base{0, 0, 0, 255};
    switch (appearance.colourMode) {
    case LayerColourMode::Fixed:
        if (appearance.colour)
            base = appearance.colour->value();
        break;
    case LayerColourMode::Palette:
        if (palette)
            base = palette->colourValue(channel, position);
        break;
    case LayerColourMode::MainLayer:
        if (palette)
            base = palette->colourValue(channel, 0);
        break;
    }
    return adjustLayerColour(entry(position), base);
}

SmartColour Layers::smartColour(size_t channel, Palette* palette)
{
    // The position is the channel's own position 0 appearance when asked without one.
    const size_t position = 0;
    const LayerAppearance& appearance = entry(position);
    SmartColour result;
    if (appearance.colourMode == LayerColourMode::Fixed) {
        if (appearance.colour)
            result.assign(*appearance.colour);
    } else if (palette) {
        result.assign(palette->colour(channel, 0));
    }
    const Rgba8 adjusted = adjustLayerColour(appearance, result.value());
    if (!(adjusted == result.value()))
        result.setValue(adjusted);
    return result;
}

Rgba8 Layers::traceColour(Rgba8 given, size_t channel, size_t position, Palette* palette)
{
    if (position == 0)
        return given;
    const LayerAppearance& appearance = entry(position);
    if (appearance.colourMode == LayerColourMode::MainLayer)
        return adjustLayerColour(appearance, given);
    return colourValue(channel, position, palette);
}

// ---------------------------------------------------------------------------------------------------------------
// Icons

const LayerIconEntry& Layers::iconEntry(size_t position)
{
    if (position >= m_icons.size())
        m_icons.resize(position + 1);
    for (size_t q = 0; q < m_icons.size(); ++q) {
        LayerIconEntry& icons = m_icons[q];
        const Rgba8 current = layerColour(q).value();
        if (!icons.numbered.isEmpty() && icons.drawnWith == current)
            continue;
        icons.numbered = quor::gui::wx::Icon(makeLayerIconSource(q, current, true));
        icons.swatch = quor::gui::wx::Icon(makeLayerIconSource(q, current, false));
        icons.drawnWith = current;
    }
    return m_icons[position];
}

quor::gui::wx::Icon Layers::layerIcon(const Layer* layer)
{
    const int32_t position = indexOf(layer);
    return position < 0 ? quor::gui::wx::Icon() : iconEntry(static_cast<size_t>(position)).numbered;
}

quor::gui::wx::Icon Layers::layerSwatch(const Layer* layer)
{
    const int32_t position = indexOf(layer);
    return position < 0 ? quor::gui::wx::Icon() : iconEntry(static_cast<size_t>(position)).swatch;
}

void Layers::releaseColours()
{
    for (LayerAppearance& appearance : m_appearances) {
        if (appearance.colour && appearance.observed)
            appearance.colour->removeObserver(this);
        appearance.observed = false;
        appearance.colour.reset();
    }
}

void Layers::colourChanged(quor::gui::wx::IColourSource* changed)
{
    bool any = false;
    for (size_t position = 0; position < m_appearances.size(); ++position) {
        if (m_appearances[position].colour.get() == changed) {
            iconEntry(position);
            any = true;
        }
    }
    if (any)
        raiseConfigChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// "details_new"

void Layers::serializeDetails(quor::Archive& archive)
{
    quor::ArchiveElementScope details(archive);
    if (!details.begin(L"details_new"))
        return;
    const auto writeFactor = [&archive](const wchar_t* name, double value, double byDefault) {
        if (value == byDefault)
            return;
        quor::ArchiveAttributeScope scope(archive, name);
        archive.transfer(value);
    };
    if (archive.isSaving()) {
        quor::ArchiveChildScope children(archive, L"layer");
        for (size_t position = 0; position < m_appearances.size(); ++position) {
            const LayerAppearance& appearance = m_appearances[position];
            children.next();
            unsigned int index = static_cast<unsigned int>(position);
            {
                quor::ArchiveAttributeScope scope(archive, L"index");
                archive.transfer(index);
            }
            writeFactor(L"alpha", appearance.opacity, 1);
            writeFactor(L"saturation", appearance.saturation, 1);
            writeFactor(L"hsv_value", appearance.value, 1);
            writeFactor(L"hue_offset", appearance.hueOffset, 0);
            writeFactor(L"line_width", appearance.lineWidth, 1);
            const LayerColourMode byDefault = position == 0 ? LayerColourMode::Palette : LayerColourMode::Fixed;
            if (appearance.colourMode != byDefault) {
                int mode = static_cast<int>(appearance.colourMode);
                quor::ArchiveAttributeScope scope(archive, L"colour_mode");
                archive.transfer(mode);
            }
            if (appearance.colour && !appearance.colour->isDefault())
                archive.serializeElement(L"colour", *appearance.colour);
        }
        return;
    }

    releaseColours();
    quor::ArchiveChildScope children(archive, L"layer");
    while (children.next()) {
        unsigned int index = 0;
        {
            quor::ArchiveAttributeScope scope(archive, L"index");
            if (scope.isOpen())
                archive.transfer(index);
        }
        // A damaged index must not grow the table without bound.
        if (index > 4096)
            continue;
        resetAppearanceDefaults(index);
        LayerAppearance& appearance = entry(index);
        const auto readFactor = [&archive](const wchar_t* name, double& value) {
            quor::ArchiveAttributeScope scope(archive, name);
            if (scope.isOpen())
                archive.transfer(value);
        };
        readFactor(L"alpha", appearance.opacity);
        readFactor(L"saturation", appearance.saturation);
        readFactor(L"hsv_value", appearance.value);
        readFactor(L"hue_offset", appearance.hueOffset);
        readFactor(L"line_width", appearance.lineWidth);
        {
            quor::ArchiveAttributeScope scope(archive, L"colour_mode");
            if (scope.isOpen()) {
                int mode = 0;
                archive.transfer(mode);
                if (mode >= 0 && mode <= 2)
                    appearance.colourMode = static_cast<LayerColourMode>(mode);
            }
        }
        SmartColour read(*appearance.colour);
        if (archive.serializeElement(L"colour", read) && !(read == *appearance.colour)) {
            appearance.colour->assign(read);
            appearance.colour->addObserver(this);
            appearance.observed = true;
        }
    }
}

} // namespace zel
