#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace quor {

class CriticalSection;
class String;
template <int N> class StringArg;

namespace detail {

// Types that may stand on either side of a String concatenation.
template <class T>
concept StringConcatPart = std::is_base_of_v<wxString, T> || std::is_same_v<T, const char*> ||
    std::is_same_v<T, char*> || std::is_same_v<T, const wchar_t*> || std::is_same_v<T, wchar_t*> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring> || std::is_same_v<T, char> ||
    std::is_same_v<T, wchar_t> || std::is_same_v<T, wxUniChar>;

template <class A, class B>
concept StringConcat =
    (std::is_base_of_v<String, std::decay_t<A>> ||
     std::is_base_of_v<String, std::decay_t<B>>)&&StringConcatPart<std::decay_t<A>>&& StringConcatPart<std::decay_t<B>>;

} // namespace detail

// The text type of the whole system: a wxString (wide characters, passed to the toolkit without a copy) with the
// system's own conversions, helpers and message-argument chain. It adds no data member to wxString.
// Lengths and positions count wchar_t units (one unit per code point on Linux).
class String : public wxString {
public:
    String() = default;
    String(const String&) = default;
    String(String&& other) noexcept { wxString::swap(other); }
    String(const wxString& text) : wxString(text) {}
    String(const wxCStrData& text) : wxString(text) {}
    // Narrow text in the ANSI code page (Windows-1252); null gives the empty text.
    String(const char* text);
    String(const char* text, size_t count);
    String(const std::string& text);
    // Wide text up to its NUL; null gives the empty text.
    String(const wchar_t* text);
    // Exactly count units (NULs included).
    String(const wchar_t* text, size_t count);
    String(const wchar_t* first, const wchar_t* last);
    String(const std::wstring& text) : wxString(text) {}
    String(size_t count, wchar_t unit) : wxString(count, unit) {}
    ~String() = default;

    String& operator=(const String&) = default;
    String& operator=(String&& other) noexcept
    {
        wxString::swap(other);
        return *this;
    }
    String& operator=(const wxString& text)
    {
        wxString::operator=(text);
        return *this;
    }
    String& operator=(wchar_t unit)
    {
        wxString::operator=(unit);
        return *this;
    }
    String& operator=(const char* text);
    String& operator=(const std::string& text);
    String& operator=(const wchar_t* text);
    String& operator=(const std::wstring& text)
    {
        wxString::operator=(text);
        return *this;
    }

    using wxString::operator+=;
    // Appends the wide text (null = empty).
    String& operator+=(const wchar_t* text);
    // Appends narrow text converted from the ANSI code page.
    String& operator+=(const char* text);
    String& operator+=(const wxString& text)
    {
        wxString::operator+=(text);
        return *this;
    }

    // Cuts or fills the text to |width| units in place: a negative width keeps the text at the left, a positive
    // one right-aligns it; a longer text is cut to its first |width| units.
    String& pad(int width, wchar_t fill = L' ');
    // A copy of text cut or filled as pad() does.
    static String fixedWidth(const String& text, int width, wchar_t fill = L' ');

    // A copy without leading white space and without trailing white space or NULs.
    String trimmed() const;
    // Replaces every non-overlapping occurrence of from by to; replaced text is never searched again.
    String& replaceAll(const String& from, const String& to);
    bool startsWith(const String& prefix) const;
    bool endsWith(const String& suffix) const;
    // Units [position, position + count) clipped at the end; throws std::out_of_range "invalid string position"
    // when position is beyond the length.
    String substring(size_t position, size_t count = npos) const;
    // As substring, but a position at or beyond the length gives the empty text.
    String mid(size_t position, size_t count = npos) const;
    String& prepend(const String& text);
    // The units up to the first NUL.
    std::wstring toStdWString() const;

    using wxString::append;
    // Appends count copies of a code point (values above U+10FFFF are appended as their low 16 bits).
    String& append(size_t count, uint32_t codePoint);

