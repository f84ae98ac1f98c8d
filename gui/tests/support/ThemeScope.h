// Test helper: runs a block of a test in one theme and restores the theme the test started with.
#pragma once

#include "gui/wx/App.h"

namespace quor::test {

class ThemeScope {
public:
    explicit ThemeScope(int mode) : m_previous(quor::gui::wx::App::currentThemeMode()) { set(mode); }
    ~ThemeScope() { set(m_previous); }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    static void set(int mode)
    {
        if (quor::gui::wx::App* app = quor::gui::wx::App::instance())
            app->setThemeMode(mode);
    }
    int m_previous;
};

} // namespace quor::test
