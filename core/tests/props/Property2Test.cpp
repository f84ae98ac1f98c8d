#include "core/props/Property2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "core/props/EnumPolicy.h"
#include "core/props/EnumTables.h"
#include "core/props/IntPolicyBase.h"
#include "core/props/RealPropertyPolicy.h"
#include "core/tests/support/CapturedLog.h"
#include "core/tests/support/TreeTestArchive.h"
#include "core/text/NumberText.h"

namespace quor {
namespace {

std::shared_ptr<PropertyDescription> describe(const wchar_t* name)
{
    return PropertyDescription::create(name, String(L"Label of ") + name, L"help");
}

// An owner whose setter counts its calls and can be told to refuse a value.
class Owner {
public:
    double gain() const { return m_gain; }
    void setGain(const double& gain)
    {
        ++setterCalls;
        if (refuse)
            throw std::invalid_argument("Gain out of range");
        m_gain = gain;
    }

    int setterCalls = 0;
    bool refuse = false;

private:
    double m_gain = 1.0;
};

using GainProperty =
    Property2<PropertyAccessorMfn<Owner, const double&, double (Owner::*)() const, void (Owner::*)(const double&)>,
              RealPropertyPolicy>;

struct Counter : PropertyListener {
    void propertyChanged(Property&) override { ++calls; }
    int calls = 0;
};

// Installs a reporter that records the messages it is given, for as long as it lives.
class RecordedReports {
public:
    RecordedReports()
    {
        s_messages = &m_messages;
        setPropertyExceptionReporter([](const String& message) {
            s_messages->push_back(message);
            return true;
        });
    }
    ~RecordedReports() { setPropertyExceptionReporter(nullptr); }
    const std::vector<String>& messages() const { return m_messages; }

private:
    static inline std::vector<String>* s_messages = nullptr;
    std::vector<String> m_messages;
};

class WritePath : public ::testing::Test {
protected:
    Owner owner;
    RCPtr<GainProperty> property{new GainProperty(
        describe(L"gain"),
        PropertyAccessorMfn<Owner, const double&, double (Owner::*)() const, void (Owner::*)(const double&)>(
            &owner, &Owner::gain, &Owner::setGain),
        RealPropertyPolicy(1.0, 2))};
    Counter listener;
    std::vector<double> emitted;