    // Decodes bytes in a code page (0 ANSI, 1 OEM, 437, 1252, 1200 UTF-16LE, 28591 ISO 8859-1, 65001 UTF-8).
    static String fromMultiByte(unsigned codePage, const std::string& bytes);
    static String fromMultiByte(unsigned codePage, const char* text);
    static String fromMultiByte(unsigned codePage, const char* bytes, size_t count);
    static String fromUtf8(const std::vector<char>& bytes);

    // The text read as a number by the readers of core/text/NumberText.h (defined there): base -1 detects the base
    // from the text's prefix; without ok a text that does not convert throws BadStringConversion.
    int32_t toInt(bool* ok = nullptr, int base = -1) const;
    uint32_t toUInt(bool* ok = nullptr, int base = -1) const;
    int64_t toInt64(bool* ok = nullptr, int base = -1) const;
    uint64_t toUInt64(bool* ok = nullptr, int base = -1) const;
    float toFloat(bool* ok = nullptr) const;

    // Starts a message-argument chain on this pattern (see StringArg).
    template <class... Args> StringArg<1> arg(Args&&... args) const;
    // The value as 8 upper-case hexadecimal digits with leading zeros (checksums and codes).
    StringArg<1> argHex(uint32_t value) const;
};

static_assert(sizeof(String) == sizeof(wxString), "quor::String adds no data to wxString");

template <class A, class B>
requires detail::StringConcat<A, B> String operator+(const A& left, const B& right);

// ---- numbers to text ----

// Integer text in base 10 (minus sign for negative values), 16 (upper case, two's complement of the value's width
// for negative values), 2 (likewise), 8, or any other base: "???" followed by the decimal digits.
String numberToString(unsigned short value, int base);
String numberToString(int value, int base);
String numberToString(unsigned int value, int base);
String numberToString(long value, int base);
String numberToString(unsigned long value, int base);
String numberToString(long long value, int base);
String numberToString(unsigned long long value, int base);

String toString(int value);
// format 'f' fixed, 'e'/'E' scientific, 'G' general upper case, anything else general; precision >= 0 is the
// stream precision (at most 128), a negative precision gives the shortest text (10 digits, trailing zeros removed).
String toString(double value, char format = 'g', int precision = -1);

// ---- translation ----

// The process-wide place where a translation function can be installed; with none, translation is a copy.
class TranslationHook {
public:
    using Function = void (*)(void* context, String& output, const String& input);

    static TranslationHook& instance();

    // Sets context and function together under the lock (both null empties the hook).
    void install(void* context, Function function);
    bool empty() const;
    CriticalSection& lock() const { return *m_lock; }
    // Translates input into output under the lock; the lock is left also when the function throws.
    void translate(String& output, const String& input);

    TranslationHook(const TranslationHook&) = delete;
    TranslationHook& operator=(const TranslationHook&) = delete;
    ~TranslationHook();

private:
    TranslationHook();

    std::unique_ptr<CriticalSection> m_lock;
    void* m_context = nullptr;
    Function m_function = nullptr;
};

// The text passed through the translation hook. Every user-visible pattern goes through it.
String translate(String text);

// ---- message-argument chain ----

namespace detail {

// Renders each argument of a chain to text; the overloads are the argument forms of arg().
String argText(const wxString& text);
String argText(const wxString& text, int fieldWidth, wchar_t fill = L' ');
String argText(const wchar_t* text);
String argText(const char* ansiText, wchar_t fill = L' ');
String argText(const std::string& utf8Text);
String argText(unsigned short value, int fieldWidth = 0, int base = 10, wchar_t fill = L' ');
String argText(int value, int fieldWidth = 0, int base = 10, wchar_t fill = L' ');
String argText(unsigned int value, int fieldWidth = 0, int base = 10, wchar_t fill = L' ');
String argText(long value, int fieldWidth = 0, int base = 10, wchar_t fill = L' ');
String argText(unsigned long value, int fieldWidth = 0, int base = 10, wchar_t fill = L' ');
String argText(long long value, int fieldWidth = 0, int base = 10, wchar_t fill = L' ');
String argText(unsigned long long value, int fieldWidth = 0, int base = 10, wchar_t fill = L' ');
String argText(double value, char format = 'g', int precision = -1, wchar_t fill = L' ');
String argText(const void* address);

// Fills the placeholders of pattern with count argument texts (relative numbering, %% escapes).
String substitute(const wxString& pattern, const String* const* arguments, size_t count);

// The part of a chain node that does not depend on its depth.
class StringArgBase {
public:
    const String& text() const { return m_text; }

protected:
    StringArgBase(const String* pattern, const StringArgBase* previous, String&& text)
        : m_pattern(pattern), m_previous(previous), m_text(std::move(text))
    {
    }
    StringArgBase(const StringArgBase&) = default;
    ~StringArgBase() = default;

