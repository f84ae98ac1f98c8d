#include "app/project/ProjectItem.h"

#include <map>
#include <typeindex>
#include <unordered_map>

#include <wx/tokenzr.h>

#include "app/project/ProjectModel.h"
#include "core/archive/Archive.h"
#include "core/io/FileInfo.h"
#include "gui/wx/App.h"

using quor::String;
using quor::gui::wx::Icon;

namespace {

struct FlagRow {
    uint32_t bit;
    const wchar_t* name;
};

// Filled once, in bit order: the written text lists the names lowest bit first.
const FlagRow kFlagRows[] = {
    {ProjectItemFlags::NonUser, L"NonUser"},
    {ProjectItemFlags::CanDelete, L"CanDelete"},
    {ProjectItemFlags::CanRename, L"CanRename"},
    {ProjectItemFlags::CanAddChildren, L"CanAddChildren"},
};

template <class T> ProjectItemPtr createItem(AbstractProjectItem* parent)
{
    ProjectItemPtr item(new T());
    item->setParent(parent);
    return item;
}

struct RegistryTables {
    std::unordered_map<std::type_index, String> names;
    std::map<String, ProjectItemRegistry::Factory> factories;

    RegistryTables()
    {
        add(typeid(ProjectItem), L"ProjectItem", &createItem<ProjectItem>);
        add(typeid(ProjectItemFolder), L"ProjectItemFolder", &createItem<ProjectItemFolder>);
    }
    void add(const std::type_info& type, const wchar_t* name, ProjectItemRegistry::Factory factory)
    {
        names[type] = name;
        factories[name] = factory;
    }
};

RegistryTables& registryTables()
{
    static RegistryTables tables;
    return tables;
}

// The icon's own name in an element of that name; reading loads a picture file by path, else a themed icon.
void serializeIconElement(quor::Archive& archive, const wchar_t* element, Icon& icon)
{
    if (archive.isSaving()) {
        if (icon.isEmpty())
            return;
        quor::ArchiveElementScope scope(archive);
        if (scope.begin(element)) {
            String name = icon.name();
            archive.attribute(L"name", name);
        }
        return;
    }
    if (!archive.hasElement(element))
        return;
    quor::ArchiveElementScope scope(archive);
    if (!scope.begin(element))
        return;
    String name;
    if (!archive.attribute(L"name", name) || name.empty())
        return;
    Icon read;
    if (quor::pathExists(name) && read.loadFile(name)) {
        icon = read;
        return;
    }
    icon = projectThemedIcon(name);
}

// Writes one child: its class attribute, then its own form. Unregistered classes cannot be stored.
void writeChild(quor::Archive& archive, AbstractProjectItem& child)
{
    const String className = ProjectItemRegistry::className(child);
    if (className.empty())
        throw quor::ArchiveException(
            quor::translate(L"Unrecognized type when writing, '%1'").arg(typeid(child).name()).str());
    String name = className;
    if (archive.isStructured())
        archive.attribute(L"class", name);
    else
        archive.writeString(name);
    child.serialize(archive);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

String ProjectItemFlags::toText(uint32_t flags)
{
    String text;
    for (const FlagRow& row : kFlagRows) {
        if ((flags & row.bit) == 0)
            continue;
        if (!text.empty())
            text += L"|";
        text += row.name;
    }
    return text;
}

uint32_t ProjectItemFlags::fromText(const String& text)
{
    uint32_t flags = 0;
    wxStringTokenizer pieces(text, L"|", wxTOKEN_RET_EMPTY_ALL);
    while (pieces.HasMoreTokens()) {
        wxString piece = pieces.GetNextToken();
        piece.Trim(true).Trim(false);
        for (const FlagRow& row : kFlagRows)
            if (piece == row.name)
                flags |= row.bit;
    }
    return flags;
}

Icon projectThemedIcon(const String& name)
{
    if (auto* app = quor::gui::wx::App::instance())
        return app->iconSource(name);
    return Icon();
}

String ProjectItemRegistry::className(const AbstractProjectItem& item)
{
    const auto& names = registryTables().names;
    const auto found = names.find(std::type_index(typeid(item)));
    return found == names.end() ? String() : found->second;
}

ProjectItemRegistry::Factory ProjectItemRegistry::findFactory(const String& name)
{
    const auto& factories = registryTables().factories;
    const auto found = factories.find(name);
    return found == factories.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------------------------------------------

AbstractProjectItem::AbstractProjectItem(const AbstractProjectItem& other)
    : ProjectItemItemBase(), m_name(other.m_name), m_icon(other.m_icon), m_expandedIcon(other.m_expandedIcon),
      m_flags(other.m_flags), m_expanded(other.m_expanded)
{
    for (const ProjectItemPtr& child : other.m_children) {
        ProjectItemPtr copy = child->clone();
        if (!copy)
            continue;
        copy->setParent(this);
        m_children.push_back(copy);
    }
}

AbstractProjectItem::~AbstractProjectItem() = default;

bool AbstractProjectItem::equals(const quor::ModelPrivate* other) const
{
    return isSameItem(dynamic_cast<const AbstractProjectItem*>(other));
}

void AbstractProjectItem::setName(const String& name)
{
    m_name = name;
    notifyModel();
}

String AbstractProjectItem::text(int column) const
{
    return column == 0 ? m_name : String();
}

Icon AbstractProjectItem::columnIcon(int column, wxWindow* window) const
{
    (void)window;
    return column == 0 ? icon() : Icon();
}

Icon AbstractProjectItem::columnExpandedIcon(int column, wxWindow* window) const
{
    return column == 0 ? expandedIcon() : columnIcon(column, window);
}

bool AbstractProjectItem::colour(int column, int role, wxColour& colour) const
{
    (void)column, (void)role, (void)colour;
    return false;
}

void AbstractProjectItem::addChild(const ProjectItemPtr& child)
{
    if (!child || child->parent() == this)
        return;
    ProjectItemPtr keep = child; // the old parent may hold the last reference
    if (AbstractProjectItem* old = child->parent())
        old->removeChild(child.get());
    keep->setParent(this);
    m_children.push_back(keep);
}

void AbstractProjectItem::removeChild(AbstractProjectItem* child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->get() == child) {
            m_children.erase(it);
            return;
        }
    }
}

void AbstractProjectItem::clearChildren()
{
    std::vector<ProjectItemPtr> released;
    released.swap(m_children);
}

ProjectItemPtr AbstractProjectItem::childAt(size_t position) const
{
    return position < m_children.size() ? m_children[position] : ProjectItemPtr();
}

int AbstractProjectItem::row() const
{
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->children();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

ProjectModel* AbstractProjectItem::root() const
{
    const AbstractProjectItem* top = this;
    while (top->parent())
        top = top->parent();
    const auto* rootItem = dynamic_cast<const ProjectItemRoot*>(top);
    return rootItem ? rootItem->model() : nullptr;
}

void AbstractProjectItem::notifyModel() const
{
    if (ProjectModel* model = root())
        model->notifyChanged();
}

void AbstractProjectItem::serialize(quor::Archive& archive)
{
    String name = m_name;
    archive.attribute(L"name", name);

    if (archive.isStructured()) {
        String flagText = ProjectItemFlags::toText(m_flags);
        if (archive.attribute(L"flags", flagText) && archive.isLoading())
            m_flags = ProjectItemFlags::fromText(flagText);
    } else {
        unsigned int flags = m_flags;
        archive.transfer(flags);
        m_flags = flags;
    }
    serializeIconElement(archive, L"icon", m_icon);
    serializeIconElement(archive, L"icon_exp", m_expandedIcon);
    if (archive.isLoading())
        setName(name);

    if (archive.isSaving()) {
        if (m_children.empty())
            return;
        if (!archive.isStructured()) {
            unsigned int count = unsigned(m_children.size());
            archive.writeUnsignedInt(count);
            for (const ProjectItemPtr& child : m_children)
                writeChild(archive, *child);
            return;
        }
        quor::ArchiveElementScope items(archive);
        if (!items.begin(L"items"))
            return;
        String length = String::Format(L"%zu", m_children.size());
        archive.attribute(L"length", length);
        for (const ProjectItemPtr& child : m_children) {
            quor::ArchiveElementScope scope(archive);
            if (scope.begin(L"item"))
                writeChild(archive, *child);
        }
        return;
    }

    // Reading: the children come from the stored list only.
    if (!archive.isStructured()) {
        clearChildren();
        unsigned int count = 0;
        archive.readUnsignedInt(count);
        for (unsigned int i = 0; i < count; ++i) {
            String className;
            archive.readString(className);
            const ProjectItemRegistry::Factory factory = ProjectItemRegistry::findFactory(className);
            if (!factory) // the rest of a flat stream cannot be found without the class's form
                throw quor::ArchiveException(
                    quor::translate(L"Unrecognized type when reading, '%1'").arg(className).str());
            readChild(archive, factory);
        }
        return;
    }
    if (!archive.hasElement(L"items"))
        return;
    quor::ArchiveElementScope items(archive);
    if (!items.begin(L"items"))
        return;
    clearChildren();
    String length;
    archive.attribute(L"length", length);
    unsigned long reserve = 0;
    if (length.ToULong(&reserve) && reserve < 4096)
        m_children.reserve(reserve);
    if (!archive.beginFirstChild())
        return;
    do {
        quor::ArchiveElementScope item(archive, true);
        if (archive.elementName() != L"item")
            continue;
        String className;
        archive.attribute(L"class", className);
        // An item without a registered class (or without a class) is left out.
        if (const ProjectItemRegistry::Factory factory = ProjectItemRegistry::findFactory(className))
            readChild(archive, factory);
    } while (archive.beginNextChild());
}

void AbstractProjectItem::readChild(quor::Archive& archive, ChildFactory factory)
{
    ProjectItemPtr child = factory(this);
    if (!child)
        return;
    m_children.push_back(child);
    try {
        child->serialize(archive);
    } catch (...) {
        removeChild(child.get());
        throw;
    }
}

// ---------------------------------------------------------------------------------------------------------------

Icon AbstractProjectItemFolder::icon() const
{
    if (!ownIcon().isEmpty())
        return ownIcon();
    static const Icon s_closed = projectThemedIcon(L"folder-closed");
    return s_closed;
}

Icon AbstractProjectItemFolder::expandedIcon() const
{
    if (!ownExpandedIcon().isEmpty())
        return ownExpandedIcon();
    static const Icon s_open = projectThemedIcon(L"folder-open");
    return s_open;
}

ProjectItemPtr ProjectItemFolder::clone() const
{
    return ProjectItemPtr(new ProjectItemFolder(*this));
}

ProjectItemPtr ProjectItem::clone() const
{
    return ProjectItemPtr(new ProjectItem(*this));
}

ProjectItemLoading::ProjectItemLoading()
    : m_text(quor::translate(L"Loading...")), m_loadingIcon(projectThemedIcon(L"info"))
{
}

ProjectItemLoading::ProjectItemLoading(const String& text, const Icon& icon, const String& detail)
    : m_text(text), m_detail(detail), m_loadingIcon(icon)
{
}

ProjectItemPtr ProjectItemLoading::clone() const
{
    return ProjectItemPtr(new ProjectItemLoading(*this));
}

Icon ProjectItemLoading::columnIcon(int column, wxWindow* window) const
{
    (void)window;
    return column == 0 ? m_loadingIcon : Icon();
}
