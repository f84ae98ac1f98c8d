#include "dock/AppPanel.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveClassRegistry.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/objects/SettingsChangedEvent.h"
#include "core/props/Property2.h"
#include "core/props/PropertyPolicy.h"
#include "dock/DockComponent.h"
#include "dock/DockEvents.h"
#include "dock/DockHost.h"
#include "dock/DockPanel.h"
#include "dock/DockedWindowInfo.h"
#include "dock/PropertyModel.h"
#include "gui/wx/App.h"
#include "gui/wx/DragDropEvent.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/IDragHandler.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/NameListClipboardData.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/cmndata.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/textdlg.h>

using quor::Archive;
using quor::String;
using quor::translate;
using quor::gui::wx::MenuItem;
using quor::gui::wx::MenuPopup;

namespace {

quor::gui::wx::Icon namedIcon(const wchar_t* name)
{
    auto* app = quor::gui::wx::App::instance();
    return app ? app->iconSource(name) : quor::gui::wx::Icon();
}

// The label with the shortcut of the main window's action after a tab, when it has one.
String withShortcut(const String& label, const wchar_t* action)
{
    const String shortcut = DockHost::instance().actionShortcut(action);
    return shortcut.empty() ? label : label + L"\t" + shortcut;
}

// The title property holds the panel through a guarded pointer: a property model kept after the panel was destroyed
// reports the property as expired instead of reading freed memory.
using TitleAccessor = quor::PropertyAccessorGuardedMfn<AppPanel, const String&, String (AppPanel::*)(),
                                                       void (AppPanel::*)(const String&)>;

void drawChildren(wxWindow& parent, wxDC& dc, const wxPoint& origin);

// Draws the window at the origin (device coordinates), then its shown children: panels of the widget library
// through their draw routine.
void drawWindow(wxWindow& window, wxDC& dc, const wxPoint& origin)
{
    dc.SetDeviceOrigin(origin.x, origin.y);
    const wxSize client = window.GetClientSize();
    dc.SetClippingRegion(wxPoint(0, 0), client);
    // Windows the toolkit draws natively have no routine of ours: their area shows their background colour.
    auto* panel = dynamic_cast<quor::gui::wx::Panel*>(&window);
    const wxColour background = panel ? panel->effectiveBackgroundColour() : window.GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxPoint(0, 0), client);
    if (panel)
        panel->draw(dc);
    dc.DestroyClippingRegion();
    drawChildren(window, dc, origin);
}

void drawChildren(wxWindow& parent, wxDC& dc, const wxPoint& origin)
{
    for (wxWindow* child : parent.GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        drawWindow(*child, dc, origin + child->GetPosition() + child->GetClientAreaOrigin());
    }
}

} // namespace

AppPanel::AppPanel(wxWindow* parent, const String& name) : Panel(parent, wxTAB_TRAVERSAL, name)
{
    SetMinSize(wxSize(10, 10));
    DockHost::instance().projectChanged.connect(this, &AppPanel::setProject);
    Bind(wxEVT_CONTEXT_MENU, &AppPanel::onContextMenuEvent, this);
    Bind(quor::gui::wx::EVT_SETTINGS_CHANGED, [this](quor::gui::wx::SettingsChangedEvent& event) {
        quor::gui::wx::callAtBoundary([&] { onSettingsChanged(event); });
    });
    Bind(EVT_NOTIFY_DOCKED_WINDOW, &AppPanel::onNotifyDockedWindow, this);
}

AppPanel::~AppPanel()
{
    if (!destroyed.isBlocked())
        destroyed.emit(this);
}

String AppPanel::title()
{
    if (m_title.empty()) {
        if (DockComponent* component = dockComponent()) {
            if (DockedWindowInfoRef info = component->findInfoByWindow(this))
                m_title = info->title;
        }
    }
    return m_title;
}

void AppPanel::setTitle(const String& title)
{
    const bool changed = title != m_title;
    m_title = title;
    if (DockComponent* component = dockComponent()) {
        DockedWindowInfoRef info = component->findInfoByWindow(this);
        if (info && info->title != title)
            component->setWindowTitle(info, title);
    }
    if (changed) {
        String text = m_title;
        titleChanged.emit(text);
    }
}

