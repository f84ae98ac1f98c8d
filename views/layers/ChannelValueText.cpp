// The texts of channel values at the cursor and the decoration at the left of channel cells, which every channel
// list shares.
#include "views/layers/ChannelsModel.h"

#include <algorithm>
#include <cmath>

#include "core/gui/Icon.h"
#include "gui/grid/AbstractGrid.h"
#include "gui/grid/GridCell.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

namespace zel {

namespace {

// Integers beyond this magnitude do not fit a 64-bit integer after truncation.
constexpr double kInt64Limit = 9.2e18;

unsigned clampRawWidth(uint64_t width)
{
    return unsigned(std::clamp<uint64_t>(width, 1, 8));
}

// The bytes an integer needs: one more than the index of its highest set bit divided by 8; 1 for 0.
unsigned widthOfInteger(int64_t n)
{
    uint64_t bits = uint64_t(n);
    unsigned highest = 0;
    while (bits >>= 1)
        ++highest;
    return 1 + highest / 8;
}

// The integer that the raw formats show for an entry, and its width in bytes. A NaN or infinite value, or one
// beyond the 64-bit range, has no integer: false.
bool rawInteger(const CursorValue& entry, int64_t& n, unsigned& width)
{
    if (entry.hasEngineering || entry.raw.isFloat()) {
        const double d = entry.hasEngineering ? entry.engineering.toDouble() : entry.raw.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= kInt64Limit)
            return false;
        n = int64_t(std::trunc(d));
        width = entry.hasEngineering ? widthOfInteger(n) : clampRawWidth(entry.rawSize ? entry.rawSize : 8);
        return true;
    }
    const unsigned size = std::clamp(entry.raw.size(), 1u, 8u);
    const uint64_t bits = entry.raw.bits();
    if (size >= 8) {
        n = int64_t(bits);
    } else if (entry.raw.isSigned()) {
        const unsigned shift = 64 - 8 * size;
        n = int64_t(bits << shift) >> shift;
    } else {
        n = int64_t(bits & ((uint64_t(1) << (8 * size)) - 1));
    }
    width = clampRawWidth(entry.rawSize ? entry.rawSize : size);
    return true;
}

quor::String rawHexText(uint64_t value, unsigned width)
{
    if (width < 8)
        value &= (uint64_t(1) << (8 * width)) - 1;
    quor::String text = quor::numberToString((unsigned long long)value, 16);
    while (text.length() < 2 * width)
        text.Prepend(L'0');
    return text + L"h";
}

// Moves a colour part of the way toward another, alpha opaque.
wxColour swatchTowards(const wxColour& from, const wxColour& to, double fraction)
{
    const auto mix = [fraction](unsigned char a, unsigned char b) {
        return (unsigned char)std::lround(a + (double(b) - a) * fraction);
    };
    return wxColour(mix(from.Red(), to.Red()), mix(from.Green(), to.Green()), mix(from.Blue(), to.Blue()), 255);
}

const wchar_t* kindIconName(int kind)
{
    switch (kind) {
    case 2:
        return L"log-channel";
    case 3:
        return L"formula";
    case 4:
    case 9:
        return L"distance";
    case 5:
        return L"adjustment";
    case 6:
        return L"channels";
    case 8:
        return L"timer";
    default:
        return nullptr;
    }
}

} // namespace

quor::String ChannelsModel::plainNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return quor::String();
    return quor::toString(value, 'f', std::clamp(decimals, 0, 17));
}

