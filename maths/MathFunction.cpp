#include "maths/MathFunction.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace zel {

namespace {

using F = MathFunction;
constexpr uint32_t kLazyState = F::kLazy | F::kStateful;

// The built-in functions. Arguments that must be constants are marked by bit (bit 0 = first argument).
MathFunctionEntry s_entries[] = {
    {"abs", 1, 1, "abs(x)", "Absolute value of x; unsigned values unchanged", 0, 0, nullptr, nullptr},
    {"sqr", 1, 1, "sqr(x)", "x times x", 0, 0, nullptr, nullptr},
    {"sqrt", 1, 1, "sqrt(x)", "Square root of x; NaN below 0", 0, 0, nullptr, nullptr},
    {"exp", 1, 1, "exp(x)", "e to the power x", 0, 0, nullptr, nullptr},
    {"ln", 1, 1, "ln(x)", "Natural logarithm of x", 0, 0, nullptr, nullptr},
    {"log", 1, 1, "log(x)", "Base-10 logarithm of x", 0, 0, nullptr, nullptr},
    {"log10", 1, 1, "log10(x)", "Base-10 logarithm of x", 0, 0, nullptr, nullptr},
    {"sin", 1, 1, "sin(x)", "Sine of x in radians", 0, 0, nullptr, nullptr},
    {"cos", 1, 1, "cos(x)", "Cosine of x in radians", 0, 0, nullptr, nullptr},
    {"tan", 1, 1, "tan(x)", "Tangent of x in radians", 0, 0, nullptr, nullptr},
    {"asin", 1, 1, "asin(x)", "Arc sine in radians; NaN outside -1 to 1", 0, 0, nullptr, nullptr},
    {"acos", 1, 1, "acos(x)", "Arc cosine in radians; NaN outside -1 to 1", 0, 0, nullptr, nullptr},
    {"atan", 1, 1, "atan(x)", "Arc tangent in radians", 0, 0, nullptr, nullptr},
    {"pow", 2, 2, "pow(x, y)", "x to the power y, as x ** y", 0, 0, nullptr, nullptr},
    {"min", -1, 2, "min(a, b, ...)", "Smallest argument, pairwise from the left", 0, 0, nullptr, nullptr},
    {"max", -1, 2, "max(a, b, ...)", "Largest argument, pairwise from the left", 0, 0, nullptr, nullptr},
    {"if", 3, 3, "if(cond, a, b)", "a where cond is true, else b", 0, 0, nullptr, nullptr},
    {"int", 1, 1, "int(x)", "x as a signed integer, reals truncated", 0, 0, nullptr, nullptr},
    {"uint", 1, 1, "uint(x)", "x as an unsigned integer", 0, 0, nullptr, nullptr},
    {"real", 1, 1, "real(x)", "x as a real number", 0, 0, nullptr, nullptr},
    {"frac", 1, 1, "frac(x)", "Fractional part of x, with the sign of x", 0, 0, nullptr, nullptr},
    {"ceil", 1, 1, "ceil(x)", "Smallest whole number not below x", 0, 0, nullptr, nullptr},
    {"floor", 1, 1, "floor(x)", "Largest whole number not above x", 0, 0, nullptr, nullptr},
    {"sgn", 1, 1, "sgn(x)", "Sign of x: -1, 0 or 1", 0, 0, nullptr, nullptr},
    {"rational1", 5, 5, "rational1(x, a, b, c, d)", "(a*x + b) / (c*x + d)", 0, 0, nullptr, nullptr},
    {"raw", 1, 1, "raw(channel)", "The channel's samples without their sensor scaling", 0, 0, nullptr, nullptr},
    {"is_valid", 1, 1, "is_valid(x)", "0 where x is NaN, else 1", 0, 0, nullptr, nullptr},
    {"prev", 1, 1, "prev(x)", "x at the previous sample", kLazyState, 0, nullptr, nullptr},
    {"delta", 1, 1, "delta(expr)", "Change of expr since the previous sample", kLazyState, 0, nullptr, nullptr},
    {"abs_delta", 1, 1, "abs_delta(expr)", "Size of the change of expr since the previous sample", kLazyState, 0,
     nullptr, nullptr},
    {"derivative", 1, 1, "derivative(expr)", "Rate of change of expr per second", kLazyState, 0, nullptr, nullptr},
    {"derivative", 2, 2, "derivative(expr, window)", "Rate of change of expr per second over a window in seconds",
     kLazyState, 0x2, nullptr, nullptr},
    {"integrate", 1, 1, "integrate(expr)", "Running integral of expr over seconds (trapezoidal)", kLazyState, 0,
     nullptr, nullptr},
    {"integrate", 2, 2, "integrate(expr, reset)", "Running integral of expr, reset to 0 where reset is 1 or more",
     kLazyState, 0, nullptr, nullptr},
    {"integrate_lap", 1, 1, "integrate_lap(expr)", "Running integral of expr, reset to 0 at each lap start",
     kLazyState | F::kUsesLaps, 0, nullptr, nullptr},
    {"integrate_add", 1, 1, "integrate_add(expr)", "Running integral of expr over seconds (rectangles)", kLazyState, 0,
     nullptr, nullptr},
    {"integrate_sum", 1, 1, "integrate_sum(expr)", "Running sum of expr", kLazyState, 0, nullptr, nullptr},
    {"gps_haversine_delta", 3, 3, "gps_haversine_delta(lon, lat, limit)",
     "Metres travelled since the previous sample, from positions in radians", kLazyState, 0, nullptr, nullptr},
    {"filter_avg", 2, 2, "filter_avg(x, taps)", "Moving average over taps samples", kLazyState | F::kFixedRate, 0x2,
     nullptr, nullptr},
    {"filter_lp", 3, 3, "filter_lp(x, hz, taps)", "Low-pass filter with a cut-off in Hz", kLazyState | F::kFixedRate,
     0x6, nullptr, nullptr},
    {"can_decode_le", 7, 7, "can_decode_le(offset, nbits, w1, w2, w3, w4, words_bigendian)",
     "Bits of a CAN payload in Intel order", 0, 0, nullptr, nullptr},
    {"can_decode_be", 7, 7, "can_decode_be(offset, nbits, w1, w2, w3, w4, words_bigendian)",
     "Bits of a CAN payload in Motorola order", 0, 0, nullptr, nullptr},
    {"complement", 2, 2, "complement(value, nbits)", "value sign-extended from bit nbits - 1", 0, 0, nullptr, nullptr},
    {"reinterpret_float32", 1, 1, "reinterpret_float32(value)", "The single-precision real with the low 32 bits", 0, 0,
     nullptr, nullptr},
    {"reinterpret_float64", 1, 1, "reinterpret_float64(value)", "The double-precision real with the bits of value", 0,
     0, nullptr, nullptr},
    {"filter_hp", 3, 3, "filter_hp(x, hz, taps)", "High-pass filter with a cut-off in Hz", kLazyState | F::kFixedRate,
     0x6, nullptr, nullptr},
    {"filter_bp", 4, 4, "filter_bp(x, hz1, hz2, taps)", "Band-pass filter between two frequencies in Hz",
     kLazyState | F::kFixedRate, 0xE, nullptr, nullptr},
    {"filter_bs", 4, 4, "filter_bs(x, hz1, hz2, taps)", "Band-stop filter between two frequencies in Hz",
     kLazyState | F::kFixedRate, 0xE, nullptr, nullptr},
    {"filter_gauss", 2, 2, "filter_gauss(x, taps)", "Gaussian smoothing over taps samples", kLazyState | F::kFixedRate,
     0x2, nullptr, nullptr},
    {"declick", 3, 3, "declick(x, threshold, max_width)", "x with short spikes replaced by interpolation", kLazyState,
     0x6, nullptr, nullptr},
    {"layer", 2, 2, "layer(n, 'channel')", "The channel of layer n, read at this layer's times", 0, 0x1, nullptr,
     nullptr},
};

quor::String functionTextFromUtf8(const char* text)
{
    return quor::String::fromMultiByte(65001, text);
}

// The last match wins for variadic entries, an exact count wins over everything.
template <class Range, class Get>
MathFunctionPtr findFunctionIn(const Range& functions, Get get, std::string_view name, int32_t count)
{
    MathFunctionPtr variadic;
    for (const auto& item : functions) {
        const MathFunctionPtr& function = get(item);
        if (!function || !function->enabled || function->name.ToStdString(wxConvUTF8) != name)
            continue;
        if (function->argumentCount == count)
            return function;
        if (function->isVariadic() && count >= function->minimumArguments)
            variadic = function;
    }
    return variadic;
}

} // namespace

