#include "maths/OrvexMath.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "maths/MathKernels.h"
#include "maths/MathOp.h"
#include "maths/MathVMException.h"
#include "maths/OrvexMathAst.h"
#include "platform/store/Ox5.h"

namespace zel {

namespace {

using OrvexNode = OrvexMath::AstNode;

[[noreturn]] void raiseTokenSyntax(const quor::String& rule)
{
    throw MathVMException(quor::String("Syntax Error: ") + rule);
}

// The text of a number in the stored form: the shortest text that reads back as the same double, so that no digit
// of a stored constant is lost when the program becomes a script.
quor::String shortestNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return quor::String(std::string(buffer, result.ptr));
}

// Recursive descent over the token form. The grammar has one level for all five binary operators.
class TokenMathsParser {
public:
    TokenMathsParser(const std::vector<OrvexMath::Token>& tokens, OrvexMath::AstStack& builder)
        : m_tokens(tokens), m_builder(builder)
    {
    }

    bool expression()
    {
        if (!term())
            return false;
        while (atToken() &&
               (binary(OrvexMath::kTokenPlus, MathOp::Add) || binary(OrvexMath::kTokenMinus, MathOp::Subtract) ||
                binary(OrvexMath::kTokenTimes, MathOp::Multiply) || binary(OrvexMath::kTokenDivide, MathOp::Divide) ||
                binary(OrvexMath::kTokenPow, MathOp::Power))) {
        }
        return true;
    }

private:
    bool atToken() const { return m_cursor < m_tokens.size(); }

    const OrvexMath::Token& current() const
    {
        if (!atToken())
            throw MathVMException(quor::String("Syntax Error"));
        return m_tokens[m_cursor];
    }

    bool accept(int32_t kind)
    {
        if (!atToken() || m_tokens[m_cursor].kind != kind)
            return false;
        ++m_cursor;
        while (atToken() && m_tokens[m_cursor].kind == OrvexMath::kTokenFiller)
            ++m_cursor;
        return true;
    }

    void expect(int32_t kind)
    {
        if (!accept(kind))
            raiseTokenSyntax(quor::String("Expected ") + kindText(kind));
    }

    static quor::String kindText(int32_t kind)
    {
        switch (kind) {
        case 0:
            return quor::String("'channel'");
        case OrvexMath::kTokenPlus:
            return quor::String("'+'");
        case OrvexMath::kTokenMinus:
            return quor::String("'-'");
        case OrvexMath::kTokenTimes:
            return quor::String("'*'");
        case OrvexMath::kTokenDivide:
            return quor::String("'/'");
        case OrvexMath::kTokenOpen:
            return quor::String("'('");
        case OrvexMath::kTokenClose:
            return quor::String("')'");
        case OrvexMath::kTokenComma:
            return quor::String("','");
        default:
            return quor::String(OrvexMath::functionName(kind));
        }
    }

    bool binary(int32_t kind, MathOp node)
    {
        if (!accept(kind))
            return false;
        if (!term())
            raiseTokenSyntax(quor::String("Binary op: Expected term"));
        m_builder.reduce(OrvexNode(code(node)), 2);
        return true;
    }

    // Every recursion of the grammar passes through a term, so bounding the depth here keeps a stored program of
    // thousands of nested brackets or signs from exhausting the call stack.
    bool term()
    {
        if (m_depth >= kMaxDepth)
            raiseTokenSyntax(quor::String("Expression nested too deeply"));
        ++m_depth;
        const bool found = unary() || primary();
        --m_depth;
        return found;
    }

    bool unary()
    {
        if (accept(OrvexMath::kTokenPlus))
            return term();
        if (accept(OrvexMath::kTokenMinus)) {
            if (!term())
                raiseTokenSyntax(quor::String("Negation: Expected term"));
            m_builder.reduce(OrvexNode(code(MathOp::Negate)), 1);
            return true;
        }
        return false;
    }

