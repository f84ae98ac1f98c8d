#include "gui/wx/IconSource.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/IconSources.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <boost/uuid/detail/sha1.hpp>

#include <wx/bmpbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace quor::gui::wx {

namespace {

std::atomic<uint64_t> s_resampleCount{0};

// No icon file is larger; the limit keeps a wrong choice of file from filling the memory.
constexpr std::uintmax_t kLargestIconFile = 16u << 20;

// The picture of an image file: PNG and icon files through the checked readers (the first image of an icon file),
// anything else through the toolkit's readers. The invalid image when nothing can be read.
wxImage readIconFile(const String& path)
{
    std::error_code error;
    const std::filesystem::path file(path.ToStdString(wxConvUTF8));
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > kLargestIconFile)
        return wxImage();
    std::vector<unsigned char> bytes(size);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return wxImage();
    wxImage image;
    if (LoadPngImage(bytes.data(), bytes.size(), image))
        return image;
    if (size >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0) {
        try {
            const std::vector<wxBitmap> images = ReadIcoImages(bytes.data(), bytes.size());
            return images.empty() ? wxImage() : images.front().ConvertToImage();
        } catch (const Exception&) {
            return wxImage(); // the exception logged itself
        }
    }
    static const unsigned char kPngSignature[4] = {0x89, 'P', 'N', 'G'};
    if (std::equal(kPngSignature, kPngSignature + 4, bytes.begin()))
        return wxImage(); // a damaged PNG file: the checked reader refused it
    wxLogNull quiet;      // the toolkit's own complaint would open a box; the caller logs instead
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    image.LoadFile(stream, wxBITMAP_TYPE_ANY);
    return image;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// IconSource

IconSource::~IconSource() = default;

String IconSource::name() const
{
    return String();
}

int IconSource::maxScalePercent() const
{
    return 100;
}

wxBitmap IconSource::bitmap(wxWindow* window) const
{
    wxBitmap result = scaled(int(IconScalePercent(window)));
    const double contentScale = IconContentScale(window);
    // The toolkit draws a bitmap at its pixel size divided by its scale factor.
    if (result.IsOk() && result.GetScaleFactor() != contentScale) {
        result = wxBitmap(result);
        result.SetScaleFactor(contentScale);
    }
    return result;
}

bool IconSource::sameSource(const std::shared_ptr<IconSource>& first, const std::shared_ptr<IconSource>& second)
{
    if (first == second)
        return true;
    return first && second && first->equals(*second);
}

// ---------------------------------------------------------------------------------------------------------------
// IconSourceScaled

IconSourceScaled::IconSourceScaled(const wxBitmap& bitmap, int basePercent)
    : m_bitmap(bitmap), m_basePercent(basePercent)
{
}

std::shared_ptr<IconSourceScaled> IconSourceScaled::fromBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return nullptr;
    return std::make_shared<IconSourceScaled>(bitmap, 100);
}

wxBitmap IconSourceScaled::scaled(int percent) const
{
    if (percent == m_basePercent)
        return m_bitmap;
    if (percent == m_cachedPercent)
        return m_cachedBitmap;
    wxBitmap copy = m_bitmap;
    RescaleBitmap(copy, m_basePercent, percent);
    m_cachedBitmap = copy;
    m_cachedPercent = percent;
    return copy;
}

wxBitmap IconSourceScaled::scaledInside(const wxSize& size) const
{
    wxBitmap copy = m_bitmap;
    if (!copy.IsOk())
        return copy;
    const int width = copy.GetWidth();
    const int height = copy.GetHeight();
    const int largest = std::max(width, height);
    int target = largest;
    if (width != 0 && height != 0)
        target = int(std::min(double(size.x) / width, double(size.y) / height) * largest);
    RescaleBitmap(copy, largest, target);
    return copy;
}

bool IconSourceScaled::equals(const IconSource& other) const
{
    const auto* scaledOther = dynamic_cast<const IconSourceScaled*>(&other);
    return scaledOther && scaledOther->contentKey() == contentKey();
}

const std::string& IconSourceScaled::contentKey() const
{
    if (m_key.empty()) {
        ContentDigest digest;
        digest.addInt(m_basePercent);
        HashBitmapPixels(m_bitmap, digest);
        m_key = digest.finish();
    }
    return m_key;
}