void ChannelsModel::formatCell(quor::String& text, double& value, bool& alarm, const CursorValue* e,
                               const CursorValue* r, bool mainLayer, int numberFormat, int decimals,
                               const ChannelLimits& alarms)
{
    text.clear();
    value = 0;
    alarm = false;
    if (e && !(e->absent && !mainLayer)) {
        const double own = e->engineering.toDouble();
        if (!r) {
            value = own;
            if (e->rawSize >= 9)
                text = L"[...]";
            else if (numberFormat == 0)
                text = plainNumber(own, decimals);
            else {
                int64_t n = 0;
                unsigned width = 1;
                if (rawInteger(*e, n, width))
                    text = numberFormat == 1 ? quor::numberToString((long long)n, 10) : rawHexText(uint64_t(n), width);
            }
        } else if (e->rawSize >= 9) {
            text = L"[...]";
        } else if (numberFormat == 0) {
            value = own - r->engineering.toDouble();
            text = plainNumber(value, decimals);
        } else {
            int64_t ne = 0;
            int64_t nr = 0;
            unsigned we = 1;
            unsigned wr = 1;
            if (rawInteger(*e, ne, we) && rawInteger(*r, nr, wr)) {
                value = own - r->engineering.toDouble();
                const unsigned width = r->hasEngineering ? std::max(we, wr) : we;
                // The size of the difference, without overflow for any two 64-bit values.
                const bool negative = ne < nr;
                const uint64_t magnitude = negative ? uint64_t(nr) - uint64_t(ne) : uint64_t(ne) - uint64_t(nr);
                text = quor::String(negative ? L"-" : L"+") +
                       (numberFormat == 1 ? quor::numberToString((unsigned long long)magnitude, 10)
                                          : rawHexText(magnitude, width));
            }
        }
        if (!text.empty())
            alarm = alarms.check(own) != 0;
    }
    if (text.empty()) {
        text = L"-";
        value = 0;
        alarm = false;
    }
}

quor::String ChannelsModel::valueText(const quor::String& name, int layer)
{
    if (!m_context || layer < 0)
        return quor::String();
    Layer* l = m_context->layers().layerAt(size_t(layer));
    if (!l || !l->logFile())
        return quor::String();
    const CursorValue* entry = findValue(name, layer);
    if (!entry || (entry->absent && layer != 0))
        return L"-";
    const quor::String text = plainNumber(entry->engineering.toDouble(), decimalPlaces(name));
    return text.empty() ? quor::String(L"-") : text;
}

void ChannelsModel::cellText(quor::String& text, double& value, bool& alarm, const quor::String& name, int layer,
                             int referenceLayer, int numberFormat)
{
    const bool withReference = referenceLayer >= 0 && referenceLayer != layer;
    const CursorValue* e = findValue(name, layer);
    const CursorValue* r = withReference ? findValue(name, referenceLayer) : nullptr;
    if (withReference && !r)
        e = nullptr;
    const ChannelLimits& limits = channelProperties(name).alarms;
    formatCell(text, value, alarm, e, r, layer == 0, numberFormat, decimalPlaces(name), limits);
}

// ---- decoration -----------------------------------------------------------------------------------------------

void ChannelsModel::drawColourSwatch(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(swatchTowards(colour, *wxWHITE, 0.4)));
    dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 1, rect.height - 1);
    dc.SetPen(wxPen(swatchTowards(colour, *wxBLACK, 0.2)));
    dc.DrawRectangle(rect.x, rect.y, rect.width - 1, rect.height - 1);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(rect);
}

void ChannelsModel::drawChannelDecoration(const int& gap, quor::gui::wx::GridCellContext& context,
                                          const wxColour& colour, int kind, bool showColour)
{
    if (!context.dc)
        return;
    wxDC& dc = *context.dc;
    const int s = int(quor::gui::wx::DcScalePercent(dc));
    const int icon = 19 * s / 100;
    const int swatch = 10 * s / 100;
    const int g = gap * s / 100;
    const bool showSwatch = showColour && kind > 1;
    const wxRect before = context.contentRect;
    const int shift = showSwatch ? icon + swatch + 2 * g : icon + g;
    context.contentRect.x += shift;
    context.contentRect.width = std::max(context.contentRect.width - shift, 0);
    if (showSwatch && kind < 7)
        drawColourSwatch(dc, wxRect(before.x + icon + gap, before.y + (before.height - swatch) / 2, swatch, swatch),
                         colour);
    const wchar_t* name = kindIconName(kind);
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    if (!name || !app)
        return;
    const wxBitmap bitmap = app->iconSource(name).bitmap(context.grid);
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, before.x, before.y + (before.height - bitmap.GetHeight()) / 2, true);
}

void ChannelsModel::channelDecorationWidth(wxSize& size, quor::gui::wx::GridCellContext& context, int kind, int gap)
{
    const int s = context.dc ? int(quor::gui::wx::DcScalePercent(*context.dc)) : 100;
    const int icon = 19 * s / 100;
    const int swatch = 10 * s / 100;
    const int g = gap * s / 100;
    size.x += kind == -1 ? icon + g : icon + swatch + 2 * g;
}

} // namespace zel
