#include "app/settings/ThemeSets.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsFiles.h"
#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/SettingsChangedEvent.h"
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
                // Reading resets and sets every colour; the set stops listening meanwhile and tells its listeners
                // once at the end, instead of one settings broadcast per colour changed.
                colours.watch.clear();
                try {
                    readColours(archive);
                } catch (...) {
                    watchColours();
                    throw;
                }
                watchColours();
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
    // colour the file sets to its default and back: a colour listed with a value reads it, any other colour returns
    // to its default.
    for (const auto& entry : colours.entries()) {
        quor::ArchiveElementScope element(archive);
        if (element.begin(entry.name.wc_str()) && archive.hasAttribute(L"value"))
            entry.item->serialize(archive);
        else
            entry.item->resetToDefault();
    }
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
}

void ThemeSet::watchColours()
{
    colours.watch.clear();
    for (const auto& entry : colours.entries())
        colours.observe(*entry.item);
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