    void SetUp() override
    {
        property->addListener(&listener);
        property->changed().connect([this](const double& value) { emitted.push_back(value); });
    }
};

TEST_F(WritePath, ChangedValueIsWrittenThenAnnouncedOnce)
{
    property->setValueText(L"2.345");
    EXPECT_EQ(owner.setterCalls, 1);
    EXPECT_DOUBLE_EQ(owner.gain(), 2.35); // rounded to the policy's 2 decimals
    EXPECT_EQ(emitted, std::vector<double>{2.35});
    EXPECT_EQ(listener.calls, 1);

    // The same value from a text, a variant or trySetValue's callers: nothing is written or told.
    property->setValueText(L"2.35");
    property->setValue(Variant(2.351));
    EXPECT_EQ(owner.setterCalls, 1);
    EXPECT_EQ(listener.calls, 1);

    property->setValue(Variant(String(L"3")));
    EXPECT_EQ(owner.setterCalls, 2);
    EXPECT_EQ(emitted, (std::vector<double>{2.35, 3.0}));
}

TEST_F(WritePath, SetterExceptionIsReportedNotPropagated)
{
    RecordedReports reports;
    owner.refuse = true;
    EXPECT_NO_THROW(property->setValueText(L"5"));
    EXPECT_EQ(owner.setterCalls, 1);
    ASSERT_EQ(reports.messages().size(), 1u);
    EXPECT_EQ(reports.messages()[0], L"Gain out of range");
    // The stored value is re-announced so that editors show it.
    EXPECT_DOUBLE_EQ(owner.gain(), 1.0);
    EXPECT_EQ(emitted, std::vector<double>{1.0});
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(WritePath, SetterExceptionGoesToTheLogWithoutReporter)
{
    test::CapturedLog log;
    owner.refuse = true;
    property->trySetValue(7.0);
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), "HandlePropertyException:Gain out of range");
}

TEST_F(WritePath, ConversionFailureReachesTheCallerAndChangesNothing)
{
    EXPECT_THROW(property->setValue(Variant(String(L"abc"))), BadStringConversion);
    property->setValueText(L"abc"); // an unreadable real text changes nothing
    EXPECT_EQ(owner.setterCalls, 0);
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(WritePath, ExpiredPropertyIgnoresWritesAndRefusesReads)
{
    property->expire();
    property->setValueText(L"4");
    property->setValue(Variant(4.0));
    property->trySetValue(4.0);
    property->notifyChanged();
    EXPECT_EQ(owner.setterCalls, 0);
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(listener.calls, 0);
    EXPECT_THROW(property->readValue(), ObjectExpiredException);
    try {
        property->valueText();
        FAIL();
    } catch (const ObjectExpiredException& e) {
        EXPECT_EQ(e.message(), L"Object Expired");
    }
}

TEST_F(WritePath, SlotDestroyingThePropertyDuringAnnouncement)
{
    GainProperty* raw = property.get();
    raw->changed().connect([this](const double&) { property.reset(); });
    raw->trySetValue(9.0); // the listeners are not told through a dead property (ASan checks)
    EXPECT_EQ(owner.gain(), 9.0);
    EXPECT_EQ(listener.calls, 0);
}

TEST(Property2, ReportedMessagesKeepTheirCharacters)
{
    RecordedReports reports;
    int stored = 0;
    int failure = 0;
    auto property = makeProperty2(describe(L"n"),
                                  makeAccessor<int>([&] { return stored; },
                                                    [&](int) {
                                                        if (failure == 0)
                                                            throw Exception(String(L"Wert ung\u00fcltig"));
                                                        throw std::runtime_error("Valeur \xc3\xa9trange");
                                                    }),
                                  SignedIntPolicy());
    property->trySetValue(1);
    failure = 1;
    property->trySetValue(2);
    EXPECT_EQ(reports.messages(), (std::vector<String>{L"Wert ung\u00fcltig", L"Valeur \u00e9trange"}));
    EXPECT_EQ(stored, 0);
}

TEST(Property2, NaNNeverEqualsSoItIsWrittenAgain)
{
    double stored = 0;
    int writes = 0;
    auto property = makeProperty2(describe(L"level"), makeFieldAccessor(stored, [&] { ++writes; }),
                                  RealPropertyPolicy(0.0, -1, -1, true));
    property->setValueText(L"");
    EXPECT_TRUE(std::isnan(stored));
    EXPECT_EQ(property->valueText(), L"");
    property->setValueText(L"");
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(property->isDefault()); // NaN is never the default
}

TEST(Property2, ReadOnlyPropertyChangesNothing)
{
    const String text = L"fixed";
    auto property = makeProperty2(describe(L"ro"), makeFieldAccessorReadOnly(text), StringPropertyPolicy());
    EXPECT_FALSE(property->isEditable());
    property->setValueText(L"other");
    property->setValue(Variant(L"other"));
    property->trySetValue(L"other");
    EXPECT_EQ(property->valueText(), L"fixed");

    const Owner owner;
    auto gain = makeProperty2(describe(L"gain"), PropertyAccessorMfnReadOnly<Owner, double>(&owner, &Owner::gain),
                              RealPropertyPolicy());
    EXPECT_FALSE(gain->isEditable());
    gain->setValueText(L"3");
    EXPECT_EQ(gain->valueText(), L"1");
}

TEST(Property2, LambdaAccessorAnsweringValuesByReference)
{
    // A getter that answers a temporary through a reference access type: the property keeps the value it read.
    String stored = L"a";
    auto property = makeProperty2(
        describe(L"lambda"),
        makeAccessor<const String&>([&] { return stored + L"!"; }, [&](const String& value) { stored = value; }),
        StringPropertyPolicy());
    EXPECT_EQ(property->valueText(), L"a!");
    std::vector<String> seen;
    property->changed().connect([&](const String& value) { seen.push_back(value); });
    property->setValueText(L"b");
    EXPECT_EQ(stored, L"b");
    EXPECT_EQ(seen, std::vector<String>{L"b!"});
}

// Each row: a property, the text to write, the text then shown, and the variant kind it answers.
TEST(Property2, TextsAndVariantsPerPolicy)
{
    bool flag = false;
    bool yes = false;
    unsigned count = 0;
    uint64_t wide = 0;
    unsigned short bounded = 0;
    RangeMode range = RangeMode::Default;
    String folder;
    double real = 0;
    int whole = 0;

    struct Row {
        RCPtr<Property> property;
        const wchar_t* text;
        const wchar_t* shown;
        Variant::Type kind;
    };
    const Row rows[] = {
        {makeProperty2(describe(L"bool"), makeFieldAccessor(flag), BoolPropertyPolicy()), L" Yes ", L"1",
         Variant::Type::Bool},
        {makeProperty2(describe(L"yesno"), makeFieldAccessor(yes), YesNoPolicy()), L"t", L"Yes", Variant::Type::Bool},
        {makeProperty2(describe(L"count"), makeFieldAccessor(count), UnsignedIntPolicy(16)), L"ff", L"0x000000FF",
         Variant::Type::UInt},
        {makeProperty2(describe(L"wide"), makeFieldAccessor(wide), UnsignedIntPolicy(2)), L"101",
         L"0b0000000000000000000000000000000000000000000000000000000000000101", Variant::Type::UInt64},
        {makeProperty2(describe(L"bounded"), makeFieldAccessor(bounded), BoundedIntPolicy(10, 20)), L"0x10", L"16",
         Variant::Type::Int},
        {makeProperty2(describe(L"range"), makeFieldAccessor(range), EnumPolicy<RangeMode>()), L"Fixed", L"Fixed",
         Variant::Type::String},
        {makeProperty2(describe(L"folder"), makeFieldAccessor(folder), DirPolicy(L"Select Folder")), L"/tmp/x",
         L"/tmp/x", Variant::Type::String},
        {makeProperty2(describe(L"real"), makeFieldAccessor(real), RealPropertyPolicy(0, 1)), L"-1.25", L"-1.3",
         Variant::Type::Double},
        {makeProperty2(describe(L"whole"), makeFieldAccessor(whole), RealPropertyPolicy(0, 0)), L"2.5", L"3",
         Variant::Type::Double},
    };
    for (const Row& row : rows) {
        const String name = row.property->name();
        row.property->setValueText(row.text);
        EXPECT_EQ(row.property->valueText(), String(row.shown)) << name;
        const Variant value = row.property->value();
        EXPECT_EQ(value.type(), row.kind) << name;
        // The text a property shows reads back to the same value, as archives rely on.
        row.property->setValueText(row.property->valueText());
        EXPECT_EQ(row.property->valueText(), String(row.shown)) << name;
        // The variant it answers sets the same value on a property of the same kind.
        row.property->setValue(value);
        EXPECT_EQ(row.property->valueText(), String(row.shown)) << name;
    }
}

TEST(Property2, ConversionsFromVariantsAndBadTexts)
{
    bool flag = false;
    unsigned short bounded = 15;
    RangeMode range = RangeMode::Auto;
    unsigned count = 7;
    bool yes = true;

    auto flagProperty = makeProperty2(describe(L"bool"), makeFieldAccessor(flag), BoolPropertyPolicy());
    flagProperty->setValue(Variant(5));
    EXPECT_TRUE(flag);
    EXPECT_THROW(flagProperty->setValueText(L"maybe"), BadStringConversion);
    EXPECT_THROW(flagProperty->setValue(Variant(L"maybe")), BadStringConversion);
    EXPECT_TRUE(flag);

    auto boundedProperty = makeProperty2(describe(L"b"), makeFieldAccessor(bounded), BoundedIntPolicy(10, 20));
    struct BoundRow {
        const wchar_t* text;
        unsigned short stored;
    };
    for (const BoundRow& row :
         {BoundRow{L"5", 10}, BoundRow{L"25", 20}, BoundRow{L"15", 15}, BoundRow{L"", 10}, BoundRow{L"65546", 10}}) {
        boundedProperty->setValueText(row.text);
        EXPECT_EQ(bounded, row.stored) << row.text;
    }
    EXPECT_THROW(boundedProperty->setValueText(L"abc"), BadStringConversion);
    EXPECT_EQ(bounded, 10);
    boundedProperty->setValue(Variant(1000u));
    EXPECT_EQ(bounded, 20);

    auto rangeProperty = makeProperty2(describe(L"r"), makeFieldAccessor(range), EnumPolicy<RangeMode>());
    rangeProperty->setValueText(L"Sideways");
    EXPECT_EQ(range, RangeMode::Default); // the table's fallback
    rangeProperty->setValue(Variant(4));
    EXPECT_EQ(range, RangeMode::Fixed);
    range = static_cast<RangeMode>(99);
    EXPECT_EQ(rangeProperty->valueText(), L"");

    auto countProperty = makeProperty2(describe(L"c"), makeFieldAccessor(count), UnsignedIntPolicy());
    EXPECT_THROW(countProperty->setValueText(L"x1"), BadStringConversion);
    countProperty->setValue(Variant(2.9));
    EXPECT_EQ(count, 2u);

    auto yesProperty = makeProperty2(describe(L"y"), makeFieldAccessor(yes), YesNoPolicy());
    yesProperty->setValueText(L"perhaps"); // unreadable yes/no texts give No
    EXPECT_FALSE(yes);
}

TEST(Property2, DefaultsAndSerializeModes)
{
    double real = 2.0;
    unsigned count = 3;
    bool flag = false;
    bool yes = true;
    YesNoDefault choice = YesNoDefault::Default;
    String text = L"t";

    struct Row {
        RCPtr<Property> property;
        bool isDefault;
        bool shouldSerialize;
    };
    const Row rows[] = {
        {makeProperty2(describe(L"realDefault"), makeFieldAccessor(real),
                       RealPropertyPolicy(2.0, -1, -1, false, SerializeMode::WhenNotDefault)),
         true, false},
        {makeProperty2(describe(L"realNever"), makeFieldAccessor(real),
                       RealPropertyPolicy(1.0, -1, -1, false, SerializeMode::Never)),
         false, false},
        {makeProperty2(describe(L"countAlways"), makeFieldAccessor(count),
                       UnsignedIntPolicy(10, 3, true, false, SerializeMode::Always)),
         true, true},
        {makeProperty2(describe(L"countNoDefault"), makeFieldAccessor(count),
                       UnsignedIntPolicy(10, 3, false, false, SerializeMode::WhenNotDefault)),
         false, true},
        {makeProperty2(describe(L"flagWithDefault"), makeFieldAccessor(flag),
                       PropertyPolicyWithDefault<bool, BoolPropertyPolicy>(false, SerializeMode::WhenNotDefault)),
         true, false},
        {makeProperty2(describe(L"yesNo"), makeFieldAccessor(yes),
                       YesNoPolicy(false, true, SerializeMode::WhenNotDefault)),
         false, true},
        {makeProperty2(describe(L"choice"), makeFieldAccessor(choice),
                       EnumPolicy<YesNoDefault>(YesNoDefault::Default, SerializeMode::WhenNotDefault)),
         true, false},
        {makeProperty2(describe(L"text"), makeFieldAccessor(text), StringPropertyPolicy(static_cast<SerializeMode>(7))),
         false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.property->isDefault(), row.isDefault) << row.property->name();
        EXPECT_EQ(row.property->shouldSerialize(), row.shouldSerialize) << row.property->name();
    }
}

TEST(Property2, SerializeRoundTripThroughAnArchive)
{
    struct Settings {
        double gain = 1.5;
        unsigned mask = 0xA5;
        RangeMode range = RangeMode::User;
        String path = L"/data/logs";
        bool enabled = true;
        double level = std::numeric_limits<double>::quiet_NaN();
    };
    auto propertiesOf = [](Settings& s) {
        return std::vector<RCPtr<Property>>{
            makeProperty2(describe(L"gain"), makeFieldAccessor(s.gain), RealPropertyPolicy(0, 3)),
            makeProperty2(describe(L"mask"), makeFieldAccessor(s.mask), UnsignedIntPolicy(2)),
            makeProperty2(describe(L"range"), makeFieldAccessor(s.range), EnumPolicy<RangeMode>()),
            makeProperty2(describe(L"path"), makeFieldAccessor(s.path), FilenamePolicy()),
            makeProperty2(describe(L"enabled"), makeFieldAccessor(s.enabled), BoolPropertyPolicy()),
            makeProperty2(describe(L"level"), makeFieldAccessor(s.level), RealPropertyPolicy(0, 2, -1, true)),
        };
    };

    test::TreeNode root;
    Settings saved;
    {
        test::TreeTestArchive archive(root, false);
        for (const RCPtr<Property>& property : propertiesOf(saved)) {
            ArchiveElementScope scope(archive);
            ASSERT_TRUE(scope.begin(property->name().wc_str()));
            property->serialize(archive);
        }
    }
    ASSERT_EQ(root.children.size(), 6u);
    EXPECT_EQ(root.child(L"range")->attributes.at(L"value"), L"User");
    EXPECT_EQ(root.child(L"level")->attributes.at(L"value"), L"");

    Settings loaded;
    loaded.gain = 0;
    loaded.mask = 0;
    loaded.range = RangeMode::Default;
    loaded.path.clear();
    loaded.enabled = false;
    loaded.level = 4;
    test::TreeTestArchive archive(root, true);
    for (const RCPtr<Property>& property : propertiesOf(loaded)) {
        ArchiveElementScope scope(archive);
        ASSERT_TRUE(scope.begin(property->name().wc_str()));
        property->serialize(archive);
    }
    EXPECT_EQ(loaded.gain, 1.5);
    EXPECT_EQ(loaded.mask, 0xA5u);
    EXPECT_EQ(loaded.range, RangeMode::User);
    EXPECT_EQ(loaded.path, L"/data/logs");
    EXPECT_TRUE(loaded.enabled);
    EXPECT_TRUE(std::isnan(loaded.level));
}

TEST(Property2, EqualsAndCreateMulti)
{
    bool a = true, b = true;
    double x = 1, y = 1;
    auto first = makeProperty2(describe(L"a"), makeFieldAccessor(a), BoolPropertyPolicy());
    auto second = makeProperty2(describe(L"b"), makeFieldAccessor(b), BoolPropertyPolicy());
    auto real = makeProperty2(describe(L"x"), makeFieldAccessor(x), RealPropertyPolicy());
    auto otherReal = makeProperty2(describe(L"y"), makeFieldAccessor(y), RealPropertyPolicy());

    EXPECT_TRUE(first->equals(*second));
    EXPECT_FALSE(first->equals(*real)); // "1" and "1" as texts, but not the same kind
    x = y = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(real->equals(*otherReal));

    Property* mixed[] = {first.get(), real.get()};
    EXPECT_EQ(first->createMulti(mixed, 2), nullptr);
    EXPECT_EQ(first->createMulti(mixed, 0), nullptr);

    auto noMulti = std::make_shared<PropertyDescription>(L"n", L"N", L"", PropertyDescription::NoMulti);
    auto third = makeProperty2(noMulti, makeFieldAccessor(a), BoolPropertyPolicy());
    auto fourth = makeProperty2(noMulti, makeFieldAccessor(b), BoolPropertyPolicy());
    Property* same[] = {third.get(), fourth.get()};
    EXPECT_EQ(third->createMulti(same, 2), nullptr);
}

// Records the window style createEditorFor chooses for each kind of policy.
template <class Policy, class V> class StyleProbe : public Property2<FieldAccessor<V>, Policy> {
public:
    StyleProbe(V& field, const Policy& policy)
        : Property2<FieldAccessor<V>, Policy>(describe(L"probe"), makeFieldAccessor(field), policy)
    {
    }
    std::vector<long> styles;

protected:
    wxWindow* createPolicyEditor(wxWindow*, long style) override
    {
        styles.push_back(style);
        return nullptr;
    }
};

TEST(Property2, EditorStyleChosenFromTheRequest)
{
    double real = 0;
    bool flag = false;
    String folder;
    StyleProbe<RealPropertyPolicy, double> themed(real,
                                                  RealPropertyPolicy(0, -1, -1, false, SerializeMode::Always, 77));
    StyleProbe<BoolPropertyPolicy, bool> standard(flag, BoolPropertyPolicy(SerializeMode::Always, 77));
    StyleProbe<DirPolicy, String> parentOnly(folder, DirPolicy(L"Select Folder"));

    for (bool inCell : {true, false}) {
        const EditorRequest request{nullptr, nullptr, inCell};
        themed.createEditorFor(request);
        standard.createEditorFor(request);
        parentOnly.createEditorFor(request);
    }
    EXPECT_EQ(themed.styles, (std::vector<long>{0x200000, 0x10000000}));
    EXPECT_EQ(standard.styles, (std::vector<long>{77, 77})); // createEditor with the policy's own style
    EXPECT_EQ(parentOnly.styles, (std::vector<long>{0, 0}));
}

} // namespace
} // namespace quor
