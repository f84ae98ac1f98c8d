#include "units/palette/PaletteGenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "core/text/DateTime.h"
#include "units/colour/SmartColour.h"
#include "units/palette/Palette.h"

namespace zel {

namespace {

constexpr uint32_t kNoiseMaximum = 2147483647u;
// Brightness fitting gives up after this many adjustments: lightening by the luma difference approaches the target
// from below and may stop one short of it.
constexpr int kMaxBrightnessAdjustments = 16;
// How often a channel slot's brightness is stepped while the reference lies in the background's band.
constexpr int kBrightnessTries = 10;

unsigned char toByte(double value)
{
    return static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
}

} // namespace

quor::Rgba8 ColourRestrictions::apply(Mode mode, const quor::Rgba8& colour)
{
    const unsigned r = colour.red;
    const unsigned g = colour.green;
    const unsigned b = colour.blue;
    quor::Rgba8 result = colour;
    switch (mode) {
    case All:
        break;
    case RedEqualsGreen:
        result.red = result.green = static_cast<unsigned char>((r + g) >> 1);
        break;
    case GreenEqualsBlue:
        result.green = result.blue = static_cast<unsigned char>((g + b) >> 1);
        break;
    case RedEqualsBlue:
        result.red = result.blue = static_cast<unsigned char>((r + b) >> 1);
        break;
    case Grayscale:
        result.red = result.green = result.blue = static_cast<unsigned char>((((r + b) >> 1) + b) >> 1);
        break;
    }
    return result;
}

uint32_t PaletteVariance::wrap(uint32_t value) const
{
    if (maximum < minimum)
        throw std::domain_error("Invalid variance range");
    if (maximum == minimum)
        return minimum;
    // Unsigned on purpose: a value just below the minimum wraps to a large difference, not to the top of the range.
    return minimum + (value - minimum) % (maximum - minimum);
}

int32_t paletteNoise(int32_t k)
{
    uint32_t n = 57u * static_cast<uint32_t>(k);
    n ^= n << 13;
    return static_cast<int32_t>((n * (n * n * 15731u + 789221u) + 1376312589u) & kNoiseMaximum);
}

uint32_t newPaletteSeed()
{
    const auto ticks = static_cast<int32_t>(static_cast<uint32_t>(quor::nowFileTimeUtc()));
    return static_cast<uint32_t>(paletteNoise(paletteNoise(ticks))) % 100000u;
}

quor::Rgba8 hsvToRgb(float hue, float saturation, float value)
{
    // Single precision throughout, like the conversion's callers expect: the truncation of a float product.
    auto channel = [](float x) { return toByte(static_cast<float>(x * 255.0f)); };
    if (saturation == 0.0f) {
        const unsigned char v = channel(value);
        return quor::Rgba8(v, v, v, 255);
    }
    const float sectorValue = std::floor(hue / 60.0f);
    const float f = hue / 60.0f - sectorValue;
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - f * saturation);
    const float t = value * (1.0f - (1.0f - f) * saturation);
    const float sector = sectorValue;
    float r, g, b;
    if (sector == 0) {
        r = value, g = t, b = p;
    } else if (sector == 1) {
        r = q, g = value, b = p;
    } else if (sector == 2) {
        r = p, g = value, b = t;
    } else if (sector == 3) {
        r = p, g = q, b = value;
    } else if (sector == 4) {
        r = t, g = p, b = value;
    } else {
        r = value, g = p, b = q;
    }
    return quor::Rgba8(channel(r), channel(g), channel(b), 255);
}

uint32_t paletteLuma(const quor::Rgba8& colour)
{
    return (299u * colour.red + 587u * colour.green + 114u * colour.blue) / 1000u;
}

quor::Rgba8 fitPaletteBrightness(quor::Rgba8 colour, uint32_t target)
{
    for (int i = 0; i < kMaxBrightnessAdjustments; ++i) {
        const uint32_t luma = paletteLuma(colour);
        if (luma == target)
            break;
        if (luma < target) {
            // Every channel, alpha too, moves towards 255 by d/256 of its distance; a target above 255 saturates.
            const double d = static_cast<double>(target - luma);
            auto lighten = [d](unsigned char x) { return toByte(std::trunc(x + (255.0 - x) * d / 256.0)); };
            colour =
                quor::Rgba8(lighten(colour.red), lighten(colour.green), lighten(colour.blue), lighten(colour.alpha));
        } else {
            const double d = static_cast<double>(luma - target);
            auto darken = [d](unsigned char x) { return toByte(std::trunc(x - x * d / 256.0)); };
            const unsigned char a = colour.alpha;
            colour = quor::Rgba8(darken(colour.red), darken(colour.green), darken(colour.blue),
                                 toByte(std::trunc(a + (255.0 - a) * d / 256.0)));
        }
    }
    return colour;
}

PaletteGenerator::PaletteGenerator(const PaletteGeneratorSettings& settings) : m_settings(settings)
{
}

