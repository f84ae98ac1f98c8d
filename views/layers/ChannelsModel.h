// The one list of channel names of a project: a model whose rows are the distinct listed channel names of all
// loaded logs and whose columns are the name and one value per layer; it keeps the per-name display properties,
// pushes them into the channels of every loaded log, works out per-name ranges and caches the values at the cursor.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/models/Model.h"
#include "core/models/ModelSortPolicy.h"
#include "core/objects/Signal.h"
#include "core/threads/EventHandlerList.h"
#include "core/value/Uuid.h"
#include "logdata/source/LogFileEvents.h"
#include "views/layers/ChannelProperties.h"
#include "views/layers/LogContextEvents.h"

class wxColour;
class wxDC;
class wxRect;
class wxSize;

namespace quor::gui::wx {
struct GridCellContext;
}

namespace zel {

class LogChannel;
class LogChannelInfo;
class LogContext;

// The status a channel reports about itself: ok, two numbers and a message.
struct ChannelStatusRecord {
    bool ok = true;
    int32_t first = 0;
    int32_t second = 1;
    quor::String message;
};

class ChannelsModel : public quor::Model,
                      public quor::ModelSortPolicy,
                      public quor::EventHandler<events::LogLoaded>,
                      public quor::EventHandler<events::LogClosed>,
                      public quor::EventHandler<events::LimitsChanged>,
                      public quor::EventHandler<events::CursorData>,
                      public quor::EventHandler<events::LayerConfigChanged>,
                      public quor::EventHandler<events::LayersChanged> {
public:
    // Description flag bits the model reads.
    static constexpr uint32_t kFlagMaths = 0x02;
    static constexpr uint32_t kFlagAdjustment = 0x04;
    static constexpr uint32_t kFlagInternalKind = 0x10;
    static constexpr uint32_t kFlagDistance = 0x20;
    static constexpr uint32_t kFlagListed = 0x4000;

    // One channel as the rebuild reads it: its description and, for a channel of a loaded log, the channel.
    struct ChannelEntry {
        std::shared_ptr<LogChannelInfo> info;
        LogChannel* channel = nullptr;
    };

    // Subscribes to the context and builds the rows. A null context leaves the model empty for good.
    explicit ChannelsModel(LogContext* context);
    ~ChannelsModel() override;
    ChannelsModel(const ChannelsModel&) = delete;
    ChannelsModel& operator=(const ChannelsModel&) = delete;

    LogContext* context() const { return m_context; }
    // The project's record "channels": the global switches and the per-name properties.
    void serialize(quor::Archive& archive);

    // ---- model ----
    int rowCount(const quor::ModelIndex& parent) const override;
    int columnCount(const quor::ModelIndex& parent) const override;
    quor::String columnHeaderText(int column, const quor::ModelIndex& parent) const override;
    quor::String text(const quor::ModelIndex& index, int role) const override;
    quor::Variant data(const quor::ModelIndex& index, int role) const override;
    bool isValidIndex(const quor::ModelIndex& index) const override;
    // "Channel" for column 0, the lap name of layer column - 1 for the others; empty past the layers.
    quor::String columnName(int column) const;
    // Ascending or descending by the names, case-insensitively (see compareNames), stable.
    void sort(quor::Model* source, quor::ModelRowMap& rows, int column, quor::ModelSortMode mode) override;

    // ---- rows ----
    const ChannelName& rowName(int row) const;
    const ChannelName* rowNameAt(const quor::ModelIndex& index) const;
    const ChannelName* findName(const quor::String& name) const;
    quor::ModelIndex indexOf(const quor::String& name) const;
    wxColour rowColour(int row) const;
    bool rowUsesGlobalColour(int row) const;
    // The kind of the channel of that name (2 log channel, 3 maths, 4 distance, 5 adjustment, 6 internal); 0 when
    // no layer has it.
    int rowKind(int row) const;
    static int channelKind(const LogChannelInfo& info);

    // ---- per-name properties (every accessor creates the record) ----
    ChannelProperties& channelProperties(const quor::String& name);
    const quor::gui::wx::SmartColour& channelColour(const quor::String& name);
    void setChannelColour(const quor::String& name, const quor::gui::wx::SmartColour& colour);
    bool colourOverride(const quor::String& name);
    void setColourOverride(const quor::String& name, bool on);
    bool usesGlobalColour(const quor::String& name);
    std::pair<const quor::gui::wx::SmartColour*, bool> colourInfo(const quor::String& name);
    bool colourOverrideOnAll() const { return m_colourOverrideOnAll; }
    void setColourOverrideOnAll(bool on);
    int decimalPlacesSetting(const quor::String& name);
    int decimalPlaces(const quor::String& name);
    void setDecimalPlaces(const quor::String& name, int places);
    const ChannelLimits& limits(const quor::String& name);
    void setLimits(const quor::String& name, const ChannelLimits& limits);
    const ChannelLimits& alarms(const quor::String& name);
    void setAlarms(const quor::String& name, const ChannelLimits& alarms);
    bool isAlarm(const quor::String& name, int layer);
    void viewRange(const quor::String& name, double* min, double* max);
    double viewMinimum(const quor::String& name);
    double viewMaximum(const quor::String& name);
    const quor::units::UnitID& displayUnits(const quor::String& name);
    // Stores the name's display units; the units of every channel and the texts follow (updateUnits).
    void setDisplayUnits(const quor::String& name, const quor::units::UnitID& units);
    // The base units a name is shown in, kept per native unit of its channels (so one name recorded in different
    // units by different logs keeps a choice for each) and pushed into every channel of the name as its user units
    // with the conversion from its native units. An empty unit goes back to the native units. The channel only
    // supplies the name and the native units.
    void setUserBaseUnits(LogChannel* channel, const quor::units::UnitID& unit);
    // The same, for a maths channel first making the unit its own units.
    void applyUserBaseUnits(LogChannel* channel, const quor::units::UnitID& unit);
    // The key of a channel's native units in baseUnitLookup: normalised by the unit system, empty when unitless.
    quor::units::UnitID baseUnitKey(const LogChannelInfo& info) const;
    void setInterpolation(const quor::String& name, LCInterpolation interpolation);
    bool zeroOffsetForAll() const { return m_zeroOffsetForAll; }
    void setZeroOffsetForAll(bool on);
    void setZeroOffset(const quor::String& name, bool on);
    // The display units' text when set (the unit system's symbol, or the bare unit text without a quantity), else
    // the units the loaded logs record the name in: their symbol, or "mixed" when logs differ.
    quor::String unitsText(const quor::String& name);
    quor::String nameWithUnits(const quor::String& name);
    const std::map<quor::String, ChannelProperties>& properties() const { return m_properties; }

    // ---- values at the cursor ----
    double cursorValue(const quor::String& name, int layer) const;
    // The text of a name's value in a layer: "-" when it has none, empty outside the layers.
    quor::String valueText(const quor::String& name, int layer);
    // Text, value and alarm flag of a value cell; referenceLayer -1 for none; numberFormat 0 engineering, 1 raw
    // decimal, 2 raw hexadecimal.
    void cellText(quor::String& text, double& value, bool& alarm, const quor::String& name, int layer,
                  int referenceLayer, int numberFormat);
    // The formatting of one cell from its entries, with no model around it: e is the cell's entry (null for none),
    // r the reference entry (null without reference), mainLayer whether the cell is in layer 0.
    static void formatCell(quor::String& text, double& value, bool& alarm, const CursorValue* e, const CursorValue* r,
                           bool mainLayer, int numberFormat, int decimals, const ChannelLimits& alarms);
    // A number in fixed notation with that many decimals (clamped to 0..17); empty for NaN and infinities.
    static quor::String plainNumber(double value, int decimals);
    // Whether the channel of the row's name in the column's layer reports a problem.
    bool hasProblem(const quor::ModelIndex& index, quor::String& text, quor::String& detail,
                    ChannelStatusRecord& status);
    const std::vector<std::vector<CursorValue>>& layerValues() const { return m_layerValues; }
    std::vector<std::vector<CursorValue>>& layerValues() { return m_layerValues; }

    // ---- work ----
    void rebuild();
    // The rebuild from given channel lists, one per loaded log in order.
    void rebuildFrom(const std::vector<std::vector<ChannelEntry>>& logs);
    void refreshCursorValues();
    void recomputeRanges(const std::vector<ChannelName>& names);
    void recomputeAllRanges();
    void applyUnitsToAll();
    void updateUnits();

    // ---- events ----
    void handle(const events::LogLoaded& event) override;
    void handle(const events::LogClosed& event) override;
    void handle(const events::LimitsChanged& event) override;
    void handle(const events::CursorData& event) override;
    void handle(const events::LayerConfigChanged& event) override;
    void handle(const events::LayersChanged& event) override;

    // ---- helpers ----
    // The order of names everywhere channels are sorted: a fixed case fold (ASCII letters as lower case), so the
    // locale never changes it; a name that starts the other sorts first. Negative, 0 or positive.
    static int compareNames(const quor::String& a, const quor::String& b);
    static void niceRange(double& lo, double& hi);
    static double niceStep(double x);

    // ---- decoration of channel cells ----
    // Draws the kind icon and, for kinds 2 to 6 with showColour, the colour swatch at the left of the cell, and
    // narrows the cell's content rectangle past them. gap is in pixels at 96 DPI.
    static void drawChannelDecoration(const int& gap, quor::gui::wx::GridCellContext& context, const wxColour& colour,
                                      int kind, bool showColour);
    // Adds the decoration's width to a cell's best size; kind -1 reserves the icon slot alone.
    static void channelDecorationWidth(wxSize& size, quor::gui::wx::GridCellContext& context, int kind,
                                       int gap = kDecorationGap);
    // The gap beside the decoration that channel lists use, at 96 DPI.
    static constexpr int kDecorationGap = 2;
    // The bevelled square of a channel colour.
    static void drawColourSwatch(wxDC& dc, const wxRect& rect, const wxColour& colour);

    // ---- signals ----
    quor::Signal<> cursorValuesChanged;
    quor::Signal<> channelsChanged;
    quor::Signal<> propertiesChanged;
    quor::Signal<> alarmsChanged;
    quor::Signal<> unitsChanged;
    quor::Signal<ChannelName&, ChannelName&> channelRenamed;
    quor::Signal<ChannelName&> interpolationChanged;
    quor::Signal<bool> colourOverrideOnAllChanged;

private:
    const ChannelProperties* findRecord(const quor::String& name) const;
    // Marks the computed ranges of every record not valid; their values stay.
    void invalidateRanges();
    void setModified();
    void mergeChannelRange(const LogChannelInfo& info, ChannelProperties& record);
    // The end of a rebuild's ranges: the computed ranges of the pass into every record (with the units of every
    // record started afresh in the same pass), then the merges the pass left.
    void storeRebuildResults(const std::vector<std::vector<ChannelEntry>>& logs, uint64_t rebuild);
    // applyUnitsToAll; restartRecords false leaves out starting the records' units afresh (a rebuild has done it).
    void applyUnits(bool restartRecords);
    void applyInterpolation(LogChannel& channel);
    // The same for a channel of that name whose record the caller may know (else null); answers the record used,
    // which stays null for an internal name.
    ChannelProperties* applyInterpolation(LogChannel& channel, const quor::String& name, ChannelProperties* record);
    void applyZeroOffset(LogChannel& channel);
    void applyZeroOffset(LogChannel& channel, const ChannelProperties& record);
    void applyBaseUnits(LogChannel& channel, const LogChannelInfo& info, const ChannelProperties& record);
    // Calls f(channel) for the channel of that name in every loaded log.
    template <class F> void forEachNamedChannel(const quor::String& name, F f);
    // The channel lists of the loaded logs.
    std::vector<std::vector<ChannelEntry>> loadedChannels() const;
    const CursorValue* findValue(const quor::String& name, int layer) const;
    int layerCount() const;

    LogContext* m_context;
    std::deque<ChannelName> m_rows;
    // The rows of the rebuild before: their texts are reused for the new rows.
    std::deque<ChannelName> m_spareRows;
    std::vector<std::vector<CursorValue>> m_layerValues;
    std::map<quor::String, ChannelProperties> m_properties;
    // The name last seen for each channel identity, and the rebuild's reusable working space.
    struct Identities;
    struct RebuildScratch;
    std::unique_ptr<Identities> m_identities;
    std::unique_ptr<RebuildScratch> m_scratch;
    mutable quor::String m_scratchText;
    uint64_t m_paletteCursor = 0;
    bool m_colourOverrideOnAll = false;
    bool m_zeroOffsetForAll = true;
};

} // namespace zel
