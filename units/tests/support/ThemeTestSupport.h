// The process-wide themes the tests share: System, Dark and Print built once with the dark-mode flag on, as the
// application builds them at start-up. The Preferences colour group lives for the whole process, so the plain
// names are published once, by this Dark theme, and every test that looks names up finds its colours.
#pragma once

#include <memory>

#include "units/colour/DarkModeFlag.h"
#include "units/colour/ThemeColourSettings.h"

namespace quor::test {

struct SharedThemes {
    std::unique_ptr<ThemeColourSettings> system;
    std::unique_ptr<ThemeColourSettings> dark;
    std::unique_ptr<ThemeColourSettings> print;
};

inline SharedThemes& sharedThemes()
{
    static SharedThemes s_themes = [] {
        const int previous = gui::wx::darkModeFlag();
        gui::wx::setDarkModeFlag(1);
        SharedThemes themes;
        themes.system = std::make_unique<ThemeColourSettings>(themeNameSystem());
        themes.dark = std::make_unique<ThemeColourSettings>(themeNameDark());
        themes.print = std::make_unique<ThemeColourSettings>(themeNamePrint());
        gui::wx::setDarkModeFlag(previous);
        return themes;
    }();
    return s_themes;
}

// Sets the dark-mode flag for a scope.
class DarkModeScope {
public:
    explicit DarkModeScope(int flag) : m_previous(gui::wx::darkModeFlag()) { gui::wx::setDarkModeFlag(flag); }
    ~DarkModeScope() { gui::wx::setDarkModeFlag(m_previous); }
    DarkModeScope(const DarkModeScope&) = delete;
    DarkModeScope& operator=(const DarkModeScope&) = delete;

private:
    int m_previous;
};

} // namespace quor::test
