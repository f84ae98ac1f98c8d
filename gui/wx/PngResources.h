// The program's collection of PNG pictures: each name with its pictures at one or more display scales.
#pragma once

#include "core/text/String.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace quor::gui::wx {

class PngResources {
public:
    // One picture: the scale in percent it was drawn for and its PNG bytes.
    struct Entry {
        String name;
        int scale = 100;
        const unsigned char* data = nullptr;
        std::size_t size = 0;
    };

    // Adds a picture whose bytes live as long as the collection (data embedded in the program).
    void add(const String& name, int scale, const unsigned char* data, std::size_t size);
    // Adds a picture whose bytes the collection keeps.
    void add(const String& name, int scale, std::vector<unsigned char> bytes);

    bool contains(const String& name) const { return m_entries.count(name) != 0; }
    bool empty() const { return m_entries.empty(); }
    // The picture of the smallest scale, or null.
    const Entry* find(const String& name) const;
    // The first picture whose scale is at least the one asked for, else the one of the largest scale; null when
    // the name is unknown.
    const Entry* find(const String& name, int scale) const;

private:
    // Sorted by scale.
    std::map<String, std::vector<Entry>> m_entries;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_owned;
};

} // namespace quor::gui::wx
