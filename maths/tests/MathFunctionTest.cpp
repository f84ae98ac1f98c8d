#include "maths/MathFunction.h"

#include "maths/MathConstant.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zel {
namespace {

std::string fnFound(std::string_view name, int32_t count)
{
    const MathFunctionPtr function = findMathFunction(name, count);
    return function ? function->signature.ToStdString() : "none";
}

TEST(MathFunction, FindsBuiltinsByArgumentCount)
{
    struct Case {
        const char* name;
        int32_t count;
        std::string expected;
    };
    const Case cases[] = {
        {"min", 2, "min(a, b, ...)"},
        {"min", 3, "min(a, b, ...)"},
        {"min", 1, "none"},
        {"max", 99, "max(a, b, ...)"},
        {"derivative", 1, "derivative(expr)"},
        {"derivative", 2, "derivative(expr, window)"},
        {"derivative", 3, "none"},
        {"integrate", 2, "integrate(expr, reset)"},
        {"can_decode_be", 7, "can_decode_be(offset, nbits, w1, w2, w3, w4, words_bigendian)"},
        {"complement", 2, "complement(value, nbits)"},
        {"reinterpret_float32", 1, "reinterpret_float32(value)"},
        {"layer", 2, "layer(n, 'channel')"},
        {"if", 2, "none"},
        {"Sin", 1, "none"},
        {"atan2", 2, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fnFound(c.name, c.count), c.expected) << c.name << "/" << c.count;
}

TEST(MathFunction, BuiltinTableHoldsEveryNamedFunctionOnce)
{
    // 45 entries for the 43 named functions, the five unnamed filters and declick, and layer.
    EXPECT_EQ(mathFunctionCount(), 51u);
    std::set<std::pair<std::string, int32_t>> seen;
    for (size_t i = 0; i < mathFunctionCount(); ++i) {
        const MathFunctionEntry& entry = mathFunctionAt(i);
        EXPECT_TRUE(seen.insert({entry.name, entry.argumentCount}).second) << entry.name;
        EXPECT_EQ(std::string(entry.spec).rfind(std::string(entry.name) + "(", 0), 0u) << entry.name;
        EXPECT_NE(std::string(entry.description), "") << entry.name;
        EXPECT_LE(entry.minimumArguments, entry.argumentCount < 0 ? 99 : entry.argumentCount) << entry.name;
    }
    const MathFunctionPtr filter = findMathFunction("filter_bp", 4);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->constantArguments, 0xEu);
    EXPECT_TRUE(filter->flags & MathFunction::kFixedRate);
    EXPECT_TRUE(findMathFunction("integrate_lap", 1)->flags & MathFunction::kUsesLaps);
}

void fnTestHandler(MathCall&)
{
}

TEST(MathFunction, HandlersAreBoundByRegistration)
{
    const MathFunctionPtr sqrt = findMathFunction("sqrt", 1);
    ASSERT_TRUE(sqrt);
    const MathFunction copy(*sqrt);
    EXPECT_EQ(copy.id, sqrt->id);
    EXPECT_EQ(copy.boundHandler(), nullptr);
    EXPECT_FALSE(registerMathFunction("sqrt", 2, &fnTestHandler, nullptr));
    ASSERT_TRUE(registerMathFunction("sqrt", 1, &fnTestHandler, nullptr));
    // Records made before the registration see it too.
    EXPECT_EQ(copy.boundHandler(), &fnTestHandler);
    EXPECT_EQ(sqrt->boundHandler(), &fnTestHandler);
    registerMathFunction("sqrt", 1, nullptr, nullptr);
}

TEST(MathFunction, LookupTableRecords)
{
    quor::RCPtr<MathLookupTable> table(new MathLookupTable);
    table->setAxisCount(5);
    MathFunction function(quor::String("map"), table, quor::String("User Lookup Table"));
    EXPECT_EQ(function.signature, quor::String("map(x,y,z,w,a4)"));
    EXPECT_EQ(function.argumentCount, 5);
    EXPECT_TRUE(function.accepts(5));
    EXPECT_FALSE(function.accepts(4));
    EXPECT_FALSE(function.id.isNull());
    EXPECT_NE(function.id, MathFunction().id);

    // Copies keep the identifier and share the table; assignment releases the previous table.
    MathFunction copy(function);
    EXPECT_EQ(copy.id, function.id);
    EXPECT_EQ(copy.table.get(), table.get());
    EXPECT_EQ(table->refCount(), 3);
    copy = MathFunction();
    EXPECT_EQ(table->refCount(), 2);
    EXPECT_EQ(copy.argumentCount, 0);
    EXPECT_TRUE(copy.enabled);
}

TEST(MathFunction, ModelLookupSkipsDisabledFunctions)
{
    TMathFunctionModel model;
    quor::RCPtr<MathLookupTable> table(new MathLookupTable);
    table->setAxisCount(1);
    MathFunction* enabled = new MathFunction(quor::String("gain"), table, quor::String("User Lookup Table"));
    MathFunction* disabled = new MathFunction(quor::String("gain"), table, quor::String("User Lookup Table"));
    disabled->enabled = false;
    model.append(MathFunctionPtr(disabled));
    EXPECT_FALSE(findMathFunction(model, "gain", 1));
    model.append(MathFunctionPtr(enabled));
    EXPECT_EQ(findMathFunction(model, "gain", 1).get(), enabled);
    EXPECT_FALSE(findMathFunction(model, "gain", 2));
}

TEST(ConstMathFunctionModel, SnapshotTextsFindAndSort)
{
    auto make = [](const char* spec, const char* description) {
        MathFunction* function = new MathFunction;
        function->signature = quor::String(spec);
        function->description = quor::String(description);
        return MathFunctionPtr(function);
    };
    TMathFunctionModel source;
    const ConstMathFunctionModel empty(source);
    EXPECT_EQ(empty.rowCount(quor::ModelIndex::root()), 0);
    EXPECT_FALSE(empty.findIndex(quor::String("abs(x)"), quor::ModelRole::Display, true).isValid());

    source.append(make("b", "second"));
    source.append(make("A", ""));
    source.append(make("", "no spec"));
    source.append(make("abs(x)", "absolute"));
    ConstMathFunctionModel model(source);
    source.append(make("late", "not seen"));
    ASSERT_EQ(model.rowCount(quor::ModelIndex::root()), 4);
    EXPECT_EQ(model.text(quor::ModelIndex(0, 1), 5), quor::String("b"));
    EXPECT_EQ(model.text(quor::ModelIndex(0, 0), 6), quor::String("second"));
    EXPECT_EQ(model.text(quor::ModelIndex(2, 0), 5), quor::String());
    EXPECT_EQ(model.text(quor::ModelIndex(0, 0), 8), quor::String());
    EXPECT_EQ(model.text(quor::ModelIndex(9, 0), 5), quor::String());
    EXPECT_EQ(model.findIndex(quor::String("ABS(x)"), 5, true).isValid(), false);
    EXPECT_EQ(model.findIndex(quor::String("ABS(x)"), 5, false).row(), 3);
    EXPECT_EQ(model.findIndex(quor::String("no spec"), 6, true).row(), 2);

    auto sorted = [&model](quor::ModelSortMode mode) {
        quor::ModelRowMap rows;
        rows.push_back(0);
        rows.push_back(1);
        rows.push_back(3);
        model.sort(&model, rows, 0, mode);
        std::string order;
        for (int32_t row : rows)
            order += model.text(quor::ModelIndex(row, 0), 5).ToStdString() + " ";
        return order;
    };
    EXPECT_EQ(sorted(quor::ModelSortMode::Ascending), "A abs(x) b ");
    EXPECT_EQ(sorted(quor::ModelSortMode::Descending), "b abs(x) A ");
    EXPECT_EQ(sorted(quor::ModelSortMode::None), "b A abs(x) ");
}

TEST(ConstMathFunctionModel, ProcessWideModelListsTheBuiltins)
{
    const quor::RCPtr<ConstMathFunctionModel> model = mathsFunctionModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model.get(), mathsFunctionModel().get());
    ASSERT_EQ(size_t(model->count()), mathFunctionCount());
    EXPECT_EQ(model->text(quor::ModelIndex(0, 0), 5), quor::String("abs(x)"));
    EXPECT_EQ(findMathFunction(*model, "min", 3)->name, quor::String("min"));
}

