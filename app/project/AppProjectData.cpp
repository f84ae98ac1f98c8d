// The project's part of the project file: the element "data" with its children in one fixed order, read and
// written by the same sequence. Elements whose owners come later ("images", the maths libraries, "track") are kept
// as read and written back unchanged in their places; so are children this version does not know, after the others.
#include "app/project/AppProject.h"

#include <algorithm>
#include <iterator>

#include "app/frame/AppMainFrame.h"
#include "core/archive/Archive.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layers.h"
#include "views/layers/TimeValueText.h"

using quor::String;

namespace {

// The children of "data" in their order.
const wchar_t* const kDataOrder[] = {
    L"images",         L"snap",       L"notes",        L"settings",         L"distance_config",
    L"model",          L"channels",   L"layers",       L"global_maths",     L"global_adjustment_channels",
    L"selected_range", L"view_range", L"main_palette", L"project_settings", L"track"};

// The children kept as read until their owners exist.
bool isKeptElement(const String& name)
{
    return name == L"images" || name == L"global_maths" || name == L"global_adjustment_channels" || name == L"track";
}

bool isKnownElement(const String& name)
{
    return std::any_of(std::begin(kDataOrder), std::end(kDataOrder),
                       [&](const wchar_t* known) { return name == known; });
}

void writeBool(quor::Archive& archive, const wchar_t* name, bool value)
{
    quor::ArchiveAttributeScope attribute(archive, name);
    archive.transfer(value);
}

void writeText(quor::Archive& archive, const wchar_t* name, const String& value)
{
    String copy = value;
    archive.attribute(name, copy);
}

void writeNames(quor::Archive& archive, const wchar_t* name, const std::vector<String>& names)
{
    quor::ArchiveElementScope element(archive);
    if (!element.begin(name))
        return;
    for (const String& entry : names) {
        quor::ArchiveElementScope item(archive);
        if (!item.begin(L"item"))
            continue;
        String copy = entry;
        archive.serializeValue(copy);
    }
}

// The distance configuration in the form readDistanceSettings reads.
void writeDistanceSettings(quor::Archive& archive, const zel::DistanceSettings& settings)
{
    writeBool(archive, L"use_distance_channel", settings.useDistanceChannel);
    writeBool(archive, L"use_speed_channel", settings.useSpeedChannel);
    writeBool(archive, L"use_gps", settings.useGps);
    writeText(archive, L"distance_units", settings.distanceUnit);
    writeText(archive, L"latlon_units", settings.gpsUnit);
    writeText(archive, L"speed_units", settings.speedUnit);
    writeNames(archive, L"distance_channels", settings.distanceNames);
    writeNames(archive, L"speed_channels", settings.speedNames);
    writeNames(archive, L"lat_channels", settings.gpsFirstNames);
    writeNames(archive, L"lon_channels", settings.gpsSecondNames);
    writeNames(archive, L"gps_valid_channels", settings.gpsValidNames);
}

bool readFlag(const String& text, bool fallback)
{
    String lower = text;
    lower.MakeLower();
    if (lower == L"true" || lower == L"1")
        return true;
    if (lower == L"false" || lower == L"0")
        return false;
    return fallback;
}

} // namespace

void AppProject::serialize(quor::Archive& archive, bool withFiles)
{
    const bool loading = archive.isLoading();
    if (loading) {
        if (g_appMainFrame)
            g_appMainFrame->setStatusText(quor::translate(L"Loading project..."));
        m_palette.reset();
        // Children of any name are kept before the known ones are read: their positions are the document's.
        m_kept.clear();
        if (archive.beginFirstChild()) {
            do {
                const String name = archive.elementName();
                if (!name.empty() && (isKeptElement(name) || name == L"distance_config" || !isKnownElement(name)))
                    if (quor::RCPtr<quor::ArchiveMemento> record = archive.createMemento())
                        m_kept.push_back({name, std::move(record)});
                archive.endElement();
            } while (archive.beginNextChild());
        }
    }

    writeKept(archive, L"images");
    serializeSnap(archive);
    archive.serializeText(L"notes", m_notes);
    serializeFolders(archive);
    m_logFileModel->setProjectFolder(logsFolderPath());
    serializeDistanceConfig(archive);
    serializeModel(archive, withFiles);
    {
        quor::ArchiveElementScope channels(archive);
        if (channels.begin(L"channels"))
            m_channelsModel->serialize(archive);
    }
    {
        quor::ArchiveElementScope layers(archive);
        if (layers.begin(L"layers"))
            m_logFileModel->layers().serialize(archive);
    }
    if (loading && !m_logFileModel->layers().mainLayer()) {
        // Without layers the log marked primary, else the first log, becomes the main layer once it has loaded.
        String primary;
        for (size_t i = 0; i < m_projectModel->logEntryCount() && primary.empty(); ++i) {
            const ProjectModel::LogEntry& entry = m_projectModel->logEntry(i);
            if (entry.isPrimary && entry.logFile)
                primary = entry.logFile->filePath();
        }
        if (primary.empty())
            m_logFileModel->openFirstAsLayer();
        else
            m_logFileModel->openAsLayer(primary);
    }
    writeKept(archive, L"global_maths");
    writeKept(archive, L"global_adjustment_channels");

    // The ranges as given when they were given in time, else as converted.
    zel::TimeRange selection = std::get<zel::TimeRange>(m_ranges->selectionRange(zel::kPlotTime));
    zel::TimeRange view = std::get<zel::TimeRange>(m_ranges->viewRange(zel::kPlotTime));
    const bool hasSelection = !loading || archive.hasElement(L"selected_range");
    serializeRange(archive, L"selected_range", selection);
    const bool hasView = !loading || archive.hasElement(L"view_range");
    serializeRange(archive, L"view_range", view);
    {
        quor::ArchiveElementScope palette(archive);
        if (palette.begin(L"main_palette"))
            m_palette.serialize(archive);
    }
    {
        quor::ArchiveElementScope settings(archive);
        if (settings.begin(L"project_settings"))
            m_projectSettings.serialize(archive);
    }
    writeKept(archive, L"track");

    if (!loading) {
        for (const KeptRecord& kept : m_kept)
            if (!isKnownElement(kept.name))
                writeKept(archive, kept.name.wc_str());
        return;
    }

    if (logsRelocated() && g_appMainFrame && !g_appMainFrame->isModified())
        setModified();
    m_logFileModel->pushLayerEntries();
    if (hasSelection)
        setSelectionTime(selection);
    if (hasView)
        setViewTime(view);
    refreshChannels();
    updateStatus();
}

