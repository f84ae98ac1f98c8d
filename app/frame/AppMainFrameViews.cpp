// The View and Layout commands: new views on the current work page, tabs, tab groups, the view navigator and the
// selection of the focused view.
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameTrace.h"
#include "app/project/AppProject.h"

#include "dock/AddView.h"
#include "dock/AppPanel.h"
#include "dock/MainDocumentPanel.h"
#include "dock/WorkPage.h"
#include "gui/layout/TabBar.h"
#include "gui/layout/TabControl.h"
#include "gui/layout/TabGroup.h"
#include "gui/wx/Action.h"
#include "gui/wx/App.h"
#include "gui/wx/MessageBox.h"

namespace {

// The view kind registered under the name; a kind whose view comes later says so and gives null.
const AddViewKind* viewKindOrSay(const wchar_t* name, const wchar_t* feature, wxWindow* parent)
{
    if (const AddViewKind* kind = AddViewKinds::instance().find(name))
        return kind;
    quor::gui::wx::msgbox::AppMessageBox(quor::String(feature) + L" is not available yet.",
                                         AppMainFrame::productTitle(), wxOK | wxICON_INFORMATION, parent);
    return nullptr;
}

// The tag of the action that ran the command, less one: the index of the tab or the group; -1 without an action.
int indexOfTag(const quor::gui::wx::ActionEventArgs& args)
{
    return args.action ? args.action->tag() - 1 : -1;
}

} // namespace

void AppMainFrame::addViewOfKind(const wchar_t* kindName, const wchar_t* feature, const char* trace)
{
    traceFrame(trace);
    if (!documentPanel())
        return;
    if (const AddViewKind* kind = viewKindOrSay(kindName, feature, this))
        WorkPage::addView(*kind, m_project);
}

void AppMainFrame::addLogTrace()
{
    addViewOfKind(L"LogView", L"The line chart", "addLogTrace");
}

void AppMainFrame::addLogTraceOverview()
{
    addViewOfKind(L"LogViewOverview", L"The overview chart", "addLogTraceOverview");
}

void AppMainFrame::addChannelValues()
{
    addViewOfKind(L"ChannelsView", L"The channel list", "addChannelValues");
}

void AppMainFrame::addXYPlotView()
{
    addViewOfKind(L"XYPlotView", L"The XY plot", "addXYPlotView");
}

void AppMainFrame::addHistogramView()
{
    addViewOfKind(L"HistogramView", L"The histogram", "addHistogramView");
}

void AppMainFrame::addTimeReportView()
{
    addViewOfKind(L"TimeReportView", L"The time report", "addTimeReportView");
}

void AppMainFrame::addChannelReportView()
{
    addViewOfKind(L"ChannelReportView", L"The channel report", "addChannelReportView");
}

void AppMainFrame::addRawDataView()
{
    addViewOfKind(L"RawDataView", L"The raw data view", "addRawDataView");
}

void AppMainFrame::addTrackView()
{
    addViewOfKind(L"TrackView", L"The track view", "addTrackView");
}

void AppMainFrame::addBarView()
{
    addViewOfKind(L"BarView", L"The bar view", "addBarView");
}

void AppMainFrame::addBitView()
{
    addViewOfKind(L"BitView", L"The bit view", "addBitView");
}

void AppMainFrame::addBitmapView()
{
    addViewOfKind(L"BitmapView", L"The bitmap view", "addBitmapView");
}

void AppMainFrame::addLabelView()
{
    addViewOfKind(L"LabelView", L"The label view", "addLabelView");
}

void AppMainFrame::addTachoView()
{
    addViewOfKind(L"TachoView", L"The tacho", "addTachoView");
}

void AppMainFrame::addNotesView()
{
    addViewOfKind(L"NotesView", L"The notes view", "addNotesView");
}

void AppMainFrame::addNumberView()
{
    addViewOfKind(L"NumberView", L"The number view", "addNumberView");
}

void AppMainFrame::addRadarView()
{
    addViewOfKind(L"RadarView", L"The radar view", "addRadarView");
}

void AppMainFrame::addStatusLightView()
{
    addViewOfKind(L"StatusLightView", L"The status light", "addStatusLightView");
}

// ---- Tabs and tab groups ----

void AppMainFrame::addTab()
{
    traceFrame("addTab");
    if (!documentPanel())
        return;
    const quor::String name =
        quor::gui::wx::msgbox::AppGetTextFromUser(L"Tab name:", L"Untitled", quor::gui::wx::Icon(), this);
    if (name.empty())
        return;
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    documentPanel()->createTab(name, app ? app->iconSource(L"windows") : quor::gui::wx::Icon(), true, false);
}

void AppMainFrame::resetTabs()
{
    traceFrame("resetTabs");
    if (!documentPanel())
        return;
    documentPanel()->clearTabs();
    documentPanel()->ensureTab();
}

void AppMainFrame::nextTabGroup()
{
    traceFrame("nextTabGroup");
    if (documentPanel())
        documentPanel()->nextTabGroup();
}

void AppMainFrame::prevTabGroup()
{
    traceFrame("prevTabGroup");
    if (documentPanel())
        documentPanel()->prevTabGroup();
}

void AppMainFrame::onViewTabGroupN(bool, quor::gui::wx::ActionEventArgs& args)
{
    const int index = indexOfTag(args);
    traceFrame("onViewTabGroupN", quor::String(std::to_wstring(index)));
    if (documentPanel() && index >= 0 && index <= 9)
        documentPanel()->selectGroupAt(index);
}

void AppMainFrame::onViewTabN(bool, quor::gui::wx::ActionEventArgs& args)
{
    const int index = indexOfTag(args);
    traceFrame("onViewTabN", quor::String(std::to_wstring(index)));
    if (!documentPanel() || index < 0 || index > 9)
        return;
    // An index beyond the current group's last tab changes nothing.
    const quor::gui::wx::TabGroup* group = documentPanel()->tabControl()->tabBar()->currentGroup();
    if (!group || index >= static_cast<int>(group->tabs.size()))
        return;
    documentPanel()->selectTabAt(index);
}

// ---- Views ----

void AppMainFrame::showNavigator(int step)
{
    traceFrame("showNavigator", quor::String(std::to_wstring(step)));
    if (!documentPanel())
        return;
    quor::gui::wx::msgbox::AppMessageBox(L"The view navigator is not available yet.", productTitle(),
                                         wxOK | wxICON_INFORMATION, this);
}

void AppMainFrame::selectAll()
{
    traceFrame("selectAll");
    if (AppPanel* panel = AppPanel::focused())
        panel->selectAll();
}

void AppMainFrame::selectNone()
{
    traceFrame("selectNone");
    if (AppPanel* panel = AppPanel::focused())
        panel->selectNone();
}

void AppMainFrame::onNextView()
{
    traceFrame("onNextView");
    showNavigator(1);
}

void AppMainFrame::onPrevView()
{
    traceFrame("onPrevView");
    showNavigator(-1);
}