TEST(MathConstant, BuiltinsAndLookups)
{
    const std::vector<MathConstant>& builtins = builtinConstants();
    ASSERT_EQ(builtins.size(), 5u);
    EXPECT_EQ(joinConstantNames(builtins), quor::String("PI PHI E true false "));
    EXPECT_EQ(builtins[0].realValue(), 3.141592653589793);
    EXPECT_EQ(builtins[3].kind, 25);
    EXPECT_EQ(builtins[3].bits(), 1u);
    ASSERT_TRUE(findConstant(quor::String("PHI")));
    EXPECT_EQ(findConstant(quor::String("PHI"))->real, 1.618033988749895);
    EXPECT_FALSE(findConstant(quor::String("")));

    std::vector<MathConstant> list{makeIntegerConstant(quor::String("k"), -3)};
    appendBuiltinConstants(list);
    EXPECT_EQ(list.size(), 6u);
    list.push_back(makeRealConstant(quor::String("k"), 2.0));
    EXPECT_EQ(findConstant(list, quor::String("k"))->integer, -3);
    EXPECT_EQ(findConstant(list, quor::String("K")), nullptr);
    const MathConstant largest = makeUnsignedConstant(quor::String("u"), 18446744073709551615u);
    EXPECT_EQ(constantText(largest), quor::String("18446744073709551615"));
    EXPECT_EQ(largest.realValue(), 18446744073709551616.0);
    EXPECT_EQ(constantText(makeRealConstant(quor::String("h"), 0.5)), quor::String("0.5"));
}

} // namespace
} // namespace zel
