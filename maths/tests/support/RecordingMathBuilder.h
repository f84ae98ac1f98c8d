#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "maths/IMathProgramBuilder.h"

namespace zel::test {

// A builder that writes what the parser drives as one postfix text ("'a' 2 3 * +"), for tests of the parser.
class RecordingMathBuilder : public IMathProgramBuilder {
public:
    std::string text;
    std::string messages;

    void setSource(const quor::String&) override { text.clear(); }
    void pushNumber(MathOp kind, uint64_t bits, const MathSpan&) override { add(number(kind, bits)); }
    void pushConstant(std::string_view name, MathOp, uint64_t, const MathSpan&) override { add(std::string(name)); }
    void pushChannel(std::string_view name, const MathSpan&) override { add("'" + std::string(name) + "'"); }
    void pushVariable(std::string_view name, const MathSpan&) override { add("var:" + std::string(name)); }
    void pushInput(uint32_t index, const MathSpan&) override { add("$" + std::to_string(index + 1)); }
    void convertUnits(std::string_view unit, const MathSpan&) override { add("[" + std::string(unit) + "]"); }
    void callFunction(std::string_view name, int32_t count, const MathSpan&) override
    {
        add(std::string(name) + "/" + std::to_string(count));
    }
    void appendOperator(MathOp op, int64_t operand, const MathSpan&) override
    {
        if (op == MathOp::Negate)
            add("neg");
        else if (op == MathOp::Layer)
            add("layer" + std::to_string(operand));
        else if (op == MathOp::Return)
            add("ret");
        else
            add(kindName(op));
    }
    void addMessage(const quor::String& message, const MathSpan& span) override
    {
        messages += std::string(message.utf8_str()) + "@" + std::to_string(span.position) + ";";
    }

    static std::string number(MathOp kind, uint64_t bits)
    {
        if (kind == MathOp::Integer)
            return std::to_string(static_cast<int64_t>(bits));
        if (kind == MathOp::UnsignedInteger)
            return std::to_string(bits) + "u";
        // The shortest text that reads back as the same double.
        const double value = std::bit_cast<double>(bits);
        char buffer[40];
        if (value == static_cast<double>(static_cast<int64_t>(value)) && value > -1e15 && value < 1e15) {
            std::snprintf(buffer, sizeof buffer, "%.1f", value);
            return buffer;
        }
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
            if (std::strtod(buffer, nullptr) == value)
                break;
        }
        std::string result = buffer;
        if (result.find_first_of(".en") == std::string::npos)
            result += ".0";
        return result;
    }

private:
    void add(const std::string& item)
    {
        if (!text.empty())
            text += ' ';
        text += item;
    }
};

} // namespace zel::test
