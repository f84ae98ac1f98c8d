#pragma once

#include <cstdint>
#include <vector>

#include "units/colour/ColourRgba.h"

namespace zel {

class Palette;

// The channel restrictions a generated colour can be put under.
struct ColourRestrictions {
    enum Mode : uint32_t {
        All = 0,
        RedEqualsGreen = 1,
        GreenEqualsBlue = 2,
        RedEqualsBlue = 3,
        Grayscale = 4,
    };

    // The colour with its byte channels restricted by mode (alpha unchanged). Grayscale leaves green out of the
    // mean on purpose: it keeps the colours of palettes generated earlier.
    static quor::Rgba8 apply(Mode mode, const quor::Rgba8& colour);
};

// One range of the generator: values from minimum up to (not including) maximum, visited in steps of step.
struct PaletteVariance {
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    uint32_t step = 0;
    // Non-zero: the values of this range are used in order, not shuffled.
    uint32_t sequential = 0;

    // v brought into [minimum, maximum) by unsigned wrap-around; minimum when both ends are equal. Throws
    // std::domain_error "Invalid variance range" when maximum is below minimum.
    uint32_t wrap(uint32_t value) const;
};

// Everything a generation run depends on; the same settings always give the same palette.
struct PaletteGeneratorSettings {
    uint32_t seed = 0;
    PaletteVariance brightness{80, 210, 19, 0};
    // Degrees.
    PaletteVariance hue{0, 360, 36, 0};
    ColourRestrictions::Mode mode = ColourRestrictions::All;
    // The graph background the brightness runs away from.
    quor::Rgba8 background = quor::opaqueBlack;
    uint32_t tolerance = 32;
};

// The integer noise function behind seeds and shuffles: a value from 0 to 2147483647.
int32_t paletteNoise(int32_t k);
// A new seed from 0 to 99999, derived from the current time.
uint32_t newPaletteSeed();
// Fully general HSV to RGB: hue in degrees, saturation and value from 0 to 1; any sector beyond the sixth takes the
// sixth one's form. Alpha 255.
quor::Rgba8 hsvToRgb(float hue, float saturation, float value);
// The luma used throughout the generator: (299 R + 587 G + 114 B) / 1000.
uint32_t paletteLuma(const quor::Rgba8& colour);
// The colour lightened or darkened in at most 16 steps towards the luma target.
quor::Rgba8 fitPaletteBrightness(quor::Rgba8 colour, uint32_t target);

// One generation run: fills every cell of a palette with colours computed from the settings. Made fresh per run.
class PaletteGenerator {
public:
    explicit PaletteGenerator(const PaletteGeneratorSettings& settings);

    // Sets every shown cell of the palette to a fixed generated colour, layer by layer. Throws std::domain_error
    // "Invalid background brightness tolerance value" (palette untouched) when the background band is empty, and
    // "Invalid variance range" from a range whose maximum is below its minimum (cells already set stay).
    void generate(Palette& palette);

    const PaletteGeneratorSettings& settings() const { return m_settings; }
    // The target brightness and hue lists of the run so far (all layers prepared, as last shuffled).
    const std::vector<uint32_t>& brightnessList() const { return m_brightnessList; }
    const std::vector<uint32_t>& hueList() const { return m_hueList; }

private:
    void computeBand();
    void prepareLayer(uint64_t layer, uint64_t channelCount);
    uint32_t stepBrightness(uint32_t value) const;
    void shuffle(std::vector<uint32_t>& list);
    int32_t nextNoise();
    quor::Rgba8 nextColour();

    PaletteGeneratorSettings m_settings;
    uint32_t m_bandLow = 0;
    uint32_t m_bandHigh = 0;
    uint32_t m_reference = 0;
    uint32_t m_hue = 0;
    uint32_t m_brightnessRead = 0;
    uint32_t m_hueRead = 0;
    bool m_dark = false;
    std::vector<uint32_t> m_brightnessList;
    std::vector<uint32_t> m_hueList;
    int32_t m_counter = 0;
};

} // namespace zel
