// The rows of the project tree: the item base with its tree links, name, icons, flags and expanded state and the
// per-row answers the project model and the explorer ask of it; the root, plain items, folders and placeholders.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gui/Icon.h"
#include "core/models/ModelIndex.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "views/layers/LogTypes.h"

class wxColour;
class wxWindow;

namespace quor {
class Archive;
namespace gui::wx {
class MenuPopup;
}
} // namespace quor

namespace zel {
class LogFile;
}

class AbstractProjectItem;
class ProjectModel;

using ProjectItemPtr = quor::RCPtr<AbstractProjectItem>;

// Bits of an item's flag word; stored by name.
struct ProjectItemFlags {
    enum : uint32_t {
        NonUser = 1,
        CanDelete = 2,
        CanRename = 4,
        CanAddChildren = 8,
    };
    // The names of the set bits, lowest first, joined by "|"; bits without a name are dropped.
    static quor::String toText(uint32_t flags);
    // The bits of the known names among the "|"-separated, trimmed pieces; unknown names are ignored.
    static uint32_t fromText(const quor::String& text);
};

// The tree links of an item: a non-owning parent and the owned children in display order.
class ProjectItemItemBase : public quor::ModelPrivate {
public:
    AbstractProjectItem* parent() const { return m_parent; }
    void setParent(AbstractProjectItem* parent) { m_parent = parent; }
    const std::vector<ProjectItemPtr>& children() const { return m_children; }
    size_t childCount() const { return m_children.size(); }

protected:
    AbstractProjectItem* m_parent = nullptr;
    std::vector<ProjectItemPtr> m_children;
};

class AbstractProjectItem : public ProjectItemItemBase {
public:
    AbstractProjectItem() = default;
    explicit AbstractProjectItem(const quor::String& name) : m_name(name) {}
    ~AbstractProjectItem() override;

    virtual bool isSameItem(const AbstractProjectItem* item) const { return item == this; }
    bool equals(const quor::ModelPrivate* other) const override;
    // A deep copy of the same class with a null parent; children are cloned with the copy as parent.
    virtual ProjectItemPtr clone() const = 0;
    virtual void showNotes() {}
    virtual void setAsMainLayer() {}
    virtual void toggleLayer() {}
    virtual void addLayer() {}
    virtual void removeLayer() {}
    virtual void close() {}
    virtual void zoomTo() {}
    virtual void onDoubleClick() { activate(); }
    virtual void refresh() {}
    // Opens the item's view in the current work page; the generic items have none.
    virtual void activate() {}

    const quor::String& name() const { return m_name; }
    // Stores the name and tells the item's model.
    void setName(const quor::String& name);
    virtual quor::String text(int column) const;
    virtual quor::gui::wx::Icon columnIcon(int column, wxWindow* window) const;
    virtual quor::gui::wx::Icon columnExpandedIcon(int column, wxWindow* window) const;
    virtual int columnSpan(int column) const { return column == 0 ? 2 : 0; }
    // Text and background colours; false when the item gives none.
    virtual bool colour(int column, int role, wxColour& colour) const;
    virtual quor::gui::wx::Icon icon() const { return m_icon; }
    virtual quor::gui::wx::Icon expandedIcon() const { return m_expandedIcon.isEmpty() ? icon() : m_expandedIcon; }
    void setIcon(const quor::gui::wx::Icon& icon) { m_icon = icon; }
    void setExpandedIcon(const quor::gui::wx::Icon& icon) { m_expandedIcon = icon; }
    const quor::gui::wx::Icon& ownIcon() const { return m_icon; }
    const quor::gui::wx::Icon& ownExpandedIcon() const { return m_expandedIcon; }

    // Reads or writes the item and its children (only registered classes can be children in an archive).
    void serialize(quor::Archive& archive);
    virtual void addContextMenuItems(quor::gui::wx::MenuPopup& menu) { (void)menu; }
    virtual quor::String toolTip() const { return quor::String(); }
    virtual zel::TimeRange timeSegment() const { return {}; }
    virtual int32_t lapIndex() const { return -6; }
    virtual zel::LogFile* logFile() const { return nullptr; }
    bool isExpanded() const { return m_expanded; }
    virtual void setExpanded(bool expanded) { m_expanded = expanded; }
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

