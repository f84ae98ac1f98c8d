#include "app/project/ProjectItemLap.h"

#include <algorithm>
#include <map>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "app/project/ProjectItemLog.h"
#include "app/project/ProjectModel.h"
#include "core/models/Model.h"
#include "core/props/ISettings.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/MenuPopup.h"
#include "logdata/channels/LogFormatting.h"
#include "logdata/source/LogFile.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogFileModel.h"

using quor::String;
using quor::gui::wx::Icon;

namespace {

const wchar_t* const kDoubleClickKey = L"ProjectExplorer/DoubleClickPrimary";

std::optional<bool> s_altForTests;

// The transparent icon of a row that no layer shows, one per scale for the process.
Icon transparentLapIcon(int scalePercent)
{
    static std::map<int, Icon> s_icons;
    auto found = s_icons.find(scalePercent);
    if (found != s_icons.end())
        return found->second;
    const int side = std::max(1, 16 * scalePercent / 100);
    wxImage image(side, side);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(side) * size_t(side), 0);
    const Icon icon = Icon::fromBitmap(wxBitmap(image, 32), scalePercent);
    s_icons.emplace(scalePercent, icon);
    return icon;
}

wxImage lapIconImage(const wxBitmap& bitmap)
{
    wxImage image = bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
    if (image.IsOk() && !image.HasAlpha())
        image.InitAlpha();
    return image;
}

// Copies the pixels of the source that fall into [x0, x1) × [y0, y1) of the target, source drawn at (0, 0).
void overdrawLapQuarter(wxImage& target, const wxImage& source, int x0, int y0, int x1, int y1)
{
    if (!source.IsOk())
        return;
    x1 = std::min({x1, target.GetWidth(), source.GetWidth()});
    y1 = std::min({y1, target.GetHeight(), source.GetHeight()});
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            target.SetRGB(x, y, source.GetRed(x, y), source.GetGreen(x, y), source.GetBlue(x, y));
            target.SetAlpha(x, y, source.GetAlpha(x, y));
        }
    }
}

} // namespace

bool doubleClickSetsMainLayer()
{
    auto* app = quor::gui::wx::App::instance();
    return app && app->settings().valueForKey(kDoubleClickKey, quor::Variant(false)).toBool();
}

void setDoubleClickSetsMainLayer(bool on)
{
    if (auto* app = quor::gui::wx::App::instance())
        app->settings().setValueForKey(kDoubleClickKey, quor::Variant(on));
}

bool isAltKeyDown()
{
    if (s_altForTests)
        return *s_altForTests;
    return wxGetMouseState().AltDown();
}

void setAltKeyDownForTests(std::optional<bool> down)
{
    s_altForTests = down;
}

ProjectItemLap::ProjectItemLap(int32_t lapIndex, zel::LogFile* logFile)
    : m_lapIndex(lapIndex), m_segment(zel::logLapTimeRange(logFile, lapIndex)), m_logFile(logFile)
{
    const quor::RCPtr<zel::Layer> layer(new zel::Layer(logFile, lapIndex));
    setName(layer->lapName());
}

ProjectItemPtr ProjectItemLap::clone() const
{
    return ProjectItemPtr(new ProjectItemLap(*this));
}

zel::LogFile* ProjectItemLap::logFile() const
{
    return m_logFile.get();
}

zel::Layers* ProjectItemLap::layers() const
{
    ProjectModel* model = root();
    return model ? model->layers() : nullptr;
}

void ProjectItemLap::showNotes()
{
    if (auto* log = dynamic_cast<ProjectItemLog*>(parent()))
        log->showNotes();
}

void ProjectItemLap::setAsMainLayer()
{
    zel::Layers* set = layers();
    if (zel::LogFile* log = m_logFile.get(); log && set)
        set->setMainLayer(log, m_lapIndex);
}

void ProjectItemLap::toggleLayer()
{
    zel::Layers* set = layers();
    if (zel::LogFile* log = m_logFile.get(); log && set)
        set->toggleLayer(log, m_lapIndex);
}

void ProjectItemLap::addLayer()
{
    zel::Layers* set = layers();
    if (zel::LogFile* log = m_logFile.get(); log && set)
        set->appendLayer(log, m_lapIndex);
}

void ProjectItemLap::removeLayer()
{
    zel::Layers* set = layers();
    if (zel::LogFile* log = m_logFile.get(); log && set)
        set->removeLayer(log, m_lapIndex);
}

void ProjectItemLap::setLayerAt(size_t position)
{
    zel::Layers* set = layers();
    if (zel::LogFile* log = m_logFile.get(); log && set)
        set->setLayerAt(log, m_lapIndex, position);
}

