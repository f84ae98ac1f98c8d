// The bar under the main window's toolbar that holds the strip of laps of the main log: the strip always spans the
// whole main log, a double click on a lap makes that lap the main layer, and a chosen box becomes the view range.
#pragma once

#include "core/threads/EventHandlerList.h"
#include "gui/wx/Panel.h"
#include "logdata/source/LogFileEvents.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogTypes.h"

class AppProject;

namespace zel {
class LogContext;
class SegmentStrip;
} // namespace zel

class LapStrip : public quor::gui::wx::Panel,
                 public quor::EventHandler<zel::events::LayersChanged>,
                 public quor::EventHandler<zel::events::LogLoaded>,
                 public quor::EventHandler<zel::events::PlotModeChanged>,
                 public quor::EventHandler<zel::events::ContextDestroyed> {
public:
    // The strip shows the laps row, the cursor, the selection and the view-range box.
    static constexpr int kStripFlags = 57;

    explicit LapStrip(wxWindow* parent);
    ~LapStrip() override;

    // Follows the project (null: none): the strip reads it as its log context and the range is refreshed.
    void setProject(AppProject* project);
    AppProject* project() const { return m_project; }
    zel::SegmentStrip* strip() const { return m_strip; }

    // The strip's extent: the whole main log in time or distance by the plot mode; time [0, 0] without a project.
    void refreshRange();
    // Makes the lap of the main layer's log the main layer (any negative lap: the whole log).
    void onLapClicked(int lap);
    // Makes the range the project's view range.
    void onRangeChosen(zel::RangeVariant& range);

    void handle(const zel::events::LayersChanged& event) override;
    void handle(const zel::events::LogLoaded& event) override;
    void handle(const zel::events::PlotModeChanged& event) override;
    // The project is going away: the strip forgets it.
    void handle(const zel::events::ContextDestroyed& event) override;

private:
    // The log context the project is, or null.
    zel::LogContext* context() const { return m_context; }

    AppProject* m_project = nullptr;
    zel::LogContext* m_context = nullptr;
    zel::SegmentStrip* m_strip = nullptr;
};
