#include "dock/PropertyModel.h"

#include "core/archive/Archive.h"

namespace quor {

PropertyCategory* PropertyModel::category(const String& key, const String& label)
{
    for (Node& node : m_root.children) {
        if (PropertyCategory* found = node.property ? node.property->asCategory() : nullptr;
            found && found->name() == key)
            return found;
    }
    RCPtr<PropertyCategory> created(new PropertyCategory(key, label));
    m_root.children.push_back(Node{created, {}});
    return created.get();
}

void PropertyModel::addProperty(const RCPtr<Property>& property, PropertyCategory* category)
{
    if (category) {
        for (Node& node : m_root.children) {
            if (node.property.get() == category) {
                node.children.push_back(Node{property, {}});
                return;
            }
        }
    }
    m_root.children.push_back(Node{property, {}});
}

int PropertyModel::count(const Node& node)
{
    int rows = 0;
    for (const Node& child : node.children)
        rows += 1 + count(child);
    return rows;
}

int PropertyModel::rowCount() const
{
    return count(m_root);
}

void PropertyModel::serialize(Archive& archive)
{
    serializeNode(archive, m_root);
}

void PropertyModel::serializeNode(Archive& archive, Node& node)
{
    for (Node& child : node.children) {
        const RCPtr<Property> property = child.property;
        if (!property)
            throw Exception(L"PropertyModel::serializeNode: null property");
        // A property whose owner has gone has no value to save or to take.
        if (property->isExpired() || (archive.isSaving() && !property->shouldSerialize()))
            continue;
        const String name = property->name();
        if (name.empty())
            continue;
        ArchiveElementScope element(archive);
        if (element.begin(name.wc_str())) {
            property->serialize(archive);
            serializeNode(archive, child);
        }
    }
}

} // namespace quor