    bool primary()
    {
        if (!atToken())
            return false;
        const OrvexMath::Token token = current();
        if (token.kind == OrvexMath::kTokenNumber) {
            accept(token.kind);
            m_builder.pushLeaf(OrvexNode(code(MathOp::Real), token.value));
            return true;
        }
        if (token.kind <= 0) {
            accept(token.kind);
            m_builder.pushLeaf(OrvexNode(code(MathOp::InputVariable), static_cast<uint64_t>(-int64_t(token.kind))));
            return true;
        }
        if (accept(OrvexMath::kTokenOpen)) {
            if (!expression())
                raiseTokenSyntax(quor::String("(...): Expected Expression"));
            expect(OrvexMath::kTokenClose);
            return true;
        }
        switch (token.kind) {
        case OrvexMath::kTokenPi:
            return function(token.kind, "pi", 0, 0);
        case OrvexMath::kTokenPow:
            return function(token.kind, "pow", 2, 2);
        case OrvexMath::kTokenMin:
            return function(token.kind, "min", 2, 99);
        case OrvexMath::kTokenMax:
            return function(token.kind, "max", 2, 99);
        case OrvexMath::kTokenDerivative:
            return function(token.kind, "derivative", 1, 2);
        case OrvexMath::kTokenIntegrate:
            return function(token.kind, "integrate", 1, 2);
        case OrvexMath::kTokenIntegrateLap:
            return function(token.kind, "integrate_lap", 1, 2);
        case OrvexMath::kTokenFilterAvg:
            return function(token.kind, "filter_avg", 1, 2);
        default:
            if ((token.kind >= 10 && token.kind <= 16) || (token.kind >= 19 && token.kind <= 23))
                return function(token.kind, OrvexMath::functionName(token.kind), 1, 1);
            return false;
        }
    }

    bool function(int32_t kind, const char* name, int32_t minimum, int32_t maximum)
    {
        accept(kind);
        int32_t count = 0;
        if (maximum == 0) {
            if (accept(OrvexMath::kTokenOpen))
                expect(OrvexMath::kTokenClose);
        } else if (kind >= OrvexMath::kTokenDerivative && kind <= OrvexMath::kTokenFilterAvg) {
            // The emulated functions take their arguments with or without brackets and, after a constant first
            // argument, a second one without a comma.
            const bool bracket = accept(OrvexMath::kTokenOpen);
            if (term()) {
                count = 1;
                if (OrvexMath::AstStack::isConstant(m_builder.latest())) {
                    minimum = 2;
                    if (term())
                        count = 2;
                } else {
                    maximum = 1;
                }
            }
            if (bracket) {
                if (count < maximum)
                    argumentList(count, maximum);
                else
                    expect(OrvexMath::kTokenClose);
            }
        } else if (maximum == 1) {
            if (accept(OrvexMath::kTokenOpen)) {
                argumentList(count, maximum);
            } else {
                if (!term())
                    raiseTokenSyntax(quor::String(name) + quor::String(" function: Expected term"));
                count = 1;
            }
        } else {
            expect(OrvexMath::kTokenOpen);
            argumentList(count, maximum);
        }
        if (count < minimum)
            raiseTokenSyntax(quor::String(name) + quor::String(" function: Expected at least ") +
                             quor::String(std::to_string(minimum)) + quor::String(" arguments"));
        m_builder.reduce(OrvexNode(code(MathOp::FunctionCall), 0, quor::String(name)), count);
        return true;
    }

    // After "(": arguments separated by commas up to ")" or the maximum.
    void argumentList(int32_t& count, int32_t maximum)
    {
        while (count < maximum) {
            if (count > 0) {
                if (accept(OrvexMath::kTokenClose))
                    return;
                expect(OrvexMath::kTokenComma);
            }
            if (!expression()) {
                expect(OrvexMath::kTokenClose);
                return;
            }
            ++count;
        }
        expect(OrvexMath::kTokenClose);
    }

