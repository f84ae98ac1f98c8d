#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <wx/window.h>

#include "core/diag/Exception.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/value/Variant.h"

namespace quor {

class ArchiveMemento;

// General archive failure (missing stream, corrupted data, unknown class); every archive exception derives from it.
class ArchiveException : public NonFatalException {
public:
    explicit ArchiveException(const String& message) : NonFatalException(message) {}
};

// A raw read from the input stream failed or hit the end of the stream.
class ArchiveReadFailException : public ArchiveException {
public:
    explicit ArchiveReadFailException(const String& message) : ArchiveException(message) {}
};

// A raw write to the output stream failed.
class ArchiveWriteFailException : public ArchiveException {
public:
    explicit ArchiveWriteFailException(const String& message) : ArchiveException(message) {}
};

// The file behind an archive could not be opened.
class ArchiveInvalidFileException : public ArchiveException {
public:
    explicit ArchiveInvalidFileException(const String& message) : ArchiveException(message) {}
};

// The document of a structured archive could not be parsed.
class ArchiveCorruptedException : public ArchiveException {
public:
    explicit ArchiveCorruptedException(const String& message) : ArchiveException(message) {}
};

// The one serialisation interface: every persistent class has a serialise operation taking an Archive that reads
// when the archive is loading and writes when it is saving. The base class is a complete flat archive over byte
// streams (raw values, length-prefixed strings) and answers the structural operations with neutral defaults;
// structured forms override them.
class Archive {
public:
    // Bits of the mode word.
    enum ModeBits : uint32_t {
        Loading = 1,    // serialise operations read
        Saving = 2,     // serialise operations write
        TextValues = 4, // typed values travel as text through the string operations (else as raw bytes)
        Clipboard = 8,  // set by the clipboard users; nothing tests it
        TypedSlots = 16 // the transfer helpers call the virtual typed operations instead of formatting text
    };

    Archive(std::istream& input, uint32_t mode);
    Archive(std::ostream& output, uint32_t mode);
    Archive(uint32_t mode, uint32_t codePageStrings);
    // Resumes from a saved state: the memento's state and streams (none when the memento's source owned them).
    explicit Archive(const ArchiveMemento& memento);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    virtual ~Archive();

    uint32_t mode() const { return m_mode; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return !m_loading; }
    bool rawValues() const { return m_rawValues; }
    int codePage() const { return m_codePage; }
    void setCodePage(int codePage) { m_codePage = codePage; }
    uint32_t codePageStrings() const { return m_codePageStrings; }
    // The string form written by the flat form: UTF-16 (true) or 8-bit ANSI characters.
    bool wideStrings() const { return m_wideStrings; }
    void setWideStrings(bool wide) { m_wideStrings = wide; }
    const String& fileName() const { return m_fileName; }
    void setFileName(const String& fileName) { m_fileName = fileName; }
    int documentOption() const { return m_documentOption; }
    // Receives the texts of non-fatal problems reported by serialise code through warning().
    Signal<String&>& warningSignal() { return m_warningSignal; }

    // ---- flat part ----
    virtual void readBytes(char* data, int count);
    virtual void writeBytes(const char* data, int count);
    virtual void readString(String& value);
    virtual void writeString(const String& value);
    virtual void readWString(std::wstring& value);
    virtual void writeWString(const std::wstring& value);
    virtual void readUtf8(std::string& value);
    virtual void writeUtf8(const std::string& value);
    virtual void writeComment(const String& text);

    virtual void writeBool(bool value);
    virtual void writeChar(char value);
    virtual void writeSignedChar(signed char value);
    virtual void writeUnsignedChar(unsigned char value);
    virtual void writeShort(short value);
    virtual void writeUnsignedShort(unsigned short value);
    virtual void writeInt(int value);
    virtual void writeUnsignedInt(unsigned int value);
    virtual void writeInt64(int64_t value);
    virtual void writeUnsignedInt64(uint64_t value);
    virtual void writeLong(long value);
    virtual void writeUnsignedLong(unsigned long value);
    virtual void writeFloat(float value);
    virtual void writeDouble(double value);
    virtual void writeLongDouble(long double value);

    virtual void readBool(bool& value);
    virtual void readChar(char& value);
    virtual void readSignedChar(signed char& value);
    virtual void readUnsignedChar(unsigned char& value);
    virtual void readShort(short& value);
    virtual void readUnsignedShort(unsigned short& value);
    virtual void readInt(int& value);
    virtual void readUnsignedInt(unsigned int& value);
    virtual void readInt64(int64_t& value);
    virtual void readUnsignedInt64(uint64_t& value);
    virtual void readLong(long& value);
    virtual void readUnsignedLong(unsigned long& value);
    virtual void readFloat(float& value);
    virtual void readDouble(double& value);
    virtual void readLongDouble(long double& value);

