// The cell renderer of the channels view: the view fills each cell's text and colours, the renderer draws the
// channel decoration in the name column and marks channels that report a problem with the warning overlay.
#pragma once

#include "gui/grid/GridCellRenderer.h"

namespace zel {

class ChannelsView;

class ChannelViewCellRenderer : public quor::gui::wx::BasicGridCellRenderer {
public:
    explicit ChannelViewCellRenderer(ChannelsView* view);
    ~ChannelViewCellRenderer() override;

    void draw(quor::gui::wx::GridCellContext& context) override;
    int preferredHeight(wxWindow* window) override;
    wxSize preferredSize(quor::gui::wx::GridCellContext& context) override;
    void drawParts(quor::gui::wx::GridCellContext& context, int parts) override;
    void prepare(quor::gui::wx::GridCellContext& context) override;
    wxRect editorRect(quor::gui::wx::GridCellContext& context) override;

    // The view is going away: cells draw plain from now on.
    void detach() { m_view = nullptr; }

private:
    ChannelsView* m_view;
};

} // namespace zel