    const std::vector<OrvexMath::Token>& m_tokens;
    OrvexMath::AstStack& m_builder;
    size_t m_cursor = 0;
    int m_depth = 0;
    static constexpr int kMaxDepth = 1000;
};

bool isArithmeticOrvexNode(int32_t kind)
{
    return kind >= code(MathOp::Add) && kind <= code(MathOp::Divide);
}

bool isWrittenOrvexOperator(int32_t kind)
{
    return isArithmeticOrvexNode(kind) || kind == code(MathOp::Power);
}

// Whether an operator node written as an operand of a parent of parentKind needs brackets of its own.
bool needsOrvexBrackets(const OrvexNode& node, int32_t parentKind, bool rightOperand)
{
    if (parentKind == 0 || parentKind == code(MathOp::FunctionCall) || !isWrittenOrvexOperator(node.kind))
        return false;
    if (OrvexMath::GetPrecedenceOf(node.kind) != OrvexMath::GetPrecedenceOf(parentKind))
        return true;
    // a - (b - c), a / (b * c): a right operand of the same class keeps its grouping.
    return rightOperand && isArithmeticOrvexNode(parentKind);
}

// Writes a tree with an explicit list of steps instead of recursion, so that a long chain of operators from a
// stored program cannot exhaust the call stack.
class OrvexNodeWriter {
public:
    OrvexNodeWriter(quor::String& output, const std::vector<quor::String>* names) : m_output(output), m_names(names) {}

    void run(const OrvexNode& root, bool callOnly)
    {
        std::vector<Step> steps;
        if (callOnly)
            expandCall(root, steps);
        else
            expand(root, steps);
        pushReversed(steps);
        while (!m_pending.empty()) {
            const Step step = m_pending.back();
            m_pending.pop_back();
            if (step.node) {
                steps.clear();
                expand(*step.node, steps);
                pushReversed(steps);
            } else {
                m_output += step.text;
            }
        }
    }

private:
    struct Step {
        const OrvexNode* node = nullptr; // a node to expand, or else
        const wchar_t* text = L"";       // text to append
    };

    void pushReversed(const std::vector<Step>& steps)
    {
        m_pending.insert(m_pending.end(), steps.rbegin(), steps.rend());
    }

    static void operand(const OrvexNode& parent, size_t index, std::vector<Step>& steps)
    {
        const OrvexNode& child = *parent.children[index];
        const bool brackets = needsOrvexBrackets(child, parent.kind, index == 1);
        if (brackets)
            steps.push_back(Step{nullptr, L"("});
        steps.push_back(Step{&child, L""});
        if (brackets)
            steps.push_back(Step{nullptr, L")"});
    }

    void expand(const OrvexNode& node, std::vector<Step>& steps)
    {
        switch (static_cast<MathOp>(node.kind)) {
        case MathOp::Negate:
            OrvexMath::requireChildren(node, 1);
            steps.push_back(Step{nullptr, L"-"});
            operand(node, 0, steps);
            return;
        case MathOp::Add:
        case MathOp::Subtract:
        case MathOp::Multiply:
        case MathOp::Divide: {
            OrvexMath::requireChildren(node, 2);
            static const wchar_t* const kSymbols[] = {L" + ", L" - ", L" * ", L" / "};
            operand(node, 0, steps);
            steps.push_back(Step{nullptr, kSymbols[node.kind - code(MathOp::Add)]});
            operand(node, 1, steps);
            return;
        }
        case MathOp::Power: {
            OrvexMath::requireChildren(node, 2);
            operand(node, 0, steps);
            steps.push_back(Step{nullptr, L" ** "});
            // The exponent is always bracketed: by the precedence rule, or else here (a ** (2)).
            const OrvexNode& exponent = *node.children[1];
            if (needsOrvexBrackets(exponent, node.kind, true)) {
                operand(node, 1, steps);
            } else {
                steps.push_back(Step{nullptr, L"("});
                steps.push_back(Step{&exponent, L""});
                steps.push_back(Step{nullptr, L")"});
            }
            return;
        }
        // Integers are written exactly: through a double, a 64-bit mask or counter above 2^53 would change.
        case MathOp::Integer:
            m_output += quor::String(std::to_string(static_cast<int64_t>(node.value)));
            return;
        case MathOp::UnsignedInteger:
            m_output += quor::String(std::to_string(node.value));
            return;
        case MathOp::Real:
            m_output += shortestNumberText(kernel::realFromBits(node.value));
            return;
        case MathOp::Channel:
        case MathOp::InputVariable:
            OrvexMath::writeChannelReference(static_cast<uint32_t>(node.value & 0xFF), m_output, m_names);
            return;
        case MathOp::FunctionCall:
            expandCall(node, steps);
            return;
        case MathOp::Return:
            return;
        default:
            throw MathVMException(quor::String("Instruction not supported"));
        }
    }