    // ---- structural part ----
    // Every beginElement, beginAttribute and beginCData is matched by exactly one end call, whatever it returned.
    // A structured loading archive counts a missing element until its endElement; while such a count is open,
    // nested beginElement calls return false and count too.
    virtual bool isStructured() const;
    virtual bool beginElement(const wchar_t* name);
    virtual void endElement();
    virtual bool hasElement(const wchar_t* name);
    virtual bool beginCData();
    virtual void endCData();
    virtual bool beginAttribute(const wchar_t* name);
    virtual bool inAttribute() const;
    virtual void endAttribute();
    virtual bool hasAttribute(const wchar_t* name);
    // Reports a non-fatal problem on warningSignal.
    virtual void warning(String& text);
    // A saved position from which reading can resume; null for forms that cannot save one.
    virtual RCPtr<ArchiveMemento> createMemento();
    virtual bool beginFirstChild();
    virtual bool beginNextChild();
    virtual String elementName();
    virtual void setDocumentOption(int value);

    // ---- direction-neutral helpers: read when loading, write when saving ----
    void transfer(bool& value);
    void transfer(int& value);
    void transfer(unsigned int& value);
    void serializeUInt64(uint64_t& value);
    // Saved as text in fixed notation with at most 14 decimals, trailing zeros removed.
    void transfer(double& value);
    void serializeValue(String& value);
    void serializeUtf8(std::string& value);
    // beginAttribute, the value when the attribute is there, endAttribute in every case; whether it was begun.
    bool attribute(const wchar_t* name, String& value);
    bool attribute(const wchar_t* name, int& value);
    // The value inside an element of that name; false (nothing transferred) when the element is missing.
    bool serialize(const wchar_t* name, String& value);
    // As serialize, with the value in a CDATA section of the element.
    bool serializeText(const wchar_t* name, String& value);
    // As serialize, with the value's own serialize(Archive&) inside the element.
    template <class T> bool serializeElement(const wchar_t* name, T& value);

    // Polymorphic transfer of one window through the class registry: saving writes the attribute "class" and the
    // window's content (nothing for a null window); loading creates the window of the stored class under parent
    // and reads it, leaving window null for an unknown class.
    void writeObject(wxWindow*& window, wxWindow* parent);

    // ---- context stack: the objects serialise code works for, so that nested objects find their owners ----
    void pushContext(wxWindow* window);
    void pushContext(GuardedObject* object);
    void popContext();
    size_t contextDepth() const { return m_contextStack.size(); }
    // The window (object) of entry index (0 = bottom), or null when the entry holds the other kind.
    wxWindow* contextWindowAt(size_t index) const;
    GuardedObject* contextObjectAt(size_t index) const;
    // The entry nearest the top whose window or object is a T, or null.
    template <class T> T* findContext() const;

    // ---- streams ----
    // The stream in that direction; ArchiveException when the archive has none.
    std::istream& inputStream();
    std::ostream& outputStream();
    // Opens a file owned by the archive as its output (truncated) or input, in binary mode;
    // ArchiveInvalidFileException when it cannot be opened.
    void openOutputFile(const String& path);
    void openInputFile(const String& path);

protected:
    // The full state copy: mode, flags, code pages, streams (none when the source owns its stream), a warning
    // signal reaching the same slots, file name, string form and document option; the context stack starts empty.
    void copyStateFrom(const Archive& source);

    uint32_t m_mode = 0;
    bool m_loading = false;
    bool m_rawValues = true;
    int m_codePage = 28591;
    std::ostream* m_output = nullptr;
    std::istream* m_input = nullptr;
    // Scratch text for typed values on their way to and from the string operations.
    String m_valueText;
    uint32_t m_codePageStrings = 0;
    String m_fileName;
    bool m_wideStrings = true;
    int m_documentOption = 1;

private:
    void rawRead(void* data, int count) { readBytes(static_cast<char*>(data), count); }
    void rawWrite(const void* data, int count) { writeBytes(static_cast<const char*>(data), count); }
    void writeValueText();
    void readValueText();

