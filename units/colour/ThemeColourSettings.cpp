#include "units/colour/ThemeColourSettings.h"

#include <wx/app.h>
#include <wx/settings.h>

#include "core/objects/SettingsChangedEvent.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/DarkModeFlag.h"
#include "units/palette/DefaultPaletteColours.h"

using quor::String;
using quor::translate;
using quor::gui::wx::SmartColour;

const String& themeNameSystem()
{
    static const String s_name(L"System");
    return s_name;
}

const String& themeNameDark()
{
    static const String s_name(L"Dark");
    return s_name;
}

const String& themeNamePrint()
{
    static const String s_name(L"Print");
    return s_name;
}

const String& activeThemeName()
{
    return quor::gui::wx::isDarkMode() ? themeNameDark() : themeNameSystem();
}

namespace {

// Lists entries under the current category.
class Registrar {
public:
    explicit Registrar(ThemeColourSettings& settings) : m_settings(settings) {}

    void category(const wchar_t* key, const wchar_t* label)
    {
        m_key = key;
        m_label = translate(label);
    }

    void operator()(SmartColour& colour, const wchar_t* name, const wchar_t* key, const wchar_t* label,
                    const wchar_t* description = L"")
    {
        add(colour, name, key, translate(label), *description ? translate(description) : String());
    }

    // label and help are taken as given.
    void add(SmartColour& colour, const String& name, const String& key, const String& label, const String& help)
    {
        m_settings.add(colour, name, key, label, help, m_key, m_label);
    }

private:
    ThemeColourSettings& m_settings;
    String m_key;
    String m_label;
};

// The operating system's colour n right now, without theme overrides; opaque black without a GUI.
quor::Rgba8 operatingSystemColour(int index)
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI())
        return quor::opaqueBlack;
    const wxColour colour = wxSystemSettings::GetColour(static_cast<wxSystemColour>(index));
    if (!colour.IsOk())
        return quor::opaqueBlack;
    return quor::Rgba8(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha());
}

void fixedDefault(SmartColour& colour, const quor::Rgba8& value)
{
    colour.setValue(value);
    colour.makeDefault();
}

// The five kinds of default of the theme table.
void follows(SmartColour& colour, SmartColour& followed)
{
    quor::gui::wx::followPreferenceOf(colour, &followed);
}

void named(SmartColour& colour, const wchar_t* text)
{
    quor::gui::wx::setDefaultFromNamed(colour, text);
}

void systemColour(SmartColour& colour, const wchar_t* name)
{
    quor::gui::wx::setDefaultFromSystem(colour, name);
}

void rgb(SmartColour& colour, unsigned char red, unsigned char green, unsigned char blue)
{
    quor::gui::wx::setDefaultRgb(colour, red, green, blue);
}

void tint(SmartColour& colour, SmartColour& first, SmartColour& second, double factor)
{
    quor::gui::wx::setTintAsDefault(colour, &first, &second, factor);
}

} // namespace

ThemeColourSettings::ThemeColourSettings(const String& themeName)
    : theme(&themeName), viewTabs(quor::gui::wx::TabStripColours::Plain), watch(this)
{
    registerEntries();

    const String prefix = *theme + L"-";
    for (const Entry& entry : entries())
        publish(entry.item, prefix + entry.name);

    named(undefined, L"Magenta");
    setBaseColours();
    setEntryDefaults();

    const bool active = theme == &activeThemeName();
    if (theme == &themeNameDark())
        quor::gui::wx::followScheme(quor::gui::wx::codeColourSchemeDark(), mathsEditor);
    else if (theme == &themeNameSystem())
        quor::gui::wx::followScheme(quor::gui::wx::codeColourSchemeLight(), mathsEditor);
    if (active) {
        quor::gui::wx::followScheme(quor::gui::wx::codeColourSchemeCurrent(), mathsEditor);
        for (const Entry& entry : entries())
            publish(entry.item, entry.name);
    }
    m_building = false;
}

ThemeColourSettings::~ThemeColourSettings()
{
    // Its colours leave the Preferences group with the set, so sets made later do not search past them; a published
    // source someone holds keeps working on what the colour followed.
    quor::gui::wx::ColourGroupPreferences::instance().retire(m_published);
    watch.clear();
}

void ThemeColourSettings::publish(quor::gui::wx::IColourSource* colour, const String& name)
{
    m_published.push_back(quor::gui::wx::addPreferenceColour(colour, name));
}

void ThemeColourSettings::observe(SmartColour& colour)
{
    watch.add(colour);
}

