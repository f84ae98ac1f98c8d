#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quor {

// A character-driven JSON reader (push parser): its user feeds one 8-bit character at a time and receives the
// structure through a callback (begin and end of objects and arrays, keys, strings, numbers, true, false, null).
// Strings may use the escapes of JSON and "\x" with four hexadecimal digits; escaped UTF-16 surrogate pairs are
// joined. At most 64 objects and arrays may be open at once. A zero character ends the input.
class JsonCharReader {
public:
    enum Event {
        BeginObject = 1,
        EndObject,
        BeginArray,
        EndArray,
        Key,    // text() holds the key
        String, // text() holds the decoded string
        Number, // token() holds the number as written
        True,
        False,
        Null,
    };
    // Answers of feed besides 0; a callback may answer its own non-zero codes, which feed passes on.
    enum Error {
        SyntaxError = 1, // a character that does not fit, or the input ended too early
        TooDeep = 2,     // more than kMaxDepth open objects and arrays
        BadEscape = 3,   // an unknown escape or too few hexadecimal digits
    };
    // How the bytes of a string (outside escapes) become characters.
    enum class StringBytes {
        Utf8,       // UTF-8; a string that is no valid UTF-8 is read as Windows-1252
        Windows1252 // one byte, one character
    };
    // Called for every event with the reader (whose text, token and position describe it); 0 goes on, anything
    // else stops reading and is what feed answers from then on.
    using Callback = int (*)(void* context, int event, JsonCharReader& reader);

    static constexpr int kMaxDepth = 64;

    JsonCharReader(Callback callback, void* context, StringBytes stringBytes = StringBytes::Utf8);

    // Consumes one character; 0 when it was accepted, else the error code (which every later call repeats). The
    // zero character ends the input: it is accepted only after one complete value.
    int feed(char c);

    // Objects and arrays open now.
    int depth() const { return m_depth; }
    const std::wstring& text() const { return m_text; }
    const std::string& token() const { return m_token; }

    // Where the character about to be fed stands; set by the user, for callbacks that report positions.
    size_t index = 0;
    int line = 1;
    int column = 0;

private:
    enum class State {
        Value,       // a value must come (top level, after ":" or ",")
        ValueOrEnd,  // after "[": a value or "]"
        KeyOrEnd,    // after "{": a key or "}"
        KeyExpected, // after "," in an object
        Colon,       // after a key
        AfterValue,  // "," or the closing bracket of the open container
        InString,
        Escape,
        HexDigits,
        InNumber,
        InWord,
        Done, // the top-level value is complete
        Failed,
    };

    int step(unsigned char c);
    int fail(int code);
    int emit(int event);
    int beginContainer(bool object);
    int endContainer(bool object);
    int afterValue();
    int finishToken();
    void flushBytes();
    void appendUnit(uint32_t unit);
    bool inObject() const { return m_depth > 0 && ((m_objects >> (m_depth - 1)) & 1) != 0; }

    Callback m_callback;
    void* m_context;
    StringBytes m_stringBytes;
    State m_state = State::Value;
    int m_error = 0;
    int m_depth = 0;
    // One bit per open container, innermost highest: 1 for an object, 0 for an array.
    uint64_t m_objects = 0;
    bool m_stringIsKey = false;
    std::string m_bytes;
    std::wstring m_text;
    std::string m_token;
    uint32_t m_hexValue = 0;
    int m_hexCount = 0;
    uint32_t m_pendingHigh = 0;
};

} // namespace quor
