#pragma once

namespace quor {

// A colour value: red, green, blue and alpha components in that order; for bytes alpha 255 is opaque.
template <class T> struct ColourRgba {
    T red{};
    T green{};
    T blue{};
    T alpha{};

    constexpr ColourRgba() = default;
    constexpr ColourRgba(T r, T g, T b, T a) : red(r), green(g), blue(b), alpha(a) {}

    friend constexpr bool operator==(const ColourRgba&, const ColourRgba&) = default;
};

// The byte form every colour of the user interface uses.
using Rgba8 = ColourRgba<unsigned char>;

// The starting value of every colour read from a source: a missing source reads as opaque black.
inline constexpr Rgba8 opaqueBlack{0, 0, 0, 255};

} // namespace quor
