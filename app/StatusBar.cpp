#include "app/StatusBar.h"

#include "app/project/AppProject.h"
#include "core/props/ISettings.h"
#include "gui/wx/App.h"
#include "gui/wx/Label.h"
#include "gui/wx/Panel.h"
#include "logdata/channels/LogFormatting.h"
#include "units/colour/SmartColour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/gauge.h>

using quor::String;
using quor::gui::wx::Label;

namespace {

constexpr int kGaugeRange = 100;
constexpr int kGaugeHeight = 15;
constexpr int kTaskPaneWidth = 30;
constexpr int kTaskControlWidth = 24;
// The samples that fix the widths of the panes: the longest texts the panes are expected to show.
constexpr int64_t kSampleTime = 864088888888000;
constexpr double kSampleDistance = 99999.9;
const wchar_t* const kSampleUnit = L"mmm";
const wchar_t* const kQuickModeKey = L"quick_mode/enabled";

// The number with the decimals, in the C locale's form (a "." whatever the user's locale).
String fixed(double value, int decimals)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return String::FromAscii(text);
}

String unitOrMetre(const String& unit)
{
    return unit.empty() ? String(L"m") : unit;
}

bool quickModeSetting()
{
    auto* app = quor::gui::wx::App::instance();
    return app && app->settings().valueForKey(kQuickModeKey, quor::Variant(false)).toBool();
}

} // namespace

String StatusBar::formatCursorTime(int64_t ns)
{
    return String(L"%0").arg(zel::formatTimeOfDay(ns, -1)).str();
}

String StatusBar::formatDeltaTime(int64_t ns)
{
    const int64_t wholeMilliseconds = ns / 1000000 * 1000000;
    return String(L"ΔT %0").arg(zel::formatTimeOfDay(wholeMilliseconds, -1)).str();
}

String StatusBar::formatDistance(double distance, const String& unit)
{
    return String(L"%0 [%1]").arg(fixed(distance, 1)).arg(unit).str();
}

String StatusBar::formatDeltaDistance(double distance, const String& unit)
{
    // A distance that is not a number takes the finest form.
    const int decimals = distance > 99.0 ? 0 : distance > 9.0 ? 1 : 2;
    return String(L"ΔD %0 [%1]").arg(fixed(distance, decimals)).arg(unit).str();
}

String StatusBar::modeText(bool quick)
{
    return quick ? quor::translate(L"Quick Mode") : quor::translate(L"Project Mode");
}

std::array<String, StatusBar::kPaneCount> StatusBar::cursorPaneTexts(const CursorState& state)
{
    std::array<String, kPaneCount> texts;
    const String unit = unitOrMetre(state.unit);
    int64_t time = state.cursorTime;
    if (state.plotMode == 1)
        time = time / 1000000 * 1000000;
    texts[CursorTime] = formatCursorTime(time);
    double distance = state.cursorDistance * state.distanceScale + state.distanceOffset;
    if (state.plotMode == 0)
        distance = std::round(distance * 1000.0) / 1000.0;
    texts[CursorDistance] = formatDistance(distance, unit);
    // An empty selection shows the extent of the view instead.
    int64_t start = state.selectionTimeStart;
    int64_t end = state.selectionTimeEnd;
    if (start >= end) {
        start = state.viewTimeStart;
        end = state.viewTimeEnd;
    }
    texts[DeltaTime] = formatDeltaTime(end - start);
    double from = state.selectionDistanceStart;
    double to = state.selectionDistanceEnd;
    if (from >= to) {
        from = state.viewDistanceStart;
        to = state.viewDistanceEnd;
    }
    texts[DeltaDistance] = formatDeltaDistance((to - from) * state.distanceScale + state.distanceOffset, unit);
    texts[Mode] = modeText(state.quickMode);
    return texts;
}

StatusBar::StatusBar(wxWindow* parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, L"statusBar");

    for (int pane : {Text, DeltaTime, DeltaDistance, CursorTime, CursorDistance, Mode})
        m_controls[pane] = new Label(this, String());
    m_gauge = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH,
                          wxDefaultValidator, L"gauge");
    m_controls[Gauge] = m_gauge;
    // The busy indicator of the background tasks comes with the task list; until then its place stays empty.
    m_taskPane = new quor::gui::wx::Panel(this);
    m_controls[Tasks] = m_taskPane;

    wxScreenDC dc;
    dc.SetFont(GetFont());
    auto width = [&dc](const String& text) { return dc.GetTextExtent(text).x; };
    const int deltaTimeWidth = width(formatDeltaTime(kSampleTime));
    const int modeWidth = int(std::max(width(modeText(true)), width(modeText(false))) * 1.2) + 6;
    const int widths[kPaneCount] = {-1,
                                    deltaTimeWidth + 6,
                                    deltaTimeWidth + 6,
                                    width(formatDeltaDistance(kSampleDistance, kSampleUnit)) + 6,
                                    width(formatCursorTime(kSampleTime)) + 6,
                                    width(formatDistance(kSampleDistance, kSampleUnit)) + 6,
                                    modeWidth,
                                    kTaskPaneWidth};
    SetFieldsCount(kPaneCount, widths);

    for (int pane : {Text, DeltaTime, DeltaDistance, CursorTime, CursorDistance, Mode})
        m_controls[pane]->SetForegroundColour(quor::builtinColour(wxSYS_COLOUR_BTNTEXT));
    m_gauge->SetSize(deltaTimeWidth, kGaugeHeight);
    m_gauge->Hide();
    layoutPanes();
    m_taskPane->SetSize(kTaskControlWidth, GetClientSize().y);
    if (quor::gui::wx::App::isDarkTheme()) {
        SetBackgroundColour(quor::builtinColour(wxSYS_COLOUR_BTNFACE));
        SetForegroundColour(quor::builtinColour(wxSYS_COLOUR_BTNTEXT));
    }
    showMode(quickModeSetting());

    Bind(wxEVT_SIZE, &StatusBar::onSize, this);
    Bind(wxEVT_PAINT, &StatusBar::onPaint, this);
}

