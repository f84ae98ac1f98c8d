#include "gui/layout/Splitter.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/props/SettingsProperty.h"
#include "core/text/NumberText.h"
#include "core/text/TextHelpers.h"
#include "gui/layout/SplitterSash.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/HandlerBoundary.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwctype>

#include <wx/sizer.h>

namespace quor::gui::wx {

namespace {

// Lengths added up from pane sizes that a caller may have set to anything.
int splitterClampLength(int64_t length)
{
    return int(std::clamp<int64_t>(length, 0, INT_MAX));
}

int splitterMinLength(int length)
{
    return length < 0 ? 0 : length;
}

// The largest pane minimum the layout takes: the coordinate range of the display's windows. Larger values (a
// damaged setting, a pane asking for anything) would only push panes off any screen and overflow the sums below.
constexpr int kSplitterLargestMinimum = 32767;

// A whole integer with nothing after it: decimal with an optional minus, or with a base prefix of the number
// readers ("0x10", "$10", "10h", "0b101"). The readers themselves stop at the first foreign character.
bool isWholeNumberText(const String& text)
{
    int base = 0;
    const String digits = stripNumberPrefix(text, base);
    if (base == 10)
        return isIntegerText(text, true);
    if (digits.empty() || (base != 16 && base != 2))
        return false;
    for (wchar_t c : digits) {
        const bool valid = base == 16 ? std::iswxdigit(wint_t(c)) != 0 : (c == L'0' || c == L'1');
        if (!valid)
            return false;
    }
    return true;
}

} // namespace

Splitter::Splitter(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL, L"quorpanel")
{
    m_sashWidth = int(DefaultBorder());
    Bind(wxEVT_SIZE, &Splitter::onSize, this);
    m_sash = new SplitterSash(this);
    m_sash->moved.connect(this, &Splitter::onSashMoved);
    m_sash->released.connect(this, &Splitter::relayout);
    m_sash->Hide();
    m_sash->setInheritBackground();
}

Splitter::~Splitter()
{
    // The children die after this part of the object.
    m_first = m_second = m_solo = nullptr;
    m_sash = nullptr;
}

void Splitter::split(wxWindow* first, wxWindow* second, int sideBySide)
{
    // One window cannot be both panes.
    if (second == first)
        second = nullptr;
    m_first = first;
    m_second = second;
    m_sideBySide = sideBySide;
    m_solo = nullptr;
    for (wxWindow* pane : {first, second}) {
        if (!pane || pane->GetParent() == this)
            continue;
        if (wxSizer* sizer = pane->GetContainingSizer())
            sizer->Detach(pane);
        pane->Reparent(this);
    }
    m_sash->setOrientation(sideBySide);
    updateVisibility();
    updateMinimumSize();
    relayout();
}

void Splitter::setPositions(int firstSize, int secondSize)
{
    // Any negative size means "not fixed".
    m_firstSize = firstSize < 0 ? -1 : firstSize;
    m_secondSize = secondSize < 0 ? -1 : secondSize;
    updateMinimumSize();
    relayout();
}

void Splitter::setMinimumPaneSize(int size)
{
    m_minimumPaneSize = std::clamp(size, 0, kSplitterLargestMinimum);
    updateMinimumSize();
    relayout();
}

void Splitter::updateVisibility()
{
    if (m_solo) {
        m_solo->Show();
        if (wxWindow* other = m_solo == m_first ? m_second : m_first)
            other->Hide();
        m_sash->Hide();
        return;
    }
    for (wxWindow* pane : {m_first, m_second}) {
        if (pane)
            pane->Show();
    }
    m_sash->Show(m_first && m_second);
}

void Splitter::maximize(wxWindow* pane)
{
    if (!pane || pane == m_first || pane == m_second)
        m_solo = pane;
    updateVisibility();
    relayout();
}

void Splitter::collapse(wxWindow* pane)
{
    if (pane && pane == m_first)
        maximize(m_second);
    else if (pane && pane == m_second)
        maximize(m_first);
}

String Splitter::state() const
{
    return String(L"%1,%2").arg(m_firstSize).arg(m_secondSize).str();
}

void Splitter::setState(const String& text)
{
    if (text.empty())
        return;
    const std::vector<String> parts = quor::split(text, L',', true);
    int values[2] = {-1, -1};
    bool readable = true;
    for (size_t i = 0; i < 2 && i < parts.size(); ++i) {
        bool ok = true;
        String part = parts[i];
        trimLeft(part);
        trimRight(part);
        if (part.empty())
            continue; // a missing size stays free
        const int32_t value = part.toInt(&ok, -1);
        if (!ok || !isWholeNumberText(part) || value < -1)
            readable = false;
        else
            values[i] = value;
    }
    if (!readable) {
        if (logging::Logger* logger = logging::globalLogger())
            logger->log(logging::Level::Warning, "Splitter state \"", text,
                        "\" is not two sizes of -1 or more; the splitter keeps its sizes.");
        return;
    }
    if (values[0] == -1 && values[1] == -1)
        return;
    m_firstSize = values[0];
    m_secondSize = values[1];
    updateMinimumSize();
    relayout();
}

std::shared_ptr<SettingsPropertyLambda> Splitter::stateSetting(const String& key)
{
    // The property may outlive the splitter: it then answers the last state it saw and applies nothing.
    GuardedPtr<Splitter> self(this);
    auto last = std::make_shared<String>(state());
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self, last] {
            if (Splitter* splitter = self.get())
                *last = splitter->state();
            return Variant(*last);
        },
        [self](const Variant& value) {
            if (Splitter* splitter = self.get())
                splitter->setState(value.toString());
        });
}

