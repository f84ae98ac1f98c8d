#include "app/AppSettings.h"

#include "core/value/Variant.h"

AppSettings::AppSettings()
{
    // No theme store: the dark theme, as when "theme.xml" is missing.
    setValueForKey(L"theme/dark", quor::Variant(true));
    setValueForKey(L"display_index", quor::Variant(0));
    setValueForKey(L"ui_fps", quor::Variant(24));
    setValueForKey(L"updates/enabled", quor::Variant(true));
    setValueForKey(L"quick_mode/enabled", quor::Variant(false));
    setValueForKey(L"options/playback_rate", quor::Variant(1.0));
    setValueForKey(L"options/playback_loop", quor::Variant(true));
    setValueForKey(L"options/playback_range", quor::Variant(-3));
}
