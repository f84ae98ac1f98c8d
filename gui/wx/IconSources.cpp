#include "gui/wx/IconSources.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "gui/wx/PngResources.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/settings.h>

namespace quor::gui::wx {

namespace {

// No icon picture is larger; the limit keeps a damaged header from sizing a huge allocation.
constexpr unsigned kLargestPicture = 4096;

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t readBig32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t readLittle32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t readLittle16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

bool isPng(const unsigned char* data, std::size_t size)
{
    return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

// The size the PNG header states, when it is an icon's size: signature, chunk length, "IHDR", width, height.
bool pngHeaderFits(const unsigned char* data, std::size_t size)
{
    if (!isPng(data, size) || size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = readBig32(data + 16);
    const uint32_t height = readBig32(data + 20);
    return width > 0 && height > 0 && width <= kLargestPicture && height <= kLargestPicture;
}

// The headerless bitmap of an icon entry: its header states a plausible size.
bool bitmapHeaderFits(const unsigned char* data, std::size_t size)
{
    if (size < 16)
        return false;
    const auto width = int32_t(readLittle32(data + 4));
    const auto height = int32_t(readLittle32(data + 8));
    // The stored height counts the colour image and the transparency mask: halved, it must leave a row (the
    // toolkit's reader would otherwise make an empty image and write into it).
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    if (width <= 0 || unsigned(width) > kLargestPicture || rows < 2 || rows > 2 * int64_t(kLargestPicture))
        return false;
    // Even at one bit a pixel the entry must hold the picture it states, so the entry's own size bounds what the
    // reader allocates.
    return uint64_t(width) * uint64_t(rows / 2) <= 8 * uint64_t(size);
}

void ensureIcoHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO))
        wxImage::AddHandler(new wxICOHandler);
}

void ensurePngHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Decoding

bool LoadPngImage(const unsigned char* data, std::size_t size, wxImage& image)
{
    image = wxImage();
    if (!data || size == 0 || !pngHeaderFits(data, size))
        return false;
    ensurePngHandler();
    wxMemoryInputStream stream(data, size);
    {
        wxLogNull quiet; // failures are the caller's to report
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) {
            image = wxImage();
            return false;
        }
    }
    // Every decoded picture carries alpha, so that the derived sources can tint it.
    if (!image.HasAlpha())
        image.InitAlpha();
    return true;
}

bool LoadPngBitmap(const unsigned char* data, std::size_t size, wxBitmap& bitmap)
{
    wxImage image;
    if (!LoadPngImage(data, size, image))
        return false;
    bitmap = wxBitmap(image, 32);
    return bitmap.IsOk();
}

std::vector<wxBitmap> ReadIcoImages(const unsigned char* data, std::size_t size)
{
    // The directory is checked here, so that the toolkit's reader only meets entries that lie inside the data
    // and state sizes an icon can have.
    if (!data || size < 6 || readLittle16(data + 2) != 1)
        throw Exception(L"File is not a recognised ICO format");
    const unsigned count = readLittle16(data + 4);
    if (6 + 16 * std::size_t(count) > size)
        throw Exception(L"File is not a recognised ICO format");

    ensureIcoHandler();
    std::vector<wxBitmap> images;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* entry = data + 6 + 16 * std::size_t(i);
        const uint32_t entrySize = readLittle32(entry + 8);
        const uint32_t offset = readLittle32(entry + 12);
        if (entrySize == 0)
            continue;
        const bool inside = offset <= size && entrySize <= size - offset;
        const unsigned char* picture = data + offset;
        const bool plausible = inside && (isPng(picture, entrySize) ? pngHeaderFits(picture, entrySize)
                                                                    : bitmapHeaderFits(picture, entrySize));
        wxImage image;
        if (plausible) {
            wxLogNull quiet;
            wxMemoryInputStream stream(data, size);
            if (!image.LoadFile(stream, wxBITMAP_TYPE_ICO, int(i)))
                image = wxImage();
        }
        if (!image.IsOk())
            throw Exception(String(L"Could not load Icon entry %0").arg(i + 1).str());
        images.emplace_back(image);
    }
    return images;
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceBitmaps

void IconSourceBitmaps::add(int percent, const wxBitmap& bitmap)
{
    m_cachedPercent = 0;
    m_cachedBitmap = wxBitmap();
    m_key.clear();
    for (Entry& entry : m_entries) {
        if (entry.percent == percent) {
            entry.bitmap = bitmap;
            return;
        }
    }
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), percent,
                                     [](int value, const Entry& entry) { return value < entry.percent; });
    m_entries.insert(at, Entry{percent, bitmap});
}

