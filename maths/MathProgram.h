#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "maths/IMathProgramBuilder.h"
#include "maths/MathOptimizer.h"

namespace zel {

class MathInfo;

// Answers the names a built program uses when it is resolved. Each failure is reported by answering false; the
// program raises MathVMException with the text and the position of the name.
class MathResolver {
public:
    // What a function name resolves to: a handle (the instruction operand), or none and whether the name exists
    // with another argument count.
    struct Function {
        uint64_t handle = 0;
        bool found = false;
        bool nameKnown = false;
    };

    virtual ~MathResolver() = default;

    // A channel of the own data source (layer -1) or of layer n: its handle and its static unit text (empty for
    // none).
    virtual bool resolveChannel(std::string_view name, int32_t layer, uint64_t& handle, std::string& unit) = 0;
    virtual Function resolveFunction(std::string_view name, int32_t argumentCount) = 0;
    virtual bool resolveConstant(std::string_view name, MathOp& kind, uint64_t& bits) = 0;
    // True when the unit text names a unit.
    virtual bool findUnit(std::string_view unit) = 0;
    // Gain and offset from one unit to another (left at 1 and 0 when there is no conversion).
    virtual void unitConversion(std::string_view from, std::string_view to, double& gain, double& offset) = 0;
    // Desktop programs bind no inputs.
    virtual bool resolveInput(uint32_t index)
    {
        (void)index;
        return false;
    }
};

// Called once per instruction when a program is linked (handlers, per-instruction state, constant arguments).
class MathLinker {
public:
    virtual ~MathLinker() = default;
    virtual void link(MathInstruction& instruction, size_t index) = 0;
};

// A compiled maths script: the instruction list the parser builds (postfix order), the names it uses and the build
// messages. Phases: build (through parseMaths), resolve, optimise, link.
class MathProgram : public IMathProgramBuilder {
public:
    // A problem found while building: position -1 when it has none.
    struct Message {
        int32_t position = -1;
        int32_t length = 0;
        quor::String text;
    };

    MathProgram();
    explicit MathProgram(quor::RCPtr<MathInfo> info);
    ~MathProgram() override;

    // The compile information the program is built with (may be null); reset keeps it.
    void setMathInfo(quor::RCPtr<MathInfo> info);
    const quor::RCPtr<MathInfo>& mathInfo() const { return m_info; }

    // Drops the build, its names and its messages.
    virtual void reset();

    // ---- IMathProgramBuilder ----
    void setSource(const quor::String& script) override;
    void pushNumber(MathOp kind, uint64_t bits, const MathSpan& span) override;
    void pushConstant(std::string_view name, MathOp kind, uint64_t bits, const MathSpan& span) override;
    void pushChannel(std::string_view name, const MathSpan& span) override;
    void pushVariable(std::string_view name, const MathSpan& span) override;
    void pushInput(uint32_t index, const MathSpan& span) override;
    void convertUnits(std::string_view unitText, const MathSpan& span) override;
    void callFunction(std::string_view name, int32_t argumentCount, const MathSpan& span) override;
    void appendOperator(MathOp code, int64_t operand, const MathSpan& span) override;
    void addMessage(const quor::String& text, const MathSpan& span) override;

    // ---- phases ----
    // Turns names into handles: 28 -> 29 (extra keeps the layer + 1), named constants take their values, 33 gets
    // its function handle, unit conversions become immediates or disappear. Raises MathVMException.
    void resolve(MathResolver& resolver);
    // Folds constants (MathOptimizer); the program ends with one Return.
    void optimise(MathOptimizer::ConstantChannelQuery constantChannel = {});
    void link(MathLinker& linker);

    const quor::String& source() const { return m_source; }
    const std::vector<MathInstruction>& instructions() const { return m_instructions; }
    std::vector<MathInstruction>& instructions() { return m_instructions; }
    const std::vector<Message>& messages() const { return m_messages; }
    bool usesLayers() const { return m_usesLayers; }
    bool resolved() const { return m_resolved; }

    size_t variableCount() const { return m_variables.size(); }
    // The name of variable n (the operand of a variable push); empty when out of range.
    const std::string& variableName(size_t n) const;
    // The names the instructions refer to before resolution, by operand: channel pushes (28), unit conversions (30)
    // and calls (33).
    const std::vector<std::string>& channelNames() const { return m_channelNames; }
    const std::vector<std::string>& unitTexts() const { return m_unitTexts; }
    const std::vector<std::string>& functionNames() const { return m_functionNames; }

    // Operand count of an instruction: 0 for pushes, 1 for 3-5 and 34-37, 2 for 6-24 and 38-48, the extra word for
    // calls; anything else raises "MathProgram::getArity unhandled instruction type".
    static int getArity(const MathInstruction& instruction);

private:
    struct NamedConstant {
        size_t instruction;
        std::string name;
    };

    void append(MathOp op, uint64_t operand, uint64_t extra, const MathSpan& span);
    // The index of the name in the table, appended when new; the map finds it without walking the table.
    static size_t nameIndex(std::vector<std::string>& names, std::unordered_map<std::string, size_t>& indexes,
                            std::string_view name);
    void ensureReturn();

    quor::RCPtr<MathInfo> m_info;
    quor::String m_source;
    std::vector<MathInstruction> m_instructions;
    std::vector<Message> m_messages;
    std::vector<std::string> m_variables;
    std::vector<std::string> m_channelNames;
    std::vector<std::string> m_unitTexts;
    std::vector<std::string> m_functionNames;
    std::unordered_map<std::string, size_t> m_variableIndexes;
    std::unordered_map<std::string, size_t> m_channelIndexes;
    std::unordered_map<std::string, size_t> m_unitIndexes;
    std::unordered_map<std::string, size_t> m_functionIndexes;
    std::vector<NamedConstant> m_namedConstants;
    // Kind of each complete operand on the build stack, to check assignment targets.
    std::vector<MathOp> m_operandKinds;
    bool m_usesLayers = false;
    bool m_resolved = false;
};

} // namespace zel
