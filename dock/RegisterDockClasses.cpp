#include "dock/RegisterDockClasses.h"

#include "core/archive/ArchiveClassRegistry.h"
#include "dock/AppPanel.h"
#include "dock/DockClassRegistry.h"
#include "dock/DockDocument.h"
#include "dock/DockSplitter.h"
#include "dock/DockedWindow.h"
#include "dock/DockedWindowTarget.h"
#include "dock/MainDocumentPanel.h"
#include "dock/WorkPage.h"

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

DockComponent* createDockDocument()
{
    return new DockDocument;
}

// Never a second panel: the one the main window made, moved under the parent when it has another.
wxWindow* createMainDocumentPanel(wxWindow* parent)
{
    return MainDocumentPanel::createFromArchive(parent);
}

wxWindow* createWorkPage(wxWindow* parent)
{
    return new WorkPage(parent);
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

    quor::ArchiveClassRegistry& windows = quor::ArchiveClassRegistry::instance();
    DockClassRegistry<DockComponent>& components = DockClassRegistry<DockComponent>::instance();
    windows.setWindowSerializer(&serializeView);
    windows.registerClass(typeid(MainDocumentPanel), L"MainDocumentPanel", &createMainDocumentPanel);
    components.registerClass(typeid(DockedWindow), L"DockedWindow", &createDockedWindow);
    windows.registerClass(typeid(WorkPage), L"WorkPage", &createWorkPage);
    components.registerClass(typeid(DockSplitter), L"DockSplitter", &createDockSplitter);
    components.registerClass(typeid(DockDocument), L"DockDocument", &createDockDocument);
    DockClassRegistry<DockedWindowTarget>::instance().registerClass(typeid(DockedWindowTargetWindow),
                                                                    L"DockedWindowTargetWindow", &createTargetWindow);
}
