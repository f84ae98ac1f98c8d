#include "gui/wx/IconLookup.h"

#include "core/diag/Logger.h"
#include "gui/wx/IconSources.h"
#include "gui/wx/IconVariants.h"
#include "gui/wx/ResourceIndex.h"
#include "gui/wx/SvgImage.h"

#include <string>

#include <wx/bitmap.h>

namespace quor::gui::wx {

namespace {

const wchar_t* const kPng = L".png";
const wchar_t* const kSvg = L".svg";
const wchar_t* const kPrivatePrefix = L"__";

String withPng(const String& name)
{
    return name.EndsWith(kPng) ? name : String(name + kPng);
}

// "tick.png" is drawn by "tick.svg".
String svgNameOf(const String& pngName)
{
    String stem = pngName;
    if (stem.EndsWith(kPng))
        stem.Truncate(stem.length() - 4);
    return stem + kSvg;
}

} // namespace

// A source found in the index and the name (of the ".png" form) it was found under; an empty source when missing.
struct IconLookup::Found {
    std::shared_ptr<IconSource> source;
    String entryName;
};

IconLookup::IconLookup(const ResourceIndex& resources) : m_resources(resources)
{
}

IconLookup::~IconLookup() = default;

IconLookup::Found IconLookup::findEntry(const String& entryName) const
{
    if (const PngResources* pictures = m_resources.findTable("png"); pictures && pictures->contains(entryName))
        return {std::make_shared<IconSourcePngResource>(entryName, pictures), entryName};
    if (std::shared_ptr<IconSource> drawing = svgSource(svgNameOf(entryName)))
        return {drawing, entryName};
    return {};
}

IconLookup::Found IconLookup::find(const String& name) const
{
    Found found = findEntry(name);
    if (!found.source)
        found = findEntry(kPrivatePrefix + name);
    return found;
}

std::shared_ptr<IconSource> IconLookup::svgSource(const String& entryName) const
{
    // The index is asked every time: a drawing registered after a miss is found, and one that left the index is
    // no longer handed out from the cache.
    const ResourceIndex::Entry* entry = m_resources.findResource("svg", entryName);
    if (!entry)
        return nullptr;
    ParsedDrawing& cached = m_svgSources[entryName];
    if (cached.data == entry->data && cached.size == entry->size)
        return cached.source;
    std::shared_ptr<IconSource> source;
    auto image = std::make_unique<SvgImage>();
    if (image->loadDocument(std::string(reinterpret_cast<const char*>(entry->data), entry->size))) {
        source = std::make_shared<IconSourceSvg>(std::move(image), -1);
    } else if (logging::Logger* logger = logging::globalLogger()) {
        logger->log(logging::Level::Warning, "Icon: the SVG drawing ", entryName, " cannot be read");
    }
    // A drawing that cannot be read is remembered as missing, so that it is reported once.
    cached = ParsedDrawing{entry->data, entry->size, source};
    return source;
}

Icon IconLookup::plain(const String& name) const
{
    Found found = find(name);
    if (!found.source)
        return Icon();
    return Icon(std::make_shared<IconSourceResource>(std::move(found.source), found.entryName));
}

Icon IconLookup::warnIfEmpty(Found found, const String& name) const
{
    if (found.source)
        return Icon(std::make_shared<IconSourceResource>(std::move(found.source), found.entryName));
    // Counted atomically: the limit holds when several threads ask at once.
    if (m_warnings.fetch_add(1) < kMaxWarnings) {
        if (logging::Logger* logger = logging::globalLogger())
            logger->logText(logging::Level::Warning, "FindPng: Resource not found: ", name);
    } else {
        m_warnings.store(kMaxWarnings);
    }
    return Icon();
}

Icon IconLookup::withWarning(const String& name) const
{
    return warnIfEmpty(find(name), name);
}

Icon IconLookup::themed(const String& name, int themeMode) const
{
    const String file = withPng(name);
    if (themeMode != 1)
        return withWarning(file);
    Icon dark = plain(L"dark-" + file);
    if (!dark.isEmpty())
        return dark;
    Found found = find(file);
    if (!found.source)
        return warnIfEmpty(std::move(found), file);
    // Pictures stored under a "__" name keep their colours in both themes.
    if (found.entryName.StartsWith(kPrivatePrefix))
        return Icon(std::make_shared<IconSourceResource>(std::move(found.source), found.entryName));
    return Icon(
        std::make_shared<IconSourceResource>(std::make_shared<IconSourceAutoTheme>(std::move(found.source)), name));
}

Icon IconLookup::byName(const String& name) const
{
    return withWarning(name + kPng);
}

wxBitmap IconLookup::loadBitmap(const String& name) const
{
    String file = name;
    if (file.EndsWith(L"_png"))
        file = file.Left(file.length() - 4) + kPng;
    const Icon icon = withWarning(file);
    return icon.source() ? icon.source()->scaled(100) : wxBitmap();
}

} // namespace quor::gui::wx
