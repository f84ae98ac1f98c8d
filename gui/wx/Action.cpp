#include "gui/wx/Action.h"

#include "core/diag/Logger.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/IconVariants.h"
#include "gui/wx/MenuPopup.h"
#include "units/colour/SmartColour.h"

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/bmpbndl.h>
#include <wx/settings.h>

namespace quor::gui::wx {

namespace {

// A fresh command id from the toolkit's counter, outside the range the toolkit reserves for its stock ids. The
// counter skips that range only when it meets its lower end exactly; an id registered inside it would otherwise
// lead into it.
int freshId()
{
    int id = wxNewId();
    while (id >= wxID_LOWEST && id <= wxID_HIGHEST) {
        wxRegisterId(wxID_HIGHEST);
        id = wxNewId();
    }
    return id;
}

// The label cut at its first tab, with "&" mnemonics removed and "&&" turned into one "&".
String stripLabel(const String& label)
{
    String plain;
    const size_t tab = label.find(L'\t');
    const size_t end = tab == String::npos ? label.length() : tab;
    plain.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        const wxUniChar c = label[i];
        if (c == L'&') {
            if (i + 1 < end && label[i + 1] == L'&') {
                plain += L'&';
                ++i;
            }
            continue;
        }
        plain += c;
    }
    return plain;
}

// The number of modifier names before the key in an accelerator text, split as the toolkit splits it: a "+" or
// "-" ends a non-empty name, and what follows the last one is the key ("Ctrl++" is Ctrl and the plus key).
int modifierNames(const String& text)
{
    int names = 0;
    bool inName = false;
    for (const wxUniChar c : text) {
        if ((c == L'+' || c == L'-') && inName) {
            ++names;
            inName = false;
        } else {
            inName = true;
        }
    }
    return names;
}

// The accelerator of the text, or none when the toolkit cannot read it. The toolkit skips a modifier name it does
// not know and keeps the rest: "Bogus+Q" would become the plain key Q, which must not turn into a command.
bool parseAccelerator(const String& text, wxAcceleratorEntry& entry)
{
    if (text.empty() || !entry.FromString(text) || entry.GetKeyCode() == 0)
        return false;
    const int flags = entry.GetFlags();
    const int modifiers = ((flags & wxACCEL_CTRL) != 0) + ((flags & wxACCEL_ALT) != 0) +
                          ((flags & wxACCEL_SHIFT) != 0) +
                          (wxACCEL_RAW_CTRL != wxACCEL_CTRL && (flags & wxACCEL_RAW_CTRL) != 0);
    return modifiers == modifierNames(text);
}

void logWarning(const String& text)
{
    if (logging::Logger* logger = logging::globalLogger())
        logger->logText(logging::Level::Warning, "", text);
}

} // namespace

ActionEventArgs::ActionEventArgs(Action* action, wxAuiToolBarEvent* toolEvent)
    : action(action), event(toolEvent), toolEvent(toolEvent)
{
}

Action::Action(int id) : m_id(id == -1 ? freshId() : id), m_signal(std::make_unique<Signal<bool, ActionEventArgs&>>())
{
    m_accelerator.Set(0, 0, m_id);
    m_defaultAccelerator = m_accelerator;
    ActionHandler::instance().addAction(this);
    markChanged(true);
}

Action::~Action()
{
    ActionHandler::instance().removeAction(this);
}

void Action::init(wxWindow* owner, const String& label, const String& help, const Icon& icon)
{
    m_owner = owner;
    setLabel(label);
    setHelp(help);
    setIcon(icon);
    const size_t tab = label.find(L'\t');
    if (tab != String::npos) {
        const String text = label.substr(tab + 1);
        wxAcceleratorEntry parsed;
        if (parseAccelerator(text, parsed))
            m_accelerator.Set(parsed.GetFlags(), parsed.GetKeyCode(), m_id);
        else
            logWarning(L"The accelerator \"" + text + L"\" of the command \"" + stripLabel(label) +
                       L"\" cannot be read; the command has no accelerator.");
    }
    m_defaultAccelerator = m_accelerator;
}