void ProjectItemLap::close()
{
    if (auto* log = dynamic_cast<ProjectItemLog*>(parent()))
        log->close();
}

void ProjectItemLap::zoomTo()
{
    if (ProjectModel* model = root())
        model->host()->setViewTime(m_segment);
}

bool ProjectItemLap::isMainLayer() const
{
    const zel::Layers* set = layers();
    const zel::Layer* main = set ? set->mainLayer() : nullptr;
    return main && m_logFile && main->logFile() == m_logFile.get() && main->lap() == m_lapIndex;
}

void ProjectItemLap::onDoubleClick()
{
    if (isMainLayer()) {
        zoomTo();
        return;
    }
    bool setsMain = doubleClickSetsMainLayer();
    if (isAltKeyDown())
        setsMain = !setsMain;
    if (setsMain)
        setAsMainLayer();
    else
        toggleLayer();
    notifyModel();
}

String ProjectItemLap::text(int column) const
{
    if (column == 0)
        return name();
    if (column != 1)
        return {};
    m_timeText.clear();
    zel::LogFile* log = m_logFile.get();
    if (!log)
        return m_timeText;
    const int32_t laps = zel::logLapCount(log);
    if (m_lapIndex == -1 || (m_lapIndex >= 0 && m_lapIndex < laps)) {
        const zel::TimeRange range = zel::logLapTimeRange(log, m_lapIndex);
        if (m_lapIndex >= 0 || range.end > range.start)
            m_timeText = zel::formatTimeOfDay(range.end - range.start, -1);
    }
    return m_timeText;
}

std::vector<std::pair<size_t, zel::Layer*>> ProjectItemLap::layersShowing() const
{
    std::vector<std::pair<size_t, zel::Layer*>> showing;
    const zel::Layers* set = layers();
    zel::LogFile* log = m_logFile.get();
    if (!set || !log)
        return showing;
    for (size_t i = 0; i < set->layerCount(); ++i) {
        zel::Layer* layer = set->layerAt(i);
        if (layer && layer->logFile() == log && layer->lap() == m_lapIndex)
            showing.emplace_back(i, layer);
    }
    return showing;
}

Icon ProjectItemLap::columnIcon(int column, wxWindow* window) const
{
    if (column != 0)
        return Icon();
    const int scale = int(quor::gui::wx::DpiScalePercent(window));
    const auto showing = layersShowing();
    zel::Layers* set = layers();
    if (showing.empty() || !set)
        return transparentLapIcon(scale);
    if (showing.size() == 1)
        return set->layerIcon(showing[0].second);
    std::vector<wxImage> images;
    for (size_t i = 0; i < showing.size() && i < 4; ++i)
        images.push_back(lapIconImage(set->layerIcon(showing[i].second).bitmap(window)));
    wxImage composite = images[0].IsOk() ? images[0].Copy() : wxImage();
    if (!composite.IsOk())
        return transparentLapIcon(scale);
    const int width = composite.GetWidth();
    const int height = composite.GetHeight();
    const int halfWidth = width / 2;
    const int halfHeight = images[1].IsOk() ? images[1].GetHeight() / 2 : height / 2;
    overdrawLapQuarter(composite, images[1], halfWidth, 0, width, height);
    if (images.size() >= 3)
        overdrawLapQuarter(composite, images[2], 0, halfHeight, width, height);
    if (images.size() >= 4)
        overdrawLapQuarter(composite, images[3], halfWidth, halfHeight, width, height);
    return Icon::fromBitmap(wxBitmap(composite, 32), scale);
}

Icon ProjectItemLap::icon() const
{
    if (!ownIcon().isEmpty())
        return ownIcon();
    static const Icon s_lapTime = projectThemedIcon(L"lap-time");
    return s_lapTime;
}

bool ProjectItemLap::isFastestLap() const
{
    zel::LogFile* log = m_logFile.get();
    if (m_lapIndex < 0 || !isLoadedLogFile(log))
        return false;
    const int32_t laps = zel::logLapCount(log);
    if (laps < 3)
        return false;
    int32_t fastest = -1;
    int64_t best = 0;
    for (int32_t lap = 1; lap <= laps - 2; ++lap) {
        const zel::TimeRange range = zel::logLapTimeRange(log, lap);
        const int64_t time = range.end - range.start;
        if (fastest < 0 || time < best) {
            fastest = lap;
            best = time;
        }
    }
    return fastest == m_lapIndex;
}

