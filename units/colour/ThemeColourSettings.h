#pragma once

#include <array>
#include <vector>

#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "units/colour/CodeEditorColourSchemes.h"
#include "units/colour/ItemSettingsBase.h"
#include "units/colour/ScrollBarColours.h"
#include "units/colour/SmartColour.h"
#include "units/colour/TabStripColours.h"

// The three theme names, made on first use. A theme is identified by which of these objects it was given, never
// by comparing text.
const quor::String& themeNameSystem();
const quor::String& themeNameDark();
const quor::String& themeNamePrint();
// The Dark name when the application's dark-mode flag is 1, else the System name.
const quor::String& activeThemeName();

// The colours of the track map, taken as a block by the track map.
struct TrackMapColours {
    quor::gui::wx::SmartColour background;
    quor::gui::wx::SmartColour leftCorner;
    quor::gui::wx::SmartColour rightCorner;
    quor::gui::wx::SmartColour outline;
    quor::gui::wx::SmartColour startLine;
    quor::gui::wx::SmartColour cursor;
    quor::gui::wx::SmartColour text;
    quor::gui::wx::SmartColour selection;
};

// The colours of the dyno plot, taken as a block by the plot.
struct DynoPlotColours {
    struct LinePair {
        quor::gui::wx::SmartColour first;
        quor::gui::wx::SmartColour second;
    };

    quor::gui::wx::SmartColour background;
    quor::gui::wx::SmartColour marginBackground;
    quor::gui::wx::SmartColour text;
    quor::gui::wx::SmartColour marginText;
    quor::gui::wx::SmartColour minorGrid;
    quor::gui::wx::SmartColour majorGrid;
    quor::gui::wx::SmartColour axis;
    quor::gui::wx::SmartColour cursor;
    LinePair power;
    LinePair torque;
    LinePair plotA;
    LinePair plotB;
};

// Indexes of the maths editor set (the code editor's scheme layout); 4 and 15 to 18 are not listed.
enum CodeColourIndex {
    CodeBackground = 0,
    CodeMargin = 1,
    CodeText = 2,
    CodeChannel = 3,
    CodeUnits = 5,
    CodeNumber = 6,
    CodeUndefined = 7,
    CodeOperator = 8,
    CodeComment = 9,
    CodeFunction = 10,
    CodeConstant = 11,
    CodeVariable = 12,
    CodeErrorLine = 13,
    CodeIndentGuide = 14,
};