// ---- MathFunction ----

MathFunction::MathFunction() : id(true)
{
}

MathFunction::MathFunction(const quor::String& functionName, quor::RCPtr<MathLookupTable> lookupTable,
                           const quor::String& functionDescription)
    : name(functionName), id(true), description(functionDescription), table(std::move(lookupTable))
{
    rebuildSignature();
}

MathFunction::MathFunction(const MathFunctionEntry& entry)
    : flags(entry.flags), constantArguments(entry.constantArguments), argumentCount(entry.argumentCount),
      name(functionTextFromUtf8(entry.name)), id(true), signature(functionTextFromUtf8(entry.spec)),
      description(functionTextFromUtf8(entry.description)), minimumArguments(entry.minimumArguments), builtin(&entry)
{
}

bool MathFunction::accepts(int32_t count) const
{
    return count == argumentCount || (isVariadic() && count >= minimumArguments);
}

namespace {
std::atomic<MathFunction::Handler> s_tableHandler{nullptr};
} // namespace

void registerMathTableHandler(MathFunction::Handler handler)
{
    s_tableHandler.store(handler, std::memory_order_release);
}

MathFunction::Handler MathFunction::boundHandler() const
{
    if (handler)
        return handler;
    if (builtin)
        return builtin->handler;
    return table ? s_tableHandler.load(std::memory_order_acquire) : nullptr;
}

