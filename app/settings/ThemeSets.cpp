#include "app/settings/ThemeSets.h"

#include "app/settings/ColourProperties.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsFiles.h"
#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/SettingsChangedEvent.h"
#include "core/xml/DomArena.h"
#include "dock/PropertyModel.h"
#include "gui/wx/App.h"
#include "units/colour/ColourText.h"
#include "units/colour/DarkModeFlag.h"

using quor::String;

ThemeGradientSettings::~ThemeGradientSettings()
{
    for (const Entry& entry : entries())
        entry.item->removeObserver(this);
}

void ThemeGradientSettings::observe(quor::gui::wx::SmartGradient& gradient)
{
    gradient.addObserver(this);
}

void ThemeGradientSettings::gradientChanged(quor::gui::wx::IGradientSource*)
{
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
}

void ThemeSet::serialize(quor::Archive& archive)
{
    {
        quor::ArchiveElementScope element(archive);
        if (element.begin(L"colours")) {
            if (archive.isLoading()) {
                // Reading resets and sets every colour; the set is muted meanwhile and tells its listeners once at
                // the end, instead of one settings broadcast per colour changed.
                colours.setMuted(true);
                try {
                    readColours(archive);
                } catch (...) {
                    colours.setMuted(false);
                    throw;
                }
                colours.setMuted(false);
                colours.changed.emit();
            } else {
                writeColours(archive);
            }
        }
    }
    quor::ArchiveElementScope element(archive);
    if (element.begin(L"gradients"))
        gradients.serialize(archive);
}

namespace {

// The element the XML archive reads, when there is one: its children can be read without moving the archive.
const quor::DomElement* themeXmlElement(quor::Archive& archive)
{
    auto* xml = dynamic_cast<quor::ArchiveXml*>(&archive);
    const quor::DomNode* node = xml ? xml->state().readCursor.node() : nullptr;
    return node ? node->asElement() : nullptr;
}

std::string_view themeNameBytes(const quor::DomElement& element)
{
    const quor::DomNameData* name = element.nameData().data();
    return name && name->bytes ? std::string_view(name->bytes, name->length) : std::string_view();
}

// Reads the colour the way SmartColour::serialize reads its "value" attribute; a hex text straight from its bytes.
void readThemeColour(quor::gui::wx::SmartColour& colour, const quor::DomString& text)
{
    if (!text.stringForm() && text.byteCount() > 0 && text.bytes()[0] == '#') {
        quor::Rgba8 value = quor::opaqueBlack;
        if (quor::gui::wx::readHexColour(text.bytes(), text.byteCount(), value))
            colour.setValue(value);
        else
            colour.assign(quor::gui::wx::SmartColour());
        return;
    }
    quor::gui::wx::SmartColour::fromString(text.str(), colour);
}

} // namespace

void ThemeSet::writeColours(quor::Archive& archive)
{
    // Into the XML archive's document the elements go straight, made in the document's own memory, with names
    // shared by every document written; the same elements as the colours' own writing makes.
    auto* xml = dynamic_cast<quor::ArchiveXml*>(&archive);
    quor::DomNode* node = xml ? xml->state().writeCursor.node() : nullptr;
    quor::DomComposite* parent = node ? node->asComposite() : nullptr;
    if (!parent) {
        colours.serialize(archive);
        return;
    }
    quor::Dom& dom = *xml->document();
    const auto& entries = colours.entries();
    if (m_lastingNames.size() != entries.size()) {
        m_lastingNames.clear();
        for (const auto& entry : entries)
            m_lastingNames.push_back(quor::lastingDomName(entry.name));
    }
    static const quor::DomNameData* const s_valueName = quor::lastingDomName(L"value");
    for (size_t i = 0; i < entries.size(); ++i) {
        const quor::gui::wx::SmartColour& colour = *entries[i].item;
        if (colour.isDefault())
            continue;
        std::unique_ptr<quor::DomElement> element = dom.newElement(m_lastingNames[i]);
        if (colour.source()) {
            quor::String path;
            colour.path(path);
            dom.setAttribute(*element, L"value", path);
        } else {
            char bytes[16];
            dom.appendAttribute(*element, s_valueName, bytes, quor::gui::wx::hexColourText(colour.value(), bytes));
        }
        parent->appendChild(std::move(element));
    }
}