wxBitmap IconSourceBitmaps::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    for (const Entry& entry : m_entries)
        if (entry.percent == percent)
            return entry.bitmap;
    if (m_entries.empty())
        return wxBitmap();
    // From the largest picture: a downscale always starts from the sharpest one.
    const Entry& largest = m_entries.back();
    wxImage image = largest.bitmap.ConvertToImage();
    ResampleImage(image, image.GetWidth() * percent / largest.percent, image.GetHeight() * percent / largest.percent);
    m_cachedBitmap = wxBitmap(image);
    m_cachedPercent = percent;
    return m_cachedBitmap;
}

wxBitmap IconSourceBitmaps::scaledInside(const wxSize&) const
{
    throw Exception(L"IconSourceBitmaps::scaledInside not implemented");
}

int IconSourceBitmaps::maxScalePercent() const
{
    return m_entries.empty() ? 100 : std::max(100, m_entries.back().percent);
}

bool IconSourceBitmaps::equals(const IconSource& other) const
{
    const auto* bitmaps = dynamic_cast<const IconSourceBitmaps*>(&other);
    return bitmaps && bitmaps->m_entries.size() == m_entries.size() && bitmaps->contentKey() == contentKey();
}

const std::string& IconSourceBitmaps::contentKey() const
{
    if (m_key.empty()) {
        ContentDigest digest;
        for (const Entry& entry : m_entries) {
            digest.addInt(entry.percent);
            HashBitmapPixels(entry.bitmap, digest);
        }
        m_key = digest.finish();
    }
    return m_key;
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceIco

IconSourceIco::IconSourceIco(std::vector<unsigned char> fileBytes, int baseSize) : m_fileBytes(std::move(fileBytes))
{
    std::vector<wxBitmap> images = ReadIcoImages(m_fileBytes.data(), m_fileBytes.size());
    addSorted(std::move(images), baseSize);
}

IconSourceIco::IconSourceIco(const std::vector<wxBitmap>& bitmaps, int baseSize)
{
    addSorted(bitmaps, baseSize);
}

std::shared_ptr<IconSourceIco> IconSourceIco::create(std::vector<unsigned char> fileBytes, int baseSize)
{
    try {
        return std::make_shared<IconSourceIco>(std::move(fileBytes), baseSize);
    } catch (const Exception&) {
        // The exception wrote its line into the log when it was made.
        return nullptr;
    }
}

void IconSourceIco::addSorted(std::vector<wxBitmap> images, int baseSize)
{
    if (images.empty())
        return;
    std::sort(images.begin(), images.end(),
              [](const wxBitmap& a, const wxBitmap& b) { return a.GetWidth() < b.GetWidth(); });
    m_baseSize = baseSize < 0 ? images.front().GetWidth() : baseSize;
    if (m_baseSize <= 0)
        m_baseSize = 16;
    for (wxBitmap& image : images) {
        const int percent = image.GetWidth() * 100 / m_baseSize;
        image.SetScaleFactor(percent / 100.0);
        add(percent, image);
    }
}

bool IconSourceIco::equals(const IconSource& other) const
{
    const auto* ico = dynamic_cast<const IconSourceIco*>(&other);
    return ico && ico->m_baseSize == m_baseSize && ico->m_fileBytes == m_fileBytes;
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourcePngResource

IconSourcePngResource::IconSourcePngResource(String resourceName, const PngResources* collection)
    : m_resourceName(std::move(resourceName)), m_collection(collection)
{
}

wxBitmap IconSourcePngResource::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    if (!m_collection)
        throw std::runtime_error("Invalid resource collection");
    wxBitmap result;
    if (const PngResources::Entry* entry = m_collection->find(m_resourceName, percent)) {
        wxImage image;
        if (LoadPngImage(entry->data, entry->size, image)) {
            // Resampled as an image, before the one bitmap is made.
            if (entry->scale != percent && entry->scale > 0)
                ResampleImage(image, image.GetWidth() * percent / entry->scale,
                              image.GetHeight() * percent / entry->scale);
            result = wxBitmap(image, 32);
            result.SetScaleFactor(percent / 100.0);
        } else if (!m_reportedDamage) {
            m_reportedDamage = true;
            if (logging::Logger* logger = logging::globalLogger())
                logger->log(logging::Level::Warning, "Icon: the PNG picture ", m_resourceName, " at ", entry->scale,
                            " % cannot be decoded");
        }
    }
    m_cachedBitmap = result;
    m_cachedPercent = percent;
    return result;
}

wxBitmap IconSourcePngResource::scaledInside(const wxSize& size) const
{
    const wxBitmap largest = scaled(maxScalePercent());
    if (!largest.IsOk())
        return largest;
    wxBitmap fitted = IconSourceScaled(largest, 100).scaledInside(size);
    fitted.SetScaleFactor(1.0);
    return fitted;
}

int IconSourcePngResource::maxScalePercent() const
{
    if (!m_collection)
        return 100;
    const PngResources::Entry* largest = m_collection->find(m_resourceName, INT_MAX);
    return largest ? std::max(100, largest->scale) : 100;
}

bool IconSourcePngResource::equals(const IconSource& other) const
{
    const auto* png = dynamic_cast<const IconSourcePngResource*>(&other);
    return png && png->m_resourceName == m_resourceName && png->m_collection == m_collection;
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceResource

IconSourceResource::IconSourceResource(std::shared_ptr<IconSource> inner, String name)
    : m_inner(std::move(inner)), m_name(std::move(name))
{
}

bool IconSourceResource::equals(const IconSource& other) const
{
    const auto* resource = dynamic_cast<const IconSourceResource*>(&other);
    return resource && resource->m_name == m_name && sameSource(m_inner, resource->m_inner);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceText

IconSourceText::IconSourceText(String text, const wxSize& size, int fontHeight)
    : m_size(size), m_text(std::move(text)), m_fontHeight(fontHeight == 0 ? size.y / 2 : fontHeight),
      m_textColour(wxSYS_COLOUR_BTNTEXT), m_backgroundColour(wxSYS_COLOUR_BTNFACE)
{
}

wxBitmap IconSourceText::scaled(int percent) const
{
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    m_cachedPercent = percent;
    wxBitmap result = scaledInside(wxSize(m_size.x * percent / 100, m_size.y * percent / 100));
    if (result.IsOk())
        result.SetScaleFactor(percent / 100.0);
    m_cachedBitmap = result;
    return result;
}

wxBitmap IconSourceText::scaledInside(const wxSize& size) const
{
    if (size.x <= 0 || size.y <= 0 || m_size.y <= 0)
        return wxBitmap();
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPixelSize(wxSize(0, std::max(1, size.y * m_fontHeight / m_size.y)));
    const wxColour textColour = m_textColour.toWxColour();

    // The text is drawn once on white and once on black: where the two differ, the difference tells how much of
    // the background shows through, which recovers the text's coverage as alpha.
    auto draw = [&](const wxColour& background) {
        wxBitmap canvas(size, 24);
        wxMemoryDC dc(canvas);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(textColour);
        const wxSize extent = dc.GetTextExtent(m_text);
        dc.DrawText(m_text, int((size.x - extent.x) * 0.5), int((size.y - extent.y) * 0.5));
        dc.SelectObject(wxNullBitmap);
        return canvas.ConvertToImage();
    };
    const wxImage onWhite = draw(*wxWHITE);
    const wxImage onBlack = draw(*wxBLACK);

    wxImage result(size.x, size.y);
    result.InitAlpha();
    const unsigned char* white = onWhite.GetData();
    const unsigned char* black = onBlack.GetData();
    unsigned char* colour = result.GetData();
    unsigned char* alpha = result.GetAlpha();
    const std::size_t pixels = std::size_t(size.x) * std::size_t(size.y);
    for (std::size_t i = 0; i < pixels; ++i, white += 3, black += 3, colour += 3) {
        if (white[0] == black[0] && white[1] == black[1] && white[2] == black[2]) {
            std::copy(white, white + 3, colour);
            alpha[i] = 255;
            continue;
        }
        float coverage = 0.0f;
        for (int c = 0; c < 3; ++c)
            coverage += black[c] / 255.0f - white[c] / 255.0f + 1.0f;
        coverage /= 3.0f;
        coverage = std::clamp(coverage, 0.0f, 1.0f);
        alpha[i] = static_cast<unsigned char>(coverage * 255.0f);
        // The toolkit's alpha here is straight, not premultiplied: the colour is the text's colour as drawn on
        // white with the white share taken out.
        for (int c = 0; c < 3; ++c) {
            const float straight = coverage > 0.0f ? (white[c] / 255.0f - 1.0f + coverage) / coverage : 0.0f;
            colour[c] = static_cast<unsigned char>(std::clamp(straight, 0.0f, 1.0f) * 255.0f);
        }
    }
    return wxBitmap(result, 32);
}

bool IconSourceText::equals(const IconSource& other) const
{
    const auto* text = dynamic_cast<const IconSourceText*>(&other);
    return text && text->m_size == m_size && text->m_fontHeight == m_fontHeight && text->m_text == m_text &&
           text->m_textColour == m_textColour && text->m_backgroundColour == m_backgroundColour;
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceFixed

bool IconSourceFixed::equals(const IconSource& other) const
{
    const auto* fixed = dynamic_cast<const IconSourceFixed*>(&other);
    if (!fixed)
        return false;
    if (m_key.empty())
        m_key = BitmapContentKey(m_bitmap);
    if (fixed->m_key.empty())
        fixed->m_key = BitmapContentKey(fixed->m_bitmap);
    return fixed->m_key == m_key;
}

} // namespace quor::gui::wx
