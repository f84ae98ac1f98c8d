// The properties of a configurable object grouped under named categories, as far as views need them: building the
// tree and writing or reading it through an archive. The grid model and the editors come with the property grid.
#pragma once

#include "core/objects/RCPtr.h"
#include "core/props/Property.h"
#include "core/text/String.h"

#include <vector>

namespace quor {

class Archive;

// A node that only groups other properties.
class PropertyCategory : public Property {
public:
    PropertyCategory(String name, String label) : m_name(std::move(name)), m_label(std::move(label)) {}

    PropertyCategory* asCategory() override { return this; }
    String name() const override { return m_name; }
    String label() const override { return m_label; }
    String description() const override { return String(); }
    String valueText() const override { return String(); }
    void setValueText(const String&) override {}
    Variant value() const override { return Variant(); }
    void setValue(const Variant&) override {}
    wxWindow* createEditor(GuardedObject*, wxWindow*) override { return nullptr; }
    bool isDefault() const override { return true; }
    bool shouldSerialize() const override { return true; }
    bool isEditable() const override { return false; }
    bool isCategory() const override { return true; }
    void expire() override {}

private:
    String m_name;
    String m_label;
};

class PropertyModel {
public:
    PropertyModel() = default;
    PropertyModel(const PropertyModel&) = delete;
    PropertyModel& operator=(const PropertyModel&) = delete;

    // The category of that key, created at the end when there is none yet.
    PropertyCategory* category(const String& key, const String& label);
    // Appends the property to the category (to the top level when category is null).
    void addProperty(const RCPtr<Property>& property, PropertyCategory* category);
    // Categories and properties, at every level.
    int rowCount() const;
    // One element per property, named by the property and nested as the tree is. Saving skips properties that
    // should not be saved; loading leaves a property whose element is absent unchanged.
    void serialize(Archive& archive);

private:
    struct Node {
        RCPtr<Property> property;
        std::vector<Node> children;
    };
    static int count(const Node& node);
    static void serializeNode(Archive& archive, Node& node);

    Node m_root;
};

} // namespace quor
