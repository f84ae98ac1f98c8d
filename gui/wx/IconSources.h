// Icon sources that hold their picture: ready bitmaps per scale, icon files, the program's PNG pictures, named
// wrappers, text drawn as an icon and fixed bitmaps. Vector drawings are in SvgImage.h.
#pragma once

#include "gui/wx/IconSource.h"
#include "units/colour/SmartColour.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>

class wxImage;

namespace quor::gui::wx {

class PngResources;

// Bitmaps ready for a few percents; other percents are resampled from the largest one (one result cached).
class IconSourceBitmaps : public IconSource {
public:
    IconSourceBitmaps() = default;

    // Sets the bitmap of the percent (replacing one of the same percent) and clears the cache.
    void add(int percent, const wxBitmap& bitmap);
    std::size_t entryCount() const { return m_entries.size(); }

    wxBitmap scaled(int percent) const override;
    // Throws: these sources are not fitted into sizes.
    wxBitmap scaledInside(const wxSize& size) const override;
    // The largest percent held, at least 100.
    int maxScalePercent() const override;
    // Same number of entries and the same pixels at the same percents.
    bool equals(const IconSource& other) const override;

protected:
    struct Entry {
        int percent;
        wxBitmap bitmap;
    };
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    const std::string& contentKey() const;

    std::vector<Entry> m_entries;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
    mutable std::string m_key;
};

// An icon file (.ico) with its several image sizes; the file's bytes stay with the source.
class IconSourceIco final : public IconSourceBitmaps {
public:
    // Reads every image of the data; the smallest width is 100 % when baseSize is negative. Throws
    // quor::Exception for data that is no readable icon file.
    IconSourceIco(std::vector<unsigned char> fileBytes, int baseSize);
    // The same from ready bitmaps, without file bytes.
    IconSourceIco(const std::vector<wxBitmap>& bitmaps, int baseSize);
    // The source over the data, or empty (with a log line) when the data is no readable icon file.
    static std::shared_ptr<IconSourceIco> create(std::vector<unsigned char> fileBytes, int baseSize = -1);

    int baseSize() const { return m_baseSize; }
    const std::vector<unsigned char>& fileBytes() const { return m_fileBytes; }

    // Same base size and the same file bytes.
    bool equals(const IconSource& other) const override;

private:
    void addSorted(std::vector<wxBitmap> images, int baseSize);

    std::vector<unsigned char> m_fileBytes;
    int m_baseSize = 16;
};

// One of the program's PNG pictures, looked up by name in the application's collection at the scale asked for.
class IconSourcePngResource final : public IconSource {
public:
    IconSourcePngResource(String resourceName, const PngResources* collection);

    // Decoded from the stored picture nearest above the percent (or the largest), resampled when it differs; the
    // null bitmap when the picture cannot be decoded. Throws std::runtime_error without a collection.
    wxBitmap scaled(int percent) const override;
    String name() const override { return m_resourceName; }
    wxBitmap scaledInside(const wxSize& size) const override;
    int maxScalePercent() const override;
    bool equals(const IconSource& other) const override;

private:
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
    String m_resourceName;
    const PngResources* m_collection;
    mutable bool m_reportedDamage = false;
};

// A named wrapper, so that built-in icons are written to archives by name.
class IconSourceResource final : public IconSource {
public:
    IconSourceResource(std::shared_ptr<IconSource> inner, String name);

    wxBitmap scaled(int percent) const override { return m_inner->scaled(percent); }
    String name() const override { return m_name; }
    wxBitmap scaledInside(const wxSize& size) const override { return m_inner->scaledInside(size); }
    int maxScalePercent() const override { return m_inner->maxScalePercent(); }
    bool equals(const IconSource& other) const override;

    const std::shared_ptr<IconSource>& inner() const { return m_inner; }

private:
    std::shared_ptr<IconSource> m_inner;
    String m_name;
};

// A short text (an operator, a letter) in the window text colour on a transparent background.
class IconSourceText final : public IconSource {
public:
    // fontHeight is the character height at 100 %; 0 means half the icon height.
    IconSourceText(String text, const wxSize& size, int fontHeight);

    wxBitmap scaled(int percent) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    bool equals(const IconSource& other) const override;

private:
    wxSize m_size;
    String m_text;
    int m_fontHeight;
    mutable wxBitmap m_cachedBitmap;
    mutable int m_cachedPercent = 0;
    SmartColour m_textColour;
    SmartColour m_backgroundColour;
};

// One bitmap of a fixed size that does not scale.
class IconSourceFixed final : public IconSource {
public:
    explicit IconSourceFixed(const wxBitmap& bitmap) : m_bitmap(bitmap) {}

    wxBitmap scaled(int) const override { return m_bitmap; }
    wxBitmap scaledInside(const wxSize&) const override { return m_bitmap; }
    bool equals(const IconSource& other) const override;

private:
    wxBitmap m_bitmap;
    mutable std::string m_key;
};

// Decodes PNG bytes into an image with an alpha channel; false (and no image) for anything else, including
// pictures too large for an icon.
bool LoadPngImage(const unsigned char* data, std::size_t size, wxImage& image);
// The same into a 32-bit bitmap.
bool LoadPngBitmap(const unsigned char* data, std::size_t size, wxBitmap& bitmap);
// Every image of icon-file data, in file order, through the toolkit's icon reader; entries of size 0 are skipped.
// Throws quor::Exception ("File is not a recognised ICO format", "Could not load Icon entry %0").
std::vector<wxBitmap> ReadIcoImages(const unsigned char* data, std::size_t size);

} // namespace quor::gui::wx
