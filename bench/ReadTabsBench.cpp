// Reading the document area's tabs from a workspace of 20 tabs holding 10 views each: every page read at once,
// against only the current tab's page read and the others kept unread until they are first shown.
#include "bench/support/BenchToolkit.h"
#include "core/archive/ArchiveXml.h"
#include "dock/MainDocumentPanel.h"
#include "dock/RegisterDockClasses.h"
#include "dock/tests/document/DocumentTestPage.h"
#include "gui/wx/App.h"

#include <benchmark/benchmark.h>

#include <string>

#include <wx/evtloop.h>
#include <wx/frame.h>

namespace {

constexpr int kTabs = 20;
constexpr int kViews = 10;

// The frame and its document panel, made once for the run.
MainDocumentPanel& documentPanel()
{
    static MainDocumentPanel* s_panel = [] {
        quor::bench::startToolkit("bench_ReadTabs");
        registerDockClasses();
        dock_test::registerTestClasses();
        MainDocumentPanel::setPageFactory(&doc_test::createTestPage);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxDefaultPosition, wxSize(1000, 700));
        auto* panel = new MainDocumentPanel(frame);
        frame->Show();
        return panel;
    }();
    return *s_panel;
}

const std::wstring& workspaceText()
{
    static const std::wstring s_text = [] {
        std::wstring xml = L"<layout><tabs>";
        for (int tab = 0; tab < kTabs; ++tab) {
            std::vector<std::wstring> titles;
            for (int view = 0; view < kViews; ++view)
                titles.push_back(L"View " + std::to_wstring(tab) + L"." + std::to_wstring(view));
            xml += L"<tab name=\"Tab " + std::to_wstring(tab) + L"\"" +
                   (tab == 0 ? L" current_tab=\"current_tab\"" : L"") + L"><bitmap/>" + doc_test::pageRecord(titles) +
                   L"</tab>";
        }
        return xml + L"</tabs></layout>";
    }();
    return s_text;
}

void readTabs(benchmark::State& state, bool lazy)
{
    MainDocumentPanel& panel = documentPanel();
    doc_test::setLazyLoading(lazy);
    const quor::String text(workspaceText());
    for (auto _ : state) {
        state.PauseTiming();
        panel.clearTabs();
        state.ResumeTiming();
        quor::ArchiveXml archive(quor::Archive::Loading);
        archive.fromString(text);
        archive.beginElement(L"layout");
        panel.readTabs(archive);
        archive.endElement();
        benchmark::DoNotOptimize(panel.tabCount());
    }
    if (panel.tabCount() != kTabs)
        state.SkipWithError("the tabs were not read");
}

void BM_ReadTabsEager(benchmark::State& state)
{
    readTabs(state, false);
}

void BM_ReadTabsLazy(benchmark::State& state)
{
    readTabs(state, true);
}

} // namespace

BENCHMARK(BM_ReadTabsEager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTabsLazy)->Unit(benchmark::kMillisecond);
