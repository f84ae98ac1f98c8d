// The program's embedded resources by type ("png", "svg", "string"), name and scale: filled once at start-up from
// the table that the build generates, then only read (icon lookup, help texts).
#pragma once

#include "gui/wx/PngResources.h"

#include <cstddef>
#include <map>
#include <string>

namespace quor::gui::wx {

class ResourceIndex {
public:
    // One resource: its name, the scale in percent the table gives it (0 for resources without a scale) and its
    // bytes.
    using Entry = PngResources::Entry;

    // The resources of one type, created empty on first use. The "png" table is what PNG icon sources draw from.
    PngResources& table(const std::string& type);
    // The table of the type, or null when no resource of that type was added.
    const PngResources* findTable(const std::string& type) const;

    // Adds a resource whose bytes live as long as the index (data embedded in the program).
    void add(const std::string& type, const String& name, int scale, const unsigned char* data, std::size_t size);

    // The entry of the smallest scale, or null when the type or the name is unknown.
    const Entry* findResource(const std::string& type, const String& name) const;
    // Among the entries sorted by scale the first whose scale is at least the one asked for, else the one of the
    // largest scale; null when the type or the name is unknown.
    const Entry* findResource(const std::string& type, const String& name, int scale) const;
    bool contains(const std::string& type, const String& name) const;

private:
    std::map<std::string, PngResources> m_tables;
};

// One row of the program's generated table of embedded resources.
struct EmbeddedResource {
    const char* type;
    const char* name;
    int scale;
    const unsigned char* data;
    std::size_t size;
};

// The program's generated table of embedded resources (EmbeddedResources.cpp in the build's generated folder): the
// rows, then one empty row.
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

// Adds every row of the program's embedded resource table (the icons drawn for this program, as "svg" entries
// named like "tick.svg") to the index; rows without bytes are skipped. Returns the number of rows added.
std::size_t registerEmbeddedResources(ResourceIndex& index);

} // namespace quor::gui::wx