// ---------------------------------------------------------------------------------------------------------------
// Content keys

struct ContentDigest::State {
    boost::uuids::detail::sha1 sha;
};

ContentDigest::ContentDigest() : m_state(std::make_unique<State>())
{
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(const void* data, std::size_t size)
{
    if (size)
        m_state->sha.process_bytes(data, size);
}

void ContentDigest::addInt(int32_t value)
{
    const auto bits = uint32_t(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    add(bytes, sizeof bytes);
}

std::string ContentDigest::finish()
{
    boost::uuids::detail::sha1::digest_type words;
    m_state->sha.get_digest(words);
    std::string text;
    char part[9];
    for (unsigned word : words) {
        std::snprintf(part, sizeof part, "%08x", word);
        text += part;
    }
    return text;
}

void HashBitmapPixels(const wxBitmap& bitmap, ContentDigest& digest)
{
    if (!bitmap.IsOk())
        return;
    const wxImage image = bitmap.ConvertToImage();
    // The size keeps two pictures with the same bytes in different shapes apart.
    digest.addInt(image.GetWidth());
    digest.addInt(image.GetHeight());
    const std::size_t pixels = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    digest.add(image.GetData(), pixels * 3);
    if (image.HasAlpha())
        digest.add(image.GetAlpha(), pixels);
}

std::string BitmapContentKey(const wxBitmap& bitmap)
{
    ContentDigest digest;
    HashBitmapPixels(bitmap, digest);
    return digest.finish();
}

// ---------------------------------------------------------------------------------------------------------------
// Resampling

void ResampleImage(wxImage& image, int width, int height)
{
    ++s_resampleCount;
    // A picture never shrinks to nothing: the toolkit refuses empty images.
    image.Rescale(std::max(width, 1), std::max(height, 1), wxIMAGE_QUALITY_HIGH);
}

uint64_t IconResampleCount()
{
    return s_resampleCount.load();
}

void RescaleBitmap(wxBitmap& bitmap, int from, int to)
{
    if (!bitmap.IsOk() || from <= 0)
        return;
    wxImage image = bitmap.ConvertToImage();
    ResampleImage(image, image.GetWidth() * to / from, image.GetHeight() * to / from);
    bitmap = wxBitmap(image);
    bitmap.SetScaleFactor(to / 100.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Icon operations that draw

wxSize Icon::size(wxWindow* window) const
{
    const wxBitmap picture = bitmap(window);
    return picture.IsOk() ? picture.GetSize() : wxSize(0, 0);
}

wxBitmap Icon::bitmap(wxWindow* window) const
{
    return m_source ? m_source->bitmap(window) : wxBitmap();
}

wxBitmapBundle Icon::bundle() const
{
    // The toolkit's bundle takes valid bitmaps of distinct sizes only: a source without a picture gives the empty
    // bundle, and a source that does not scale gives its one bitmap once.
    wxVector<wxBitmap> bitmaps;
    for (int percent : IconScalePercents) {
        wxBitmap picture = m_source ? m_source->scaled(percent) : wxBitmap();
        if (!picture.IsOk())
            continue;
        const bool known = std::any_of(bitmaps.begin(), bitmaps.end(), [&picture](const wxBitmap& other) {
            return other.GetSize() == picture.GetSize();
        });
        if (known)
            continue;
        picture = wxBitmap(picture);
        picture.SetScaleFactor(percent / 100.0);
        bitmaps.push_back(picture);
    }
    return bitmaps.empty() ? wxBitmapBundle() : wxBitmapBundle::FromBitmaps(bitmaps);
}

bool Icon::loadFile(const String& path)
{
    m_source.reset();
    m_name.clear();
    const wxImage image = readIconFile(path);
    if (!image.IsOk()) {
        if (logging::Logger* logger = logging::globalLogger())
            logger->log(logging::Level::Warning, "Icon: cannot read the image file ", path);
        return false;
    }
    m_source = std::make_shared<IconSourceScaled>(wxBitmap(image), 100);
    m_name = path;
    return true;
}

Icon Icon::fromBitmap(const wxBitmap& bitmap, int basePercent)
{
    if (!bitmap.IsOk())
        return Icon();
    return Icon(std::make_shared<IconSourceScaled>(bitmap, basePercent));
}

} // namespace quor::gui::wx