    void expandCall(const OrvexNode& node, std::vector<Step>& steps)
    {
        if (node.name == L"pi") {
            m_output += L"PI";
            return;
        }
        const std::string name = node.name.ToStdString(wxConvUTF8);
        if (!OrvexMath::findFunctionKind(name))
            return;
        const bool reversed =
            name == "derivative" || name == "integrate" || name == "integrate_lap" || name == "filter_avg";
        m_output += node.name;
        m_output += L'(';
        const size_t count = node.children.size();
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                steps.push_back(Step{nullptr, L", "});
            steps.push_back(Step{node.children[reversed ? count - 1 - i : i], L""});
        }
        steps.push_back(Step{nullptr, L")"});
    }

    quor::String& m_output;
    const std::vector<quor::String>* m_names;
    std::vector<Step> m_pending;
};

} // namespace

int32_t OrvexMath::operandCount(int32_t code)
{
    if (code >= 3 && code <= 5)
        return 1;
    if (code >= 6 && code <= 24)
        return 2;
    if ((code >= 25 && code <= 29) || code == 31 || code == 32)
        return 0;
    if (code == 30)
        return 1;
    if (code >= 34 && code <= 37)
        return 1;
    if (code >= 38 && code <= 48)
        return 2;
    if (code >= 49 && code <= 51)
        return 1;
    if (code == 52)
        return 0;
    return -1; // 0, 1, 2, 33 and 53 and above
}

uint8_t OrvexMath::GetPrecedenceOf(int32_t code)
{
    static constexpr uint8_t kClasses[53] = {
        0,                                              // 0
        0xFF, 0xFF,                                     // 1, 2: not handled
        2,    2,    2,                                  // 3-5
        4,    4,                                        // 6, 7
        3,    3,                                        // 8, 9
        5,    5,                                        // 10, 11
        3,    3,                                        // 12, 13
        8,    10,   9,                                  // 14, 15, 16
        11,   12,                                       // 17, 18
        7,    7,                                        // 19, 20
        6,    6,    6,  6,                              // 21-24
        0,    0,    0,  0,  0,                          // 25-29
        1,                                              // 30
        0,    0,                                        // 31, 32
        1,                                              // 33
        3,    4,    4,  3,                              // 34-37
        14,   14,   14, 14, 14, 14, 14, 14, 14, 14, 14, // 38-48
        1,    1,    1,  1,                              // 49-52
    };
    if (code < 0 || code >= 53 || kClasses[code] == 0xFF)
        throw MathVMException(quor::translate(quor::String("GetPrecedenceOf: operator not handled")));
    return kClasses[code];
}

const std::map<std::string, int32_t, std::less<>>& OrvexMath::functionNames()
{
    static const std::map<std::string, int32_t, std::less<>> kNames = {
        {"PI", 17},   {"acos", 10},       {"asin", 11},      {"atan", 12},          {"cos", 13},
        {"exp", 14},  {"ln", 15},         {"log10", 16},     {"sin", 19},           {"sqr", 20},
        {"sqrt", 21}, {"tan", 22},        {"abs", 23},       {"pow", 18},           {"min", 25},
        {"max", 26},  {"derivative", 40}, {"integrate", 41}, {"integrate_lap", 42}, {"filter_avg", 43},
    };
    return kNames;
}

std::optional<int32_t> OrvexMath::findFunctionKind(std::string_view name)
{
    const auto& names = functionNames();
    const auto found = names.find(name);
    if (found == names.end())
        return std::nullopt;
    return found->second;
}

