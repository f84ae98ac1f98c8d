#include "core/props/Property.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "core/tests/support/TreeTestArchive.h"

namespace quor {
namespace {

// A property over a text held in the property itself, recording the texts it was given and whether it is linked.
class TextProperty : public Property {
public:
    String name() const override { return L"text"; }
    String label() const override { return L"Text"; }
    String description() const override { return String(); }
    String valueText() const override { return m_text; }
    void setValueText(const String& text) override
    {
        m_text = text;
        received.push_back(text);
    }
    Variant value() const override { return Variant(m_text); }
    void setValue(const Variant& value) override { m_text = value.toString(); }
    wxWindow* createEditor(GuardedObject*, wxWindow*) override { return nullptr; }
    bool isDefault() const override { return m_text.empty(); }
    void expire() override {}
    bool isLinked() const override { return m_linked; }
    void setLinked(bool linked) override { m_linked = linked && linkable; }

    bool linkable = true;
    std::vector<String> received;

private:
    String m_text;
    bool m_linked = false;
};

// A listener that records its calls into a shared log and then runs an optional action.
struct Recorder : PropertyListener {
    Recorder(std::vector<int>& log, int id) : log(log), id(id) {}
    void propertyChanged(Property&) override
    {
        log.push_back(id);
        if (action)
            action();
    }
    std::vector<int>& log;
    int id;
    std::function<void()> action;
};

TEST(PropertyListeners, RemovalDuringWalk)
{
    TextProperty property;
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    property.addListener(&a);
    property.addListener(&b);
    property.addListener(&c);
    property.addListener(&a); // registered once only
    ASSERT_EQ(property.listeners().size(), 3u);

    // a removes itself and the not yet reached c: neither is called again in this walk, and both entries are gone
    // once it ends.
    a.action = [&] {
        property.removeListener(&a);
        property.removeListener(&c);
    };
    property.notifyListeners();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(property.listeners(), (std::vector<PropertyListener*>{&b}));

    // Outside a walk removal is immediate.
    property.removeListener(&b);
    EXPECT_TRUE(property.listeners().empty());
}

TEST(PropertyListeners, NestedWalkKeepsNullEntriesUntilOuterWalkEnds)
{
    TextProperty property;
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    property.addListener(&a);
    property.addListener(&b);
    property.addListener(&c);
    size_t sizeAfterNested = 0;
    bool nested = false;
    a.action = [&] {
        if (nested)
            return;
        nested = true;
        b.action = [&] { property.removeListener(&c); };
        property.setVisible(false); // nested walk: tells every listener
        sizeAfterNested = property.listeners().size();
        b.action = nullptr;
    };
    property.notifyListeners();
    // Outer: a, then nested: a, b (removes c); outer continues with b; c is never reached again.
    EXPECT_EQ(log, (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(sizeAfterNested, 3u); // the nulled entry survived the nested walk
    EXPECT_EQ(property.listeners(), (std::vector<PropertyListener*>{&a, &b}));
}

TEST(PropertyListeners, AppendedDuringWalkIsReached)
{
    TextProperty property;
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2);
    property.addListener(&a);
    a.action = [&] { property.addListener(&b); };
    property.notifyListeners();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(PropertyListeners, ThrowingListenerLeavesListConsistent)
{
    TextProperty property;
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2);
    property.addListener(&a);
    property.addListener(&b);
    a.action = [&] {
        property.removeListener(&a);
        throw std::runtime_error("listener failed");
    };
    EXPECT_THROW(property.notifyListeners(), std::runtime_error);
    // The flag is restored (removal is immediate again) and the nulled entry waits for the next outermost walk.
    EXPECT_EQ(property.listeners().size(), 2u);
    property.notifyListeners();
    EXPECT_EQ(property.listeners(), (std::vector<PropertyListener*>{&b}));
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(PropertyListeners, ListenerDestroyingThePropertyEndsTheWalk)
{
    RCPtr<TextProperty> property(new TextProperty);
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2);
    property->addListener(&a);
    property->addListener(&b);
    a.action = [&] { property.reset(); };
    TextProperty* raw = property.get();
    raw->notifyListeners(); // ASan reports any touch of the freed property
    EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST(PropertyConditions, UpdateVisibleAndEnabled)
{
    TextProperty property;
    std::vector<int> log;
    Recorder listener(log, 1);
    property.addListener(&listener);

    EXPECT_FALSE(property.updateVisible()); // no condition
    EXPECT_FALSE(property.updateEnabled());

    bool condition = true;
    property.setVisibleCondition([&] { return condition; });
    property.setEnabledCondition([&] { return condition; });
    EXPECT_FALSE(property.updateVisible()); // same as the flag: nothing told
    EXPECT_TRUE(log.empty());

    condition = false;
    EXPECT_TRUE(property.updateVisible());
    EXPECT_FALSE(property.isVisible());
    EXPECT_EQ(log.size(), 1u);

    EXPECT_TRUE(property.updateEnabled());
    EXPECT_FALSE(property.isEnabled());
    EXPECT_EQ(log.size(), 1u); // the enabled state is not announced

    property.setVisibleCondition(nullptr);
    condition = true;
    EXPECT_FALSE(property.updateVisible());
    EXPECT_FALSE(property.isVisible());
}

TEST(PropertyBase, SerializeLinksWhenValueAttributeIsMissing)
{
    test::TreeNode root;
    {
        TextProperty property;
        property.setValueText(L"abc");
        test::TreeTestArchive saving(root, false);
        property.serialize(saving);
    }
    EXPECT_EQ(root.attributes.at(L"value"), L"abc");

    struct Row {
        bool withAttribute;
        const wchar_t* expectedText;
        bool expectedLinked;
    };
    for (const Row& row : {Row{true, L"abc", false}, Row{false, L"", true}}) {
        test::TreeNode source;
        if (row.withAttribute)
            source.attributes[L"value"] = L"abc";
        TextProperty property;
        property.setLinked(!row.expectedLinked);
        test::TreeTestArchive loading(source, true);
        property.serialize(loading);
        ASSERT_EQ(property.received.size(), 1u) << row.withAttribute;
        EXPECT_EQ(property.received.back(), String(row.expectedText)) << row.withAttribute;
        EXPECT_EQ(property.isLinked(), row.expectedLinked) << row.withAttribute;
    }
}

TEST(PropertyBase, DefaultsOfTheBase)
{
    TextProperty property;
    property.linkable = false;
    EXPECT_FALSE(property.resetToDefault());
    property.linkable = true;
    EXPECT_TRUE(property.resetToDefault());

    EXPECT_FALSE(property.shouldSerialize() == property.isDefault());
    EXPECT_EQ(property.createMulti(nullptr, 0), nullptr);
    EXPECT_EQ(property.asCategory(), nullptr);

    TextProperty other;
    EXPECT_TRUE(property.equals(other));
    other.setValueText(L"x");
    EXPECT_FALSE(property.equals(other));
}

} // namespace
} // namespace quor
