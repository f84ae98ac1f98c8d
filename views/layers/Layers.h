// The layer sets of a project, the current set and the list of shown layers every view reads (position 0 of the
// current set is the main layer), with the appearance and icons of each position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gui/Icon.h"
#include "core/models/DequeModel.h"
#include "core/models/FieldTraits.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/threads/EventHandlerList.h"
#include "units/colour/ColourRgba.h"
#include "units/colour/SmartColour.h"
#include "views/layers/Layer.h"
#include "views/layers/LogContextEvents.h"

class wxBitmap;

namespace quor {
class Archive;
}

namespace zel {

class LogFileSource;
class Palette;

// Columns of a layer list: "Layer" (lap name and file name) and "Offset".
using LayerModelTraits = quor::FieldTraits<LayerPtr>;
LayerModelTraits makeLayerModelTraits();

// The text of a layer's offset column: "%0 [m]" for a distance offset, else the time with 3 to 9 decimals.
quor::String layerOffsetText(const LayerOffset& offset);

// A list model of layers (a set's layers, the shown layer list).
class LayerList : public quor::DequeModel<LayerPtr, LayerModelTraits> {
public:
    LayerList();
};

// A named ordered list of layers; position 0 is that set's main layer.
class LayerSet : public quor::RCObject {
public:
    explicit LayerSet(quor::String name) : m_name(std::move(name)) {}

    const quor::String& name() const { return m_name; }
    // Assigns without notifying; Layers::renameSet notifies the set list.
    void setName(const quor::String& name) { m_name = name; }
    LayerList& layers() { return m_layers; }
    const LayerList& layers() const { return m_layers; }

private:
    quor::String m_name;
    LayerList m_layers;
};

using LayerSetPtr = quor::RCPtr<LayerSet>;
using LayerSetModelTraits = quor::FieldTraits<LayerSetPtr>;

class LayerSetList : public quor::DequeModel<LayerSetPtr, LayerSetModelTraits> {
public:
    LayerSetList();
};

// How a position colours a channel's trace.
enum class LayerColourMode : int32_t { Fixed = 0, Palette = 1, MainLayer = 2 };

// The look of one position of the current set.
struct LayerAppearance {
    LayerColourMode colourMode = LayerColourMode::Fixed;
    // The position's own colour; null until first needed.
    std::shared_ptr<quor::gui::wx::SmartColour> colour;
    double opacity = 1;
    double saturation = 1;
    double value = 1;
    double hueOffset = 0;
    double lineWidth = 1;
    // The colour is observed by the owner (set through setLayerColour).
    bool observed = false;
};

// The two icons of a position and the colour they were drawn with.
struct LayerIconEntry {
    quor::gui::wx::Icon numbered;
    quor::gui::wx::Icon swatch;
    quor::Rgba8 drawnWith{0, 0, 0, 255};
};

// One shown layer as the log files and exports read it.
struct LayerDescription {
    int32_t position = 0;
    int32_t lap = -1;
    int64_t lapStartToMain = 0;
    LayerAlignment alignment;
    int64_t lapRangeStart = 0;
    LogFile* logFile = nullptr;
};

// Applies saturation, value and hue offset (in HSV) and then opacity to a colour, as a position's appearance says.
quor::Rgba8 adjustLayerColour(const LayerAppearance& appearance, quor::Rgba8 colour);

// The fallback colour of positions 8 and above (entry (position - 1) mod 28 of the fallback table).
quor::Rgba8 fallbackLayerColour(size_t position);

// Draws the swatch of a position into a 32-bit bitmap of the icon size at that scale (100 = 16 pixels); with
// numbered, the number position + 1 goes on it, black or white by the colour's luminance.
wxBitmap drawLayerSwatchBitmap(int scalePercent, size_t position, quor::Rgba8 colour, bool numbered);
// Draws a numbered swatch at (x, y) of an existing bitmap, without touching the alpha of the text.
void drawNumberedSwatch(wxBitmap& bitmap, int x, int y, int scalePercent, size_t position, quor::Rgba8 colour);
// The six scaled bitmaps of a position's icon (numbered or plain swatch) as one icon source.
std::shared_ptr<quor::gui::wx::IconSource> makeLayerIconSource(size_t position, quor::Rgba8 colour, bool numbered);
// The numbered icon of position 0 in opaque white, made once.
const quor::gui::wx::Icon& defaultLayerIcon();

class Layers : public quor::GuardedObject, public quor::gui::wx::IColourObserver {
public:
    // One empty set "Layer Set 0", made current; appearance defaults for positions 0 and 1.
    explicit Layers(LogFileSource* source);
    ~Layers() override;
    Layers(const Layers&) = delete;
    Layers& operator=(const Layers&) = delete;

    // ---- the layer list (shown layers of the current set) ----
    size_t layerCount() const;
    // Null out of range.
    Layer* layerAt(size_t index) const;
    Layer* mainLayer() const { return layerAt(0); }
    // Position of the layer in the current set (hidden layers counted); -1 for null or absent.
    int32_t indexOf(const Layer* layer) const;
    // Distinct live log files of the current set, in order of first use.
    const std::vector<LogFile*>& logFiles() const { return m_logFiles; }
    std::vector<LayerDescription> describeLayers() const;
    // Clears list and appends every layer of the current set showing (log, lap).
    void collectLayers(LogFile* log, int32_t lap, LayerList& list) const;
    LayerList& layerList() { return m_layerList; }
    const LayerList& layerList() const { return m_layerList; }

