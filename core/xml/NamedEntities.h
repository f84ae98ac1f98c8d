#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/text/String.h"

namespace quor {

// The named character entities of HTML 4 plus "dollar" and "apos", with "nbsp" read as a plain space. Built once,
// on first use. The XML tree reader accepts them (files written before the writer wrote standard XML use them);
// the writer never writes them. Code that builds HTML fragments by hand uses them too.
class NamedEntityTable {
public:
    static const NamedEntityTable& instance();
    NamedEntityTable(const NamedEntityTable&) = delete;
    NamedEntityTable& operator=(const NamedEntityTable&) = delete;

    // The character of a name (without "&" and ";"), or 0 when the name is unknown.
    wchar_t character(std::wstring_view name) const;
    // "&" + name + ";" for a character, or null when it has no name.
    const wchar_t* reference(wchar_t character) const;
    size_t size() const;

private:
    NamedEntityTable();
    ~NamedEntityTable();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

const NamedEntityTable& namedEntityTable();

// Replaces "&name;" (from the table), "&#x" hex ";" and "&#" decimal ";" by their characters; a reference that is
// not recognised (unknown name, no digits, no ";", a value that is no character) is copied as written.
String decodeEntities(const String& text);
// The same on a range of units, appended to out.
void decodeEntities(const wchar_t* text, size_t count, String& out);

// Copies text into out, escaping every "&", "<", ">", double quote, apostrophe, control character other than TAB,
// LF and CR, and character above 127 that is not in keep: as its named entity, or else as "&#x" + upper-case hex
// + ";". The result is for HTML: XML defines none of the names but the five of markup (XmlWriteOptions::escape
// gives XML).
void escapeEntities(const wchar_t* text, size_t count, const wchar_t* keep, String& out);
String escapeEntities(const String& text, const String& keep);

} // namespace quor
