// The kinds of analysis view that the add-view entry points (WorkPage::addView) put on the current work page: per
// kind the view's factory, the title and icon of its docked window and its preparation and finishing steps. Each
// view library registers its kinds from its registration function; the Add View menu lists them in that order.
#pragma once

#include "core/text/String.h"

#include <functional>
#include <vector>

class AppPanel;
class wxWindow;

struct AddViewKind {
    // The key of the kind: the view's registered class name, or a name of its own for a preset of a class.
    quor::String name;
    // Title and icon name of the new docked window; the title is translated when used.
    quor::String title;
    quor::String icon;
    // Creates the view under the page.
    std::function<AppPanel*(wxWindow* parent)> create;
    // Runs after the view is bound to the project, before it is docked (a preset, the given channel); may be empty.
    std::function<void(AppPanel& view, const quor::String& channel)> prepare;
    // A gauge that shows one channel: a non-empty channel titles the docked window, and once placed the view gets
    // a default channel when it shows none.
    bool takesChannel = false;
    std::function<void(AppPanel& view)> assignDefaultChannel;
    // The view opens its configuration once placed.
    bool configure = false;
};

class AddViewKinds {
public:
    static AddViewKinds& instance();

    // Adds the kind, or replaces the kind of the same name in its place.
    void add(const AddViewKind& kind);
    // The kind of that name, or null.
    const AddViewKind* find(const quor::String& name) const;
    const std::vector<AddViewKind>& kinds() const { return m_kinds; }

private:
    AddViewKinds() = default;

    std::vector<AddViewKind> m_kinds;
};