void PaletteGenerator::generate(Palette& palette)
{
    computeBand();
    const uint64_t layers = palette.layerCount();
    const uint64_t channels = palette.channelCount();
    for (uint64_t l = 0; l < layers; ++l) {
        prepareLayer(l, channels);
        for (uint64_t c = 0; c < channels; ++c)
            palette.setColour(c, l, quor::gui::wx::SmartColour(nextColour()));
    }
}

void PaletteGenerator::computeBand()
{
    const uint32_t luma = paletteLuma(m_settings.background);
    const uint32_t tolerance = m_settings.tolerance;
    const uint32_t bandLow = tolerance < luma ? luma - tolerance : 0;
    // Computed wide so that a huge tolerance cannot wrap the upper end below the lower one.
    const uint32_t bandHigh = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{luma} + tolerance, 255u));
    if (bandHigh <= bandLow)
        throw std::domain_error("Invalid background brightness tolerance value");
    m_bandLow = bandLow;
    m_bandHigh = bandHigh;
}

int32_t PaletteGenerator::nextNoise()
{
    const int32_t noise = paletteNoise(m_counter);
    m_counter = static_cast<int32_t>(static_cast<uint32_t>(m_counter) + 1u);
    return noise;
}

uint32_t PaletteGenerator::stepBrightness(uint32_t value) const
{
    const PaletteVariance& range = m_settings.brightness;
    // Brightness runs away from the background: down on a dark one, up on a light one.
    return range.wrap(m_dark ? value - range.step : value + range.step);
}

void PaletteGenerator::prepareLayer(uint64_t layer, uint64_t channelCount)
{
    const int32_t layerSeed = static_cast<int32_t>(m_settings.seed + static_cast<uint32_t>(layer) * 1000u);
    m_counter = paletteNoise(layerSeed);

    const quor::Rgba8& bg = m_settings.background;
    m_dark = 299u * bg.red + 587u * bg.green + 114u * bg.blue < 127000u;
    m_reference = m_dark ? m_settings.brightness.maximum : m_settings.brightness.minimum;
    uint32_t v = m_reference;

    auto h = static_cast<uint32_t>(static_cast<double>(nextNoise()) * 360.0 / 2147483647.0);

    m_brightnessList.reserve(m_brightnessList.size() + channelCount);
    m_hueList.reserve(m_hueList.size() + channelCount);
    for (uint64_t c = 0; c < channelCount; ++c) {
        // The band test looks at the reference, not at v: with a reference outside the band every channel slot
        // advances v by exactly one step.
        for (int tries = kBrightnessTries;;) {
            v = stepBrightness(v);
            if (--tries == 0)
                break;
            if (m_bandLow <= m_reference && m_reference <= m_bandHigh) {
                m_reference = m_settings.brightness.maximum;
                v = stepBrightness(v);
            }
            if (m_reference < m_bandLow || m_reference > m_bandHigh)
                break;
        }
        h = m_settings.hue.wrap(h + m_settings.hue.step);
        m_brightnessList.push_back(v);
        m_hueList.push_back(h);
    }

    // Both shuffles start from the same counter, so shuffled lists of equal length get the same permutation.
    m_counter = paletteNoise(layerSeed);
    if (!m_settings.brightness.sequential)
        shuffle(m_brightnessList);
    m_counter = paletteNoise(layerSeed);
    if (!m_settings.hue.sequential)
        shuffle(m_hueList);
    m_brightnessRead = 0;
    m_hueRead = 0;
}

void PaletteGenerator::shuffle(std::vector<uint32_t>& list)
{
    for (size_t i = 1; i < list.size(); ++i) {
        const auto m = static_cast<uint32_t>(i + 1);
        uint32_t w;
        // Draws from the top partial block of the noise range are rejected so that every r is equally likely.
        do {
            w = static_cast<uint32_t>(nextNoise());
        } while (!(w / m < kNoiseMaximum / m || kNoiseMaximum % m == static_cast<uint32_t>(i)));
        const uint32_t r = w % m;
        if (r != i)
            std::swap(list[i], list[r]);
    }
}

quor::Rgba8 PaletteGenerator::nextColour()
{
    if (m_hueList.empty() || m_brightnessList.empty())
        return quor::opaqueBlack;
    m_hue = m_hueList[m_hueRead];
    m_hueRead = static_cast<uint32_t>((uint64_t{m_hueRead} + 1) % m_hueList.size());
    m_reference = m_brightnessList[m_brightnessRead];
    m_brightnessRead = static_cast<uint32_t>((uint64_t{m_brightnessRead} + 1) % m_brightnessList.size());

    quor::Rgba8 colour = hsvToRgb(static_cast<float>(m_hue), 1.0f, 1.0f);
    colour = ColourRestrictions::apply(m_settings.mode, colour);
    return fitPaletteBrightness(colour, m_reference);
}

} // namespace zel
