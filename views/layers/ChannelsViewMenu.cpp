// The command side of the channels view: its context menu, the commands behind it and the drag of the selected
// channel names into other views.
#include "views/layers/ChannelsView.h"

#include <cmath>

#include "core/text/NumberText.h"
#include "dock/DockHost.h"
#include "dock/DragFrame.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/wx/App.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/NameListClipboardData.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/source/LogFile.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

namespace zel {

using quor::String;
using quor::translate;
namespace gw = quor::gui::wx;

namespace {

gw::Icon channelsMenuIcon(const wchar_t* name)
{
    gw::App* app = gw::App::instance();
    return app ? app->iconSource(name) : gw::Icon();
}

bool isAcceptingDrop(wxDragResult result)
{
    return result == wxDragCopy || result == wxDragMove || result == wxDragLink;
}

// The margins around a dragged name, at 96 DPI: the grid cell's margin and the shrink of the drawn row.
constexpr int kDragMargin = 4;

} // namespace

// ---- menu ----------------------------------------------------------------------------------------------------------

double ChannelsView::roundedZeroOffset(double z)
{
    if (!std::isfinite(z) || z == 0 || std::fabs(z) >= 1)
        return z;
    const double r = std::pow(10.0, std::floor(std::log10(std::fabs(z))) + 1) * (z < 0 ? -1 : 1);
    if (r == 0)
        return z;
    const double scaled = z / r * 1000;
    return std::round(scaled) / 1000 * r;
}

double ChannelsView::zeroOffsetAtCursor(const String& name) const
{
    ChannelsModel* channels = m_model.channelsModel();
    if (!channels)
        return std::nan("");
    const double value = channels->cursorValue(name, 0);
    return std::isfinite(value) ? -value : std::nan("");
}

String ChannelsView::uniqueChannelName(const String& base, const String& suffix,
                                       const std::function<bool(const String&)>& taken)
{
    const String stem = base + L"." + suffix;
    if (!taken(stem))
        return stem;
    // Numbers run on past 999 with more digits, so the name is always unique.
    for (unsigned long n = 1;; ++n) {
        String number = quor::String::Format(L"%lu", n);
        while (number.length() < 3)
            number.Prepend(L'0');
        const String candidate = stem + L"." + number;
        if (!taken(candidate))
            return candidate;
    }
}

void ChannelsView::addContextMenuItems(gw::MenuPopup& menu, int style, wxContextMenuEvent* event)
{
    const quor::GuardedPtr<ChannelsView> self(this);
    const auto command = [self](void (ChannelsView::*method)()) {
        return [self, method] {
            if (ChannelsView* view = self.get())
                (view->*method)();
        };
    };

    String configureText = translate(L"Configure Channel List...");
    const String shortcut = DockHost::instance().actionShortcut(L"Configure View");
    if (!shortcut.empty())
        configureText += L"\t" + shortcut;
    menu.append(configureText, translate(L"Configure the view."), channelsMenuIcon(L"settings"),
                command(&ChannelsView::configure));
    menu.appendSeparator();

    const std::vector<int> rows = selectedRows();
    const bool firstIsChannel = !rows.empty() && m_model.channelIndexForRow(rows.front()) >= 0;
    gw::MenuItem* properties = menu.append(
        translate(L"Channel Properties...") + L"\tENTER", translate(L"Display properties for the selected channel(s)."),
        channelsMenuIcon(L"properties"), command(&ChannelsView::showChannelProperties));
    properties->Enable(firstIsChannel);

    LogFile* mainLog = m_context ? m_context->mainLogFile() : nullptr;
    const String name = rows.size() == 1 ? m_model.channelNameForRow(rows.front()).name : String();
    LogChannelPtr channel = mainLog && !name.empty() ? mainLog->findChannel(name) : nullptr;
    if (channel) {
        const LogChannelInfoPtr info = channel->info();
        const uint32_t flags = info ? info->flags() : 0;
        if ((flags & ChannelsModel::kFlagMaths) && (flags & ChannelsModel::kFlagDistance))
            menu.append(translate(L"Edit Distance Channel..."), translate(L"Edit distance channel setup."),
                        channelsMenuIcon(L"distance"), [self] {
                            if (ChannelsView* view = self.get())
                                view->standIn(L"The distance channel setup");
                        });
        const double offset = roundedZeroOffset(zeroOffsetAtCursor(name));
        gw::MenuPopup* adjustment =
            menu.appendSubMenu(translate(L"Adjustment Channel"), channelsMenuIcon(L"adjustment"));
        adjustment->append(translate(L"New Adjustment Channel..."), channelsMenuIcon(L"adjustment"),
                           command(&ChannelsView::newAdjustmentChannel));
        if (!std::isnan(offset)) {
            String text = translate(L"With Zero Offset (%0)");
            text.Replace(L"%0", quor::String::Format(L"%g", offset));
            adjustment->append(text, channelsMenuIcon(L"zero"), command(&ChannelsView::newZeroOffsetChannel));
        }
        if (flags & ChannelsModel::kFlagAdjustment) {
            adjustment->appendSeparator();
            String text = translate(L"Remove '%0'");
            text.Replace(L"%0", channel->name());
            adjustment->append(text, channelsMenuIcon(L"cross"), command(&ChannelsView::removeAdjustmentChannel));
        }
    }

    gw::MenuPopup* views = menu.appendSubMenu(translate(L"Add Channel View"), channelsMenuIcon(L"display"));
    struct ViewItem {
        const wchar_t* text;
        const wchar_t* icon;
        void (ChannelsView::*method)();
    };
    const ViewItem items[] = {
        {L"Bar View", L"gauge-bar", &ChannelsView::addBarView},
        {L"Bit View", L"gauge-bit", &ChannelsView::addBitView},
        {L"Number View", L"gauge-value", &ChannelsView::addNumberView},
        {L"Status Light", L"statuslight", &ChannelsView::addStatusLight},
        {L"Tacho", L"gauge-needle", &ChannelsView::addTacho},
        {nullptr, nullptr, nullptr},
        {L"Histogram", L"histogram", &ChannelsView::addHistogram},
        {L"FFT", L"fft", &ChannelsView::addFftView},
    };
    for (const ViewItem& item : items) {
        if (!item.text) {
            views->appendSeparator();
            continue;
        }
        views->append(translate(item.text), channelsMenuIcon(item.icon), command(item.method))->Enable(firstIsChannel);
    }

    menu.appendSeparator();
    AppPanel::addContextMenuItems(menu, style, event);
}

// The adjustment channels need the maths engine and the added views their own kinds: until they exist each command
// says so and changes nothing. The preconditions hold first, so a command that would do nothing says nothing.
void ChannelsView::newAdjustmentChannel()
{
    if (m_context && m_context->mainLogFile() && !currentChannelName().name.empty())
        standIn(L"New Adjustment Channel");
}

void ChannelsView::newZeroOffsetChannel()
{
    LogFile* main = m_context ? m_context->mainLogFile() : nullptr;
    const String name = currentChannelName().name;
    if (main && !name.empty() && main->findChannel(name))
        standIn(L"With Zero Offset");
}

void ChannelsView::removeAdjustmentChannel()
{
    LogFile* main = m_context ? m_context->mainLogFile() : nullptr;
    const String name = currentChannelName().name;
    if (main && !name.empty() && main->findChannel(name))
        standIn(L"Removing adjustment channels");
}

void ChannelsView::addGaugeView(const wchar_t* feature)
{
    if (m_model.channelIndexForRow(selectedRows().empty() ? -1 : selectedRows().front()) >= 0)
        standIn(feature);
}

void ChannelsView::addBarView()
{
    addGaugeView(L"Bar View");
}

void ChannelsView::addBitView()
{
    addGaugeView(L"Bit View");
}

void ChannelsView::addNumberView()
{
    addGaugeView(L"Number View");
}

void ChannelsView::addStatusLight()
{
    addGaugeView(L"Status Light");
}

void ChannelsView::addTacho()
{
    addGaugeView(L"Tacho");
}

void ChannelsView::addHistogram()
{
    addGaugeView(L"Histogram");
}

void ChannelsView::addFftView()
{
    addGaugeView(L"FFT");
}

// ---- drag ----------------------------------------------------------------------------------------------------------

void ChannelsView::startDrag(gw::GridCellEvent& event)
{
    if (!event.event)
        return;
    const int button = gw::mouseButtonOf(*event.event);
    if (button == 0)
        return;
    gw::BeginDrag(this, button, wxGetMousePosition(), this);
}

wxDataObject* ChannelsView::dataObject()
{
    return m_dragData.get();
}

void ChannelsView::dragFinished(bool)
{
}

void ChannelsView::onDragStart(const gw::DragInfo& info)
{
    std::vector<ChannelName> names;
    selectedChannelNames(names);
    if (names.empty()) {
        m_dragData.reset();
        return;
    }
    std::vector<String> texts;
    texts.reserve(names.size());
    for (const ChannelName& name : names)
        texts.push_back(name.name);
    m_dragData = std::make_unique<gw::NameListClipboardData>(std::move(texts));
    const wxBitmap image = createDragImage();
    if (m_dragFrame)
        m_dragFrame->Destroy();
    m_dragFrame = image.IsOk() ? DragFrame::createForImage(this, image.ConvertToImage()) : nullptr;
    onDragMove(info);
}

void ChannelsView::onDragMove(const gw::DragInfo& info)
{
    if (DragFrame* frame = m_dragFrame.get()) {
        frame->Move(info.position.x + 16, info.position.y);
        if (!frame->IsShown())
            frame->Show();
    }
    gw::DragInfo query = info;
    const bool accepted = m_dragData && isAcceptingDrop(gw::dragOverAt(query, info.position));
    m_dragCursor = accepted ? wxCURSOR_HAND : wxCURSOR_NO_ENTRY;
    const wxCursor cursor{wxStockCursor(m_dragCursor)};
    if (wxWindow* window = gw::DragEventHandler::instance().window())
        window->SetCursor(cursor);
    if (m_grid && m_grid->viewport())
        m_grid->viewport()->SetCursor(cursor);
}

bool ChannelsView::onDrop(bool cancelled, const gw::DragInfo& info)
{
    if (cancelled || !m_dragData)
        return false;
    gw::DragInfo drop = info;
    return isAcceptingDrop(gw::dropAt(drop, info.position));
}

void ChannelsView::onDragEnd(bool, const gw::DragInfo&)
{
    if (DragFrame* frame = m_dragFrame.get())
        frame->Destroy();
    m_dragFrame = nullptr;
    m_dragCursor = 0;
    if (wxWindow* window = gw::DragEventHandler::instance().window())
        window->SetCursor(wxNullCursor);
    if (m_grid && m_grid->viewport())
        m_grid->viewport()->SetCursor(wxNullCursor);
}

wxBitmap ChannelsView::createDragImage()
{
    ChannelsModel* channels = m_model.channelsModel();
    std::vector<int> rows;
    for (int row : selectedRows())
        if (m_model.channelIndexForRow(row) >= 0)
            rows.push_back(row);
    if (!channels || rows.empty())
        return wxBitmap();

    const wxFont font = m_grid->GetFont();
    const int margin = gw::ScaleForDpi(this, kDragMargin);
    wxScreenDC screen;
    screen.SetFont(font);
    int width = 1;
    int height = 1;
    for (int row : rows) {
        const String name = m_model.channelNameForRow(row).name;
        gw::GridCellContext context(m_grid, &screen, wxRect(), row, 0, 0);
        wxSize size = screen.GetTextExtent(name);
        ChannelsModel::channelDecorationWidth(size, context, 2);
        size.IncBy(2 * margin, 2 * margin);
        width = std::max(width, size.x);
        height = std::max({height, size.y, gw::ScaleForDpi(this, 19) + 2 * margin});
    }

    wxBitmap bitmap(width, height * int(rows.size()));
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    const wxColour background = m_grid->selectionBackground().toWxColour();
    const wxColour text = m_grid->selectionText().toWxColour();
    for (size_t j = 0; j < rows.size(); ++j) {
        const int row = rows[j];
        const String name = m_model.channelNameForRow(row).name;
        const wxRect rect(0, int(j) * height, width, height);
        gw::GridCellContext context(m_grid, &dc, rect, row, 0, gw::GridCellSelected);
        context.contentRect.Deflate(2, 2);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(rect);
        const bool global = channels->colourOverrideOnAll() || channels->usesGlobalColour(name);
        ChannelsModel::drawChannelDecoration(ChannelsModel::kDecorationGap, context,
                                             channels->channelColour(name).toWxColour(), m_model.iconKind(row), global);
        dc.SetTextForeground(text);
        dc.SetTextBackground(background);
        const wxSize extent = dc.GetTextExtent(name);
        dc.DrawText(name, context.contentRect.x, rect.y + (rect.height - extent.y) / 2);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace zel
