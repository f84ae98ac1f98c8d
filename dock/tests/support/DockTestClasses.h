// Small dock components and views for the docking framework's tests: a view with a record of its own, a leaf that
// hosts window infos, a leaf whose record fails, and a main dock panel that docks a dropped component as its root.
#pragma once

#include "core/archive/Archive.h"
#include "core/archive/ArchiveClassRegistry.h"
#include "core/diag/Exception.h"
#include "dock/AppPanel.h"
#include "dock/DockClassRegistry.h"
#include "dock/DockPanel.h"
#include "dock/DockedWindowInfo.h"
#include "dock/DragInterfaces.h"

#include <vector>

namespace dock_test {

// A view whose record is the base record and an element "note".
class TestView : public AppPanel {
public:
    explicit TestView(wxWindow* parent) : AppPanel(parent) {}

    void serialize(quor::Archive& archive) override
    {
        serializeBase(archive);
        archive.serialize(L"note", note);
    }

    quor::String note;
};

// A view whose record fails while it is read.
class FailingView : public AppPanel {
public:
    explicit FailingView(wxWindow* parent) : AppPanel(parent) {}

    void serialize(quor::Archive& archive) override
    {
        serializeBase(archive);
        if (archive.isLoading())
            throw quor::Exception(L"view record broken");
    }
};

// A leaf showing window infos, as a docked window does, without the window chrome.
class TestLeaf : public DockComponent {
public:
    void collectChildren(std::vector<DockComponent*>& children) override { children.clear(); }
    void serialize(quor::Archive& archive) override
    {
        serializeLayout(archive);
        wxWindow* host = contentWindow();
        if (host)
            archive.pushContext(host);
        windows.serialize(archive);
        if (host)
            archive.popContext();
    }
    void serializeAutoHide(quor::Archive&) override {}
    void updateSizeHints() override { windows.sizeHints(dockLayout()); }
    void layout() override { ++layouts; }
    void onDockPanelChanged(DockPanel*, DockPanel*) override { ++panelChanges; }
    void updateFlags() override {}
    void takeChild(const DockComponentRef&) override {}
    void replaceChild(DockComponent*, const DockComponentRef&) override {}
    bool canDrop(DockPosition, IDragDockSource*, wxRect*) override { return false; }
    bool drop(IDragDockSource&, DockPosition) override { return false; }
    void moveWindowsTo(DockedWindowList& list) override { windows.moveAllTo(list); }
    void show(bool visible) override { shown = visible; }
    void onStateChanged(int state, int previous) override { stateChanges.push_back({state, previous}); }
    DockedWindowInfoRef findInfoByWindow(wxWindow* window) override
    {
        for (const DockedWindowInfoRef& info : windows.infos()) {
            if (info->targetWindow() == window)
                return info;
        }
        return DockedWindowInfoRef();
    }
    DockComponent* findByWindow(wxWindow* window) override { return findInfoByWindow(window) ? this : nullptr; }
    void setWindowTitle(const DockedWindowInfoRef& info, const quor::String& title) override
    {
        if (info)
            info->title = title;
    }
    void setShowTitleBar(bool show) override { titleBar = show; }

    DockedWindowList windows;
    int layouts = 0;
    int panelChanges = 0;
    bool shown = true;
    bool titleBar = true;
    std::vector<std::pair<int, int>> stateChanges;
};

// A leaf whose record raises while it is read, after its layout record.
class ThrowingLeaf : public TestLeaf {
public:
    void serialize(quor::Archive& archive) override
    {
        serializeLayout(archive);
        if (archive.isLoading())
            throw quor::Exception(L"leaf record broken");
    }
};

// A main panel that docks what is dropped Inside it as its root and records every dockAt.
class TestMainPanel : public MainDockPanel {
public:
    explicit TestMainPanel(wxWindow* parent, int mode = 0) : MainDockPanel(parent, mode) {}

    wxWindow* hostWindow() override { return this; }
    bool dockAt(IDragDockSource& source, DockComponent* target, DockPosition position) override
    {
        std::vector<DockComponent*> components;
        source.draggedComponents(components);
        DockLayout geometry;
        source.dragGeometry(geometry);
        drops.push_back({target, position, components, geometry});
        if (target != this || position != DockPosition::Inside || components.empty() || !components.front())
            return false;
        takeChild(DockComponentRef(components.front()));
        return true;
    }
    wxRect snapRect(const wxRect& rect, int, DockComponent*) override
    {
        ++snaps;
        return rect;
    }
    void clampPoint(int& x, int& y) override
    {
        if (!clampTo.IsEmpty()) {
            x = std::clamp(x, clampTo.GetLeft(), clampTo.GetRight());
            y = std::clamp(y, clampTo.GetTop(), clampTo.GetBottom());
        }
    }

    struct Drop {
        DockComponent* target;
        DockPosition position;
        std::vector<DockComponent*> components;
        DockLayout geometry;
    };
    std::vector<Drop> drops;
    wxRect clampTo;
    int snaps = 0;
};

// Registers the test classes under their names (again is harmless).
inline void registerTestClasses()
{
    auto& components = DockClassRegistry<DockComponent>::instance();
    components.registerClass(typeid(TestLeaf), L"TestLeaf", [] { return static_cast<DockComponent*>(new TestLeaf); });
    components.registerClass(typeid(ThrowingLeaf), L"ThrowingLeaf",
                             [] { return static_cast<DockComponent*>(new ThrowingLeaf); });
    auto& windows = quor::ArchiveClassRegistry::instance();
    windows.registerClass(typeid(TestView), L"TestView",
                          [](wxWindow* parent) { return static_cast<wxWindow*>(new TestView(parent)); });
    windows.registerClass(typeid(FailingView), L"FailingView",
                          [](wxWindow* parent) { return static_cast<wxWindow*>(new FailingView(parent)); });
}

} // namespace dock_test

#include "core/archive/ArchiveXml.h"

namespace dock_test {

// The XML text of what write puts inside a root element.
template <class F> quor::String saveXml(F&& write)
{
    quor::ArchiveXml archive(quor::Archive::Saving);
    archive.beginElement(L"root");
    write(static_cast<quor::Archive&>(archive));
    archive.endElement();
    quor::String text;
    archive.toString(text);
    return text;
}

// Reads the text's root element through read; the warnings the archive receives are collected.
template <class F> std::vector<quor::String> loadXml(const quor::String& text, F&& read)
{
    std::vector<quor::String> warnings;
    quor::ArchiveXml archive(quor::Archive::Loading);
    archive.warningSignal().connect([&warnings](quor::String& warning) { warnings.push_back(warning); });
    archive.fromString(text);
    archive.beginElement(L"root");
    read(static_cast<quor::Archive&>(archive));
    archive.endElement();
    return warnings;
}

} // namespace dock_test