void Splitter::serialize(Archive& archive)
{
    if (archive.isLoading()) {
        String text;
        archive.readString(text);
        setState(text);
    } else {
        archive.writeString(state());
    }
}

int Splitter::paneMinimum(const wxWindow* pane) const
{
    const wxSize minimum = pane ? pane->GetMinSize() : wxSize(0, 0);
    return std::clamp(m_sideBySide ? minimum.x : minimum.y, m_minimumPaneSize, kSplitterLargestMinimum);
}

void Splitter::applyMinimumRule(int& size1, int& size2) const
{
    const int m1 = paneMinimum(m_first);
    const int m2 = paneMinimum(m_second);
    if (int64_t(m_available) - m1 - m2 <= 0) {
        // The panes overflow: each gets its minimum.
        size1 = m1;
        size2 = m2;
        return;
    }
    size1 = std::min(std::max(size1, m1), m_available - m2);
    size2 = m_available - size1;
}

void Splitter::updateMinimumSize()
{
    if (!m_first && !m_second)
        return;
    if (!m_first || !m_second) {
        SetMinSize((m_first ? m_first : m_second)->GetMinSize());
        return;
    }
    const wxSize a = m_first->GetMinSize();
    const wxSize b = m_second->GetMinSize();
    const int64_t sash = m_sashWidth;
    if (m_sideBySide)
        SetMinSize(
            wxSize(splitterClampLength(sash + splitterMinLength(a.x) + splitterMinLength(b.x)), std::max(a.y, b.y)));
    else
        SetMinSize(
            wxSize(std::max(a.x, b.x), splitterClampLength(sash + splitterMinLength(a.y) + splitterMinLength(b.y))));
}

void Splitter::layoutPanes()
{
    if (!m_ready)
        return;
    const wxSize client = GetClientSize();
    const int w = splitterMinLength(client.x);
    const int h = splitterMinLength(client.y);
    if (m_first && m_second) {
        if (m_solo) {
            m_firstRect = wxRect(0, 0, w, h);
            m_solo->SetSize(m_firstRect);
            return;
        }
        m_available = std::max(2, (m_sideBySide ? w : h) - m_sashWidth);
        // The first pane's share of the space, truncated: in integers, so that a sash put at a position by the user
        // comes back at exactly that position when the sizes are proportional.
        const int64_t space = m_available;
        int64_t share = space / 2;
        if (m_firstSize >= 0 && m_secondSize >= 0) {
            const int64_t total = int64_t(m_firstSize) + m_secondSize;
            if (total > 0) // two zero sizes give no proportion: split in half
                share = int64_t(m_firstSize) * space / total;
        } else if (m_firstSize >= 0) {
            share = std::min<int64_t>(m_firstSize, space);
        } else if (m_secondSize >= 0) {
            share = space - std::min<int64_t>(m_secondSize, space);
        }
        int size1 = int(share);
        int size2 = m_available - size1;
        applyMinimumRule(size1, size2);
        m_sash->setPosition(size1);
        wxRect sashRect;
        const int secondStart = splitterClampLength(int64_t(size1) + m_sashWidth);
        if (m_sideBySide) {
            sashRect = wxRect(size1, 0, m_sashWidth, h);
            m_firstRect = wxRect(0, 0, size1, h);
            m_secondRect = wxRect(secondStart, 0, size2, h);
        } else {
            sashRect = wxRect(0, size1, w, m_sashWidth);
            m_firstRect = wxRect(0, 0, w, size1);
            m_secondRect = wxRect(0, secondStart, w, size2);
        }
        m_sash->SetSize(sashRect);
        m_first->SetSize(m_firstRect);
        m_second->SetSize(m_secondRect);
    } else if (m_first) {
        m_firstRect = wxRect(0, 0, w, h);
        m_first->SetSize(m_firstRect);
    } else if (m_second) {
        m_secondRect = wxRect(0, 0, w, h);
        m_second->SetSize(m_secondRect);
    }
}

