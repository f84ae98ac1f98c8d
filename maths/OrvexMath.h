// The stored maths program of logger-side maths (a maths sensor or a channel of an older setup): a token sequence
// with its channel list, the syntax tree it is read into, the operator tables of that tree, and the writer that turns
// a tree back into maths script text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/String.h"

struct OX5_Item;

namespace zel {

class OrvexMath {
public:
    // One element of a stored program: a kind (channel reference when 0 or less, operators, brackets, functions,
    // 255 number) and an 8-byte value (the double of a number).
    struct Token {
        int32_t kind = 0;
        uint64_t value = 0;
    };

    // Token kinds of the stored form.
    enum TokenKind : int32_t {
        kTokenPlus = 1,
        kTokenMinus = 2,
        kTokenTimes = 3,
        kTokenDivide = 4,
        kTokenOpen = 5,
        kTokenClose = 6,
        kTokenComma = 7,
        kTokenPi = 17,
        kTokenPow = 18,
        kTokenFiller = 24,
        kTokenMin = 25,
        kTokenMax = 26,
        kTokenDerivative = 40,
        kTokenIntegrate = 41,
        kTokenIntegrateLap = 42,
        kTokenFilterAvg = 43,
        kTokenNumber = 255,
    };

    struct AstNode;
    class AstStack;
    class AstBuilder;

    // The outcome of a conversion to script text: ok, or the builder's first recorded error.
    struct Conversion {
        bool ok = true;
        int32_t position = -1;
        int32_t length = 0;
        quor::String message;
        quor::String text;
    };

    // ---- the stored program ----

    std::vector<Token> tokens;
    // Value 1082 of the sensor item.
    bool flag = false;
    // Range from values 1005/1006, else 1087/1088; hasRange tells whether either pair was present.
    bool hasRange = false;
    double minimum = 0.0;
    double maximum = 0.0;

    // Reads the program of a sensor item from its tid-110 children (value 1055 the 16-bit code, codes below 1 are
    // channel references numbered by their running index; value 1056 an 8-byte number); answers whether any element
    // exists. A null or detached item reads as empty.
    bool read(OX5_Item* item);

    // The script text of the program with the given channel names. Syntax errors raise MathVMException.
    Conversion toText(const std::vector<quor::String>& channelNames) const;

    // ---- operator tables of the syntax tree ----

    // Operands a node of the code takes from the builder's stack: -1 for codes that are not operators.
    static int32_t operandCount(int32_t code);
    // The precedence class of a code, used when a tree is written back as text; raises MathVMException
    // "GetPrecedenceOf: operator not handled" (translated) for 1, 2 and codes of 53 and above.
    static uint8_t GetPrecedenceOf(int32_t code);

    // ---- function name table ----

    // The functions the stored form knows, from name to token kind, in name order.
    static const std::map<std::string, int32_t, std::less<>>& functionNames();
    static std::optional<int32_t> findFunctionKind(std::string_view name);
    // The first name, in name order, of a kind; null when no name has it.
    static const char* functionName(int32_t kind);

    // ---- token form ----

    // Reads one expression of the tokens into the builder, which is reset first; answers whether an expression was
    // read (tokens after it are not examined). Syntax errors raise MathVMException "Syntax Error: ...".
    static bool parseTokenMaths(const std::vector<Token>& tokens, AstStack& builder);

    // Appends the text of a node (parentKind 0 for a root). Raises "Not enough terms in AST for operation" and
    // "Instruction not supported".
    static void writeMathsNode(const AstNode& node, int32_t parentKind, quor::String& output,
                               const std::vector<quor::String>* channelNames);
    // "'" + name + "'" when the ordinal names a channel of the list, else "$" and ordinal + 1.
    static void writeChannelReference(uint32_t ordinal, quor::String& output,
                                      const std::vector<quor::String>* channelNames);
    // name(arguments) for names of the function name table ("pi" as "PI"); the arguments of derivative, integrate,
    // integrate_lap and filter_avg in reverse order. Other names write nothing.
    static void writeFunctionCall(const AstNode& node, quor::String& output,
                                  const std::vector<quor::String>* channelNames);
    // Raises "Not enough terms in AST for operation" when the node has fewer than count children.
    static void requireChildren(const AstNode& node, size_t count);

    // Parses the tokens into a fresh stack builder and writes every root node, in order, into one text.
    static Conversion convert(const std::vector<Token>& tokens, const std::vector<quor::String>& channelNames);
};

} // namespace zel
