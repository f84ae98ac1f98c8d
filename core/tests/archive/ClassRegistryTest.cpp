#include "core/archive/ArchiveClassRegistry.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "core/archive/Archive.h"
#include "core/tests/support/TreeTestArchive.h"
#include "core/text/NumberText.h"
#include "tools/testmain/TestSupport.h"

using namespace quor;
using quor::test::TreeNode;
using quor::test::TreeTestArchive;

namespace {

struct PlainType {
    virtual ~PlainType() = default;
};
struct DerivedType : PlainType {};

int s_factoryCalls = 0;
wxWindow* nullFactoryA(wxWindow*)
{
    ++s_factoryCalls;
    return nullptr;
}
wxWindow* nullFactoryB(wxWindow*)
{
    s_factoryCalls += 100;
    return nullptr;
}

// A panel that stores one number; counts its destructions.
class TestPanel : public wxPanel {
public:
    explicit TestPanel(wxWindow* parent) : wxPanel(parent) {}
    ~TestPanel() override { ++s_destroyed; }
    int value = 0;
    bool sawItselfInContext = false;
    static int s_destroyed;
};
int TestPanel::s_destroyed = 0;

class UnregisteredPanel : public TestPanel {
public:
    using TestPanel::TestPanel;
};

class PlainWindow : public wxWindow {
public:
    explicit PlainWindow(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
};

wxWindow* createTestPanel(wxWindow* parent)
{
    return new TestPanel(parent);
}
wxWindow* createPlainWindow(wxWindow* parent)
{
    return new PlainWindow(parent);
}

bool serializeTestPanel(Archive& archive, wxWindow& window)
{
    auto* panel = dynamic_cast<TestPanel*>(&window);
    if (!panel)
        return false;
    panel->sawItselfInContext = archive.findContext<TestPanel>() == panel;
    archive.attribute(L"value", panel->value);
    return true;
}

// Installs the test serializer for one test and restores the previous one.
class SerializerScope {
public:
    SerializerScope() : m_previous(ArchiveClassRegistry::instance().windowSerializer())
    {
        ArchiveClassRegistry::instance().setWindowSerializer(&serializeTestPanel);
    }
    ~SerializerScope() { ArchiveClassRegistry::instance().setWindowSerializer(m_previous); }

private:
    ArchiveClassRegistry::WindowSerializer m_previous;
};

const ArchiveClassRegistration s_panelRegistration(typeid(TestPanel), L"ArchiveTestPanel", &createTestPanel);
const ArchiveClassRegistration s_plainRegistration(typeid(PlainWindow), L"ArchiveTestPlain", &createPlainWindow);

} // namespace

TEST(ArchiveClassRegistry, NamesByExactTypeAndFactoriesByNameIgnoringCase)
{
    ArchiveClassRegistry& registry = ArchiveClassRegistry::instance();
    registry.registerClass(typeid(PlainType), L"RegistryPlain", &nullFactoryA);
    EXPECT_EQ(registry.className(typeid(PlainType)), L"RegistryPlain");
    EXPECT_EQ(registry.className(typeid(DerivedType)), L""); // a registered base does not count
    EXPECT_EQ(registry.findFactory(L"registryPLAIN"), &nullFactoryA);
    EXPECT_EQ(registry.findFactory(L"RegistryPlainX"), nullptr);

    // The same name again (in another case) replaces the factory; the same type again replaces the name.
    registry.registerClass(typeid(DerivedType), L"REGISTRYPLAIN", &nullFactoryB);
    EXPECT_EQ(registry.findFactory(L"RegistryPlain"), &nullFactoryB);
    registry.registerClass(typeid(PlainType), L"RegistryPlain2", &nullFactoryA);
    EXPECT_EQ(registry.className(typeid(PlainType)), L"RegistryPlain2");
    EXPECT_EQ(registry.className(typeid(TestPanel)), L"ArchiveTestPanel");
}

TEST(ArchiveClassRegistry, WriteObjectWithoutWindows)
{
    ArchiveClassRegistry::instance().registerClass(typeid(DerivedType), L"RegistryNullMaker", &nullFactoryA);

    // Saving a null window writes nothing at all.
    TreeNode saved;
    {
        TreeTestArchive saving(saved, false);
        wxWindow* window = nullptr;
        saving.writeObject(window, nullptr);
    }
    EXPECT_TRUE(saved.attributes.empty());
    EXPECT_TRUE(saved.children.empty());

    // Loading: an unknown class, a missing attribute and a factory that makes nothing all give a null window and
    // leave the archive ready for the next element.
    TreeNode root;
    root.add(L"window")->attributes[L"class"] = L"NoSuchClass";
    root.add(L"window");
    root.add(L"window")->attributes[L"class"] = L"registrynullmaker";
    root.add(L"next")->text = L"ok";

    TreeTestArchive loading(root, true);
    s_factoryCalls = 0;
    for (int i = 0; i < 3; ++i) {
        ArchiveElementScope element(loading);
        ASSERT_TRUE(element.begin(L"window"));
        wxWindow* window = reinterpret_cast<wxWindow*>(0x1); // whatever was there before
        loading.writeObject(window, nullptr);
        EXPECT_EQ(window, nullptr) << i;
    }
    EXPECT_EQ(s_factoryCalls, 1);
    EXPECT_EQ(loading.depth(), 0u);
    EXPECT_EQ(loading.missing(), 0);
    String next;
    EXPECT_TRUE(loading.serialize(L"next", next));
    EXPECT_EQ(next, L"ok");
}

TEST(ArchiveClassRegistry, WriteObjectRoundTripsPanels)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "needs a display";
    SerializerScope serializer;
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"archive");

    TreeNode root;
    {
        TreeTestArchive saving(root, false);
        auto* panel = new TestPanel(frame);
        panel->value = 17;
        wxWindow* window = panel;
        ArchiveElementScope element(saving);
        element.begin(L"window");
        saving.writeObject(window, frame);
        EXPECT_TRUE(panel->sawItselfInContext);
        EXPECT_EQ(saving.contextDepth(), 0u);
    }
    const TreeNode* stored = root.child(L"window");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->attributes.at(L"class"), L"ArchiveTestPanel");
    EXPECT_EQ(stored->attributes.at(L"value"), L"17");

    // A stored name in another case loads the same class.
    root.children[0]->attributes[L"class"] = L"ARCHIVETESTPANEL";
    TreeTestArchive loading(root, true);
    wxWindow* window = nullptr;
    {
        ArchiveElementScope element(loading);
        ASSERT_TRUE(element.begin(L"window"));
        loading.writeObject(window, frame);
    }
    auto* loaded = dynamic_cast<TestPanel*>(window);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 17);
    EXPECT_EQ(loaded->GetParent(), frame);

    frame->Destroy();
    quor::test::pumpFor(std::chrono::milliseconds(10));
}

