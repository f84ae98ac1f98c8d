// Functions of the maths language: the record a compile information lists (a built-in function or a user lookup
// table), the built-in function table with its handler slots, lookup by name and argument count, and the models
// that show functions in lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/models/DequeModel.h"
#include "core/models/FieldTraits.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "maths/MathLookupTable.h"

namespace zel {

// What the machine hands a handler when it calls or links a function; defined by the machine.
struct MathCall;
struct MathLink;
struct MathFunctionEntry;

// A maths function: its implementation (handler, link handler and flags), argument count (negative for a variable
// count, with a minimum), name, identifier, signature and description texts, the lookup table of a user table
// function, and whether the symbol check sees it. Copies keep the identifier and share the table.
struct MathFunction : public quor::RCObject {
    using Handler = void (*)(MathCall&);
    using LinkHandler = void (*)(MathLink&);

    // How the machine treats calls of the function.
    enum Flag : uint32_t {
        kLazy = 1,      // the handler evaluates its argument program itself
        kStateful = 2,  // keeps per-instruction state between blocks
        kFixedRate = 4, // needs a fixed-rate time base
        kUsesLaps = 8,  // reads the lap starts
    };

    // No name, no texts, argument count 0, no table, a new identifier.
    MathFunction();
    // A user lookup-table function: one argument per table axis, its signature rebuilt, a new identifier.
    MathFunction(const quor::String& functionName, quor::RCPtr<MathLookupTable> lookupTable,
                 const quor::String& functionDescription);
    // A built-in function from its table entry, with a new identifier.
    explicit MathFunction(const MathFunctionEntry& entry);
    MathFunction(const MathFunction& other) = default;
    MathFunction& operator=(const MathFunction& other) = default;

    Handler handler = nullptr;
    LinkHandler linkHandler = nullptr;
    uint32_t flags = 0;
    // Bit i set: argument i must be a constant.
    uint32_t constantArguments = 0;
    int32_t argumentCount = 0;
    quor::String name;
    quor::Uuid id;
    quor::String signature;
    quor::String description;
    int32_t minimumArguments = 0;
    quor::RCPtr<MathLookupTable> table;
    bool enabled = true;
    // The built-in table entry the record was made from; null for user functions.
    const MathFunctionEntry* builtin = nullptr;

    bool isVariadic() const { return argumentCount < 0; }
    // Whether a call with count arguments fits: exactly the count, or at least the minimum of a variadic function.
    bool accepts(int32_t count) const;
    // The handler to call: the record's own, else the one registered for its built-in entry, else for a table
    // function the one registered for tables.
    Handler boundHandler() const;
    LinkHandler boundLinkHandler() const;
    // For a table function: the name followed by the table's argument list ("map(x,y)"); argument count and
    // minimum become the axis count. Nothing for other functions.
    void rebuildSignature();
};

using MathFunctionPtr = quor::RCPtr<const MathFunction>;

// One entry of the built-in function table. The handler slots are empty until the machine registers its handlers.
struct MathFunctionEntry {
    const char* name;
    int32_t argumentCount; // negative: variable
    int32_t minimumArguments;
    const char* spec;
    const char* description;
    uint32_t flags;
    uint32_t constantArguments;
    MathFunction::Handler handler;
    MathFunction::LinkHandler linkHandler;
};

size_t mathFunctionCount();
// The entry at an index below mathFunctionCount.
const MathFunctionEntry& mathFunctionAt(size_t index);
// Binds the machine's handlers to the entry with that name and argument count (at start-up, before any evaluation);
// false when there is no such entry.
bool registerMathFunction(std::string_view name, int32_t argumentCount, MathFunction::Handler handler,
                          MathFunction::LinkHandler linkHandler);
// Binds the machine's handler of user lookup-table functions: a table function without a handler of its own calls it.
void registerMathTableHandler(MathFunction::Handler handler);

// One record per built-in entry, in table order, made once.
const std::vector<MathFunctionPtr>& builtinMathFunctions();

// The built-in function of that name for a call with count arguments: an enabled entry with exactly that count
// first, else the last enabled variadic entry whose minimum the count reaches; null when none.
MathFunctionPtr findMathFunction(std::string_view name, int32_t count);

// ---- models ----

// Columns of a function list: the signature and the description.
using MathFunctionModelTraits = quor::FieldTraits<MathFunctionPtr>;
MathFunctionModelTraits makeMathFunctionModelTraits();

// A list model of shared read-only functions.
class TMathFunctionModel : public quor::DequeModel<MathFunctionPtr, MathFunctionModelTraits> {
public:
    TMathFunctionModel();
};

// The same rule over a function model (the functions of a compile information, user tables included).
MathFunctionPtr findMathFunction(const TMathFunctionModel& model, std::string_view name, int32_t count);

// A read-only snapshot of another function model: every row of the source at construction, later changes unseen.
// Role 5 gives a function's signature and role 6 its description, in every column; rows sort by signature without
// case.
class ConstMathFunctionModel : public TMathFunctionModel {
public:
    explicit ConstMathFunctionModel(const TMathFunctionModel& source);

    quor::String text(const quor::ModelIndex& index, int role) const override;
    quor::Variant data(const quor::ModelIndex& index, int role) const override;
    // The first row whose text for the role equals the given text (exact, or without case); invalid when none.
    quor::ModelIndex findIndex(const quor::String& text, int role, bool exact) const override;
    void sort(quor::Model* model, quor::ModelRowMap& rows, int column, quor::ModelSortMode mode) override;
};

// The process-wide model of the built-in functions (one record per table entry), made on first use on the GUI
// thread.
quor::RCPtr<ConstMathFunctionModel> mathsFunctionModel();

} // namespace zel