void Action::disconnectAll()
{
    // A signal destroyed while it emits ends that emission after the running slot (the signal allows it).
    m_signal = std::make_unique<Signal<bool, ActionEventArgs&>>();
}

void Action::setLabel(const String& label)
{
    if (label == m_label)
        return;
    m_label = label;
    m_plainLabel.clear();
    m_toolLabel.clear();
    markChanged(true);
}

void Action::setHelp(const String& help)
{
    if (help == m_help)
        return;
    m_help = help;
    markChanged(true);
}

void Action::setDescription(const String& description)
{
    if (description == m_description)
        return;
    m_description = description;
    markChanged(true);
}

void Action::setIcon(const Icon& icon)
{
    m_icon = icon;
    m_disabledIcon = fadedIcon(icon);
    markChanged(true);
}

void Action::setCheckedIcon(const Icon& icon)
{
    m_checkedIcon = icon;
    markChanged(true);
}

void Action::setAccelerator(int flags, int keyCode)
{
    m_accelerator.Set(flags, keyCode, m_id);
    m_toolLabel.clear();
    markChanged(true);
}

void Action::setCheckable()
{
    if (isCheckable())
        return;
    m_flags |= kCheckable;
    markChanged(true);
}

void Action::setDropDown()
{
    if (hasDropDown())
        return;
    m_flags |= kDropDown;
    markChanged(true);
}

void Action::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    if (enabled)
        m_flags |= kEnabled;
    else
        m_flags &= ~kEnabled;
    m_flags |= kNeedsStateRefresh;
    ActionHandler::instance().requestUpdate();
}

void Action::setChecked(bool checked)
{
    if (checked == isChecked())
        return;
    if (checked)
        m_flags |= kChecked;
    else
        m_flags &= ~kChecked;
    markChanged(true);
    ActionEventArgs args(this);
    m_signal->emit(checked, args);
}

void Action::markChanged(bool changed)
{
    if (changed) {
        m_flags |= kNeedsRefresh | kNeedsStateRefresh;
        ActionHandler::instance().requestRebuild();
    } else {
        m_flags &= ~(kNeedsRefresh | kNeedsStateRefresh);
    }
}

void Action::markStateChanged(bool changed)
{
    if (changed) {
        m_flags |= kNeedsStateRefresh;
        ActionHandler::instance().requestUpdate();
    } else {
        m_flags &= ~kNeedsStateRefresh;
    }
}

void Action::trigger(ActionEventArgs& args)
{
    if (isCheckable()) {
        m_flags ^= kChecked;
        markChanged(true);
    }
    m_signal->emit(isChecked(), args);
}

String Action::accelText() const
{
    if (!hasAccelerator())
        return String();
    return m_accelerator.ToString();
}

String Action::menuLabel() const
{
    if (!hasAccelerator())
        return String();
    return L"\t" + accelText();
}

const String& Action::plainLabel() const
{
    if (m_plainLabel.empty())
        m_plainLabel = stripLabel(m_label);
    return m_plainLabel;
}

const String& Action::toolLabel() const
{
    if (m_toolLabel.empty()) {
        m_toolLabel = plainLabel();
        if (!m_toolLabel.empty() && hasAccelerator())
            m_toolLabel += L" (" + accelText() + L")";
    }
    return m_toolLabel;
}

String Action::toolTip() const
{
    return m_toolTip.empty() ? toolLabel() : m_toolTip;
}

const Icon& Action::shownIcon() const
{
    if (isCheckable() && isChecked() && m_checkedIcon.source())
        return m_checkedIcon;
    return m_icon;
}

MenuItem* Action::appendToMenu(MenuPopup& menu)
{
    if (wxWindow* owner = m_owner.get())
        ActionHandler::instance().addMenu(&menu, owner);
    MenuItem* item =
        menu.append(m_id, m_label, m_description, [this] { ActionHandler::instance().runFromMenu(*this); });
    item->setHelpId(m_helpId);
    updateMenuItem(*item);
    return item;
}

