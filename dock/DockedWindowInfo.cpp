#include "dock/DockedWindowInfo.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "dock/AppPanel.h"
#include "dock/DockLayout.h"
#include "gui/wx/App.h"

#include <algorithm>

#include <wx/tokenzr.h>

using quor::Archive;
using quor::ArchiveAttributeScope;
using quor::ArchiveElementScope;
using quor::String;

// The process-wide most-recently-used list of window infos (GUI thread only, no lock).
class DockedWindowMru {
public:
    static DockedWindowInfo*& head()
    {
        static DockedWindowInfo* s_head = nullptr;
        return s_head;
    }
    static bool& dirty()
    {
        static bool s_dirty = true;
        return s_dirty;
    }
    static void unlink(DockedWindowInfo& info)
    {
        if (info.m_previous)
            info.m_previous->m_next = info.m_next;
        if (info.m_next)
            info.m_next->m_previous = info.m_previous;
        if (head() == &info)
            head() = info.m_next;
        info.m_previous = nullptr;
        info.m_next = nullptr;
        dirty() = true;
    }
    static void pushFront(DockedWindowInfo& info)
    {
        info.m_next = head();
        if (head())
            head()->m_previous = &info;
        head() = &info;
        dirty() = true;
    }
    static bool isLinked(const DockedWindowInfo& info) { return head() == &info || info.m_previous || info.m_next; }
    static void renumber()
    {
        int order = 0;
        for (DockedWindowInfo* info = head(); info; info = info->m_next)
            info->m_order = order++;
        dirty() = false;
    }
    static int order(const DockedWindowInfo& info) { return info.m_order; }
};

namespace {

struct AttributeName {
    unsigned bit;
    const wchar_t* name;
};
constexpr AttributeName kAttributeNames[] = {{DockedWindowNonDestructiveClose, L"DockedWindowNonDestructiveClose"}};

String attributesText(unsigned attributes)
{
    String text;
    for (const AttributeName& entry : kAttributeNames) {
        if ((attributes & entry.bit) == 0)
            continue;
        if (!text.empty())
            text += L"|";
        text += entry.name;
    }
    return text;
}

unsigned attributesFromText(const String& text)
{
    unsigned attributes = 0;
    wxStringTokenizer parts(text, L"|", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens()) {
        wxString part = parts.GetNextToken();
        part.Trim(true).Trim(false);
        for (const AttributeName& entry : kAttributeNames) {
            if (part == entry.name)
                attributes |= entry.bit;
        }
    }
    return attributes;
}

void transferBoolAttribute(Archive& archive, const wchar_t* name, bool& value)
{
    const ArchiveAttributeScope scope(archive, name);
    if (scope.isOpen())
        archive.transfer(value);
}

// The icon's record as its name; the icon is looked up again by name when read.
void serializeIcon(Archive& archive, quor::gui::wx::Icon& icon)
{
    ArchiveElementScope element(archive);
    if (!element.begin(L"icon"))
        return;
    String name = icon.name();
    if (!archive.attribute(L"name", name) || archive.isSaving())
        return;
    auto* app = quor::gui::wx::App::instance();
    icon = name.empty() || !app ? quor::gui::wx::Icon() : app->iconSource(name);
}

} // namespace

DockedWindowInfo::DockedWindowInfo()
{
    DockedWindowMru::pushFront(*this);
}

DockedWindowInfo::DockedWindowInfo(wxWindow* window, const String& title, const quor::gui::wx::Icon& icon,
                                   unsigned attributes, const wxSize& bestSize)
    : title(title), icon(icon), attributes(attributes), bestSize(bestSize), m_window(window)
{
    if (window)
        target = new DockedWindowTargetWindow(window);
    DockedWindowMru::pushFront(*this);
}

DockedWindowInfo::~DockedWindowInfo()
{
    DockedWindowMru::unlink(*this);
}

void DockedWindowInfo::moveToFront()
{
    if (DockedWindowMru::head() == this)
        return;
    DockedWindowMru::unlink(*this);
    DockedWindowMru::pushFront(*this);
}

int DockedWindowInfo::mruIndex()
{
    renumberAll();
    return m_order;
}

void DockedWindowInfo::renumberAll()
{
    if (DockedWindowMru::dirty())
        DockedWindowMru::renumber();
}

void DockedWindowInfo::initialLayout(DockLayout& layout) const
{
    layout = DockLayout();
    layout.horz.best = bestSize.x;
    layout.vert.best = bestSize.y;
    if (bestSize.x >= 0) {
        layout.horz.size = bestSize.x;
        layout.horz.autohide = bestSize.x;
    }
    if (bestSize.y >= 0) {
        layout.vert.size = bestSize.y;
        layout.vert.autohide = bestSize.y;
    }
    if (wxWindow* view = m_window.get()) {
        const wxSize min = view->GetMinSize();
        if (min.x >= 0)
            layout.horz.max = min.x;
        if (min.y >= 0)
            layout.vert.max = min.y;
    }
}

