// The rows and columns behind the channels view's grid: the cursor-detail rows (where the cursor stands in each
// layer), a separator and the channels of the channels model, all of them or a chosen list, in the chosen order;
// column 0 names the row and column c shows layer c - 1. It also holds the view's display options.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/models/Model.h"
#include "core/text/String.h"
#include "views/layers/ChannelProperties.h"

class wxColour;

namespace quor {
class Archive;
}

namespace zel {

class ChannelsModel;
class LogContext;
struct ChannelStatusRecord;

class ChannelViewModel : public quor::Model {
public:
    // The cursor-detail kinds, in their fixed row order.
    enum DetailKind { kTime = 0, kLapTime, kLayerTime, kDistance, kLapDistance, kLayerDistance, kDetailKinds };

    ChannelViewModel();
    ~ChannelViewModel() override;

    // ---- model ----
    int rowCount(const quor::ModelIndex& parent) const override;
    int columnCount(const quor::ModelIndex& parent) const override;
    quor::String columnHeaderText(int column, const quor::ModelIndex& parent) const override;
    quor::String text(const quor::ModelIndex& index, int role) const override;
    quor::Variant data(const quor::ModelIndex& index, int role) const override;
    quor::String columnName(int column) const;

    // ---- source ----
    // Stores the model (may be null), follows its signals while both live, and rebuilds the rows.
    void setChannelsModel(ChannelsModel* model);
    ChannelsModel* channelsModel() const { return m_channelsModel; }
    LogContext* context() const { return m_context; }
    void rebuildRows();

    // ---- options ----
    bool showAll() const { return m_showAll; }
    void setShowAll(bool on);
    int sort() const { return m_sort; }
    void setSort(int mode);
    const std::vector<ChannelName>& channels() const { return m_channels; }
    void setChannels(const std::vector<ChannelName>& channels);
    int deltaLayer() const { return m_deltaLayer; }
    void toggleDeltaLayer(int layer);
    void insertChannelAfter(const ChannelName& name, const ChannelName& after);
    uint32_t maxLayerColumns() const { return m_maxLayerColumns; }
    void setMaxLayerColumns(uint32_t count);
    bool showRawValues() const { return m_showRawValues; }
    void setShowRawValues(bool on);
    bool showRawHex() const { return m_showRawHex; }
    void setShowRawHex(bool on);
    bool showCursorDetails() const { return m_showCursorDetails; }
    void setShowCursorDetails(bool on);
    bool showDetail(int kind) const;
    void setShowDetail(int kind, bool on);
    int distancePrecision() const { return m_distancePrecision; }
    void setDistancePrecision(int digits);
    int timePrecision() const { return m_timePrecision; }
    void setTimePrecision(int digits);

    // ---- rows ----
    // The rows before the first channel row: the enabled detail rows and the separator, or none.
    int detailRowCount() const;
    // The detail kind of a row, -1 for the separator and channel rows.
    int detailKindOfRow(int row) const;
    int channelIndexForRow(int row) const;
    ChannelName channelNameForRow(int row) const;
    ChannelName channelNameAt(int row) const { return channelNameForRow(row); }
    quor::String channelLabel(const quor::String& name) const;
    // 0 engineering, 1 raw decimal, 2 raw hexadecimal, as the options say.
    int numberFormat() const;
    void valueText(quor::String& text, double& value, bool& alarm, const quor::String& name, int layer,
                   int referenceLayer) const;
    bool isAlarm(const quor::String& name, int layer) const;
    wxColour rowColour(int row) const;
    bool showsColourSwatch(int row) const;
    int iconKind(int row) const;
    bool channelStatus(const quor::ModelIndex& index, quor::String& problem, quor::String& detail,
                       ChannelStatusRecord& status) const;
    bool hasChannelProblem(const quor::ModelIndex& index) const;
    const std::vector<int>& rowMap() const { return m_rowMap; }

    // ---- persistence: the attributes and children of the element "model" ----
    // Values that cannot be right (unknown sort, negative or huge precisions, text where numbers belong) read as
    // the defaults with one logged warning naming them; a stored length never sizes anything.
    void serialize(quor::Archive& archive);

    // A signed nanosecond time as the detail rows show it: "-", days and "d", hours and ":" only when not zero,
    // two-digit minutes and seconds, then "." and min(digits, 6) fraction digits, truncated.
    static quor::String timeText(int64_t nanoseconds, int digits);

    // The largest precision a stored record may ask for.
    static constexpr int kMaxPrecision = 9;

    // The channel's value at the cursor in a layer, found through positions kept per layer: the channels model
    // keeps the values in arrival order, and every visible cell asks on every repaint. Null when there is none.
    const CursorValue* cursorEntry(const quor::String& name, int layer) const;

private:
    quor::String detailText(int kind, int column) const;

    // The positions of the names in one layer's values, valid while that vector keeps its storage and length.
    struct ValuePositions {
        const CursorValue* data = nullptr;
        size_t size = 0;
        std::unordered_map<std::wstring, size_t> positions;
    };
    mutable std::vector<ValuePositions> m_valuePositions;

    LogContext* m_context = nullptr;
    ChannelsModel* m_channelsModel = nullptr;
    bool m_showAll = true;
    uint32_t m_maxLayerColumns = 2;
    int m_sort = 1;
    std::vector<ChannelName> m_channels;
    std::vector<int> m_rowMap;
    bool m_showRawValues = false;
    bool m_showRawHex = false;
    bool m_showCursorDetails = true;
    int m_deltaLayer = -1;
    bool m_showDetail[kDetailKinds] = {true, true, true, true, true, true};
    int m_distancePrecision = 0;
    int m_timePrecision = 3;
};

} // namespace zel