void ThemeSet::readColours(quor::Archive& archive)
{
    // The effect of resetting every colour and then reading those the file holds, without first changing each
    // colour the file sets to its default and back: a colour whose first element has a value reads it, any other
    // colour returns to its default. The children are walked once in document order and found by name, rather than
    // searching the children for each of the colours in turn.
    const auto& entries = colours.entries();
    if (m_colourIndex.size() != entries.size()) {
        m_colourIndex.clear();
        m_colourNames.clear();
        m_colourByName.clear();
        bool ascii = true;
        for (size_t i = 0; i < entries.size(); ++i) {
            m_colourIndex.emplace(entries[i].name.ToStdWstring(), i);
            m_colourNames.push_back(entries[i].name.ToStdString());
            ascii = ascii && entries[i].name.IsAscii();
        }
        // The XML archive's names are compared as bytes, which are the characters only for ASCII names.
        if (!ascii)
            m_colourNames.clear();
        for (size_t i = 0; i < m_colourNames.size(); ++i)
            m_colourByName.emplace(m_colourNames[i], i);
    }
    std::vector<char> seen(entries.size(), 0);
    std::vector<char> read(entries.size(), 0);
    const quor::DomElement* element = m_colourNames.empty() ? nullptr : themeXmlElement(archive);
    if (element) {
        // The same walk over the document's elements, names compared as bytes and no String made.
        size_t next = 0;
        for (const quor::DomNode* node : element->children()) {
            const quor::DomElement* child = node->asElement();
            const std::string_view name = child ? themeNameBytes(*child) : std::string_view();
            if (name.empty())
                continue;
            size_t at = entries.size();
            if (next < entries.size() && m_colourNames[next] == name) {
                at = next;
            } else {
                const auto found = m_colourByName.find(name);
                if (found != m_colourByName.end())
                    at = found->second;
            }
            if (at < entries.size() && !seen[at]) {
                seen[at] = 1;
                next = at + 1;
                if (const quor::DomAttribute* value = child->findAttribute(L"value")) {
                    readThemeColour(*entries[at].item, value->second);
                    read[at] = 1;
                }
            }
        }
    } else {
        readColoursGenerally(archive, seen, read);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (!read[i])
            entries[i].item->resetToDefault();
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
}

void ThemeSet::readColoursGenerally(quor::Archive& archive, std::vector<char>& seen, std::vector<char>& read)
{
    const auto& entries = colours.entries();
    // Files list the colours in entry order: the entry after the last one found is tried before the index.
    size_t next = 0;
    if (archive.beginFirstChild()) {
        do {
            const quor::String name = archive.elementName();
            size_t at = entries.size();
            if (next < entries.size() && entries[next].name == name) {
                at = next;
            } else if (!name.empty()) {
                const auto found = m_colourIndex.find(name.ToStdWstring());
                if (found != m_colourIndex.end())
                    at = found->second;
            }
            if (at < entries.size() && !seen[at]) {
                seen[at] = 1;
                next = at + 1;
                if (archive.hasAttribute(L"value")) {
                    entries[at].item->serialize(archive);
                    read[at] = 1;
                }
            }
            archive.endElement();
        } while (archive.beginNextChild());
    }
}

namespace {

// The entries of a colour or gradient list as properties of kind P, under the categories of their groups.
template <class P, class Settings> void defineItemProperties(const Settings& settings, quor::PropertyModel& model)
{
    for (const auto& entry : settings.entries()) {
        quor::PropertyCategory* category =
            entry.categoryLabel.empty() ? nullptr : model.category(entry.categoryKey, entry.categoryLabel);
        model.addProperty(quor::RCPtr<quor::Property>(new P(entry.key, entry.label, *entry.item, entry.description)),
                          category);
    }
}

} // namespace

void defineProperties(ThemeColourSettings& colours, quor::PropertyModel& model)
{
    defineItemProperties<quor::SmartColourProperty>(colours, model);
}

void defineProperties(ThemeGradientSettings& gradients, quor::PropertyModel& model)
{
    defineItemProperties<quor::SmartGradientProperty>(gradients, model);
}

void ThemeSet::defineProperties(quor::PropertyModel& model)
{
    ::defineProperties(colours, model);
    ::defineProperties(gradients, model);
}

ThemeSets::ThemeSets() : system(themeNameSystem()), dark(themeNameDark()), print(themeNamePrint())
{
}

void ThemeSets::serialize(quor::Archive& archive)
{
    archive.serializeElement(L"system", system);
    archive.serializeElement(L"dark", dark);
    archive.serializeElement(L"print", print);
}

ThemeSet& ThemeSets::active()
{
    return isDarkTheme() ? dark : system;
}

String themeStorePath()
{
    return quor::joinPath(quor::getAppFolder(quor::PathConstant::AppData, true), L"theme.xml");
}

bool loadThemeChoice(quor::Settings& themeStore)
{
    const bool dark = themeStore.valueForKey(L"theme/dark", quor::Variant(true)).toBool();
    if (quor::gui::wx::App::instance())
        applyTheme(dark);
    return dark;
}

bool storedDarkTheme()
{
    try {
        quor::Settings store(themeStorePath());
        return store.valueForKey(L"theme/dark", quor::Variant(true)).toBool();
    } catch (const std::exception&) {
        // Start-up reports the damaged file once the toolkit runs.
        return true;
    }
}

void setDarkTheme(bool dark)
{
    quor::Settings store;
    const String path = themeStorePath();
    try {
        if (quor::pathExists(path))
            store.load(path);
    } catch (const std::exception&) {
        // A damaged store is kept aside; the new one holds just the choice.
        quor::setAsideDamagedFile(path);
    }
    store.setValueForKey(L"theme/dark", quor::Variant(dark));
    store.save(path);
}

bool isDarkTheme()
{
    return quor::gui::wx::App::instance() && quor::gui::wx::App::isDarkTheme();
}

void applyTheme(bool dark)
{
    if (quor::gui::wx::App* app = quor::gui::wx::App::instance())
        app->setThemeMode(dark ? 1 : 0);
    else
        quor::gui::wx::setDarkModeFlag(dark ? 1 : 0);
}