void DockedWindowInfo::focus()
{
    if (target)
        target->focus();
}

wxWindow* DockedWindowInfo::targetWindow() const
{
    return target ? target->window() : nullptr;
}

bool DockedWindowInfo::show(bool visible)
{
    if (!target)
        return false;
    target->show(visible);
    return true;
}

wxSize DockedWindowInfo::minSize() const
{
    return target ? target->minSize() : wxSize(0, 0);
}

wxSize DockedWindowInfo::maxSize() const
{
    return target ? target->maxSize() : wxSize(0, 0);
}

wxPoint DockedWindowInfo::position() const
{
    return target ? target->position() : wxPoint();
}

void DockedWindowInfo::deliverEvent(wxEvent& event)
{
    if (target)
        target->deliverEvent(event);
}

bool DockedWindowInfo::setRect(const wxRect& rect)
{
    if (!target)
        return false;
    const wxRect before = target->rect();
    target->setRect(rect);
    return target->rect() != before;
}

void DockedWindowInfo::serialize(Archive& archive)
{
    archive.attribute(L"title", title);
    {
        const ArchiveAttributeScope scope(archive, L"id");
        if (scope.isOpen())
            archive.serializeUtf8(id);
    }
    if (archive.rawValues()) {
        const ArchiveAttributeScope scope(archive, L"attributes");
        if (scope.isOpen())
            archive.transfer(attributes);
    } else {
        String text = attributesText(attributes);
        if (archive.attribute(L"attributes", text) && archive.isLoading())
            attributes = attributesFromText(text);
    }
    transferBoolAttribute(archive, L"hidden", hidden);

    if (archive.isSaving()) {
        if (auto* plain = dynamic_cast<DockedWindowTargetWindow*>(target.get())) {
            wxWindow* view = plain->window();
            AppPanel::readWindow(archive, view);
        } else if (target) {
            DockedWindowTarget::serializeTarget(archive, target);
        }
    } else if (archive.hasElement(L"target")) {
        DockedWindowTarget::serializeTarget(archive, target);
        m_window = target ? target->window() : nullptr;
    } else {
        wxWindow* view = nullptr;
        AppPanel::readWindow(archive, view);
        m_window = view;
        target = view ? new DockedWindowTargetWindow(view) : nullptr;
    }

    serializeIcon(archive, icon);
    ArchiveElementScope best(archive);
    if (best.begin(L"best_size")) {
        if (archive.rawValues()) {
            archive.transfer(bestSize.x);
            archive.transfer(bestSize.y);
        } else {
            archive.attribute(L"width", bestSize.x);
            archive.attribute(L"height", bestSize.y);
        }
        if (archive.isLoading()) {
            // Sizes beyond any screen are corrupt input: unset.
            for (int* extent : {&bestSize.x, &bestSize.y}) {
                if (*extent < -1 || *extent > kMaxDockExtent) {
                    if (auto* logger = quor::logging::globalLogger())
                        logger->log(quor::logging::Level::Warning, "Docked window info: best size ", *extent,
                                    " is out of range; unset");
                    *extent = -1;
                }
            }
        }
    }
}

bool DockedWindowList::contains(const DockedWindowInfo* info) const
{
    return std::any_of(m_infos.begin(), m_infos.end(),
                       [info](const DockedWindowInfoRef& entry) { return entry.get() == info; });
}

void DockedWindowList::append(const DockedWindowInfoRef& info)
{
    m_infos.push_back(info);
    setActive(info);
}

void DockedWindowList::setActive(const DockedWindowInfoRef& info)
{
    if (info)
        info->hidden = false;
    if (m_active == info)
        return;
    // The previous info stays alive while the slots run.
    const DockedWindowInfoRef previous = m_active;
    m_active = info;
    activeChanged.emit(previous.get(), info.get());
}

bool DockedWindowList::activateWindow(wxWindow* window)
{
    for (const DockedWindowInfoRef& info : m_infos) {
        if (info->targetWindow() == window && window) {
            setActive(info);
            return true;
        }
    }
    return false;
}

bool DockedWindowList::activateInfo(const DockedWindowInfoRef& info)
{
    if (!info || !contains(info.get()))
        return false;
    setActive(info);
    return true;
}

DockedWindowInfoRef DockedWindowList::neighbourOf(const DockedWindowInfo* info) const
{
    DockedWindowInfoRef candidate;
    bool passed = false;
    for (const DockedWindowInfoRef& entry : m_infos) {
        if (entry.get() == info) {
            passed = true;
            continue;
        }
        if (entry->hidden)
            continue;
        if (passed)
            return entry;
        candidate = entry;
    }
    return candidate;
}