bool ProjectItemLap::colour(int column, int role, wxColour& colour) const
{
    (void)column;
    if (role != quor::ModelRole::TextColour && role != quor::ModelRole::BackgroundColour)
        return false;
    if (!isFastestLap())
        return false;
    colour = role == quor::ModelRole::TextColour ? wxColour(255, 255, 255, 255) : wxColour(0, 170, 0, 255);
    return true;
}

String ProjectItemLap::toolTip() const
{
    return doubleClickSetsMainLayer()
               ? quor::translate(L"Double click to set main layer.\nAlt-double click to toggle overlay.")
               : quor::translate(L"Double click to toggle overlay.\nAlt-double click to set main layer.");
}

void ProjectItemLap::addContextMenuItems(quor::gui::wx::MenuPopup& menu)
{
    using quor::translate;
    quor::RCPtr<ProjectItemLap> self(this);
    auto thenNotify = [self](void (ProjectItemLap::*operation)()) {
        return [self, operation] {
            ((*self).*operation)();
            self->notifyModel();
        };
    };
    zel::Layers* set = layers();

    menu.append(translate(L"Set As Main Layer"), translate(L"Set this time segment as the main layer."),
                zel::defaultLayerIcon(), thenNotify(&ProjectItemLap::setAsMainLayer));
    quor::gui::wx::MenuPopup* setAs = menu.appendSubMenu(translate(L"Set As"), Icon());
    const size_t count = set ? set->layerCount() : 0;
    for (size_t i = 0; i <= count; ++i) {
        const String label =
            i == 0 ? translate(L"Main Layer") : translate(L"Layer %0").arg(static_cast<int64_t>(i + 1)).str();
        const Icon layerIcon = set && i < count ? set->layerIcon(set->layerAt(i)) : zel::defaultLayerIcon();
        setAs->append(label, layerIcon, [self, i] { self->setLayerAt(i); });
    }
    appendProjectMenuEntry(menu, translate(L"Toggle Layer"), translate(L"Toggle this time segment as a view layer."),
                           L"layers", thenNotify(&ProjectItemLap::toggleLayer));
    appendProjectMenuEntry(menu, translate(L"Add Layer"), translate(L"Toggle this time segment as a view layer."),
                           L"layer-add", thenNotify(&ProjectItemLap::addLayer));
    appendProjectMenuEntry(menu, translate(L"Remove Layer"), translate(L"Toggle this time segment as a view layer."),
                           L"layer-remove", thenNotify(&ProjectItemLap::removeLayer));
    menu.appendSeparator();
    appendProjectMenuEntry(
        menu, translate(L"Double Click Sets Main Layer"),
        translate(L"Alt key inverts this.  Changes the double-click behaviour for setting the main layer."),
        doubleClickSetsMainLayer() ? L"tick" : L"", [] { setDoubleClickSetsMainLayer(!doubleClickSetsMainLayer()); });
    menu.appendSeparator();
    appendProjectMenuEntry(menu, translate(L"Zoom to '%0'").arg(name()).str(),
                           translate(L"Set views to show the time range of this lap."), L"zoom-in",
                           [self] { self->zoomTo(); });
    const auto showing = layersShowing();
    if (!showing.empty())
        menu.appendSeparator();
    for (const auto& [position, layer] : showing) {
        quor::gui::wx::MenuPopup* sub = menu.appendSubMenu(
            translate(L"Layer %0").arg(static_cast<int64_t>(position + 1)).str(), set->layerIcon(layer));
        quor::GuardedPtr<zel::Layers> guardedSet(set);
        appendProjectMenuEntry(*sub, translate(L"Set Offset"),
                               translate(L"Offset this item relative to others by time/distance."), L"ruler-offset",
                               [] { projectFeatureNotAvailable(translate(L"The layer offset dialog")); });
        appendProjectMenuEntry(*sub, translate(L"Clear Offset"), translate(L"Clear offset for this range."),
                               L"zero-clear", [guardedSet, at = position] {
                                   if (zel::Layers* all = guardedSet.get())
                                       if (zel::Layer* target = all->layerAt(at))
                                           target->setOffset(zel::LayerOffset{});
                               });
    }
    menu.appendSeparator();
    appendProjectMenuEntry(menu, translate(L"Log Markers"), translate(L"Configure markers for this log file."),
                           L"marker", [self] {
                               if (auto* log = dynamic_cast<ProjectItemLog*>(self->parent()))
                                   log->showMarkers();
                           });
    appendProjectMenuEntry(menu, translate(L"Log Notes"), translate(L"View / Edit Notes."), L"notes",
                           [self] { self->showNotes(); });
}
