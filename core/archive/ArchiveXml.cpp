#include "core/archive/ArchiveXml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>

#include "core/archive/ArchiveXmlMemento.h"
#include "core/archive/BomDecoder.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/ScopeGuard.h"
#include "core/text/CodePage.h"
#include "core/xml/DomReader.h"
#include "core/xml/XmlWriteOptions.h"

namespace quor {

namespace {

// Puts the data of a written file on the disk before it replaces its target: a rename is ordered before the data
// on some file systems, and a crash between them would leave an empty target.
bool syncWrittenFile(const String& path)
{
    const int fd = ::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

ArchiveXml::FileDataSync s_fileDataSync = &syncWrittenFile;

[[noreturn]] void throwOpenForWriting(const String& path, int error)
{
    throw ArchiveInvalidFileException(translate(L"Failed to open \"%1\" for writing. Win32 last error: %2")
                                          .arg(path)
                                          .arg(systemErrorText(static_cast<uint32_t>(error)))
                                          .str());
}

// The file a save really replaces: the target of a symbolic link rather than the link itself.
String resolveTarget(const String& fileName)
{
    std::error_code error;
    const std::filesystem::path path(toUtf8(fileName));
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return fileName;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? fileName : String::fromMultiByte(CP_UTF8, real.string());
}

} // namespace

uint32_t ArchiveXml::archiveMode(uint32_t mode)
{
    // Saving wins over loading; typed values always travel as text.
    if (mode & Saving)
        mode &= ~uint32_t(Loading);
    return mode | TextValues;
}

ArchiveXml::ArchiveXml(const String& fileName, uint32_t mode)
    : Archive(archiveMode(mode), 0), m_state((archiveMode(mode) & Loading) != 0),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
    setFileName(fileName);
    m_state.sourceName = fileName;
    if (mode & Saving) {
        setCodePage(65001);
        openForSaving(fileName);
    } else if (mode & Loading)
        loadFile(fileName);
    else
        setCodePage(65001);
}

ArchiveXml::ArchiveXml(uint32_t mode)
    : Archive(archiveMode(mode), 0), m_state((archiveMode(mode) & Loading) != 0),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
    setCodePage(65001);
}

ArchiveXml::~ArchiveXml()
{
    try {
        finishSaving();
    } catch (...) {
        // A destructor reports nothing; the target keeps its old content.
    }
}

void ArchiveXml::loadFile(const String& fileName)
{
    openInputFile(fileName);
    try {
        std::istream& stream = inputStream();
        const int32_t mark = readByteOrderMark(stream);
        setCodePage(mark == 28591 ? 65001 : mark);
        XmlWriteOptions options;
        options.setTranslateEntities(m_translateEntities);
        // A mark names the encoding of a file without a readable declaration (UTF-16 hides "<?xml" from the
        // byte-wise declaration probe).
        if (mark != 28591)
            options.setCodePage(mark);
        // An empty file is an empty document, not a malformed one.
        if (stream.peek() != std::char_traits<char>::eof()) {
            XmlParseResult result;
            options.read(result, *m_state.document, stream);
        }
        m_state.resetCursors();
    } catch (const DomXmlException& e) {
        throw ArchiveCorruptedException(translate(L"Corrupted XML Archive:\n\n\"%0\"\n\n").arg(fileName).str() +
                                        e.message());
    } catch (ArchiveException& e) {
        if (!fileName.empty())
            e.appendMessage(L"\n" + fileName);
        throw;
    } catch (const Exception& e) {
        String message = e.message();
        if (!fileName.empty())
            message += L"\n" + fileName;
        throw ArchiveException(message);
    }
}

void ArchiveXml::openForSaving(const String& fileName)
{
    m_targetPath = resolveTarget(fileName);
    // The probe holds the target open from here to the final replacement; it creates a missing target and never
    // changes an existing one.
    m_targetProbe = std::make_unique<std::ofstream>(toUtf8(m_targetPath), std::ios::out | std::ios::app);
    if (!m_targetProbe->is_open()) {
        const int error = errno;
        m_targetProbe.reset();
        throwOpenForWriting(fileName, error);
    }
    String folder = getFolderOf(m_targetPath);
    if (folder.empty())
        folder = L".";
    m_tempFileName = GenerateTemporaryFileName(getFileName(m_targetPath), folder);
    const auto forgetTemp = onScopeFailure([this] {
        deleteFile(m_tempFileName);
        m_tempFileName.clear();
    });
    openOutputFile(m_tempFileName);
}