void DockedWindowList::hide(const DockedWindowInfoRef& info)
{
    if (!info || !contains(info.get()))
        return;
    info->hidden = true;
    setActive(neighbourOf(info.get()));
}

void DockedWindowList::remove(const DockedWindowInfoRef& info)
{
    const DockedWindowInfoRef keep = info;
    const bool wasActive = info && m_active == info;
    const DockedWindowInfoRef next = wasActive ? neighbourOf(info.get()) : DockedWindowInfoRef();
    m_infos.erase(std::remove(m_infos.begin(), m_infos.end(), keep), m_infos.end());
    if (wasActive)
        setActive(next);
}

void DockedWindowList::moveAllTo(DockedWindowList& other)
{
    if (&other == this)
        return;
    for (const DockedWindowInfoRef& info : m_infos)
        info->hidden = false;
    std::vector<DockedWindowInfoRef> moved;
    moved.swap(m_infos);
    // Infos the other list holds already keep their place there.
    moved.erase(std::remove_if(moved.begin(), moved.end(),
                               [&other](const DockedWindowInfoRef& info) { return other.contains(info.get()); }),
                moved.end());
    other.m_infos.insert(other.m_infos.begin(), moved.begin(), moved.end());
    const DockedWindowInfoRef active = m_active;
    m_active.reset();
    if (!other.m_active && active)
        other.setActive(active);
}

void DockedWindowList::clear()
{
    m_infos.clear();
    m_active.reset();
}

int DockedWindowList::visibleCount() const
{
    return int(
        std::count_if(m_infos.begin(), m_infos.end(), [](const DockedWindowInfoRef& info) { return !info->hidden; }));
}

wxSize DockedWindowList::minSize() const
{
    wxSize result(-1, -1);
    for (const DockedWindowInfoRef& info : m_infos) {
        const wxSize size = info->minSize();
        if (size.x == 0 || size.y == 0)
            continue;
        result.x = std::max(result.x, size.x);
        result.y = std::max(result.y, size.y);
    }
    return result;
}

wxSize DockedWindowList::maxSize() const
{
    wxSize result(-1, -1);
    const auto smaller = [](int current, int value) {
        if (value < 0)
            return current;
        return current < 0 ? value : std::min(current, value);
    };
    for (const DockedWindowInfoRef& info : m_infos) {
        const wxSize size = info->maxSize();
        if (size.x == 0 || size.y == 0)
            continue;
        result.x = smaller(result.x, size.x);
        result.y = smaller(result.y, size.y);
    }
    return result;
}

wxSize DockedWindowList::bestSize() const
{
    wxSize result(-1, -1);
    for (const DockedWindowInfoRef& info : m_infos) {
        if (!info->target)
            continue;
        result.x = std::max(result.x, info->bestSize.x);
        result.y = std::max(result.y, info->bestSize.y);
    }
    return result;
}

void DockedWindowList::sizeHints(DockLayout& layout) const
{
    const wxSize min = minSize();
    const wxSize max = maxSize();
    const wxSize best = bestSize();
    layout.horz.min = min.x;
    layout.vert.min = min.y;
    layout.horz.max = max.x;
    layout.vert.max = max.y;
    layout.horz.best = best.x;
    layout.vert.best = best.y;
}

void DockedWindowList::serialize(Archive& archive)
{
    if (archive.isSaving()) {
        if (m_infos.size() == 1) {
            ArchiveElementScope element(archive);
            element.begin(L"info");
            m_infos.front()->serialize(archive);
        } else if (m_infos.size() > 1) {
            ArchiveElementScope windows(archive);
            windows.begin(L"windows");
            for (const DockedWindowInfoRef& info : m_infos) {
                ArchiveElementScope element(archive);
                element.begin(L"info");
                info->serialize(archive);
                if (info == m_active) {
                    int active = 1;
                    archive.attribute(L"active", active);
                }
            }
        }
        return;
    }

    clear();
    DockedWindowInfoRef marked;
    const auto readOne = [&] {
        DockedWindowInfoRef info(new DockedWindowInfo);
        info->serialize(archive);
        int active = 0;
        archive.attribute(L"active", active);
        if (!info->target)
            return;
        m_infos.push_back(info);
        if (active != 0 && !marked)
            marked = info;
    };
    ArchiveElementScope windows(archive);
    if (windows.begin(L"windows")) {
        quor::ArchiveChildScope children(archive, L"info");
        while (children.next())
            readOne();
    } else {
        windows.end();
        ArchiveElementScope element(archive);
        if (element.begin(L"info"))
            readOne();
    }
    if (!marked && !m_infos.empty())
        marked = m_infos.front();
    if (marked)
        setActive(marked);
}