StatusBar::~StatusBar()
{
    setProject(nullptr);
}

void StatusBar::setProject(AppProject* project)
{
    if (AppProject* old = m_project.get()) {
        old->cursorData.disconnect(this);
        old->viewChanged.disconnect(this);
        old->selectionTimeChanged.disconnect(this);
        old->selectionDistanceChanged.disconnect(this);
    }
    m_project = project;
    if (!project)
        return;
    project->cursorData.connect(this, &StatusBar::onCursorData);
    project->viewChanged.connect(this, [this] { updateCursorPanes(); });
    project->selectionTimeChanged.connect(this, [this](const zel::TimeRange&) { updateCursorPanes(); });
    project->selectionDistanceChanged.connect(this, [this](const zel::DistanceRange&) { updateCursorPanes(); });
}

void StatusBar::onCursorData(zel::LogFile* log)
{
    AppProject* project = m_project.get();
    if (project && log && log == zel::mainLayerLogFile(project->layers()))
        updateCursorPanes();
}

StatusBar::CursorState StatusBar::cursorStateOf(AppProject& project)
{
    CursorState state;
    zel::LogFileModel& model = project.logFiles();
    state.unit = model.distanceUnit();
    const std::pair<double, double> scale = model.distanceScale();
    state.distanceScale = scale.first;
    state.distanceOffset = scale.second;
    state.plotMode = model.plotMode();
    const zel::CursorData& cursor = model.globalCursorData();
    state.cursorTime = cursor.resultTime;
    state.cursorDistance = cursor.resultDistance;
    const zel::Ranges& ranges = *project.ranges();
    // Each range in the form it was given in, else as converted from the other form.
    const auto selectionTime = std::get<zel::TimeRange>(ranges.selectionRange(zel::kPlotTime));
    const auto selectionDistance = std::get<zel::DistanceRange>(ranges.selectionRange(zel::kPlotDistance));
    const auto viewTime = std::get<zel::TimeRange>(ranges.viewRange(zel::kPlotTime));
    const auto viewDistance = std::get<zel::DistanceRange>(ranges.viewRange(zel::kPlotDistance));
    state.selectionTimeStart = selectionTime.start;
    state.selectionTimeEnd = selectionTime.end;
    state.selectionDistanceStart = selectionDistance.start;
    state.selectionDistanceEnd = selectionDistance.end;
    state.viewTimeStart = viewTime.start;
    state.viewTimeEnd = viewTime.end;
    state.viewDistanceStart = viewDistance.start;
    state.viewDistanceEnd = viewDistance.end;
    state.quickMode = quickModeSetting();
    return state;
}

void StatusBar::updateCursorPanes()
{
    if (AppProject* project = m_project.get())
        showCursorState(cursorStateOf(*project));
}

Label* StatusBar::paneLabel(int pane) const
{
    if (pane < 0 || pane >= kPaneCount || pane == Gauge || pane == Tasks)
        return nullptr;
    return static_cast<Label*>(m_controls[pane]);
}

void StatusBar::showCursorState(const CursorState& state)
{
    const std::array<String, kPaneCount> texts = cursorPaneTexts(state);
    for (int pane = DeltaTime; pane <= Mode; ++pane)
        paneLabel(pane)->SetLabel(texts[pane]);
}

void StatusBar::showMode(bool quick)
{
    paneLabel(Mode)->SetLabel(modeText(quick));
}

void StatusBar::setProgress(double fraction)
{
    // 1 and anything outside [0, 1), a NaN included, hides the gauge; only a value it can show is set.
    const bool running = fraction >= 0.0 && fraction < 1.0;
    if (running)
        m_gauge->SetValue(int(kGaugeRange * fraction));
    m_gauge->Show(running);
}

void StatusBar::hideProgress()
{
    m_gauge->Hide();
}

void StatusBar::layoutPanes()
{
    for (int pane = 0; pane < kPaneCount; ++pane) {
        wxRect field;
        if (!m_controls[pane] || !GetFieldRect(pane, field))
            continue;
        // Before the bar has its width the fields' rectangles can be negative: the toolkit refuses such sizes.
        m_controls[pane]->Move(field.x + 3, field.y + 1);
        m_controls[pane]->SetSize(std::max(field.width, 0), std::max(field.height, 0));
    }
}

void StatusBar::draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

void StatusBar::DoUpdateStatusText(int field)
{
    wxStatusBar::DoUpdateStatusText(field);
    if (field == Text)
        paneLabel(Text)->SetLabel(GetStatusText(Text));
}

void StatusBar::onSize(wxSizeEvent& event)
{
    layoutPanes();
    event.Skip();
}

void StatusBar::onPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    draw(dc);
}

void setMainStatusText(const String& text)
{
    auto* frame = wxTheApp ? wxDynamicCast(wxTheApp->GetTopWindow(), wxFrame) : nullptr;
    wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    if (!bar)
        return;
    bar->SetStatusText(text, 0);
    bar->Refresh();
    bar->Update();
}