AppPanel* AppPanel::fromWindow(wxWindow* window)
{
    for (; window; window = window->GetParent()) {
        if (auto* panel = dynamic_cast<AppPanel*>(window))
            return panel;
    }
    return nullptr;
}

AppPanel* AppPanel::focused()
{
    return fromWindow(wxWindow::FindFocus());
}

DockComponent* AppPanel::dockComponent() const
{
    for (wxWindow* window = const_cast<AppPanel*>(this); window; window = window->GetParent()) {
        if (DockComponent* component = DockPanel::findDockComponent(window))
            return component;
    }
    return nullptr;
}

void AppPanel::serializeBase(Archive& archive)
{
    if (archive.isLoading())
        setProject(DockHost::instance().projectOf(archive));
    serializeProperties(archive);
}

void AppPanel::serializeProperties(Archive& archive)
{
    quor::PropertyModel model;
    defineProperties(model);
    if (model.rowCount() == 0)
        return;
    quor::ArchiveElementScope element(archive);
    if (element.begin(L"properties"))
        model.serialize(archive);
}

void AppPanel::defineProperties(quor::PropertyModel& model)
{
    quor::PropertyCategory* appearance = model.category(L"appearance", translate(L"Appearance"));
    auto description =
        quor::PropertyDescription::create(L"title", translate(L"Title"), translate(L"The title of the window."));
    model.addProperty(quor::makeProperty2<quor::StringPropertyPolicy>(
                          description, TitleAccessor(this, &AppPanel::title, &AppPanel::setTitle)),
                      appearance);
}

void AppPanel::setProject(AppProject* project)
{
    // The project's channel-renamed signal comes with the project; until then the panel only keeps the pointer.
    m_project = project;
}

void AppPanel::renameWindow()
{
    wxTextEntryDialog dialog(this, translate(L"Enter a new title for the window:"), wxTheApp->GetAppDisplayName(),
                             title());
    dialog.SetTextValidator(wxFILTER_NONE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString text = dialog.GetValue();
    text.Trim(true).Trim(false);
    setTitle(String(text));
}

void AppPanel::takeScreenShot()
{
    copyScreenshot();
}

void AppPanel::closeWindow()
{
    DockComponent* component = dockComponent();
    if (!component)
        return;
    // The component and with it this panel are released after the current event (a menu command of this panel,
    // say) has returned, not while it runs.
    DockComponentRef keep(component);
    component->detach();
    auto release = [keep] {};
    quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0<decltype(release)>(release));
}

void AppPanel::setShowTitleBar(bool show)
{
    if (DockComponent* component = dockComponent()) {
        m_showTitleBar = show;
        component->setShowTitleBar(show);
    }
}

void AppPanel::setShowBorder(bool show)
{
    if (DockComponent* component = dockComponent()) {
        m_showBorder = show;
        component->setShowBorder(show);
    }
}

void AppPanel::enableChannelDrop(wxWindow* target)
{
    using quor::gui::wx::DragDropEvent;
    const auto route = [this](void (AppPanel::*hook)(DragDropEvent&)) {
        return [this, hook](DragDropEvent& event) { quor::gui::wx::callAtBoundary([&] { (this->*hook)(event); }); };
    };
    target->Bind(quor::gui::wx::EVT_DRAG_OVER, route(&AppPanel::onDragOver));
    target->Bind(quor::gui::wx::EVT_DRAG_DROP, route(&AppPanel::onDrop));
    target->Bind(quor::gui::wx::EVT_DRAG_ENTER, route(&AppPanel::onDragEnter));
    target->Bind(quor::gui::wx::EVT_DRAG_LEAVE, route(&AppPanel::onDragLeave));
}

void AppPanel::addCutMenu(MenuPopup& menu)
{
    menu.append(translate(L"Cu&t\tCtrl-X"), translate(L"Copy to clipboard and delete."), namedIcon(L"cut"),
                [this] { cut(); });
}

void AppPanel::addCopyMenu(MenuPopup& menu)
{
    menu.append(translate(L"&Copy\tCtrl-C"), translate(L"Copy to clipboard."), namedIcon(L"copy"), [this] { copy(); });
}

