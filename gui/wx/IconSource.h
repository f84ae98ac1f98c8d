// Icon sources: providers that draw an icon at any display scale, given as a percent of the 96-DPI size, and keep
// their last result. This header holds the interface, the source over one rescaled bitmap and the shared
// functions; IconSources.h holds the sources that own other pictures, IconVariants.h the derived ones.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxImage;
class wxWindow;

namespace quor::gui::wx {

// The scales for which icons are prepared ahead, in this order.
inline constexpr std::array<int, 6> IconScalePercents = {100, 125, 150, 200, 300, 400};

class IconSource {
public:
    IconSource() = default;
    IconSource(const IconSource&) = delete;
    IconSource& operator=(const IconSource&) = delete;
    virtual ~IconSource();

    // The icon drawn at the percent; asked again for the same percent, the source answers from its cache.
    virtual wxBitmap scaled(int percent) const = 0;
    // The resource name under which the source is written to archives; empty by default.
    virtual String name() const;
    // The icon drawn as large as fits inside the size, keeping its aspect ratio. Some derived sources throw.
    virtual wxBitmap scaledInside(const wxSize& size) const = 0;
    // The largest percent at which the source has native pixels; 100 by default.
    virtual int maxScalePercent() const;
    // Same dynamic type and same content.
    virtual bool equals(const IconSource& other) const = 0;

    // The bitmap for the window's display (the application's top window when null): scaled at the window's icon
    // percent, with the window's content scale factor as the bitmap's scale factor so that the toolkit draws it
    // one bitmap pixel per device pixel.
    wxBitmap bitmap(wxWindow* window) const;

    // Inner sources are equal when they are the same object, or both exist and the first equals the second.
    static bool sameSource(const std::shared_ptr<IconSource>& first, const std::shared_ptr<IconSource>& second);
};

// One bitmap drawn at a base percent, resampled for any other percent (one result cached).
class IconSourceScaled final : public IconSource {
public:
    IconSourceScaled(const wxBitmap& bitmap, int basePercent);
    // Empty for an invalid bitmap; otherwise a source with base percent 100.
    static std::shared_ptr<IconSourceScaled> fromBitmap(const wxBitmap& bitmap);

    wxBitmap scaled(int percent) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override { return m_basePercent; }
    bool equals(const IconSource& other) const override;

private:
    const std::string& contentKey() const;

    wxBitmap m_bitmap;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
    int m_basePercent;
    mutable std::string m_key;
};

// The running SHA-1 of a content key.
class ContentDigest {
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void add(const void* data, std::size_t size);
    void addInt(int32_t value);
    // The 40 hexadecimal digits of the digest.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Resamples the bitmap in place by to ÷ from (high quality) and gives it the scale factor to ÷ 100.
void RescaleBitmap(wxBitmap& bitmap, int from, int to);
// Resamples the image to the size with the toolkit's high quality; every icon resampling goes through here.
void ResampleImage(wxImage& image, int width, int height);
// How many resamplings have run in this process: lets tests and benchmarks show that a repeated request draws
// from a cache.
uint64_t IconResampleCount();
// Adds the bitmap to the digest: its size, its colour bytes, then its alpha bytes when it has alpha.
void HashBitmapPixels(const wxBitmap& bitmap, ContentDigest& digest);
// The content key of the bitmap's pixels alone.
std::string BitmapContentKey(const wxBitmap& bitmap);

} // namespace quor::gui::wx
