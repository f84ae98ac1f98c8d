// The document "user_settings.xml": one walk over a fixed tree of elements and attributes that reads when the
// archive loads and writes when it saves, so names, nesting and order are the same both ways. An absent element or
// attribute leaves its members alone.
#include "app/settings/SettingsEnums.h"
#include "app/settings/UserSettings.h"

#include "core/archive/Archive.h"
#include "core/objects/SettingsChangedEvent.h"

#include <type_traits>

using quor::ArchiveElementScope;
using quor::String;
using quor::Variant;

namespace {

template <class T> void documentAttribute(quor::Archive& archive, const wchar_t* name, T& value)
{
    quor::ArchiveAttributeScope scope(archive, name);
    if (!scope.isOpen())
        return;
    if constexpr (std::is_same_v<T, String>)
        archive.serializeValue(value);
    else
        archive.transfer(value);
}

// A text in a character-data section of its own element; an empty text leaves the element empty, as the XML
// writer has no empty section to write.
void serializeOptionsText(quor::Archive& archive, const wchar_t* name, String& text)
{
    if (archive.isSaving() && text.empty()) {
        ArchiveElementScope element(archive);
        element.begin(name);
        return;
    }
    archive.serializeText(name, text);
}

template <class E> void documentEnum(quor::Archive& archive, const wchar_t* name, E& value)
{
    quor::serializeSettingsEnumAttribute(archive, name, value);
}

void serializeOptions(quor::Archive& archive, UserSettings& s)
{
    ArchiveElementScope options(archive);
    if (!options.begin(L"options"))
        return;
    documentAttribute(archive, L"balloon_tips_enabled", s.balloonTipsEnabled);
    documentAttribute(archive, L"show_start_page", s.showStartPage);
    documentAttribute(archive, L"open_last_file_at_startup", s.openLastFileAtStartup);
    documentAttribute(archive, L"lazy_tab_loading", s.lazyTabLoading);
    documentAttribute(archive, L"auto_zoom_to_main_layer", s.autoZoomToMainLayer);
    documentAttribute(archive, L"text_contrast_auto", s.textContrastAuto);
    documentAttribute(archive, L"grid_selection_opacity", s.gridSelectionOpacity);
    documentEnum(archive, L"grid_colour_mode", s.gridColourMode);
    documentEnum(archive, L"range_mode", s.rangeMode);
    documentEnum(archive, L"auto_size_grids", s.autoSizeGrids);
    documentEnum(archive, L"auto_stretch_grid_axes", s.autoStretchGridAxes);
    documentAttribute(archive, L"enable_link_selection", s.enableLinkSelection);
    documentAttribute(archive, L"smooth_video_playback", s.smoothVideoPlayback);
    unsigned fps = uiFrameRate();
    documentAttribute(archive, L"ui_fps", fps);
    if (archive.isLoading())
        setUiFrameRate(fps);
    unsigned autoHideFrames = autoHideAnimationFrames();
    documentAttribute(archive, L"autohide_frames", autoHideFrames);
    if (archive.isLoading())
        setAutoHideAnimationFrames(autoHideFrames);
    documentAttribute(archive, L"loading_layer_enabled", s.loadingLayerEnabled);
    documentAttribute(archive, L"playback_rate", s.playbackRate);
    documentAttribute(archive, L"playback_loop", s.playbackLoop);
    documentAttribute(archive, L"playback_range", s.playbackRange);
    documentAttribute(archive, L"log_filename_format", s.logFilenameFormat);
    documentAttribute(archive, L"log_file_prompt_after_download", s.logFilePromptAfterDownload);
    documentAttribute(archive, L"log_file_counter", s.logFileCounter);
    documentEnum(archive, L"erase_log_mode", s.eraseLogMode);
    documentEnum(archive, L"ethernet_toaster_mode", s.ethernetToasterMode);
}

void serializeFrame(quor::Archive& archive, UserSettings& s)
{
    ArchiveElementScope frame(archive);
    if (!frame.begin(L"frame"))
        return;
    {
        ArchiveElementScope size(archive);
        if (size.begin(L"size")) {
            documentAttribute(archive, L"width", s.frameSize.width);
            documentAttribute(archive, L"height", s.frameSize.height);
        }
    }
    {
        ArchiveElementScope pos(archive);
        if (pos.begin(L"pos")) {
            documentAttribute(archive, L"x", s.framePos.x);
            documentAttribute(archive, L"y", s.framePos.y);
        }
    }
    documentAttribute(archive, L"maximized", s.frameMaximized);
    documentAttribute(archive, L"display_index", s.displayIndex);
}

void serializeScript(quor::Archive& archive, UserSettings& s)
{
    ArchiveElementScope script(archive);
    if (!script.begin(L"script"))
        return;
    String text;
    if (archive.isSaving()) {
        for (size_t i = 0; i < s.scriptIncludes.size(); ++i)
            text += (i ? L";" : L"") + s.scriptIncludes[i];
    }
    quor::ArchiveAttributeScope include(archive, L"include");
    if (!include.isOpen())
        return;
    archive.serializeValue(text);
    if (archive.isLoading()) {
        s.scriptIncludes.clear();
        size_t start = 0;
        while (start <= text.length()) {
            size_t end = text.find(L';', start);
            if (end == String::npos)
                end = text.length();
            if (end > start)
                s.scriptIncludes.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
}

// One element holding the given attributes, in the archive's direction.
template <class... Members> void simpleGroup(quor::Archive& archive, const wchar_t* element, Members&&... members)
{
    ArchiveElementScope scope(archive);
    if (!scope.begin(element))
        return;
    (documentAttribute(archive, members.first, *members.second), ...);
}

template <class T> std::pair<const wchar_t*, T*> member(const wchar_t* name, T& value)
{
    return {name, &value};
}

} // namespace

void UserSettings::serialize(quor::Archive& archive)
{
    const bool loading = archive.isLoading();
    {
        ArchiveElementScope root(archive);
        if (root.begin(L"user_settings")) {
            serializeValues(archive);
            serializeFrame(archive, *this);
            serializeOptions(archive, *this);

            if (loading && !archive.hasElement(L"theme")) {
                m_documentMigrated = true;
                noteSettingsMigrated();
            }
            archive.serializeElement(L"theme", *m_themeSets);

            serializeFolders(archive);
            serializeScript(archive, *this);
            serializeGaugeTacho(archive);
            simpleGroup(archive, L"setups", member(L"last_setup", lastSetup),
                        member(L"bitmask_auto_scale", bitmaskAutoScale));
            simpleGroup(archive, L"logruns", member(L"logruns_erase", logrunsErase));
            simpleGroup(archive, L"objselect", member(L"sort", objSelectSort));
            simpleGroup(archive, L"actions", member(L"open_log_dropdown_action", openLogDropdownAction));
            simpleGroup(archive, L"quick_mode", member(L"enabled", quickModeEnabled),
                        member(L"download_replace", quickModeDownloadReplace),
                        member(L"whoe_select_dialog", quickModeWhoeSelectDialog));
            serializeMisc(archive);
        }
    }
    if (loading)
        quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
}

void UserSettings::serializeFolders(quor::Archive& archive)
{
    ArchiveElementScope folders(archive);
    if (!folders.begin(L"folders"))
        return;
    auto one = [&archive](const wchar_t* name, String& path) {
        if (archive.isSaving() && path.empty())
            return;
        ArchiveElementScope element(archive);
        if (element.begin(name))
            documentAttribute(archive, L"path", path);
    };
    for (size_t i = 0; i < static_cast<size_t>(Folder::Count); ++i) {
        const Folder slot = static_cast<Folder>(i);
        if (const wchar_t* name = folderElementName(slot))
            one(name, m_folders[i]);
        if (slot == Folder::LastImageExport)
            one(L"tmp_dir", m_tempFolder);
    }
    if (archive.isLoading()) {
        std::lock_guard<std::recursive_mutex> lock(m_tempFolderLock);
        m_lockedTempFolder = String(m_tempFolder.wc_str());
    }
}

void UserSettings::serializeGaugeTacho(quor::Archive& archive)
{
    ArchiveElementScope element(archive);
    const bool present = element.begin(L"gauge_tacho");
    if (archive.isLoading()) {
        m_gaugeTacho = present ? archive.createMemento() : quor::RCPtr<quor::ArchiveMemento>();
        return;
    }
    if (m_gaugeTacho)
        m_gaugeTacho->copyContentTo(archive);
}

void UserSettings::serializeMisc(quor::Archive& archive)
{
    ArchiveElementScope misc(archive);
    if (!misc.begin(L"misc"))
        return;
    const bool loading = archive.isLoading();
    documentAttribute(archive, L"can_ids_16_32", canIds16_32);
    documentAttribute(archive, L"can_ids_decimal", canIdsDecimal);
    if (loading) {
        importLogOptions.clear();
        exportLogOptions.clear();
    }
    // Reading takes the element's first text, whether it was written as character data or as plain text.
    serializeOptionsText(archive, L"import_log_options", importLogOptions);
    serializeOptionsText(archive, L"export_log_options", exportLogOptions);
    if (loading && !hasValue(L"app/hex_can_ids"))
        setValueForKey(L"app/hex_can_ids", Variant(!canIdsDecimal));
    documentAttribute(archive, L"enable_file_activation", enableFileActivation);
    documentAttribute(archive, L"dont_show_tempdir_problems", dontShowTempdirProblems);
    serializePeakDataAttribute(L"Logs/enablePeakData", archive, true);
    documentAttribute(archive, L"lap_beacon_range_m", lapBeaconRangeM);
    documentAttribute(archive, L"lap_beacon_time_window_s", lapBeaconTimeWindowS);
}

void UserSettings::serializePeakDataAttribute(const String& key, quor::Archive& archive, bool defaultValue)
{
    if (archive.isSaving()) {
        bool value = defaultValue;
        const Variant stored = valueForKey(key, Variant());
        if (stored.isValid() && !stored.isNull()) {
            bool ok = false;
            const bool converted = stored.toBool(&ok);
            if (ok)
                value = converted;
        }
        documentAttribute(archive, L"enable_peak_data", value);
        return;
    }
    bool value = defaultValue;
    quor::ArchiveAttributeScope scope(archive, L"enable_peak_data");
    if (scope.isOpen()) {
        archive.transfer(value);
        setValueForKey(key, Variant(value));
    } else if (!hasValue(key)) {
        setValueForKey(key, Variant(true));
    }
}
