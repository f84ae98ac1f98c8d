#include "core/parsers/JsonCharReader.h"

#include "core/archive/BomDecoder.h"
#include "core/text/CodePage.h"
#include "core/text/HexText.h"
#include "core/text/String.h"

namespace quor {

namespace {

bool isWhite(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

JsonCharReader::JsonCharReader(Callback callback, void* context, StringBytes stringBytes)
    : m_callback(callback), m_context(context), m_stringBytes(stringBytes)
{
}

int JsonCharReader::feed(char c)
{
    if (m_state == State::Failed)
        return m_error;
    const int result = step(static_cast<unsigned char>(c));
    return result ? fail(result) : 0;
}

int JsonCharReader::fail(int code)
{
    m_state = State::Failed;
    m_error = code;
    return code;
}

int JsonCharReader::emit(int event)
{
    return m_callback ? m_callback(m_context, event, *this) : 0;
}

int JsonCharReader::beginContainer(bool object)
{
    if (m_depth >= kMaxDepth)
        return TooDeep;
    if (object)
        m_objects |= uint64_t(1) << m_depth;
    else
        m_objects &= ~(uint64_t(1) << m_depth);
    ++m_depth;
    m_state = object ? State::KeyOrEnd : State::ValueOrEnd;
    return emit(object ? BeginObject : BeginArray);
}

int JsonCharReader::endContainer(bool object)
{
    --m_depth;
    if (const int result = emit(object ? EndObject : EndArray))
        return result;
    return afterValue();
}

int JsonCharReader::afterValue()
{
    m_state = m_depth == 0 ? State::Done : State::AfterValue;
    return 0;
}

int JsonCharReader::finishToken()
{
    int event = Number;
    if (m_state == State::InWord) {
        if (m_token == "true")
            event = True;
        else if (m_token == "false")
            event = False;
        else if (m_token == "null")
            event = Null;
        else
            return SyntaxError;
    }
    if (const int result = emit(event))
        return result;
    return afterValue();
}

void JsonCharReader::flushBytes()
{
    if (m_bytes.empty())
        return;
    if (m_pendingHigh) {
        m_text.push_back(static_cast<wchar_t>(m_pendingHigh));
        m_pendingHigh = 0;
    }
    if (m_stringBytes == StringBytes::Utf8) {
        // Strict UTF-8, falling back to Windows-1252 for bytes that are not.
        quor::String decoded;
        decodeText(m_bytes.data(), m_bytes.size(), decoded, 65001);
        m_text.append(decoded.wc_str(), decoded.length());
    } else {
        m_text += toWide(m_bytes, CP_1252);
    }
    m_bytes.clear();
}

void JsonCharReader::appendUnit(uint32_t unit)
{
    flushBytes();
    if (m_pendingHigh) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            m_text.push_back(static_cast<wchar_t>(0x10000 + ((m_pendingHigh - 0xD800) << 10) + (unit - 0xDC00)));
            m_pendingHigh = 0;
            return;
        }
        m_text.push_back(static_cast<wchar_t>(m_pendingHigh));
        m_pendingHigh = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        m_pendingHigh = unit;
    else
        m_text.push_back(static_cast<wchar_t>(unit));
}

int JsonCharReader::step(unsigned char c)
{
    switch (m_state) {
    case State::InString:
        if (c == '"') {
            flushBytes();
            if (m_pendingHigh) {
                m_text.push_back(static_cast<wchar_t>(m_pendingHigh));
                m_pendingHigh = 0;
            }
            if (m_stringIsKey) {
                m_state = State::Colon;
                return emit(Key);
            }
            if (const int result = emit(String))
                return result;
            return afterValue();
        }
        if (c == '\\') {
            m_state = State::Escape;
            return 0;
        }
        if (c < 0x20)
            return SyntaxError; // control characters (and the end of the input) inside a string
        m_bytes.push_back(static_cast<char>(c));
        return 0;

    case State::Escape: {
        uint32_t unit = 0;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            unit = c;
            break;
        case 'b':
            unit = 8;
            break;
        case 'f':
            unit = 12;
            break;
        case 'n':
            unit = 10;
            break;
        case 'r':
            unit = 13;
            break;
        case 't':
            unit = 9;
            break;
        case 'u':
        case 'x':
            m_hexValue = 0;
            m_hexCount = 0;
            m_state = State::HexDigits;
            return 0;
        default:
            return BadEscape;
        }
        appendUnit(unit);
        m_state = State::InString;
        return 0;
    }

    case State::HexDigits: {
        const int digit = hexDigit(c);
        if (digit < 0)
            return BadEscape;
        m_hexValue = m_hexValue * 16 + static_cast<uint32_t>(digit);
        if (++m_hexCount == 4) {
            appendUnit(m_hexValue);
            m_state = State::InString;
        }
        return 0;
    }

    case State::InNumber:
        if (isLetter(c) || isDigit(c) || c == '.' || c == '+' || c == '-') {
            m_token.push_back(static_cast<char>(c));
            return 0;
        }
        if (const int result = finishToken())
            return result;
        return step(c);

    case State::InWord:
        if (isLetter(c)) {
            m_token.push_back(static_cast<char>(c));
            return 0;
        }
        if (const int result = finishToken())
            return result;
        return step(c);

    case State::Done:
        return c == 0 || isWhite(c) ? 0 : SyntaxError;

    case State::Failed:
        return m_error;

    default:
        break;
    }

    // The structural states.
    if (isWhite(c))
        return 0;
    switch (m_state) {
    case State::ValueOrEnd:
        if (c == ']')
            return endContainer(false);
        [[fallthrough]];
    case State::Value:
        if (c == '{')
            return beginContainer(true);
        if (c == '[')
            return beginContainer(false);
        if (c == '"') {
            m_stringIsKey = false;
            m_bytes.clear();
            m_text.clear();
            m_pendingHigh = 0;
            m_state = State::InString;
            return 0;
        }
        if (isDigit(c) || c == '-' || c == '+') {
            m_token.assign(1, static_cast<char>(c));
            m_state = State::InNumber;
            return 0;
        }
        if (isLetter(c)) {
            m_token.assign(1, static_cast<char>(c));
            m_state = State::InWord;
            return 0;
        }
        return SyntaxError;
    case State::KeyOrEnd:
        if (c == '}')
            return endContainer(true);
        [[fallthrough]];
    case State::KeyExpected:
        if (c != '"')
            return SyntaxError;
        m_stringIsKey = true;
        m_bytes.clear();
        m_text.clear();
        m_pendingHigh = 0;
        m_state = State::InString;
        return 0;
    case State::Colon:
        if (c != ':')
            return SyntaxError;
        m_state = State::Value;
        return 0;
    case State::AfterValue:
        if (c == ',') {
            m_state = inObject() ? State::KeyExpected : State::Value;
            return 0;
        }
        if (c == '}' && inObject())
            return endContainer(true);
        if (c == ']' && !inObject())
            return endContainer(false);
        return SyntaxError;
    default:
        return SyntaxError;
    }
}

} // namespace quor