    // Walks back depth nodes to the pattern and substitutes their texts in order.
    String render(int depth) const;

    const String* m_pattern;
    const StringArgBase* m_previous;
    String m_text;
};

} // namespace detail

// One node of a message-argument chain of depth N: translate(L"Failed to set value: %1\\%2").arg(key).arg(name).str()
// The pattern and every node must live until str() returns (build and render in one expression).
// arg() forms: (text), (text, fieldWidth, fill), (ANSI C string, fill), (UTF-8 std::string),
// (integer, fieldWidth = 0, base = 10, fill = ' '), (double, format = 'g', precision = -1, fill), (pointer address).
template <int N> class StringArg : public detail::StringArgBase {
public:
    static constexpr int depth = N;

    template <class... Args> StringArg<N + 1> arg(Args&&... args) const
    {
        return StringArg<N + 1>(m_pattern, this, detail::argText(std::forward<Args>(args)...));
    }
    StringArg<N + 1> argHex(uint32_t value) const
    {
        return StringArg<N + 1>(m_pattern, this, detail::argText(value, 8, 16, L'0'));
    }

    // The pattern with the chain's N arguments substituted.
    String str() const { return render(N); }

private:
    friend class String;
    template <int> friend class StringArg;

    StringArg(const String* pattern, const StringArgBase* previous, String&& text)
        : StringArgBase(pattern, previous, std::move(text))
    {
    }
};

template <class... Args> StringArg<1> String::arg(Args&&... args) const
{
    return StringArg<1>(this, nullptr, detail::argText(std::forward<Args>(args)...));
}

inline StringArg<1> String::argHex(uint32_t value) const
{
    return StringArg<1>(this, nullptr, detail::argText(value, 8, 16, L'0'));
}

// ---- concatenation ----

namespace detail {

void appendAnsi(String& target, const char* text);

template <class T> void appendConcatPart(String& target, const T& part)
{
    using D = std::decay_t<T>;
    if constexpr (std::is_base_of_v<wxString, D> || std::is_same_v<D, std::wstring>) {
        target.wxString::append(part);
    } else if constexpr (std::is_same_v<D, const wchar_t*> || std::is_same_v<D, wchar_t*>) {
        const wchar_t* text = part;
        if (text)
            target.wxString::append(text);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        appendAnsi(target, part);
    } else if constexpr (std::is_same_v<D, std::string>) {
        appendAnsi(target, part.c_str());
    } else if constexpr (std::is_same_v<D, char>) {
        const char text[2] = {part, 0};
        appendAnsi(target, text);
    } else if constexpr (std::is_same_v<D, wchar_t>) {
        target.wxString::append(1, wxUniChar(part));
    } else {
        target.wxString::append(1, part);
    }
}

} // namespace detail

// Concatenation producing a String; narrow parts are read in the ANSI code page, null wide parts are empty.
template <class A, class B>
requires detail::StringConcat<A, B> String operator+(const A& left, const B& right)
{
    String result;
    detail::appendConcatPart(result, left);
    detail::appendConcatPart(result, right);
    return result;
}

// XXH64 (seed 0) of the text's UTF-16LE bytes, so the value matches the Windows build.
uint64_t hashValue(const wxString& text);

} // namespace quor

template <> struct std::hash<quor::String> {
    size_t operator()(const quor::String& text) const noexcept { return static_cast<size_t>(quor::hashValue(text)); }
};
