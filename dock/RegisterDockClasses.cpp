#include "dock/RegisterDockClasses.h"

#include "core/archive/ArchiveClassRegistry.h"
#include "dock/AppPanel.h"
#include "dock/DockClassRegistry.h"
#include "dock/DockSplitter.h"
#include "dock/DockedWindow.h"
#include "dock/DockedWindowTarget.h"

namespace {

// The content of a window record: only views have one.
bool serializeView(quor::Archive& archive, wxWindow& window)
{
    auto* panel = dynamic_cast<AppPanel*>(&window);
    if (!panel)
        return false;
    panel->serialize(archive);
    return true;
}

DockComponent* createDockedWindow()
{
    return new DockedWindow;
}

DockComponent* createDockSplitter()
{
    return new DockSplitter;
}

DockedWindowTarget* createTargetWindow()
{
    return new DockedWindowTargetWindow;
}

} // namespace

void registerDockClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;

    quor::ArchiveClassRegistry::instance().setWindowSerializer(&serializeView);
    DockClassRegistry<DockComponent>::instance().registerClass(typeid(DockedWindow), L"DockedWindow",
                                                               &createDockedWindow);
    DockClassRegistry<DockComponent>::instance().registerClass(typeid(DockSplitter), L"DockSplitter",
                                                               &createDockSplitter);
    DockClassRegistry<DockedWindowTarget>::instance().registerClass(typeid(DockedWindowTargetWindow),
                                                                    L"DockedWindowTargetWindow", &createTargetWindow);
}