    // ---- children ----
    // Nothing when the child is already ours; else it leaves its old parent and is appended.
    void addChild(const ProjectItemPtr& child);
    void removeChild(AbstractProjectItem* child);
    void clearChildren();
    ProjectItemPtr childAt(size_t position) const;
    // Position in the parent's child list; -1 without parent.
    int row() const;
    // The model of the tree this item belongs to; null when its top item is not a model's root.
    ProjectModel* root() const;
    // The change notification of the item's model, when it has one.
    void notifyModel() const;

protected:
    // Copies name, icons, flags and expanded flag and clones the children.
    AbstractProjectItem(const AbstractProjectItem& other);
    AbstractProjectItem& operator=(const AbstractProjectItem&) = delete;

private:
    using ChildFactory = ProjectItemPtr (*)(AbstractProjectItem* parent);
    // Creates a child through the factory, appends it and lets it read itself; a child that fails leaves.
    void readChild(quor::Archive& archive, ChildFactory factory);

    quor::String m_name;
    quor::gui::wx::Icon m_icon;
    quor::gui::wx::Icon m_expandedIcon;
    uint32_t m_flags = 0;
    bool m_expanded = true;
};

// The invisible top of a model's tree; it knows its model.
class ProjectItemRoot : public AbstractProjectItem {
public:
    explicit ProjectItemRoot(ProjectModel* model) : m_model(model) {}
    ProjectItemPtr clone() const override { return nullptr; }
    ProjectModel* model() const { return m_model; }
    // The model is going away; rows that views still hold no longer reach it.
    void forgetModel() { m_model = nullptr; }

private:
    ProjectModel* m_model;
};

// Rows drawn with folder icons unless they have their own.
class AbstractProjectItemFolder : public AbstractProjectItem {
public:
    using AbstractProjectItem::AbstractProjectItem;
    quor::gui::wx::Icon icon() const override;
    quor::gui::wx::Icon expandedIcon() const override;

protected:
    AbstractProjectItemFolder(const AbstractProjectItemFolder&) = default;
};

class ProjectItemFolder : public AbstractProjectItemFolder {
public:
    using AbstractProjectItemFolder::AbstractProjectItemFolder;
    ProjectItemFolder(const ProjectItemFolder&) = default;
    ProjectItemPtr clone() const override;
};

class ProjectItem : public AbstractProjectItem {
public:
    using AbstractProjectItem::AbstractProjectItem;
    ProjectItem(const ProjectItem&) = default;
    ProjectItemPtr clone() const override;
};

// A placeholder row under a log: "Loading...", "Load Failed" (with the error as tool tip) or "File Not Found".
class ProjectItemLoading : public AbstractProjectItem {
public:
    ProjectItemLoading();
    ProjectItemLoading(const quor::String& text, const quor::gui::wx::Icon& icon, const quor::String& detail = {});
    ProjectItemLoading(const ProjectItemLoading&) = default;
    ProjectItemPtr clone() const override;
    quor::String text(int column) const override { return (void)column, m_text; }
    quor::gui::wx::Icon columnIcon(int column, wxWindow* window) const override;
    quor::String toolTip() const override { return m_detail; }

private:
    quor::String m_text;
    quor::String m_detail;
    quor::gui::wx::Icon m_loadingIcon;
};

// The themed icon of the name; the empty icon without an application.
quor::gui::wx::Icon projectThemedIcon(const quor::String& name);

// The process-wide table of item classes that can be stored: "ProjectItem" and "ProjectItemFolder".
class ProjectItemRegistry {
public:
    using Factory = ProjectItemPtr (*)(AbstractProjectItem* parent);
    // The registered name of exactly the item's class; empty when none.
    static quor::String className(const AbstractProjectItem& item);
    // Null for a name without factory.
    static Factory findFactory(const quor::String& name);
};
