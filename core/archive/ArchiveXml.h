#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXmlState.h"

namespace quor {

// The XML form of the archive: serialise code walks a Dom held in memory through elements, attributes and CDATA
// sections, and typed values travel as text. The file form parses its file when it is made (loading) or writes the
// document to a temporary file beside the target when it is destroyed and then replaces the target with it
// (saving); the memory form is filled with fromString and turned into text with toString.
class ArchiveXml : public Archive {
public:
    // The file form; the saving bit wins over the loading bit. Loading throws ArchiveInvalidFileException when the
    // file cannot be opened and ArchiveCorruptedException when it does not parse; saving throws
    // ArchiveInvalidFileException when the target or the temporary file cannot be opened for writing.
    ArchiveXml(const String& fileName, uint32_t mode);
    // The memory form: no file.
    explicit ArchiveXml(uint32_t mode);
    // A saving file archive writes its document and replaces the target; nothing escapes.
    ~ArchiveXml() override;

    // The whole document with the declaration; with useArchiveLayout the archive's line breaks and indentation.
    void toString(String& out, bool useArchiveLayout = false);
    // Parses text into the (reset) document and puts both cursors on it; text that does not parse leaves what was
    // read before the failure and raises nothing.
    void fromString(const String& text);
    // Exchanges the top-level nodes of the archive's document with those of dom, then resets both cursors.
    void adoptDocument(Dom& dom);
    // Writes one line per node, nested levels indented with one TAB each.
    void enableLineBreaks(bool on = true) { m_state.lineBreaks = on; }
    // Entity decoding and white-space normalisation on reading, escaping of text on writing (attribute values are
    // always escaped).
    void setTranslateEntities(bool on) { m_translateEntities = on; }
    bool translateEntities() const { return m_translateEntities; }
    // Text written from now on is kept exactly as given (no escaping when the document is written).
    void setVerbatimText(bool on) { m_state.verbatim = on; }

    const RCPtr<Dom>& document() const { return m_state.document; }
    const ArchiveXmlState& state() const { return m_state; }
    const String& tempFileName() const { return m_tempFileName; }

    // Puts a written temporary file's data on the disk before it replaces the target; false keeps the target.
    using FileDataSync = bool (*)(const String& path);
    // Replaces the sync a save runs (nullptr restores the file system's) and gives back the previous one: tests see
    // when it runs and make it fail.
    static FileDataSync setFileDataSync(FileDataSync sync);

    void readString(String& value) override;
    void writeString(const String& value) override;
    void readWString(std::wstring& value) override;
    void writeWString(const std::wstring& value) override;
    void readUtf8(std::string& value) override;
    void writeUtf8(const std::string& value) override;
    void writeComment(const String& text) override;
    // ASCII bytes made with new[] as the content of the CDATA section just opened: the document takes them over
    // (bytes is then empty) and true is answered; false writes nothing, and the caller writes them as a value.
    bool writeAsciiCData(std::unique_ptr<char[]>& bytes, size_t size) { return m_state.writeAsciiCData(bytes, size); }

    bool isStructured() const override;
    bool beginElement(const wchar_t* name) override;
    void endElement() override;
    bool hasElement(const wchar_t* name) override;
    bool beginCData() override;
    void endCData() override;
    bool beginAttribute(const wchar_t* name) override;
    bool inAttribute() const override;
    void endAttribute() override;
    bool hasAttribute(const wchar_t* name) override;
    RCPtr<ArchiveMemento> createMemento() override;
    bool beginFirstChild() override;
    bool beginNextChild() override;
    String elementName() override;
    void setDocumentOption(int value) override;

private:
    static uint32_t archiveMode(uint32_t mode);
    void loadFile(const String& fileName);
    void openForSaving(const String& fileName);
    void finishSaving();
    // Removes the target a save created when the save did not complete.
    void removeCreatedTarget();
    // A document shared with mementos is replaced rather than reset, so their cursors stay valid.
    void ownDocument();

    ArchiveXmlState m_state;
    String m_targetPath;
    String m_tempFileName;
    // The target, held open from the start of a save to its replacement, and the temporary file being written.
    int m_targetFd = -1;
    int m_tempFd = -1;
    // The save created the target (it did not exist): a save that does not complete removes it again.
    bool m_createdTarget = false;
    bool m_translateEntities = true;
    // Exceptions in flight when the archive was made: more at destruction means serialise code is unwinding, and
    // the half-built document must not replace the target.
    int m_uncaughtAtStart = 0;
};

} // namespace quor