MathFunction::LinkHandler MathFunction::boundLinkHandler() const
{
    return linkHandler ? linkHandler : (builtin ? builtin->linkHandler : nullptr);
}

void MathFunction::rebuildSignature()
{
    if (!table)
        return;
    signature = name + table->argumentList();
    argumentCount = static_cast<int32_t>(table->axisCount());
    minimumArguments = argumentCount;
}

// ---- the built-in table ----

size_t mathFunctionCount()
{
    return std::size(s_entries);
}

const MathFunctionEntry& mathFunctionAt(size_t index)
{
    return s_entries[index];
}

bool registerMathFunction(std::string_view name, int32_t argumentCount, MathFunction::Handler handler,
                          MathFunction::LinkHandler linkHandler)
{
    for (MathFunctionEntry& entry : s_entries) {
        if (entry.name == name && entry.argumentCount == argumentCount) {
            entry.handler = handler;
            entry.linkHandler = linkHandler;
            return true;
        }
    }
    return false;
}

const std::vector<MathFunctionPtr>& builtinMathFunctions()
{
    static const std::vector<MathFunctionPtr> kFunctions = [] {
        std::vector<MathFunctionPtr> functions;
        functions.reserve(std::size(s_entries));
        for (const MathFunctionEntry& entry : s_entries)
            functions.emplace_back(new MathFunction(entry));
        return functions;
    }();
    return kFunctions;
}

MathFunctionPtr findMathFunction(std::string_view name, int32_t count)
{
    return findFunctionIn(
        builtinMathFunctions(), [](const MathFunctionPtr& f) -> const MathFunctionPtr& { return f; }, name, count);
}

MathFunctionPtr findMathFunction(const TMathFunctionModel& model, std::string_view name, int32_t count)
{
    return findFunctionIn(
        model.items(), [](const MathFunctionPtr& f) -> const MathFunctionPtr& { return f; }, name, count);
}

// ---- models ----

MathFunctionModelTraits makeMathFunctionModelTraits()
{
    MathFunctionModelTraits traits;
    traits.addColumn(quor::String("Function")).withDisplay([](const MathFunctionPtr& f) {
        return f ? f->signature : quor::String();
    });
    traits.addColumn(quor::String("Description")).withDisplay([](const MathFunctionPtr& f) {
        return f ? f->description : quor::String();
    });
    return traits;
}

TMathFunctionModel::TMathFunctionModel() : DequeModel(makeMathFunctionModelTraits())
{
}

ConstMathFunctionModel::ConstMathFunctionModel(const TMathFunctionModel& source)
{
    for (const MathFunctionPtr& function : source.items())
        append(function);
}

quor::String ConstMathFunctionModel::text(const quor::ModelIndex& index, int role) const
{
    if (!isValidIndex(index))
        return quor::String();
    const MathFunctionPtr& function = at(index.row());
    if (!function)
        return quor::String();
    if (role == quor::ModelRole::Display)
        return function->signature;
    if (role == quor::ModelRole::Edit)
        return function->description;
    return quor::String();
}

quor::Variant ConstMathFunctionModel::data(const quor::ModelIndex& index, int role) const
{
    return quor::Variant(text(index, role));
}

quor::ModelIndex ConstMathFunctionModel::findIndex(const quor::String& text, int role, bool exact) const
{
    for (int row = 0; row < count(); ++row) {
        const quor::String value = this->text(quor::ModelIndex(row, 0), role);
        if (exact ? value == text : (value.length() == text.length() && value.CmpNoCase(text) == 0))
            return quor::ModelIndex(row, 0);
    }
    return quor::ModelIndex();
}

void ConstMathFunctionModel::sort(quor::Model* model, quor::ModelRowMap& rows, int /*column*/, quor::ModelSortMode mode)
{
    if (!model || (mode != quor::ModelSortMode::Ascending && mode != quor::ModelSortMode::Descending))
        return;
    std::vector<std::pair<quor::String, int32_t>> keyed;
    keyed.reserve(rows.size());
    for (int32_t row : rows) {
        const quor::ModelIndex index = model->mapToModel(quor::ModelIndex(row, 0), this);
        keyed.emplace_back(text(index, quor::ModelRole::Display).Lower(), row);
    }
    const bool ascending = mode == quor::ModelSortMode::Ascending;
    std::sort(keyed.begin(), keyed.end(),
              [ascending](const auto& a, const auto& b) { return ascending ? a.first < b.first : a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
}

quor::RCPtr<ConstMathFunctionModel> mathsFunctionModel()
{
    static const quor::RCPtr<ConstMathFunctionModel> kModel = [] {
        TMathFunctionModel builtins;
        for (const MathFunctionPtr& function : builtinMathFunctions())
            builtins.append(MathFunctionPtr(new MathFunction(*function)));
        return quor::RCPtr<ConstMathFunctionModel>(new ConstMathFunctionModel(builtins));
    }();
    return kModel;
}

} // namespace zel