const char* OrvexMath::functionName(int32_t kind)
{
    for (const auto& [name, nameKind] : functionNames())
        if (nameKind == kind)
            return name.c_str();
    return nullptr;
}

bool OrvexMath::parseTokenMaths(const std::vector<Token>& tokens, AstStack& builder)
{
    builder.reset();
    TokenMathsParser parser(tokens, builder);
    return parser.expression();
}

void OrvexMath::requireChildren(const AstNode& node, size_t count)
{
    if (node.children.size() < count)
        throw MathVMException(quor::String("Not enough terms in AST for operation"));
}

void OrvexMath::writeChannelReference(uint32_t ordinal, quor::String& output,
                                      const std::vector<quor::String>* channelNames)
{
    if (channelNames && ordinal < channelNames->size()) {
        output += L'\'';
        output += (*channelNames)[ordinal];
        output += L'\'';
        return;
    }
    output += L'$';
    output += quor::String(std::to_string(uint64_t(ordinal) + 1));
}

void OrvexMath::writeFunctionCall(const AstNode& node, quor::String& output,
                                  const std::vector<quor::String>* channelNames)
{
    OrvexNodeWriter(output, channelNames).run(node, true);
}

void OrvexMath::writeMathsNode(const AstNode& node, int32_t /*parentKind*/, quor::String& output,
                               const std::vector<quor::String>* channelNames)
{
    // A node's own brackets are chosen where its parent writes it, so the parent kind adds nothing here.
    OrvexNodeWriter(output, channelNames).run(node, false);
}

OrvexMath::Conversion OrvexMath::convert(const std::vector<Token>& tokens,
                                         const std::vector<quor::String>& channelNames)
{
    AstStack builder;
    parseTokenMaths(tokens, builder);
    Conversion result;
    if (!builder.errors().empty()) {
        const AstStack::Error& error = builder.errors().front();
        result.ok = false;
        result.position = error.position;
        result.length = error.length;
        result.message = error.message;
    }
    for (const AstNode* root : builder.roots())
        writeMathsNode(*root, 0, result.text, &channelNames);
    return result;
}

bool OrvexMath::read(OX5_Item* item)
{
    tokens.clear();
    flag = false;
    hasRange = false;
    minimum = 0.0;
    maximum = 0.0;
    if (!item || OX5_isItemDetached(item))
        return false;

    auto readValue = [](OX5_Item* from, uint16_t vid, void* buffer, uint64_t size) {
        return OX5_getValueSize(from, vid) == size && OX5_getValue(from, vid, buffer, size) == size;
    };
    uint8_t flagByte = 0;
    if (readValue(item, 1082, &flagByte, 1))
        flag = flagByte != 0;
    double low = 0.0;
    double high = 0.0;
    if ((readValue(item, 1005, &low, 8) && readValue(item, 1006, &high, 8)) ||
        (readValue(item, 1087, &low, 8) && readValue(item, 1088, &high, 8))) {
        hasRange = true;
        minimum = low;
        maximum = high;
    }

    const int32_t count = OX5_getItemCount(item, 110);
    int32_t channels = 0;
    for (int32_t i = 0; i < count; ++i) {
        OX5_Item* element = OX5_getItem(item, 110, i);
        if (!element || OX5_isItemDetached(element))
            continue;
        int16_t elementCode = 0;
        uint64_t number = 0;
        const bool hasCode = readValue(element, 1055, &elementCode, 2);
        const bool hasNumber = readValue(element, 1056, &number, 8);
        Token token;
        if (hasCode && elementCode < 1) {
            // Channel references are numbered by their order among the program's references.
            token.kind = -channels;
            ++channels;
        } else if (hasCode && elementCode != kTokenNumber) {
            token.kind = elementCode;
        } else if (hasNumber) {
            token.kind = kTokenNumber;
            token.value = number;
        } else {
            continue;
        }
        tokens.push_back(token);
    }
    return !tokens.empty();
}

OrvexMath::Conversion OrvexMath::toText(const std::vector<quor::String>& channelNames) const
{
    return convert(tokens, channelNames);
}

} // namespace zel
