#include "app/settings/SettingsStartup.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsFiles.h"
#include "app/settings/ThemeSets.h"
#include "app/settings/UserSettings.h"
#include "core/io/FileInfo.h"
#include "gui/wx/MessageBox.h"

#include <wx/msgdlg.h>

namespace {

using quor::String;

// Runs load; a failure sets the file aside and notes the problem. Answers whether loading succeeded.
template <class Load> bool loadOrSetAside(const String& path, std::vector<String>& problems, Load&& load)
{
    try {
        load();
        return true;
    } catch (const std::exception& e) {
        const String aside = quor::setAsideDamagedFile(path);
        problems.push_back(quor::damagedSettingsFileMessage(path, aside, String::FromUTF8(e.what())));
        return false;
    }
}

} // namespace

SettingsStartupReport loadSettingsAtStartup()
{
    SettingsStartupReport report;
    quor::Settings themeStore;
    const String themePath = themeStorePath();
    if (quor::pathExists(themePath))
        loadOrSetAside(themePath, report.problems, [&] { themeStore.load(themePath); });
    report.dark = loadThemeChoice(themeStore);

    UserSettings* settings = nullptr;
    try {
        settings = &UserSettings::instance();
    } catch (const std::exception& e) {
        report.problems.push_back(String::FromUTF8(e.what()));
        return report;
    }
    for (const String& problem : settings->loadProblems())
        report.problems.push_back(problem);
    const String documentPath = settings->documentPath();
    loadOrSetAside(documentPath, report.problems, [&] { settings->load(); });
    // A store that was never read has no file of its own and must not fall back to the default one.
    if (!themeStore.path().empty())
        themeStore.flush();
    report.migrated = UserSettings::settingsMigrated();
    report.backupPath = UserSettings::backupPath();
    return report;
}

void showSettingsProblems(const std::vector<String>& problems, wxWindow* parent)
{
    for (const String& problem : problems)
        quor::gui::wx::msgbox::AppMessageBox(problem, wxOK | wxICON_WARNING, parent);
}