void ThemeColourSettings::colourChanged(quor::gui::wx::IColourSource* /*changed*/)
{
    if (m_building || m_muted)
        return;
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
    changed.emit();
}

void ThemeColourSettings::registerEntries()
{
    Registrar add(*this);

    add.category(L"base", L"Base");
    add(baseWorkspace, L"BaseWorkspace", L"base_workspace", L"Workspace",
        L"Base workspace colour, inherited by other colours");
    add(baseBackground, L"BaseBackground", L"base_bg", L"Background",
        L"Base background colour, inherited by other colours.");
    add(baseBackground2, L"BaseBackground2", L"base_bg2", L"Background 2",
        L"Base background gradient colour, inherited by other colours.");
    add(baseBackgroundAlt, L"BaseBackgroundAlt", L"base_bg_alt", L"Background Alt", L"Base alternation for grids.");
    add(baseBorder, L"BaseBorder", L"base_border", L"Border", L"Border.");
    add(baseBorderInactive, L"BaseBorderInactive", L"base_border_inactive", L"Border Inactive",
        L"Border for inactive frames.");
    add(baseBorderLine, L"BaseBorderLine", L"base_border_line", L"Border Line", L"Border Line.");
    add(baseBorderLineInner, L"BaseBorderLineInner", L"base_border_line_inner", L"Border Line Inner",
        L"Border Line Inner.");
    add(baseText, L"BaseText", L"base_text", L"Text", L"Base text colour, inherited by other colours.");
    add(baseLine, L"BaseLine", L"base_line", L"Line", L"Base line colour, inherited by other colours.");
    add(baseGridLine, L"BaseGridLine", L"base_grid_line", L"Grid Line",
        L"Base grid line colour, inherited by other colours.");
    add(baseWarning, L"BaseWarning", L"base_warning", L"Warning", L"Base warning colour, inherited by other colours.");
    add(baseWarningText, L"BaseWarningText", L"base_warning_text", L"Warning Text",
        L"Base warning text colour, inherited by other colours.");
    add(baseAlarm, L"BaseAlarm", L"base_alarm", L"Alarm", L"Base alarm colour, inherited by other colours.");
    add(baseAlarmText, L"BaseAlarmText", L"base_alarm_text", L"Alarm Text",
        L"Base alarm text colour, inherited by other colours.");
    add(undefined, L"Undefined", L"undefined", L"Undefined", L"Colour for undefined items");

    add.category(L"markers", L"Markers");
    add(markerLap, L"MarkerLap", L"lap", L"Lap", L"Lap Marker Colour.");

    add.category(L"layers", L"Layers");
    for (int i = 0; i < static_cast<int>(layerDefaults.size()); ++i) {
        const String label = translate(L"Layer %0 Default");
        const String description = translate(L"Default colour for layer %0.");
        add.add(layerDefaults[static_cast<size_t>(i)], String(L"LayerDefault%0").arg(i).str(),
                String(L"layer_default%0").arg(i).str(), label.arg(i).str(), description.arg(i).str());
    }

    add.category(L"palette", L"Palette");
    const bool dark = theme == &themeNameDark();
    const std::vector<quor::Rgba8>& defaults =
        dark ? zel::defaultPaletteColoursDark() : zel::defaultPaletteColoursLight();
    const String paletteHelp = translate(L"Default palette colour for graphs / charts.");
    for (int n = 1; n <= static_cast<int>(palette.size()); ++n) {
        SmartColour& colour = palette[static_cast<size_t>(n - 1)];
        add.add(colour, String(L"Palette%0").arg(n, 2, 10, L'0').str(), String(L"palette%0").arg(n, 2, 10, L'0').str(),
                String(L"Palette %0").arg(n, 2, 10, L'0').str(), paletteHelp);
        fixedDefault(colour, defaults[static_cast<size_t>(n - 1) % defaults.size()]);
    }

    add.category(L"frame", L"Frame");
    add(frameCaptionBackground, L"FrameCaptionBackground", L"caption_bg", L"Caption Background",
        L"Title bar background colour for active (focused) docked frames.");
    add(frameCaptionText, L"FrameCaptionText", L"caption_text", L"Caption Text",
        L"Title bar text colour for active (focused) docked frames.");
    add(frameCaptionBackgroundInactive, L"FrameCaptionBackgroundInactive", L"caption_bg_inactive",
        L"Caption Background Inactive", L"Title bar background colour for inactive docked frames.");
    add(frameCaptionTextInactive, L"FrameCaptionTextInactive", L"caption_text_inactive", L"Caption Text Inactive",
        L"Title bar text colour for inactive docked frames.");
    add(frameBorder, L"FrameBorder", L"border", L"Border", L"Border colour for active (focused) docked frames.");
    add(frameBorderInactive, L"FrameBorderInactive", L"border_inactive", L"Border Inactive",
        L"Border colour for inactive docked frames.");

    add.category(L"view", L"View");
    add(viewBorderOuter, L"ViewBorderOuter", L"border_outer", L"Outer Border",
        L"Outer border line colour for windows within tabbed areas.");
    add(viewBorderInner, L"ViewBorderInner", L"border_inner", L"Inner Border",
        L"Inner border line colour for windows within tabbed areas.");
    add(viewBackground, L"ViewBackground", L"background", L"Background",
        L"Background colour for windows within tabbed areas.");
    add(viewWorkspace, L"ViewWorkspace", L"workspace", L"Workspace",
        L"Workspace background colour for windows within tabbed areas.");
    const wchar_t* tabs = L"colour for tab strip of windows within tabbed areas.";
    add(viewTabs.background, L"ViewTabsBackground", L"tab_bg", L"Tab Background", tabs);
    add(viewTabs.outline, L"ViewTabsOutline", L"tab_outline", L"Tab Outline", tabs);
    add(viewTabs.text, L"ViewTabsText", L"tab_text", L"Tab Text", tabs);
    add(viewTabs.textInactive, L"ViewTabsTextInactive", L"tab_text_inactive", L"Tab Text Inactive", tabs);
    add(viewTabs.topLine, L"ViewTabsTopLine", L"tab_top_line", L"Tab Top Line", tabs);
    add(viewTabs.inactive1, L"ViewTabsInactive1", L"tab_inactive1", L"Tab Inactive 1", tabs);
    add(viewTabs.inactive2, L"ViewTabsInactive2", L"tab_inactive2", L"Tab Inactive 2", tabs);
    add(viewTabs.active, L"ViewTabsActive", L"tab_active", L"Tab Active", tabs);
    add(viewTabs.activeLine1, L"ViewTabsActiveLine1", L"tab_active_line1", L"Tab Active Line 1", tabs);
    add(viewTabs.activeLine2, L"ViewTabsActiveLine2", L"tab_active_line2", L"Tab Active Line 2", tabs);

    add.category(L"gauge", L"Gauge");
    add(gaugeBackground, L"GaugeBackground", L"background", L"Background", L"Background colour for gauges.");
    add(gaugeAlarmBackground, L"GaugeAlarmBackground", L"alarm_background", L"Limits Alarm Background",
        L"Background colour for gauges when value is out of range.");
    add(gaugeText, L"GaugeText", L"text", L"Text", L"Label text colour for gauges.");
    add(gaugeTextShadow, L"GaugeTextShadow", L"text_shadow", L"Text Shadow", L"Label text shadow colour for gauges.");
    add(gaugeAlarmText, L"GaugeAlarmText", L"alarm_text", L"Limits Alarm Text",
        L"Label text colour for gauges when value is out of range.");
    add(gaugeAxis, L"GaugeAxis", L"axis", L"Axis", L"Axis line colour for gauges.");
    add(gaugeMinorAxis, L"GaugeMinorAxis", L"minor_axis", L"Minor Axis", L"Minor axis line colour for gauges.");
    add(gaugeLine, L"GaugeLine", L"line", L"Line", L"Line colour for gauges.");
    add(gaugeHistogramBarFill, L"GaugeHistogramBarFill", L"histogram_bar_fill", L"Histogram Bar Fill",
        L"Default fill colour for histogram bars.");
    add(gaugeHistogramBarOutline, L"GaugeHistogramBarOutline", L"histogram_bar_outline", L"Histogram Bar Outline",
        L"Default outline colour for histogram bars.");

    add.category(L"status_light", L"Status Light");
    add(statusLightBackground, L"StatusLightBackground", L"background", L"Background",
        L"Default background colour for status light gauges.");
    add(statusLightLabel, L"StatusLightLabel", L"label", L"Label", L"Default label colour for status light gauges.");
    add(statusLightMin, L"StatusLightMin", L"min", L"Min Background",
        L"Default min background colour for status light gauges.");
    add(statusLightMax, L"StatusLightMax", L"max", L"Max Background",
        L"Default max background colour for status light gauges.");
    add(statusLightMinLabel, L"StatusLightMinLabel", L"min_label", L"Min Label",
        L"Default min label colour for status light gauges.");
    add(statusLightMaxLabel, L"StatusLightMaxLabel", L"max_label", L"Max Label",
        L"Default max label colour for status light gauges.");

    add.category(L"grids", L"Grids");
    add(gridBackground, L"GridBackground", L"background", L"Background", L"Background colour for grids.");
    add(gridBackground2, L"GridBackground2", L"background2", L"Background2",
        L"Background colour (alternate) for grids.");
    add(gridAlarmBackground, L"GridAlarmBackground", L"alarm_bg", L"Limits Alarm Background",
        L"Background colour for grids when in the Alarm State.");
    add(gridLine, L"GridLine", L"grid_line", L"Grid Line", L"Grid line colour.");
    add(gridText, L"GridText", L"grid_text", L"Text", L"Grid text colour.");
    add(gridHeaderBackground, L"GridHeaderBackground", L"grid_header_bg", L"Header Background",
        L"Grid header background colour.");
    add(gridHeaderLine, L"GridHeaderLine", L"grid_header_line", L"Header Line", L"Grid header line colour.");
    add(gridHeaderText, L"GridHeaderText", L"grid_header_text", L"Header Text", L"Grid header text colour.");
    add(gridHeaderHoverBackground, L"GridHeaderHoverBackground", L"grid_header_hover_bg", L"Header Hover Background");
    add(gridHeaderHoverText, L"GridHeaderHoverText", L"grid_header_hover_text", L"Header Hover Text",
        L"Grid header text colour when hovered with the mouse.");

    add.category(L"track", L"Track");
    add(track.background, L"TrackBackground", L"background", L"Background");
    add(track.outline, L"TrackOutline", L"outline", L"Outline");
    add(track.leftCorner, L"TrackLeftCorner", L"left_corner", L"Left Corner");
    add(track.rightCorner, L"TrackRightCorner", L"right_corner", L"Right Corner");
    add(track.startLine, L"TrackStartLine", L"start_line", L"Start Line");
    add(track.cursor, L"TrackCursor", L"cursor", L"Cursor");
    add(track.text, L"TrackText", L"text", L"Text");
    add(track.selection, L"TrackSelection", L"selection", L"Selection");

    add.category(L"graphs", L"Graphs");
    add(graphBackground, L"GraphBackground", L"background", L"Background", L"Background colour for graphs.");
    add(graphMarginBackground, L"GraphMarginBackground", L"margin_bg", L"Margin Bg",
        L"Margin background colour for graphs.");
    add(graphText, L"GraphText", L"text", L"Text", L"Text colour for graphs.");
    add(graphMinorGrid, L"GraphMinorGrid", L"minor_grid", L"Minor Grid Line", L"Minor grid line colour for graphs.");
    add(graphMajorGrid, L"GraphMajorGrid", L"major_grid", L"Major Grid Line", L"Major grid line colour for graphs.");
    add(graphZeroGrid, L"GraphZeroGrid", L"zero_grid", L"Grid Zero Line", L"Colour of the zero line on graphs.");
    add(graphCursor, L"GraphCursor", L"cursor", L"Cursor", L"Graph cursor line colour.");
    add(graphLegend, L"GraphLegend", L"legend", L"Legend", L"Background base colour for legend area on graphs.");
    add(graphLegendText, L"GraphLegendText", L"legend_text", L"Legend Text", L"Legend text colour for graphs.");
    add(graphLaneHighlight, L"GraphLaneHighlight", L"lane_highlight", L"Lane Highlight",
        L"Highlight base colour for graph lanes (e.g. on right click).");
    add(graphFlashChannel, L"GraphFlashChannel", L"flash_channel", L"Flash Channel Highlight",
        L"Channel flash colour when selected.");
    add(graphNonPrimaryHighlight, L"GraphNonPrimaryHighlight", L"non_pri_hlight", L"Non Primary Highlight",
        L"Non primary region highlight base colour.");
    add(graphSeparatorLine, L"GraphSeparatorLine", L"separator_line", L"Separator Line",
        L"Horizontal lane separator line colour.");
    add(graphMarginText, L"GraphMarginText", L"margin_text", L"Margin Text", L"Axis label colour.");
    add(graphAxis, L"GraphAxis", L"axis", L"Axis", L"Axis line colour.");
    add(graphSelection, L"GraphSelection", L"selection", L"Selection", L"Graph selection background colour.");
    add(graphAlarm, L"GraphAlarm", L"alarm", L"Limits Alarm", L"Graph limits alarm background colour.");
    add(graphAlarmBounds, L"GraphAlarmBounds", L"alarm_bounds", L"Limits Bounds",
        L"Graph limits alarm boundary line colour.");
    add(graphViewBox, L"GraphViewBox", L"view_box", L"View Box", L"Line colour of global view box.");
    add(graphXYSolid, L"GraphXYSolid", L"xy_solid", L"XY Point Colour",
        L"Default solid colour for points in XY plots.");
    add(graphXYRegressionLine, L"GraphXYRegressionLine", L"xy_regression", L"XY Regression Line",
        L"XY Plot regression line colour.");

    add.category(L"reports", L"Reports");
    add(reportMin, L"ReportMin", L"min", L"Min");
    add(reportMax, L"ReportMax", L"max", L"Max");
    add(reportAlarmLower, L"ReportAlarmLower", L"alarm_lower", L"Alarm Low Limit");
    add(reportAlarmUpper, L"ReportAlarmUpper", L"alarm_upper", L"Alarm High Limit");
    add(reportFastest, L"ReportFastest", L"fastest", L"Fastest");
    add(reportRollingFastest, L"ReportRollingFastest", L"rolling_fastest", L"Rolling Fastest");
    add(reportTotal, L"ReportTotal", L"total", L"Total");
    add(reportBackground, L"ReportBackground", L"background", L"Background");
    add(reportBackground2, L"ReportBackground2", L"background2", L"Background2");
    add(reportGridline, L"ReportGridline", L"gridline", L"Gridline");
    add(reportText, L"ReportText", L"text", L"Text");
    add(reportSelection, L"ReportSelection", L"selection", L"Selection");
    add(reportSelectionText, L"ReportSelectionText", L"selection_text", L"Selection Text");
    add(reportHeaderBackground, L"ReportHeaderBackground", L"header_background", L"Background");
    add(reportHeaderGridline, L"ReportHeaderGridline", L"header_gridline", L"Gridline");
    add(reportHeaderText, L"ReportHeaderText", L"header_text", L"Text");

    add.category(L"math_editor", L"Maths Editor");
    add(mathsEditor[CodeBackground], L"CodeBackground", L"background", L"Background",
        L"Maths editor backround colour.");
    add(mathsEditor[CodeMargin], L"CodeMargin", L"margin", L"Margin", L"Maths editor margin colour.");
    add(mathsEditor[CodeText], L"CodeText", L"text", L"Text", L"Maths editor text colour.");
    add(mathsEditor[CodeChannel], L"CodeChannel", L"text_channel", L"Channel", L"Maths editor channel colour.");
    add(mathsEditor[CodeUnits], L"CodeUnits", L"text_units", L"Units", L"Maths editor units colour.");
    add(mathsEditor[CodeNumber], L"CodeNumber", L"text_number", L"Number", L"Maths editor number colour.");
    add(mathsEditor[CodeUndefined], L"CodeUndefined", L"text_undefined", L"Undefined",
        L"Maths editor undefined identifier colour.");
    add(mathsEditor[CodeOperator], L"CodeOperator", L"text_operator", L"Operator", L"Maths editor operator colour.");
    add(mathsEditor[CodeComment], L"CodeComment", L"text_comment", L"Comment", L"Maths editor comment colour.");
    add(mathsEditor[CodeFunction], L"CodeFunction", L"text_function", L"Function",
        L"Maths editor function identifier colour.");
    add(mathsEditor[CodeConstant], L"CodeConstant", L"text_constant", L"Constant",
        L"Maths editor constant identifier colour.");
    add(mathsEditor[CodeVariable], L"CodeVariable", L"text_variable", L"Variable",
        L"Maths editor variable identifier colour.");
    add(mathsEditor[CodeErrorLine], L"CodeErrorLine", L"error_line", L"Error Underline",
        L"Maths editor error underline (squiggle) colour.");
    add(mathsEditor[CodeIndentGuide], L"CodeIndentGuide", L"indent_guide", L"Indent Guide",
        L"Maths editor indentation guide lines colour.");

    add.category(L"tacho_base", L"Tacho");
    add(tachoBackground, L"TachoBackground", L"bg", L"Background");
    add(tachoArmature, L"TachoArmature", L"arm", L"Armature");
    add(tachoArmatureGlow, L"TachoArmatureGlow", L"arm_glow", L"Armature Glow");
    add(tachoLabel, L"TachoLabel", L"label", L"Label");
    add(tachoInnerLabel, L"TachoInnerLabel", L"inner_label", L"Inner Label");
    add(tachoTick, L"TachoTick", L"tick", L"Tick");
    add(tachoGloss, L"TachoGloss", L"gloss", L"Gloss");
    add(tachoValueText, L"TachoValueText", L"value_text", L"Value Text");

    add.category(L"dyno_plot", L"Dyno Plot");
    add(dynoPlot.background, L"DynoPlotBackground", L"bg", L"Background");
    add(dynoPlot.marginBackground, L"DynoPlotMarginBackground", L"margin_bg", L"Margin Background");
    add(dynoPlot.text, L"DynoPlotText", L"text", L"Text");
    add(dynoPlot.marginText, L"DynoPlotMarginText", L"margin_text", L"Margin Text");
    add(dynoPlot.minorGrid, L"DynoPlotMinorGrid", L"minor_grid", L"Minor Grid");
    add(dynoPlot.majorGrid, L"DynoPlotMajorGrid", L"major_grid", L"Major Grid");
    add(dynoPlot.axis, L"DynoPlotAxis", L"axis", L"Axis");
    add(dynoPlot.cursor, L"DynoPlotCursor", L"cursor", L"Cursor");
    add(dynoPlot.power.first, L"DynoPlotPowerLine1", L"power_line_1", L"Power Line 1");
    add(dynoPlot.power.second, L"DynoPlotPowerLine2", L"power_line_2", L"Power Line 2");
    add(dynoPlot.torque.first, L"DynoPlotTorqueLine1", L"torque_line_1", L"Torque Line 1");
    add(dynoPlot.torque.second, L"DynoPlotTorqueLine2", L"torque_line_2", L"Torque Line 2");
    add(dynoPlot.plotA.first, L"DynoPlotPlotALine1", L"plot_a_line_1", L"Plot A Line 1");
    add(dynoPlot.plotA.second, L"DynoPlotPlotALine2", L"plot_a_line_2", L"Plot A Line 2");
    add(dynoPlot.plotB.first, L"DynoPlotPlotBLine1", L"plot_b_line_1", L"Plot B Line 1");
    add(dynoPlot.plotB.second, L"DynoPlotPlotBLine2", L"plot_b_line_2", L"Plot B Line 2");
}

