#pragma once

#include <cstddef>
#include <vector>

#include "core/text/String.h"

// The look-ups that colour groups and gradient groups (and their registries) share.
namespace quor::gui::wx::detail {

// The text by which a member of a group is stored: the group name, "/" and the member's name.
template <class Source> void memberPath(const String& groupName, const Source* member, String& text)
{
    String memberName;
    member->name(memberName);
    text = groupName + L"/" + memberName;
}

// The first member of group whose name equals text ignoring case; -1 when none.
template <class Group> int indexOfMemberName(const Group& group, const String& text)
{
    const int n = group.count();
    String memberName;
    for (int i = 0; i < n; ++i) {
        group.at(i)->name(memberName);
        if (memberName.IsSameAs(text, false))
            return i;
    }
    return -1;
}

// The first member of group whose value (as Traits::read gives it) equals value; -1 when none.
template <class Traits, class Group> int indexOfMemberValue(const Group& group, const typename Traits::Value& value)
{
    const int n = group.count();
    for (int i = 0; i < n; ++i)
        if (Traits::read(group.at(i)) == value)
            return i;
    return -1;
}

// The member at index of a list of owned members, or null outside it.
template <class Owner> auto memberAt(const std::vector<Owner>& members, int index) -> decltype(members.front().get())
{
    return index >= 0 && index < static_cast<int>(members.size()) ? members[static_cast<size_t>(index)].get() : nullptr;
}

// The first group of registry whose name equals name ignoring case; -1 when none.
template <class Registry> int indexOfGroupName(const Registry& registry, const String& name)
{
    const int n = registry.count();
    for (int i = 0; i < n; ++i)
        if (registry.at(i)->name().IsSameAs(name, false))
            return i;
    return -1;
}

} // namespace quor::gui::wx::detail
