#pragma once

#include <cstdint>
#include <deque>

#include "core/models/Model.h"
#include "units/colour/SmartColour.h"
#include "units/palette/DefaultPaletteColours.h"

namespace quor {
class Archive;
}

namespace zel {

class Layers;

// The palette's file extension; "quorpalette" until the application's start-up sets it.
quor::String& paletteFileExtension();

// The table from which traces, legends and channel lists take their colours: one smart colour per channel slot
// (row) and layer slot (column); lookups wrap around both counts. Also a model with the channel slots as rows and
// the layer slots as columns, so that a grid can show and edit it; any change of a cell or of a colour a cell
// follows is reported as a change of the whole model. GUI thread only.
class Palette : public quor::Model, public quor::gui::wx::IColourObserver {
public:
    using SmartColour = quor::gui::wx::SmartColour;

    // The default contents: 10 channel slots of 3 layer slots.
    Palette();
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;
    ~Palette() override;

    uint64_t channelCount() const { return m_channelCount; }
    uint64_t layerCount() const { return m_layerCount; }
    // The layer set whose appearance is applied on top of the palette; not owned, null until bound.
    Layers* layers() const { return m_layers; }
    void setLayers(Layers* layers) { m_layers = layers; }

    // The cell (channel modulo the channel count, layer modulo the layer count); the undefined colour while the
    // palette shows no cell.
    SmartColour& colour(uint64_t channel, uint64_t layer);
    quor::Rgba8 colourValue(uint64_t channel, uint64_t layer);
    // The cell of a valid index, else the undefined colour.
    SmartColour& colourAt(const quor::ModelIndex& index);
    // The cell of a valid index follows what colour follows and takes its value; then the cell's change is
    // notified. An invalid index changes nothing.
    void setColour(const quor::ModelIndex& index, const SmartColour& colour);
    void setColour(uint64_t channel, uint64_t layer, const SmartColour& colour);

    // Rows and colours beyond the counts stay (with their colours) and come back when a count grows again; new
    // cells get random colours.
    void setChannelCount(uint64_t count);
    void setLayerCount(uint64_t count);

    // 10 x 3 cells following the preference colours Palette01, Palette02 ... (row i, column j takes number
    // i + 10 j, wrapping), or the default colour lists when there are none.
    void resetToDefaults();
    // Both counts to 0, the defaults, and a whole-model change notice.
    void reset();
    // A change notice for every shown cell.
    void notifyAllChanged();

    // The element "palette2": attributes "nchan" and "nlayer", child "data" with the rows. Reading emits no change
    // notice; a missing element changes nothing.
    void serialize(quor::Archive& archive);
    quor::String toXmlText();
    // Reads what it can of the text (archive errors are swallowed), then notifies a whole-model change.
    void fromXmlText(const quor::String& text);

    // Model
    int rowCount(const quor::ModelIndex& parent) const override;
    quor::String rowHeaderText(int row, const quor::ModelIndex& parent) const override;
    int columnCount(const quor::ModelIndex& parent) const override;
    quor::String columnHeaderText(int column, const quor::ModelIndex& parent) const override;
    quor::Variant data(const quor::ModelIndex& index, int role) const override;
    bool setData(const quor::ModelIndex& index, int role, const quor::Variant& value) override;
    bool colour(const quor::ModelIndex& index, int role, wxColour& colour) const override;
    bool isValidIndex(const quor::ModelIndex& index) const override;

    // IColourObserver
    void colourChanged(quor::gui::wx::IColourSource* changed) override;

private:
    // Cells must not move while observed: deques keep their elements in place as they grow.
    using Row = std::deque<SmartColour>;

    const SmartColour* cellAt(const quor::ModelIndex& index) const;
    // Appends rows up to the channel count and lengthens short rows to the layer count with random colours.
    void fillMissing();
    void connectColours();
    void disconnectColours();

    Layers* m_layers = nullptr;
    std::deque<Row> m_table;
    uint64_t m_channelCount = 0;
    uint64_t m_layerCount = 0;
    SmartColour m_undefined;
};

} // namespace zel
