#include "views/layers/ChannelViewCellRenderer.h"

#include "core/gui/Icon.h"
#include "gui/grid/AbstractGrid.h"
#include "gui/wx/App.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/ChannelsView.h"

#include <wx/dc.h>

namespace zel {

namespace gw = quor::gui::wx;

namespace {

// The overlay of channels that report a problem, looked up once for the life of the process.
const gw::Icon& channelWarningOverlay()
{
    static const gw::Icon s_icon =
        gw::App::instance() ? gw::App::instance()->iconSource(L"warning-overlay") : gw::Icon();
    return s_icon;
}

} // namespace

ChannelViewCellRenderer::ChannelViewCellRenderer(ChannelsView* view) : m_view(view)
{
}

ChannelViewCellRenderer::~ChannelViewCellRenderer() = default;

void ChannelViewCellRenderer::prepare(gw::GridCellContext& context)
{
    m_policy.fetchText(context);
    if (m_view) {
        quor::ModelIndex index;
        m_view->prepareCell(index, context);
    }
}

void ChannelViewCellRenderer::draw(gw::GridCellContext& context)
{
    m_policy.fetchText(context);
    if (!m_view) {
        m_policy.deflate(context);
        m_policy.drawBackground(context);
        m_policy.drawText(context);
        return;
    }
    quor::ModelIndex index;
    m_view->prepareCell(index, context);
    m_policy.deflate(context);
    m_policy.drawBackground(context);
    const ChannelViewModel& model = m_view->model();
    const int row = index.row();
    if (context.column == 0)
        ChannelsModel::drawChannelDecoration(ChannelsModel::kDecorationGap, context, model.rowColour(row),
                                             model.iconKind(row), model.showsColourSwatch(row));
    m_policy.drawText(context);
    if (!index.isValid() || !model.hasChannelProblem(index) || !context.dc)
        return;
    const wxBitmap overlay = channelWarningOverlay().bitmap(context.grid);
    if (overlay.IsOk()) {
        context.dc->DrawBitmap(overlay, context.cellRect.x + 1,
                               context.cellRect.GetBottom() + 1 - 2 - overlay.GetHeight(), true);
    }
}

int ChannelViewCellRenderer::preferredHeight(wxWindow* window)
{
    return m_policy.preferredHeight(window) + 2 * m_policy.verticalMargin;
}

wxSize ChannelViewCellRenderer::preferredSize(gw::GridCellContext& context)
{
    wxSize size = m_policy.preferredSize(context);
    if (context.column == 0)
        ChannelsModel::channelDecorationWidth(size, context, 2);
    return size;
}

void ChannelViewCellRenderer::drawParts(gw::GridCellContext& context, int parts)
{
    if (parts & gw::GridCellMargins)
        m_policy.deflate(context);
    if (parts & gw::GridCellBackground)
        m_policy.drawBackground(context);
    if (parts & gw::GridCellText)
        m_policy.drawText(context);
}

wxRect ChannelViewCellRenderer::editorRect(gw::GridCellContext& context)
{
    wxRect rect = context.cellRect;
    rect.Deflate(m_policy.horizontalMargin, m_policy.verticalMargin);
    return rect;
}

} // namespace zel