    Signal<String&> m_warningSignal;
    std::unique_ptr<std::ios> m_ownedStream;
    std::vector<char> m_readBuffer;
    std::vector<char> m_writeBuffer;
    std::vector<Variant> m_contextStack;
};

// A saved copy of an archive's state from which reading can resume; shared through RCPtr.
class ArchiveMemento : public Archive, public RCObject {
public:
    // Writes the content at the memento's position into another archive; nothing in this base.
    virtual void copyContentTo(Archive& target);
    // An independent copy standing at the same position; null in this base.
    virtual RCPtr<ArchiveMemento> clone();
    // The whole document as text; the empty text in this base.
    virtual String toString();

protected:
    ArchiveMemento(uint32_t mode, uint32_t codePageStrings) : Archive(mode, codePageStrings) {}
    // The full state copy of source.
    explicit ArchiveMemento(const Archive& source);
};

// Closes an element on every path: endElement when it goes out of scope with begun set.
class ArchiveElementScope {
public:
    explicit ArchiveElementScope(Archive& archive, bool begun = false) : m_archive(archive), m_begun(begun) {}
    ArchiveElementScope(const ArchiveElementScope&) = delete;
    ArchiveElementScope& operator=(const ArchiveElementScope&) = delete;
    ~ArchiveElementScope() { end(); }

    // Begins the element; the scope ends it whatever the result.
    bool begin(const wchar_t* name)
    {
        end();
        m_begun = true;
        return m_archive.beginElement(name);
    }
    void end()
    {
        if (m_begun) {
            m_begun = false;
            m_archive.endElement();
        }
    }
    bool begun() const { return m_begun; }

private:
    Archive& m_archive;
    bool m_begun;
};

// Begins an attribute for its lifetime: beginAttribute now, endAttribute when it goes out of scope, whatever the
// begin answered (a begin that throws owes no end).
class ArchiveAttributeScope {
public:
    ArchiveAttributeScope(Archive& archive, const wchar_t* name)
        : m_archive(archive), m_open(archive.beginAttribute(name))
    {
    }
    ArchiveAttributeScope(const ArchiveAttributeScope&) = delete;
    ArchiveAttributeScope& operator=(const ArchiveAttributeScope&) = delete;
    ~ArchiveAttributeScope() { m_archive.endAttribute(); }

    // What beginAttribute answered: the attribute is there (always when saving a structured archive).
    bool isOpen() const { return m_open; }

private:
    Archive& m_archive;
    bool m_open;
};

// Begins a CDATA section for its lifetime: beginCData now, endCData when it goes out of scope.
class ArchiveCDataScope {
public:
    explicit ArchiveCDataScope(Archive& archive) : m_archive(archive) { m_archive.beginCData(); }
    ArchiveCDataScope(const ArchiveCDataScope&) = delete;
    ArchiveCDataScope& operator=(const ArchiveCDataScope&) = delete;
    ~ArchiveCDataScope() { m_archive.endCData(); }

private:
    Archive& m_archive;
};

// Walks repeated child elements of one name: each next() ends the previous entry and begins the following one.
// Containers read the attribute "length" to size themselves, then call next() until it returns false; when saving
// next() begins a new element per item.
class ArchiveChildScope {
public:
    ArchiveChildScope(Archive& archive, const String& name) : m_name(name), m_archive(archive) {}
    ArchiveChildScope(const ArchiveChildScope&) = delete;
    ArchiveChildScope& operator=(const ArchiveChildScope&) = delete;
    ~ArchiveChildScope();

    bool next();
    bool begun() const { return m_begun; }
    // The number of entries begun so far.
    uint32_t count() const { return m_count; }

private:
    String m_name;
    Archive& m_archive;
    bool m_begun = false;
    uint32_t m_count = 0;
};

// Pushes a window or object on the archive's context stack for its lifetime; pops only if it is still on top.
class ArchiveContextScope {
public:
    ArchiveContextScope(Archive& archive, wxWindow* window);
    ArchiveContextScope(Archive& archive, GuardedObject* object);
    ArchiveContextScope(const ArchiveContextScope&) = delete;
    ArchiveContextScope& operator=(const ArchiveContextScope&) = delete;
    ~ArchiveContextScope();

private:
    Archive& m_archive;
    wxWindow* m_window;
    GuardedObject* m_object;
};

template <class T> bool Archive::serializeElement(const wchar_t* name, T& value)
{
    ArchiveElementScope scope(*this);
    if (!scope.begin(name))
        return false;
    value.serialize(*this);
    return true;
}

template <class T> T* Archive::findContext() const
{
    for (size_t i = m_contextStack.size(); i-- > 0;) {
        if (wxWindow* window = contextWindowAt(i)) {
            if (T* found = dynamic_cast<T*>(window))
                return found;
        } else if (GuardedObject* object = contextObjectAt(i)) {
            if (T* found = dynamic_cast<T*>(object))
                return found;
        }
    }
    return nullptr;
}

} // namespace quor