void ArchiveXml::finishSaving()
{
    if (isLoading() || m_tempFileName.empty())
        return;
    const String temp = m_tempFileName;
    m_tempFileName.clear();

    // Serialise code that is unwinding left a partial document: the target keeps its old content.
    bool complete = std::uncaught_exceptions() <= m_uncaughtAtStart;
    bool written = false;
    if (complete) {
        std::ostream& stream = outputStream();
        XmlWriteOptions options;
        options.setCodePage(codePage());
        options.setTranslateEntities(m_translateEntities);
        options.setLineBreaks(m_state.lineBreaks);
        options.setIndentWidth(m_state.indentWidth);
        options.setUseTabs(m_state.useTabs);
        try {
            options.write(*m_state.document, stream);
            stream.flush();
            written = stream.good();
        } catch (...) {
            written = false;
        }
        if (auto* file = dynamic_cast<std::ofstream*>(&stream)) {
            file->close();
            written = written && !file->fail();
        }
        // The data reaches the disk before the rename, the rename's folder entry after it (moveFile).
        written = written && s_fileDataSync(temp);
    }
    if (m_targetProbe)
        m_targetProbe->close();

    if (complete) {
        bool replaced = false;
        if (written) {
            // The new file takes the permissions of the one it replaces, then is renamed over it, so the target is
            // always either the old document or the whole new one.
            struct stat st;
            if (::stat(toUtf8(m_targetPath).c_str(), &st) == 0)
                ::chmod(toUtf8(temp).c_str(), st.st_mode & 07777);
            replaced = moveFile(temp, m_targetPath);
        }
        if (!replaced) {
            String text = translate(L"Failed to write to \"%0\")").arg(fileName()).str();
            warning(text);
        }
    }
    deleteFile(temp);
}

ArchiveXml::FileDataSync ArchiveXml::setFileDataSync(FileDataSync sync)
{
    const FileDataSync previous = s_fileDataSync;
    s_fileDataSync = sync ? sync : &syncWrittenFile;
    return previous;
}

void ArchiveXml::ownDocument()
{
    if (m_state.document->refCount() > 1)
        m_state.document = RCPtr<Dom>(new Dom);
}

void ArchiveXml::toString(String& out, bool useArchiveLayout)
{
    XmlWriteOptions options;
    options.setTranslateEntities(m_translateEntities);
    if (useArchiveLayout) {
        options.setLineBreaks(m_state.lineBreaks);
        options.setIndentWidth(m_state.indentWidth);
        options.setUseTabs(m_state.useTabs);
    }
    options.toString(*m_state.document, out);
}

void ArchiveXml::fromString(const String& text)
{
    ownDocument();
    XmlWriteOptions options;
    options.setTranslateEntities(m_translateEntities);
    options.parse(*m_state.document, text);
    m_state.resetCursors();
}

void ArchiveXml::adoptDocument(Dom& dom)
{
    ownDocument();
    m_state.document->holder().swapChildren(dom.holder());
    m_state.resetCursors();
}

// ---- values ----

void ArchiveXml::readString(String& value)
{
    m_state.readValue(value);
}

void ArchiveXml::writeString(const String& value)
{
    m_state.writeValue(value);
}

void ArchiveXml::readWString(std::wstring& value)
{
    String text;
    if (m_state.readValue(text))
        value.assign(text.wc_str(), text.length());
}

void ArchiveXml::writeWString(const std::wstring& value)
{
    m_state.writeValue(String(value.data(), value.size()));
}

void ArchiveXml::readUtf8(std::string& value)
{
    String text;
    if (m_state.readValue(text))
        value = toUtf8(text);
}

void ArchiveXml::writeUtf8(const std::string& value)
{
    // Large ASCII texts (JSON) in CDATA sections skip the wide copy.
    if (!m_state.writeAsciiCData(value))
        m_state.writeValue(String::fromMultiByte(CP_UTF8, value.data(), value.size()));
}

void ArchiveXml::writeComment(const String& text)
{
    m_state.writeComment(text);
}

// ---- structure ----

bool ArchiveXml::isStructured() const
{
    return true;
}

bool ArchiveXml::beginElement(const wchar_t* name)
{
    return m_state.beginElement(name);
}

void ArchiveXml::endElement()
{
    m_state.endElement();
}

bool ArchiveXml::hasElement(const wchar_t* name)
{
    return m_state.hasElement(name);
}

bool ArchiveXml::beginCData()
{
    return m_state.beginCData();
}

void ArchiveXml::endCData()
{
    m_state.endCData();
}

bool ArchiveXml::beginAttribute(const wchar_t* name)
{
    return m_state.beginAttribute(name);
}

bool ArchiveXml::inAttribute() const
{
    return m_state.inAttribute();
}

void ArchiveXml::endAttribute()
{
    m_state.endAttribute();
}

bool ArchiveXml::hasAttribute(const wchar_t* name)
{
    return m_state.hasAttribute(name);
}

RCPtr<ArchiveMemento> ArchiveXml::createMemento()
{
    return RCPtr<ArchiveMemento>(new ArchiveXmlMemento(*this, m_state));
}

bool ArchiveXml::beginFirstChild()
{
    return m_state.beginFirstChild();
}

bool ArchiveXml::beginNextChild()
{
    return m_state.beginNextChild();
}

String ArchiveXml::elementName()
{
    return m_state.elementName();
}

void ArchiveXml::setDocumentOption(int value)
{
    Archive::setDocumentOption(value);
    m_state.protectSpaces = value != 0;
}

} // namespace quor