TEST(ArchiveClassRegistry, WriteObjectFailures)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "needs a display";
    SerializerScope serializer;
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"archive");

    TreeNode saved;
    TreeTestArchive saving(saved, false);
    wxWindow* unregistered = new UnregisteredPanel(frame);
    try {
        saving.writeObject(unregistered, frame);
        ADD_FAILURE();
    } catch (const ArchiveException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"Unrecognized type when writing, '")) << e.message();
        EXPECT_TRUE(e.message().Contains(L"UnregisteredPanel")) << e.message();
    }
    EXPECT_TRUE(saved.attributes.empty());
    wxWindow* plain = new PlainWindow(frame);
    try {
        saving.writeObject(plain, frame);
        ADD_FAILURE();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.message(), L"Cannot serialize non AppPanel derived windows.");
    }
    EXPECT_EQ(saving.contextDepth(), 0u);

    // A window whose content fails to load is destroyed and the failure goes on.
    TreeNode root;
    TreeNode* bad = root.add(L"window");
    bad->attributes[L"class"] = L"ArchiveTestPanel";
    bad->attributes[L"value"] = L"not a number";
    TreeTestArchive loading(root, true);
    const int destroyedBefore = TestPanel::s_destroyed;
    wxWindow* window = nullptr;
    {
        ArchiveElementScope element(loading);
        ASSERT_TRUE(element.begin(L"window"));
        EXPECT_THROW(loading.writeObject(window, frame), BadStringConversion);
    }
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(TestPanel::s_destroyed, destroyedBefore + 1);
    EXPECT_EQ(loading.depth(), 0u);
    EXPECT_EQ(loading.contextDepth(), 0u);

    frame->Destroy();
    quor::test::pumpFor(std::chrono::milliseconds(10));
}
