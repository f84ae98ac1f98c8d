// The appearance choice (light or dark, kept apart in "theme.xml" because it must be known before anything else is
// built) and the three editable colour theme sets of the user settings: "system", "dark" and "print".
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text/String.h"
#include "units/colour/ItemSettingsBase.h"
#include "units/colour/SmartGradient.h"
#include "units/colour/ThemeColourSettings.h"

namespace quor {
class Archive;
class PropertyModel;
class Settings;
struct DomNameData;
} // namespace quor

// The named gradients of one theme set, listed like the set's colours; stored only when they differ from their
// defaults.
class ThemeGradientSettings : public quor::gui::wx::IGradientObserver,
                              public ItemSettingsBase<ThemeGradientSettings, quor::gui::wx::SmartGradient> {
public:
    ThemeGradientSettings() = default;
    ~ThemeGradientSettings() override;

    void observe(quor::gui::wx::SmartGradient& gradient);
    void gradientChanged(quor::gui::wx::IGradientSource* changed) override;
};

// One theme set: its colours and gradients.
class ThemeSet {
public:
    // theme is one of the three theme name objects (themeNameSystem() and its siblings).
    explicit ThemeSet(const quor::String& theme) : colours(theme) {}

    // The element "colours" holding the colours, then "gradients" holding the gradients.
    void serialize(quor::Archive& archive);
    // One colour property per colour, then one gradient property per gradient, each in the category of its group
    // (at the top level for an item without a group). The properties edit this set's own items.
    void defineProperties(quor::PropertyModel& model);

    ThemeColourSettings colours;
    ThemeGradientSettings gradients;

private:
    void readColours(quor::Archive& archive);
    void writeColours(quor::Archive& archive);
    // The walk of readColours through any archive.
    void readColoursGenerally(quor::Archive& archive, std::vector<char>& seen, std::vector<char>& read);

    // The colour entries by element name, made on the first read.
    std::unordered_map<std::wstring, size_t> m_colourIndex;
    // The entries' names as bytes, by entry; empty when a name is not ASCII.
    std::vector<std::string> m_colourNames;
    std::unordered_map<std::string_view, size_t> m_colourByName;
    // The entries' names for writing, by entry.
    std::vector<const quor::DomNameData*> m_lastingNames;
};

// One colour property per listed colour of the theme, in entry order, each in the category of its group.
void defineProperties(ThemeColourSettings& colours, quor::PropertyModel& model);
// One gradient property per listed gradient, in entry order, each in the category of its group.
void defineProperties(ThemeGradientSettings& gradients, quor::PropertyModel& model);

// The three sets in the order "system", "dark", "print".
class ThemeSets {
public:
    ThemeSets();

    // Three child elements "system", "dark" and "print"; a set whose element is absent keeps its items.
    void serialize(quor::Archive& archive);
    // The dark set when the dark appearance runs, else the system set.
    ThemeSet& active();

    ThemeSet system;
    ThemeSet dark;
    ThemeSet print;
};

// "theme.xml" in the user's application-data folder.
quor::String themeStorePath();
// Reads "theme/dark" (default true) from the store; when the application object exists, makes that the
// application's appearance (applyTheme). Answers the choice.
bool loadThemeChoice(quor::Settings& themeStore);
// The stored choice, read straight from "theme.xml" before the toolkit starts; dark when the file is missing or
// cannot be read.
bool storedDarkTheme();
// Stores the choice in "theme.xml" at once; the running appearance stays as it is.
void setDarkTheme(bool dark);
// The application object exists and runs the dark appearance.
bool isDarkTheme();
// Makes sure the named colours exist and sets the application's appearance: in the dark one the toolkit's system
// colours are overridden. Runs before any window exists.
void applyTheme(bool dark);