void Action::addToToolBar(wxAuiToolBar& toolBar)
{
    wxWindow* owner = m_owner.get();
    if (!owner)
        return;
    ActionHandler::instance().addToolBar(&toolBar, owner);
    wxAuiToolBarItem* item =
        toolBar.AddTool(m_id, toolLabel(), m_icon.bundle(), toolTip(), isCheckable() ? wxITEM_CHECK : wxITEM_NORMAL);
    if (item)
        updateToolItem(*item, toolBar);
}

void Action::updateMenuItem(MenuItem& item) const
{
    // GTK makes the native item when the item is inserted: its kind and its picture can only change by taking
    // the item out of its menu and putting it back at the same place.
    wxMenu* menu = item.GetMenu();
    int position = -1;
    if (menu) {
        position = menu->GetMenuItems().IndexOf(&item);
        if (position == wxNOT_FOUND)
            menu = nullptr;
        else
            menu->Remove(&item);
    }

    item.SetItemLabel(m_label);
    if (hasAccelerator())
        item.SetAccel(const_cast<wxAcceleratorEntry*>(&m_accelerator));
    else
        item.SetAccel(nullptr);
    // Out of its menu the item has no native widget: only its own state can change.
    item.wxMenuItemBase::Enable(isEnabled());
    item.SetHelp(m_help);
    item.SetCheckable(isCheckable());
    if (isCheckable()) {
        item.setIcon(m_icon);
        if (m_checkedIcon.source())
            item.setCheckedIcon(m_checkedIcon);
        else if (m_icon.source())
            item.setCheckedIcon(m_icon.withBackground(builtinColour(wxSYS_COLOUR_HIGHLIGHT)));
    } else {
        item.setIcon(m_icon);
    }

    if (menu) {
        menu->Insert(static_cast<size_t>(position), &item);
        item.Enable(true);
        item.Enable(isEnabled());
        if (item.IsCheckable())
            item.Check(isChecked());
    }
}

void Action::updateToolItem(wxAuiToolBarItem& item, wxAuiToolBar& toolBar) const
{
    (void)toolBar;
    item.SetLabel(toolLabel());
    item.SetShortHelp(toolTip());
    item.SetLongHelp(m_help);
    item.SetKind(isCheckable() ? wxITEM_CHECK : wxITEM_NORMAL);
    // The toolkit gives drop-down arrows to normal tools only.
    if (!isCheckable())
        item.SetHasDropDown(hasDropDown());
    int state = item.GetState();
    if (isCheckable() && isChecked())
        state |= wxAUI_BUTTON_STATE_CHECKED;
    else
        state &= ~wxAUI_BUTTON_STATE_CHECKED;
    const Icon& shown = shownIcon();
    item.SetBitmap(shown.bundle());
    // The faded picture, not a grey silhouette (which turns filled glyphs into plain squares): every art that
    // draws the disabled tool from its disabled picture shows it recognisably.
    item.SetDisabledBitmap(&shown == &m_icon ? m_disabledIcon.bundle() : fadedIcon(shown).bundle());
    if (isEnabled())
        state &= ~wxAUI_BUTTON_STATE_DISABLED;
    else
        state |= wxAUI_BUTTON_STATE_DISABLED;
    item.SetState(state);
}

Icon makeCheckedIcon(const Icon& icon)
{
    if (!icon.source())
        return Icon();
    const wxColour face = builtinColour(wxSYS_COLOUR_BTNFACE);
    const wxColour highlight = builtinColour(wxSYS_COLOUR_HIGHLIGHT);
    auto half = [](unsigned char from, unsigned char to) {
        return static_cast<unsigned char>(from + (to - from) * 0.5);
    };
    const wxColour fill(half(face.Red(), highlight.Red()), half(face.Green(), highlight.Green()),
                        half(face.Blue(), highlight.Blue()));
    return Icon(std::make_shared<IconSourceBackground>(icon.source(), fill, highlight, 0));
}

} // namespace quor::gui::wx
