// The project tree row of one lap of a log (or of the whole log): its lap time, the composite icon of the layers that
// show it, the fastest lap's colours, the layer commands and the double-click behaviour.
#pragma once

#include <optional>
#include <vector>

#include "app/project/ProjectItem.h"
#include "core/objects/GuardedPtr.h"

namespace zel {
class Layer;
class Layers;
} // namespace zel

class ProjectItemLap : public AbstractProjectItem {
public:
    // lapIndex -1 stands for the whole log.
    ProjectItemLap(int32_t lapIndex, zel::LogFile* logFile);
    ProjectItemLap(const ProjectItemLap& other) = default;

    ProjectItemPtr clone() const override;
    void showNotes() override;
    void setAsMainLayer() override;
    void toggleLayer() override;
    void addLayer() override;
    void removeLayer() override;
    void close() override;
    void zoomTo() override;
    void onDoubleClick() override;
    void activate() override { toggleLayer(); }
    quor::String text(int column) const override;
    quor::gui::wx::Icon columnIcon(int column, wxWindow* window) const override;
    int columnSpan(int column) const override { return (void)column, 1; }
    bool colour(int column, int role, wxColour& colour) const override;
    quor::gui::wx::Icon icon() const override;
    void addContextMenuItems(quor::gui::wx::MenuPopup& menu) override;
    quor::String toolTip() const override;
    zel::TimeRange timeSegment() const override { return m_segment; }
    int32_t lapIndex() const override { return m_lapIndex; }
    zel::LogFile* logFile() const override;

    // Replaces or appends the layer at that position of the current set.
    void setLayerAt(size_t position);
    // The layers of the current set that show this lap of this log, in the set's order, with their positions.
    std::vector<std::pair<size_t, zel::Layer*>> layersShowing() const;
    bool isMainLayer() const;
    // Among laps 1 to n - 2 (at least 3 laps), this lap has the smallest lap time; the first of equal ones wins.
    bool isFastestLap() const;
    // The layers of the project the row belongs to; null outside a model.
    zel::Layers* layers() const;

private:
    int32_t m_lapIndex;
    zel::TimeRange m_segment;
    quor::GuardedPtr<zel::LogFile> m_logFile;
    mutable quor::String m_timeText;
};

// "ProjectExplorer/DoubleClickPrimary" of the user settings (false by default).
bool doubleClickSetsMainLayer();
void setDoubleClickSetsMainLayer(bool on);

// Whether the Alt key is held now; the one place the double click reads it. Tests set the answer (nullopt: the
// keyboard's state again).
bool isAltKeyDown();
void setAltKeyDownForTests(std::optional<bool> down);