void AppPanel::addPasteMenu(MenuPopup& menu)
{
    menu.append(translate(L"&Paste\tCtrl-V"), translate(L"Paste from the clipboard"), namedIcon(L"paste"),
                [this] { paste(); });
}

void AppPanel::addDeleteMenu(MenuPopup& menu)
{
    menu.append(translate(L"&Delete"), translate(L"Delete value(s)"), namedIcon(L"delete"),
                [this] { deleteSelection(); });
}

void AppPanel::addSelectAllMenu(MenuPopup& menu)
{
    menu.append(translate(L"Select &All"), translate(L"Select all."), namedIcon(L"select-all"),
                [this] { selectAll(); });
}

void AppPanel::addSelectNoneMenu(MenuPopup& menu)
{
    menu.append(translate(L"Select &None"), translate(L"Deselect all."), namedIcon(L"select-none"),
                [this] { selectNone(); });
}

void AppPanel::renderToBitmap(wxBitmap& bitmap, int depth)
{
    const double scale = GetDPIScaleFactor();
    const wxSize size = GetSize();
    // At least one pixel: the toolkit refuses an empty bitmap.
    const wxSize logical(std::max(1, size.x), std::max(1, size.y));
    bitmap = wxBitmap();
    bitmap.CreateWithDIPSize(logical, scale, depth);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(effectiveBackgroundColour()));
    dc.Clear();
    drawView(dc);
    dc.SelectObject(wxNullBitmap);
}

void AppPanel::drawView(wxDC& dc)
{
    drawWindow(*this, dc, GetClientAreaOrigin());
    dc.SetDeviceOrigin(0, 0);
}

void AppPanel::copyScreenshot()
{
    wxBitmap bitmap;
    renderToBitmap(bitmap, -1);
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
    wxTheClipboard->Close();
}

void AppPanel::setLayoutPriority(int horizontal, int vertical)
{
    m_priority[0] = horizontal;
    m_priority[1] = vertical;
}

void AppPanel::readWindow(Archive& archive, wxWindow*& window)
{
    quor::ArchiveElementScope element(archive);
    if (archive.isSaving()) {
        if (!window)
            return;
        element.begin(L"window");
        archive.writeObject(window, nullptr);
        return;
    }
    if (!element.begin(L"window"))
        return;
    wxWindow* parent = nullptr;
    for (size_t i = archive.contextDepth(); i-- > 0 && !parent;) {
        if (wxWindow* entry = archive.contextWindowAt(i))
            parent = entry;
        else if (auto* object = archive.contextObjectAt(i))
            parent = dynamic_cast<wxWindow*>(object);
    }
    if (!parent)
        throw quor::Exception(L"serialize: invalid Window parent");
    archive.writeObject(window, parent);
}

void AppPanel::serializeWindow(Archive& archive, wxWindow* window)
{
    auto* panel = dynamic_cast<AppPanel*>(window);
    if (!panel)
        throw quor::ArchiveException(translate(L"Cannot serialize non AppPanel derived windows."));
    quor::ArchiveContextScope context(archive, window);
    panel->serialize(archive);
}

void AppPanel::onSettingsChanged(quor::gui::wx::SettingsChangedEvent&)
{
    Refresh(true);
}

void AppPanel::redraw()
{
    Refresh();
}

void AppPanel::initDockedWindow(DockComponent* window, DockedWindowInfo*)
{
    if (!window)
        return;
    window->dockLayout().horz.priority = m_priority[0];
    window->dockLayout().vert.priority = m_priority[1];
}

