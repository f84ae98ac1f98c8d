// The rules that turn an icon name into an icon over the program's resources: "tick" and "tick.png" name the same
// icon, a "dark-" variant wins in the dark theme, other icons are adapted to the dark theme automatically except
// those stored under a "__" name, and missing names are logged a bounded number of times per run.
//
// The application base answers its icon requests with one lookup over its one index: iconSource(name) is
// themed(name, themeMode()), iconSourceByName is byName, loadBitmap is loadBitmap, and its PNG pictures are the
// index's "png" table, so that PNG pictures and the program's drawings follow the same rules. Every name that does
// not end with ".png" gets it, dots or not ("warning.48x48" is "warning.48x48.png").
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>

class wxBitmap;

namespace quor::gui::wx {

class IconSource;
class ResourceIndex;

class IconLookup {
public:
    // At most this many "resource not found" warnings are written per lookup object (one per run).
    static constexpr int kMaxWarnings = 1024;

    // The index must outlive the lookup and the icons it hands out.
    explicit IconLookup(const ResourceIndex& resources);
    ~IconLookup();
    IconLookup(const IconLookup&) = delete;
    IconLookup& operator=(const IconLookup&) = delete;

    // The themed icon of the name (".png" appended unless the name ends with it). Light theme (themeMode 0): the
    // icon of the name. Dark theme (1): the icon of "dark-" and the name when there is one, else the icon of the
    // name adapted to the dark theme, unless it was found under its "__" name. Empty, with a warning, when missing.
    Icon themed(const String& name, int themeMode) const;
    // The icon of the name with ".png" always appended, without theme variant; a warning when missing.
    Icon byName(const String& name) const;
    // The icon of the name (taken as it is), without theme variant or warning; empty when missing. An icon is found
    // under the name, else under "__" and the name. PNG pictures of the name come first, then the program's SVG
    // drawing whose name has ".svg" in place of ".png".
    Icon plain(const String& name) const;
    // The same, writing the warning "FindPng: Resource not found: <name>" when missing.
    Icon withWarning(const String& name) const;
    // The bitmap of the name at 100 %: a final "_png" is read as ".png"; plain lookup with warning; the null bitmap
    // when missing.
    wxBitmap loadBitmap(const String& name) const;

    // How many warnings were written so far.
    int warningCount() const { return m_warnings.load(); }

private:
    struct Found;
    Found find(const String& name) const;
    Found findEntry(const String& entryName) const;
    Icon warnIfEmpty(Found found, const String& name) const;
    std::shared_ptr<IconSource> svgSource(const String& entryName) const;

    const ResourceIndex& m_resources;
    mutable std::atomic<int> m_warnings{0};
    // A parsed SVG drawing and the bytes it was read from; a null source for bytes that cannot be read.
    struct ParsedDrawing {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        std::shared_ptr<IconSource> source;
    };
    // The parsed drawings by entry name: each is read once and shared by the icons made from it.
    mutable std::map<String, ParsedDrawing> m_svgSources;
};

} // namespace quor::gui::wx