void Splitter::relayout()
{
    {
        FreezeScope freeze(this);
        layoutPanes();
    }
    if (m_firstSize != m_lastEmittedFirst || m_secondSize != m_lastEmittedSecond) {
        m_lastEmittedFirst = m_firstSize;
        m_lastEmittedSecond = m_secondSize;
        positionChanged.emit();
    }
}

bool Splitter::Layout()
{
    updateMinimumSize();
    relayout();
    return Panel::Layout();
}

void Splitter::RemoveChild(wxWindowBase* child)
{
    if (child == m_sash) {
        m_sash = nullptr;
    } else if (child && (child == m_first || child == m_second)) {
        if (child == m_first)
            m_first = nullptr;
        if (child == m_second)
            m_second = nullptr;
        if (m_solo == child)
            m_solo = nullptr;
        if (m_sash)
            m_sash->Hide();
    }
    Panel::RemoveChild(child);
}

wxSize Splitter::DoGetBestSize() const
{
    const wxSize a = m_first ? m_first->GetBestSize() : wxSize(0, 0);
    const wxSize b = m_second ? m_second->GetBestSize() : wxSize(0, 0);
    wxSize best(std::max(a.x, b.x), std::max(a.y, b.y));
    if (m_first && m_second) {
        const int64_t sash = m_sashWidth;
        if (m_sideBySide)
            best.x = splitterClampLength(sash + splitterMinLength(a.x) + splitterMinLength(b.x));
        else
            best.y = splitterClampLength(sash + splitterMinLength(a.y) + splitterMinLength(b.y));
    }
    if (m_sideBySide) {
        best.x = std::max(best.x, 0);
        best.y = std::max(best.y, m_minimumPaneSize);
    } else {
        best.x = std::max(best.x, m_minimumPaneSize);
        best.y = std::max(best.y, 0);
    }
    best.IncTo(GetMinSize());
    return best;
}

void Splitter::onSashMoved(int& position)
{
    position = std::clamp(position, 0, std::max(m_available, 0));
    if (m_first && m_second) {
        int size1 = position;
        int size2 = m_available - position;
        applyMinimumRule(size1, size2);
        position = size1;
    }
    const int rest = m_available - position;
    if (m_firstSize >= 0) {
        m_firstSize = position;
        if (m_secondSize >= 0)
            m_secondSize = rest;
    } else if (m_secondSize >= 0) {
        m_secondSize = rest;
    } else {
        // A free split becomes proportional once the user places the sash.
        m_firstSize = position;
        m_secondSize = rest;
    }
    if (m_liveUpdate)
        relayout();
}

void Splitter::onSize(wxSizeEvent& event)
{
    event.Skip();
    callAtBoundary([this] {
        m_ready = true;
        relayout();
        resizeWorkaround();
    });
}

void Splitter::resizeWorkaround()
{
    // Panes that size their content late get the rectangle they were given once more, after the current event,
    // when the client size has changed since the last time.
    GuardedPtr<Splitter> self(this);
    MessageDelegateServer::instance().post(new MessageDelegate0([self] {
        callAtBoundary([&self] {
            Splitter* splitter = self.get();
            if (!splitter)
                return;
            const wxSize size = splitter->GetClientSize();
            if (size == splitter->m_lastClientSize)
                return;
            splitter->m_lastClientSize = size;
            auto send = [splitter](wxWindow* pane, const wxRect& rect) {
                if (!pane || !pane->IsShown())
                    return;
                wxSizeEvent event(rect, pane->GetId());
                event.SetEventType(wxEVT_SIZING);
                event.SetEventObject(splitter);
                pane->GetEventHandler()->ProcessEvent(event);
            };
            if (splitter->m_solo) {
                send(splitter->m_solo, splitter->m_firstRect);
                return;
            }
            wxWindow* second = splitter->m_second;
            const wxRect secondRect = splitter->m_secondRect;
            send(splitter->m_first, splitter->m_firstRect);
            if (self)
                send(second == splitter->m_second ? second : nullptr, secondRect);
        });
    }));
}

} // namespace quor::gui::wx
