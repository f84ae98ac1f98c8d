#include "app/settings/ThemeSets.h"

#include "app/settings/ColourProperties.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsFiles.h"
#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/SettingsChangedEvent.h"
#include "dock/PropertyModel.h"
#include "gui/wx/App.h"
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
                colours.serialize(archive);
            }
        }
    }
    quor::ArchiveElementScope element(archive);
    if (element.begin(L"gradients"))
        gradients.serialize(archive);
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
        for (size_t i = 0; i < entries.size(); ++i)
            m_colourIndex.emplace(entries[i].name.ToStdWstring(), i);
    }
    std::vector<char> seen(entries.size(), 0);
    std::vector<char> read(entries.size(), 0);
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
    for (size_t i = 0; i < entries.size(); ++i)
        if (!read[i])
            entries[i].item->resetToDefault();
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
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