    LayerSetList& layerSets() { return m_layerSets; }
    LayerSet* currentSet() const { return m_currentSet; }
    Layer* offsetLayer() const { return m_offsetLayer.get(); }
    void setOffsetLayer(Layer* layer);

    // Subscribers of LayersChanged and LayerConfigChanged.
    void addEventHandler(quor::GuardedObject* handler);
    void removeEventHandler(quor::GuardedObject* handler);

    // ---- operations on the current set (each refreshes unless said) ----
    void setMainLayer(LogFile* log, int32_t lap);
    // The fastest of laps 1 to n-2 (the whole log below 3 laps); nothing without lap data.
    void setMainLayerFastestLap(LogFile* log);
    void toggleLayer(LogFile* log, int32_t lap);
    void appendLayer(LogFile* log, int32_t lap);
    void appendLayer(LayerPtr layer);
    void removeLayer(LogFile* log, int32_t lap);
    void removeLayer(const quor::GuardedPtr<Layer>& layer);
    // Replaces the layer at position, or appends past the end.
    void setLayerAt(LogFile* log, int32_t lap, size_t position);
    // delta -1 moves up, +1 down.
    void moveLayer(const quor::GuardedPtr<Layer>& layer, int delta);
    // Removes the log's layers from every set.
    void removeLogFile(LogFile* log);
    void refreshIfShown(LogFile* log);
    void refresh();
    void rebuildLayerList();

    // ---- layer sets (no refresh) ----
    // Appends an empty set; answers the number of sets before.
    int addLayerSet(const quor::String& name);
    void deleteLayerSet(int position);
    // Makes the set current and refreshes when it is another set.
    void setCurrentSet(LayerSet* set);
    void renameSet(LayerSet* set, const quor::String& name);

    // The element "layers" content: "layer_sets" and "details_new".
    void serialize(quor::Archive& archive);

    // ---- appearance of positions ----
    LayerAppearance& appearance(size_t position);
    quor::gui::wx::SmartColour& layerColour(size_t position);
    void setLayerColour(size_t position, quor::gui::wx::SmartColourBase* source);
    void setOpacity(size_t position, double value);
    void setSaturation(size_t position, double value);
    void setValue(size_t position, double value);
    void setHueOffset(size_t position, double value);
    void setLineWidth(size_t position, double value);
    void setColourMode(size_t position, LayerColourMode mode);
    double opacity(size_t position) const;
    double saturation(size_t position) const;
    double value(size_t position) const;
    double hueOffset(size_t position) const;
    double lineWidth(size_t position) const;
    LayerColourMode colourMode(size_t position) const;
    // The final colour of a channel's trace at the position.
    quor::Rgba8 colourValue(size_t channel, size_t position, Palette* palette);
    quor::gui::wx::SmartColour smartColour(size_t channel, Palette* palette);
    quor::Rgba8 traceColour(quor::Rgba8 given, size_t channel, size_t position, Palette* palette);
    // Icons of the layer's position in the current set; empty for a layer outside it.
    quor::gui::wx::Icon layerIcon(const Layer* layer);
    quor::gui::wx::Icon layerSwatch(const Layer* layer);
    const LayerIconEntry& iconEntry(size_t position);
    // Stops observing and drops every position's colour.
    void releaseColours();

    // IColourObserver
    void colourChanged(quor::gui::wx::IColourSource* changed) override;

private:
    // What a refresh compares to tell whether the layer list changed.
    struct SnapshotEntry {
        quor::GuardedPtr<LogFile> logFile;
        bool hadLog = false;
        int32_t lap = -1;
        LayerOffset offset;
    };

    bool removeMatching(LogFile* log, int32_t lap);
    int indexOfSet(const LayerSet* set) const;
    void ensureDefaultColour(size_t position);
    LayerAppearance& entry(size_t position);
    const LayerAppearance* entryIfAny(size_t position) const;
    void raiseConfigChanged();
    template <class T> void setField(size_t position, T LayerAppearance::*field, T value);
    void resetAppearanceDefaults(size_t position);
    void serializeSets(quor::Archive& archive);
    void serializeDetails(quor::Archive& archive);

    quor::EventHandlerList m_handlers;
    std::vector<LayerIconEntry> m_icons;
    std::vector<LayerAppearance> m_appearances;
    std::vector<LogFile*> m_logFiles;
    LogFileSource* m_source = nullptr;
    LayerSetList m_layerSets;
    LayerSet* m_currentSet = nullptr;
    LayerList m_layerList;
    quor::GuardedPtr<Layer> m_offsetLayer;
    std::vector<SnapshotEntry> m_snapshot;
};

// The log of the first shown layer; null without one or when its log is gone.
LogFile* mainLayerLogFile(const Layers& layers);

} // namespace zel