bool AppProject::logsRelocated() const
{
    for (size_t i = 0; i < m_projectModel->logEntryCount(); ++i)
        if (m_projectModel->logEntry(i).relocated)
            return true;
    return false;
}

void AppProject::serializeSnap(quor::Archive& archive)
{
    quor::ArchiveElementScope snap(archive);
    if (!snap.begin(L"snap"))
        return;
    if (archive.isSaving()) {
        String enabled = m_snapSettings.enabled ? L"true" : L"false";
        int mode = m_snapSettings.mode;
        int divisor = static_cast<int>(m_snapSettings.divisor);
        archive.attribute(L"enabled", enabled);
        archive.attribute(L"mode", mode);
        archive.attribute(L"divisor", divisor);
        return;
    }
    String enabled;
    if (archive.attribute(L"enabled", enabled))
        m_snapSettings.enabled = readFlag(enabled, m_snapSettings.enabled);
    int mode = m_snapSettings.mode;
    if (archive.attribute(L"mode", mode))
        m_snapSettings.mode = mode;
    int divisor = static_cast<int>(m_snapSettings.divisor);
    if (archive.attribute(L"divisor", divisor) && divisor > 0)
        m_snapSettings.divisor = static_cast<uint32_t>(divisor);
}

void AppProject::serializeFolders(quor::Archive& archive)
{
    quor::ArchiveElementScope settings(archive);
    quor::ArchiveElementScope folders(archive);
    if (!settings.begin(L"settings") || !folders.begin(L"folders"))
        return;
    archive.serialize(L"project", m_projectFolder);
    archive.serialize(L"logs", m_logsFolder);
}

void AppProject::serializeDistanceConfig(quor::Archive& archive)
{
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                   [](const KeptRecord& record) { return record.name == L"distance_config"; });
    if (archive.isLoading()) {
        if (!archive.hasElement(L"distance_config"))
            return;
        quor::ArchiveElementScope element(archive);
        if (!element.begin(L"distance_config"))
            return;
        zel::DistanceSettings settings = zel::defaultDistanceSettings();
        zel::readDistanceSettings(archive, settings);
        m_logFileModel->setDistanceSettings(settings);
        m_readDistanceSettings = settings;
        return;
    }
    // The element as read goes back unchanged while the configuration is the one it gave.
    if (kept != m_kept.end() && m_readDistanceSettings == m_logFileModel->distanceSettings()) {
        writeKept(archive, L"distance_config");
        return;
    }
    quor::ArchiveElementScope element(archive);
    if (element.begin(L"distance_config"))
        writeDistanceSettings(archive, m_logFileModel->distanceSettings());
}

void AppProject::serializeModel(quor::Archive& archive, bool withFiles)
{
    // A file without "model" holds the tree's children in "data" itself.
    if (archive.isLoading() && !archive.hasElement(L"model")) {
        m_projectModel->serialize(archive, withFiles);
        return;
    }
    quor::ArchiveElementScope model(archive);
    if (model.begin(L"model"))
        m_projectModel->serialize(archive, withFiles);
}

void AppProject::serializeRange(quor::Archive& archive, const wchar_t* name, zel::TimeRange& range)
{
    quor::ArchiveElementScope element(archive);
    if (!element.begin(name))
        return;
    {
        quor::ArchiveAttributeScope min(archive, L"min");
        if (min.isOpen())
            zel::serializeTimeValue(archive, range.start);
    }
    quor::ArchiveAttributeScope max(archive, L"max");
    if (max.isOpen())
        zel::serializeTimeValue(archive, range.end);
}

void AppProject::writeKept(quor::Archive& archive, const wchar_t* name)
{
    if (archive.isLoading())
        return;
    for (const KeptRecord& kept : m_kept) {
        if (kept.name != name)
            continue;
        quor::ArchiveElementScope element(archive);
        element.begin(name);
        // A clone: the kept record stays for the next write.
        if (quor::RCPtr<quor::ArchiveMemento> copy = kept.record->clone())
            copy->copyContentTo(archive);
    }
}
