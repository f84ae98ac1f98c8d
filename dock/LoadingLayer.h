// The plain panel with a centred "Loading..." text that covers the document area while a workspace's tabs are
// read, so that the user does not watch tabs and views being built; and the document panel's hold on it.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "gui/wx/Panel.h"

namespace quor::gui::wx {
class Label;
}

class LoadingLayer : public quor::gui::wx::Panel {
public:
    // A borderless child of the document panel named "LoadingLayer", created hidden.
    explicit LoadingLayer(wxWindow* documentPanel);

    quor::gui::wx::Label* label() const { return m_label; }

    // The text's font: 18 points of "Segoe UI SemiLight" where that face exists, else an 18-point sans-serif font.
    static wxFont textFont();

private:
    quor::gui::wx::Label* m_label = nullptr;
};

// The document panel's hold on its loading layer: at most one layer, created when shown and destroyed when hidden.
// The toolkit has no window fade here: the layer is shown and hidden at once, the steps keep their order.
class LoadingLayerSlot {
public:
    LoadingLayerSlot() = default;
    LoadingLayerSlot(const LoadingLayerSlot&) = delete;
    LoadingLayerSlot& operator=(const LoadingLayerSlot&) = delete;
    // Destroys a layer that still exists.
    ~LoadingLayerSlot();

    // Showing creates the layer over the whole client area of the panel and moves the tab control (may be null)
    // off the client area, unless a layer exists already. Hiding destroys the layer; in every case hiding shows
    // the tab control again at (0, 0) with its size unchanged. The panel is refreshed and updated either way.
    void show(wxWindow* panel, wxWindow* tabControl, bool show);
    // Whether a layer exists and is shown.
    bool isShown() const;
    LoadingLayer* layer() const { return m_layer.get(); }

private:
    quor::GuardedPtr<LoadingLayer> m_layer;
};