void ThemeColourSettings::setBaseColours()
{
    struct Base {
        SmartColour& colour;
        const wchar_t* name;
    };
    const Base bases[] = {
        {control, L"Control"},           {controlText, L"ControlText"}, {editor, L"Editor"},
        {editorText, L"EditorText"},     {workspace, L"Workspace"},     {border, L"Border"},
        {borderStrong, L"BorderStrong"},
    };

    if (theme == &themeNameDark()) {
        const wchar_t* texts[] = {L"#2D2D2D", L"#F1F1F1", L"#252526", L"#F1F1F1", L"#1E1E1E", L"#1E1E1E", L"#3F3F46"};
        for (size_t i = 0; i < std::size(bases); ++i)
            named(bases[i].colour, texts[i]);
    } else if (theme == &themeNamePrint()) {
        const wchar_t* texts[] = {L"#EEEEEE", L"Black", L"White", L"Black", L"White", L"#AAAAAA", L"#888888"};
        for (size_t i = 0; i < std::size(bases); ++i)
            named(bases[i].colour, texts[i]);
    } else {
        // The operating system's colours as they are now; later changes of them do not reach these.
        fixedDefault(control, operatingSystemColour(wxSYS_COLOUR_BTNFACE));
        fixedDefault(controlText, operatingSystemColour(wxSYS_COLOUR_BTNTEXT));
        fixedDefault(editor, operatingSystemColour(wxSYS_COLOUR_WINDOW));
        fixedDefault(editorText, operatingSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        named(workspace, L"White");
        named(border, L"#AAAAAA");
        named(borderStrong, L"#888888");
    }

    const String prefix = *theme + L"-";
    for (const Base& base : bases)
        publish(&base.colour, prefix + base.name);
}

void ThemeColourSettings::setEntryDefaults()
{
    const bool dark = theme == &themeNameDark();
    const bool print = theme == &themeNamePrint();
    const bool system = !dark && !print;

    // Base.
    print ? named(baseWorkspace, L"White") : follows(baseWorkspace, workspace);
    print ? named(baseBackground, L"White") : follows(baseBackground, control);
    print ? named(baseBackground2, L"White") : follows(baseBackground2, control);
    tint(baseBackgroundAlt, baseBackground, baseText, 0.05);
    print ? named(baseBorder, L"Gray") : follows(baseBorder, border);
    print ? named(baseBorderInactive, L"Gray") : follows(baseBorderInactive, border);
    if (system)
        follows(baseBorderLine, borderStrong);
    else if (dark)
        follows(baseBorderLine, border);
    else
        named(baseBorderLine, L"Gray");
    print ? named(baseBorderLineInner, L"Gray") : follows(baseBorderLineInner, control);
    print ? named(baseText, L"Black") : follows(baseText, controlText);
    if (system)
        follows(baseLine, controlText);
    else
        named(baseLine, dark ? L"#999999" : L"Gray");
    if (system)
        follows(baseGridLine, border);
    else
        named(baseGridLine, dark ? L"#777777" : L"Black");
    named(baseWarning, L"GoldenYellow");
    named(baseWarningText, L"White");
    named(baseAlarm, L"Red");
    named(baseAlarmText, L"White");

    // Markers and layers (the palette took its defaults when listed).
    named(markerLap, L"Red");
    static const wchar_t* const layerColours[] = {L"#23BE33", L"#ffa600", L"#ff7f2e", L"#ff584c",
                                                  L"#f03567", L"#d0217e", L"#a4258f", L"#6b3097"};
    for (size_t i = 0; i < layerDefaults.size(); ++i)
        named(layerDefaults[i], i == 0 && dark ? L"#88FF88" : layerColours[i]);

    // Frame and view.
    named(frameCaptionBackground, L"GoldenYellow");
    named(frameCaptionText, L"Black");
    follows(frameCaptionBackgroundInactive, baseBackground);
    follows(frameCaptionTextInactive, baseText);
    follows(frameBorder, baseBorder);
    follows(frameBorderInactive, baseBorderInactive);
    follows(viewBorderOuter, baseBorderLine);
    follows(viewBorderInner, baseBorderLineInner);
    follows(viewBackground, baseBackground);
    follows(viewWorkspace, baseWorkspace);
    follows(viewTabs.background, baseBackground);
    follows(viewTabs.outline, baseBackground);
    follows(viewTabs.text, baseText);
    systemColour(viewTabs.textInactive, L"GrayText");
    follows(viewTabs.topLine, baseBackground);
    follows(viewTabs.inactive1, baseBackground);
    follows(viewTabs.inactive2, baseBackground);
    named(viewTabs.active, L"Gray");
    named(viewTabs.activeLine1, L"Red");
    named(viewTabs.activeLine2, L"Tomato");

    // Gauges and status lights.
    follows(gaugeBackground, baseBackground);
    follows(gaugeAlarmBackground, baseAlarm);
    follows(gaugeText, baseText);
    named(gaugeTextShadow, L"Black");
    named(gaugeAlarmText, L"White");
    named(gaugeAxis, L"White");
    named(gaugeMinorAxis, L"Gray");
    named(gaugeLine, L"GoldenYellow");
    named(gaugeHistogramBarFill, L"GoldenYellow");
    named(gaugeHistogramBarOutline, L"DarkOrange");
    follows(statusLightBackground, gaugeBackground);
    follows(statusLightLabel, gaugeText);
    follows(statusLightMin, gaugeAlarmBackground);
    follows(statusLightMax, gaugeAlarmText);
    follows(statusLightMinLabel, gaugeAlarmText);
    follows(statusLightMaxLabel, gaugeAlarmText);

    // Grids.
    follows(gridBackground, baseBackground);
    follows(gridBackground2, baseBackground2);
    follows(gridAlarmBackground, baseAlarm);
    follows(gridLine, baseGridLine);
    follows(gridText, baseText);
    follows(gridHeaderBackground, baseBackgroundAlt);
    follows(gridHeaderLine, baseGridLine);
    follows(gridHeaderText, baseText);
    follows(gridHeaderHoverBackground, baseBackground);
    follows(gridHeaderHoverText, baseText);

    // Track map.
    follows(track.background, baseBackground);
    named(track.outline, system ? L"#333333" : dark ? L"#EEEEEE" : L"Black");
    named(track.leftCorner, system ? L"#7F7FFF" : dark ? L"#F05757" : L"Red");
    named(track.rightCorner, system ? L"#FF7F7F" : dark ? L"#587BE4" : L"Blue");
    named(track.startLine, L"DarkGreen");
    named(track.cursor, L"DarkRed");
    follows(track.text, baseText);
    named(track.selection, L"GreenYellow");

    // Graphs: the minor grid always blends half as far towards the axis as the major grid.
    follows(graphBackground, baseBackground);
    follows(graphMarginBackground, baseBackground);
    follows(graphText, baseText);
    tint(graphMinorGrid, graphBackground, graphAxis, dark ? 0.1 : 0.05);
    tint(graphMajorGrid, graphBackground, graphAxis, dark ? 0.2 : 0.1);
    follows(graphZeroGrid, baseLine);
    named(graphCursor, L"DodgerBlue");
    follows(graphLegend, graphBackground);
    follows(graphLegendText, baseText);
    systemColour(graphLaneHighlight, L"Highlight");
    named(graphFlashChannel, L"White");
    named(graphNonPrimaryHighlight, L"Gainsboro");
    named(graphSeparatorLine, L"Gray");
    named(graphMarginText, L"White");
    follows(graphAxis, baseLine);
    rgb(graphSelection, 0, 83, 166);
    named(graphAlarm, L"Red");
    named(graphAlarmBounds, L"IndianRed");
    named(graphViewBox, L"ForestGreen");
    named(graphXYSolid, L"GoldenYellow");
    named(graphXYRegressionLine, L"Red");

    // Reports.
    named(reportMin, dark ? L"RoyalBlue" : L"LightSteelBlue");
    named(reportMax, dark ? L"SeaGreen" : L"YellowGreen");
    named(reportAlarmLower, L"#FF7F7F");
    named(reportAlarmUpper, L"Red");
    named(reportFastest, dark ? L"DarkOliveGreen" : L"MediumAquamarine");
    named(reportRollingFastest, L"Orange");
    named(reportTotal, dark ? L"DarkSlateGray" : L"Silver");
    follows(reportBackground, baseBackground);
    follows(reportBackground2, baseBackground);
    follows(reportGridline, baseGridLine);
    follows(reportText, baseText);
    named(reportSelection, L"DodgerBlue");
    named(reportSelectionText, L"White");
    follows(reportHeaderBackground, baseBackground);
    follows(reportHeaderGridline, baseGridLine);
    follows(reportHeaderText, baseText);

    // Maths editor.
    if (system) {
        named(mathsEditor[CodeBackground], L"White");
        named(mathsEditor[CodeMargin], L"Black");
        named(mathsEditor[CodeText], L"Black");
    } else if (dark) {
        follows(mathsEditor[CodeBackground], editor);
        follows(mathsEditor[CodeMargin], control);
        follows(mathsEditor[CodeText], editorText);
    } else {
        systemColour(mathsEditor[CodeBackground], L"Window");
        systemColour(mathsEditor[CodeMargin], L"ButtonFace");
        systemColour(mathsEditor[CodeText], L"WindowText");
    }
    named(mathsEditor[CodeChannel], dark ? L"MediumAquamarine" : L"DodgerBlue");
    named(mathsEditor[CodeUnits], dark ? L"#9CDCFE" : L"DarkSlateGray");
    named(mathsEditor[CodeNumber], dark ? L"#B5CEA8" : L"Orchid");
    named(mathsEditor[CodeUndefined], dark ? L"#F14C4C" : L"Red");
    named(mathsEditor[CodeOperator], dark ? L"Gold" : L"SlateGray");
    named(mathsEditor[CodeComment], dark ? L"#6A9955" : L"DarkGray");
    named(mathsEditor[CodeFunction], dark ? L"#DCDCAA" : L"Teal");
    named(mathsEditor[CodeConstant], dark ? L"#BEB7FF" : L"DarkGoldenRod");
    named(mathsEditor[CodeVariable], dark ? L"#8CDCFE" : L"Orange");
    named(mathsEditor[CodeErrorLine], dark ? L"#F14C4C" : L"Red");
    if (dark)
        follows(mathsEditor[CodeIndentGuide], control);
    else
        named(mathsEditor[CodeIndentGuide], L"DarkGray");

    // Tacho.
    follows(tachoBackground, baseBackground);
    named(tachoArmature, L"Red");
    named(tachoArmatureGlow, L"Black");
    follows(tachoLabel, gaugeText);
    follows(tachoInnerLabel, gaugeText);
    follows(tachoTick, gaugeText);
    named(tachoGloss, L"LightCyan");
    follows(tachoValueText, gaugeText);

    // Dyno plot.
    follows(dynoPlot.background, graphBackground);
    follows(dynoPlot.marginBackground, graphMarginBackground);
    follows(dynoPlot.text, graphText);
    follows(dynoPlot.marginText, graphMarginText);
    follows(dynoPlot.minorGrid, graphMinorGrid);
    follows(dynoPlot.majorGrid, graphMajorGrid);
    follows(dynoPlot.axis, graphAxis);
    follows(dynoPlot.cursor, graphCursor);
    named(dynoPlot.power.first, L"Red");
    named(dynoPlot.power.second, print ? L"LightPink" : L"Maroon");
    named(dynoPlot.torque.first, L"DodgerBlue");
    if (print)
        named(dynoPlot.torque.second, L"SkyBlue");
    else
        rgb(dynoPlot.torque.second, 15, 73, 127);
    follows(dynoPlot.plotA.first, dynoPlot.power.first);
    follows(dynoPlot.plotA.second, dynoPlot.power.second);
    follows(dynoPlot.plotB.first, dynoPlot.torque.first);
    follows(dynoPlot.plotB.second, dynoPlot.torque.second);
}
