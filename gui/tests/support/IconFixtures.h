// Test helpers for icons: pictures built in code (solid bitmaps, PNG bytes, icon files with PNG and bitmap
// entries) and pixel reads that include alpha.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

namespace quor::test {

// An image of one colour; with alpha when the colour is not opaque or alpha is asked for.
inline wxImage solidImage(int width, int height, const wxColour& colour, bool withAlpha = true)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    if (withAlpha) {
        image.InitAlpha();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetAlpha(x, y, colour.Alpha());
    }
    return image;
}

inline wxBitmap solidBitmap(int width, int height, const wxColour& colour, bool withAlpha = true)
{
    return wxBitmap(solidImage(width, height, colour, withAlpha));
}

// The colour and alpha of one pixel.
inline wxColour pixelWithAlpha(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                    image.HasAlpha() ? image.GetAlpha(x, y) : 255);
}

inline std::vector<unsigned char> pngBytes(const wxImage& image)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// One entry of an icon file: a PNG picture or a 32-bit bitmap with its transparency mask.
struct IcoEntry {
    int size;
    wxColour colour;
    bool png;
};

namespace detail {
inline void put16(std::vector<unsigned char>& bytes, unsigned value)
{
    bytes.push_back(static_cast<unsigned char>(value));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}
inline void put32(std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
} // namespace detail

// The bytes of an icon file with the entries in the order given.
inline std::vector<unsigned char> icoBytes(const std::vector<IcoEntry>& entries)
{
    std::vector<std::vector<unsigned char>> pictures;
    for (const IcoEntry& entry : entries) {
        if (entry.png) {
            pictures.push_back(pngBytes(solidImage(entry.size, entry.size, entry.colour)));
            continue;
        }
        std::vector<unsigned char> bmp;
        const int n = entry.size;
        const int maskRow = ((n + 31) / 32) * 4;
        detail::put32(bmp, 40);
        detail::put32(bmp, uint32_t(n));
        detail::put32(bmp, uint32_t(2 * n)); // colour image and mask
        detail::put16(bmp, 1);
        detail::put16(bmp, 32);
        detail::put32(bmp, 0);
        detail::put32(bmp, uint32_t(n * n * 4 + n * maskRow));
        for (int i = 0; i < 4; ++i)
            detail::put32(bmp, 0);
        for (int i = 0; i < n * n; ++i) {
            bmp.push_back(entry.colour.Blue());
            bmp.push_back(entry.colour.Green());
            bmp.push_back(entry.colour.Red());
            bmp.push_back(entry.colour.Alpha());
        }
        bmp.insert(bmp.end(), std::size_t(n * maskRow), 0);
        pictures.push_back(bmp);
    }
    std::vector<unsigned char> file;
    detail::put16(file, 0);
    detail::put16(file, 1);
    detail::put16(file, unsigned(entries.size()));
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int n = entries[i].size;
        file.push_back(static_cast<unsigned char>(n >= 256 ? 0 : n));
        file.push_back(static_cast<unsigned char>(n >= 256 ? 0 : n));
        file.push_back(0);
        file.push_back(0);
        detail::put16(file, 1);
        detail::put16(file, 32);
        detail::put32(file, uint32_t(pictures[i].size()));
        detail::put32(file, offset);
        offset += uint32_t(pictures[i].size());
    }
    for (const auto& picture : pictures)
        file.insert(file.end(), picture.begin(), picture.end());
    return file;
}

} // namespace quor::test
