// A tab page for the document area's tests and benchmark: a main dock panel whose record can stay unread until the
// page is shown, and a workspace of pages holding test views.
#pragma once

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "dock/DockHost.h"
#include "dock/DockPanel.h"
#include "dock/MainDocumentPanelPage.h"
#include "dock/tests/support/DockTestClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace doc_test {

class TestPage : public MainDockPanel, public DocumentTabPage {
public:
    explicit TestPage(wxWindow* parent) : MainDockPanel(parent, 1) {}

    wxWindow* hostWindow() override { return this; }
    bool dockAt(IDragDockSource&, DockComponent*, DockPosition) override { return false; }

    // A record kept unread is written back as it was read.
    void serialize(quor::Archive& archive) override
    {
        if (archive.isSaving() && m_record) {
            m_record->copyContentTo(archive);
            return;
        }
        MainDockPanel::serialize(archive);
    }

    void readDeferred(quor::Archive& archive) override
    {
        m_record = archive.createMemento();
        if (!m_record)
            serialize(archive);
    }
    void finishLoading() override
    {
        ++finished;
        prune();
        layout();
    }
    bool loadDeferred(quor::String& error) override
    {
        if (!m_record)
            return true;
        DockHost::instance().suppressModified(true);
        // A copy is read, so that a failed read leaves the record as it was.
        quor::RCPtr<quor::ArchiveMemento> copy = m_record->clone();
        auto warnings = std::make_shared<std::vector<quor::String>>();
        copy->warningSignal().connect([warnings](quor::String& text) { warnings->push_back(text); });
        {
            quor::ArchiveContextScope context(*copy, contentWindow());
            MainDockPanel::serialize(*copy);
        }
        const bool ok = warnings->empty();
        if (ok) {
            m_record.reset();
            finishLoading();
        } else {
            error = warnings->front();
        }
        DockHost::instance().suppressModified(false);
        return ok;
    }
    bool isDeferred() const override { return bool(m_record); }
    // The titles of the window infos of the kept record's root component.
    void windowTitles(std::vector<quor::String>& titles) override
    {
        titles.clear();
        if (!m_record)
            return;
        quor::RCPtr<quor::ArchiveMemento> copy = m_record->clone();
        quor::ArchiveElementScope component(*copy);
        quor::ArchiveElementScope windows(*copy);
        if (!component.begin(L"component") || !windows.begin(L"windows"))
            return;
        quor::ArchiveChildScope info(*copy, L"info");
        while (info.next()) {
            quor::String title;
            copy->attribute(L"title", title);
            if (!title.empty())
                titles.push_back(title);
        }
    }

    int finished = 0;

private:
    quor::RCPtr<quor::ArchiveMemento> m_record;
};

inline MainDockPanel* createTestPage(wxWindow* parent)
{
    return new TestPage(parent);
}

// The "workpage" record of a page holding one leaf with the views (a TestView unless the class is given), each
// view noting its title.
inline std::wstring pageRecord(const std::vector<std::wstring>& titles, const std::wstring& viewClass = L"TestView")
{
    std::wstring xml = L"<workpage><component class=\"TestLeaf\"><windows>";
    for (const std::wstring& title : titles)
        xml += L"<info title=\"" + title + L"\"><window class=\"" + viewClass + L"\"><note>" + title +
               L"</note></window></info>";
    return xml + L"</windows></component></workpage>";
}

} // namespace doc_test

#include "core/props/ISettings.h"
#include "dock/MainDocumentPanel.h"
#include "gui/layout/TabControl.h"
#include "gui/wx/App.h"
#include "gui/wx/MessageBox.h"

#include <wx/frame.h>

namespace doc_test {

inline void setLazyLoading(bool on)
{
    if (auto* app = quor::gui::wx::App::instance())
        app->settings().setValueForKey(L"lazy_tab_loading", on);
}

// A frame holding a document panel whose new tabs are test pages; the project starts unmodified. Message boxes
// keep their text instead of waiting for a click.
struct DocumentArea {
    DocumentArea()
    {
        dock_test::registerTestClasses();
        MainDocumentPanel::setPageFactory(&createTestPage);
        setLazyLoading(true);
        frame = new wxFrame(nullptr, wxID_ANY, "documents", wxDefaultPosition, wxSize(800, 600));
        panel = new MainDocumentPanel(frame);
        frame->Show();
        DockHost::instance().setModified(false);
    }
    ~DocumentArea()
    {
        delete frame;
        MainDocumentPanel::setPageFactory(nullptr);
        setLazyLoading(true);
        DockHost::instance().setModified(false);
    }
    DocumentArea(const DocumentArea&) = delete;
    DocumentArea& operator=(const DocumentArea&) = delete;

    quor::gui::wx::TabControl& tabs() const { return *panel->tabControl(); }

    quor::gui::wx::msgbox::QuietScope quiet;
    wxFrame* frame = nullptr;
    MainDocumentPanel* panel = nullptr;
};

} // namespace doc_test