// The colours of one theme (System, Dark or Print): one smart colour per painted role of the program, 184 of
// them listed for the preferences and the settings file. Every listed colour is published in the Preferences
// colour group as the theme name, "-" and the entry name; the active theme's also under the plain entry name.
// Built once per theme on the GUI thread; must not move.
class ThemeColourSettings : public quor::gui::wx::IColourObserver,
                            public ItemSettingsBase<ThemeColourSettings, quor::gui::wx::SmartColour> {
public:
    using SmartColour = quor::gui::wx::SmartColour;

    // theme must be one of the three theme name objects.
    explicit ThemeColourSettings(const quor::String& theme);
    ~ThemeColourSettings() override;

    // Adds the colour to the watch list.
    void observe(SmartColour& colour);

    // IColourObserver: a watched colour changed.
    void colourChanged(quor::gui::wx::IColourSource* changed) override;
    void sourceReplaced(quor::gui::wx::IColourSource*, quor::gui::wx::IColourSource*) override {}

    const quor::String* theme;

    // The base colours every theme starts from; not listed, published only under the theme's name.
    SmartColour control;
    SmartColour controlText;
    SmartColour editor;
    SmartColour editorText;
    SmartColour workspace;
    SmartColour border;
    SmartColour borderStrong;

    SmartColour baseBackground;
    SmartColour baseBackground2;
    SmartColour baseBackgroundAlt;
    SmartColour baseWorkspace;
    SmartColour baseBorder;
    SmartColour baseBorderInactive;
    SmartColour baseBorderLine;
    SmartColour baseBorderLineInner;
    SmartColour baseText;
    SmartColour baseLine;
    SmartColour baseGridLine;
    SmartColour baseWarning;
    SmartColour baseWarningText;
    SmartColour baseAlarm;
    SmartColour baseAlarmText;

    SmartColour frameCaptionText;
    SmartColour frameCaptionTextInactive;
    SmartColour frameCaptionBackground;
    SmartColour frameCaptionBackgroundInactive;
    SmartColour frameBorder;
    SmartColour frameBorderInactive;
    SmartColour viewBorderOuter;
    SmartColour viewBorderInner;
    SmartColour viewBackground;
    SmartColour viewWorkspace;

    quor::gui::wx::TabStripColours viewTabs;

    SmartColour gaugeBackground;
    SmartColour gaugeAlarmBackground;
    SmartColour gaugeText;
    SmartColour gaugeTextShadow;
    SmartColour gaugeAlarmText;
    SmartColour gaugeAxis;
    SmartColour gaugeMinorAxis;
    SmartColour gaugeLine;
    SmartColour gaugeHistogramBarFill;
    SmartColour gaugeHistogramBarOutline;
    SmartColour statusLightBackground;
    SmartColour statusLightLabel;
    SmartColour statusLightMin;
    SmartColour statusLightMax;
    SmartColour statusLightMinLabel;
    SmartColour statusLightMaxLabel;
    SmartColour gridBackground;
    SmartColour gridBackground2;
    SmartColour gridAlarmBackground;
    SmartColour gridLine;
    SmartColour gridText;
    SmartColour gridHeaderBackground;
    SmartColour gridHeaderLine;
    SmartColour gridHeaderText;
    SmartColour gridHeaderHoverBackground;
    SmartColour gridHeaderHoverText;

    TrackMapColours track;
    DynoPlotColours dynoPlot;

    SmartColour graphBackground;
    SmartColour graphMarginBackground;
    SmartColour graphText;
    SmartColour graphMajorGrid;
    SmartColour graphMinorGrid;
    SmartColour graphZeroGrid;
    SmartColour graphCursor;
    SmartColour graphLegend;
    SmartColour graphLegendText;
    SmartColour graphLaneHighlight;
    SmartColour graphNonPrimaryHighlight;
    SmartColour graphSeparatorLine;
    SmartColour graphMarginText;
    SmartColour graphAxis;
    SmartColour graphSelection;
    SmartColour graphAlarm;
    SmartColour graphAlarmBounds;
    SmartColour graphViewBox;
    SmartColour graphFlashChannel;
    SmartColour graphXYSolid;
    SmartColour graphXYRegressionLine;
    SmartColour markerLap;

    quor::gui::wx::ScrollBarColours scrollBar;

    // The maths editor set, by CodeColourIndex; the code editor's schemes follow it.
    quor::gui::wx::CodeColourScheme mathsEditor;

    SmartColour reportBackground;
    SmartColour reportBackground2;
    SmartColour reportGridline;
    SmartColour reportText;
    SmartColour reportSelection;
    SmartColour reportSelectionText;
    SmartColour reportHeaderBackground;
    SmartColour reportHeaderGridline;
    SmartColour reportHeaderText;
    SmartColour reportMin;
    SmartColour reportMax;
    SmartColour reportAlarmLower;
    SmartColour reportAlarmUpper;
    SmartColour reportFastest;
    SmartColour reportRollingFastest;
    SmartColour reportTotal;

    SmartColour tachoBackground;
    SmartColour tachoArmature;
    SmartColour tachoArmatureGlow;
    SmartColour tachoLabel;
    SmartColour tachoInnerLabel;
    SmartColour tachoTick;
    SmartColour tachoGloss;
    SmartColour tachoValueText;

    // Palette01 ... Palette30.
    std::array<SmartColour, 30> palette;
    SmartColour undefined;
    // LayerDefault0 ... LayerDefault7.
    std::array<SmartColour, 8> layerDefaults;

    // Emitted after any listed colour changed.
    quor::Signal<> changed;
    quor::gui::wx::SmartColourWatchList watch;

    // While muted, changes of the watched colours are neither broadcast nor emitted (a reader that sets them all
    // tells its listeners once at the end).
    void setMuted(bool muted) { m_muted = muted; }

private:
    void registerEntries();
    void setBaseColours();
    void setEntryDefaults();
    // Adds a Preferences member following colour under name and remembers it for the destructor.
    void publish(quor::gui::wx::IColourSource* colour, const quor::String& name);

    // The Preferences members this set added; they leave the group with the set.
    std::vector<quor::gui::wx::IColourSource*> m_published;
    // While the constructor runs nothing can listen yet: changes are not broadcast.
    bool m_building = true;
    bool m_muted = false;
};