void AppPanel::addContextMenuItems(MenuPopup& menu, int style, wxContextMenuEvent*)
{
    menu.append(withShortcut(translate(L"Rena&me Window..."), L"Rename View"), translate(L"Rename the window"),
                namedIcon(L"rename"), [this] { renameWindow(); });
    menu.append(withShortcut(translate(L"Take Screen Shot"), L"Take Screen Shot"),
                translate(L"Takes a screen shot of the view and puts it on the clipboard."), namedIcon(L"camera"),
                [this] { takeScreenShot(); });
    if (!DockHost::instance().isInCurrentWorkPage(this))
        return;
    MenuPopup* tabLayout = menu.appendSubMenu(translate(L"Tab Layout"), namedIcon(L"tab"));
    tabLayout->append(translate(L"Close"), namedIcon(L"delete"), [this] { closeWindow(); });
    auto* titleBar = new MenuItem(tabLayout, wxID_ANY, translate(L"Show Title Bar"), String(), wxITEM_CHECK);
    titleBar->setFunction([this] { setShowTitleBar(!m_showTitleBar); });
    tabLayout->appendItem(titleBar)->Check(m_showTitleBar);
    auto* border = new MenuItem(tabLayout, wxID_ANY, translate(L"Show Border"), String(), wxITEM_CHECK);
    border->setFunction([this] { setShowBorder(!m_showBorder); });
    tabLayout->appendItem(border)->Check(m_showBorder);
    (void)style;
}

void AppPanel::showContextMenu(wxContextMenuEvent& event)
{
    MenuPopup menu;
    addContextMenuItems(menu, 0, &event);
    PopupMenu(&menu, wxDefaultPosition);
}

void AppPanel::onDragOver(quor::gui::wx::DragDropEvent& event)
{
    if (m_acceptsChannelDrop && event.hasNameList())
        event.setResult(wxDragCopy);
}

void AppPanel::onDrop(quor::gui::wx::DragDropEvent& event)
{
    if (!m_acceptsChannelDrop || !event.hasNameList())
        return;
    quor::gui::wx::NameListClipboardData names;
    if (!quor::gui::wx::readNameListData(event.dataObject(), &names) || names.names().empty())
        return;
    event.setResult(dropChannels(names.names(), event.info() ? event.info()->source : nullptr, wxDragCopy));
}

wxDragResult AppPanel::dropChannels(const std::vector<String>&, quor::gui::wx::IDragSource*, wxDragResult proposed)
{
    return proposed;
}

bool AppPanel::printPage(wxDC& dc, const wxPageSetupDialogData& setup)
{
    const wxSize device = dc.GetSize();
    const wxSize paper = setup.GetPaperSize();
    const wxPoint topLeft = setup.GetMarginTopLeft();
    const wxPoint bottomRight = setup.GetMarginBottomRight();
    // A page setup without a paper size prints on the whole device.
    const double widthFraction = paper.x > 0 ? 1.0 - double(topLeft.x + bottomRight.x) / paper.x : 1.0;
    const double heightFraction = paper.y > 0 ? 1.0 - double(topLeft.y + bottomRight.y) / paper.y : 1.0;
    wxBitmap bitmap;
    renderToBitmap(bitmap, -1);
    const wxSize picture = bitmap.GetSize();
    if (picture.x <= 0 || picture.y <= 0)
        return true;
    const double scale =
        std::max(0.0, std::min(device.x * widthFraction / picture.x, device.y * heightFraction / picture.y));
    double oldX = 1.0;
    double oldY = 1.0;
    dc.GetUserScale(&oldX, &oldY);
    dc.SetUserScale(scale, scale);
    dc.DrawBitmap(bitmap, 0, 0);
    dc.SetUserScale(oldX, oldY);
    return true;
}

bool AppPanel::onConfigureButton(bool)
{
    configure();
    return true;
}

bool AppPanel::onRenameViewAction(bool)
{
    renameWindow();
    return true;
}

bool AppPanel::onScreenShotAction(bool)
{
    takeScreenShot();
    return true;
}

wxSize AppPanel::DoGetBestSize() const
{
    return m_defaultSize.x < 0 ? Panel::DoGetBestSize() : m_defaultSize;
}

void AppPanel::onNotifyDockedWindow(NotifyDockedWindowEvent& event)
{
    quor::gui::wx::callAtBoundary([&] {
        DockComponent* docked = event.window;
        if (!m_title.empty() && docked && event.info)
            docked->setWindowTitle(event.info, m_title);
        initDockedWindow(docked, event.info.get());
    });
}

void AppPanel::onContextMenuEvent(wxContextMenuEvent& event)
{
    quor::gui::wx::callAtBoundary([&] { showContextMenu(event); });
}
