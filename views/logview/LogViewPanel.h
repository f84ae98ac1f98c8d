// The dockable log view: an AppPanel that owns a log view engine over its window, binds it to the project's log
// context, serves the main window's view actions and stores the view in the workspace under "LogView".
#pragma once

#include <memory>

#include "core/archive/Archive.h"
#include "core/objects/RCPtr.h"
#include "dock/AppPanel.h"

namespace zel {

class LogContext;
class LogViewImpl;

class LogView : public AppPanel {
public:
    explicit LogView(wxWindow* parent);
    ~LogView() override;

    LogViewImpl& impl() const { return *m_impl; }

    // ---- the view base ----
    bool Show(bool show = true) override;
    void setProject(AppProject* project) override;
    void serialize(quor::Archive& archive) override;
    void selectAll() override;
    void selectNone() override;
    bool canSelectAll() override { return true; }
    bool canSelectNone() override;
    void initDockedWindow(DockComponent* window, DockedWindowInfo* info) override;
    void configure() override;
    bool onAddMarkerAction(bool) override;
    bool onEditPaletteAction(bool) override;
    bool onZoomToSelectionAction(bool) override;
    bool onZoomToMainLayerAction(bool) override;
    bool onZoomToAllAction(bool) override;
    bool onVerticalExpandAllAction(bool) override;
    bool onUnExpandAllAction(bool) override;

    // Binds the engine to a log context directly (tests, and projects resolved at start-up).
    void setLogContext(LogContext* context);
    // The statistics element of the workspace, kept as read until the statistics window exists.
    bool hasStoredStatistics() const { return bool(m_stats); }

private:
    void standIn(const wchar_t* feature);

    std::unique_ptr<LogViewImpl> m_impl;
    quor::RCPtr<quor::ArchiveMemento> m_stats;
};

// Registers the workspace class "LogView" and the work page's "Trace" entry.
void registerLogViewClasses();

} // namespace zel
