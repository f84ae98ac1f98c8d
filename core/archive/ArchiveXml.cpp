#include "core/archive/ArchiveXml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/archive/ArchiveXmlMemento.h"
#include "core/archive/BomDecoder.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/ScopeGuard.h"
#include "core/text/CodePage.h"
#include "core/xml/DomArena.h"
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

// The file a save really replaces: the end of a chain of symbolic links rather than the link itself. The chain is
// followed link by link, so that a link whose file does not exist yet names the file the save creates (the link
// stays as it is). A chain that does not end (a loop, or too long) answers the name as given, which then fails to
// open.
String resolveTarget(const String& fileName)
{
    constexpr int kMaxLinks = 40; // as the system follows them
    std::error_code error;
    std::filesystem::path path(toUtf8(fileName));
    for (int links = 0; links < kMaxLinks; ++links) {
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
            return links == 0 ? fileName : String::fromMultiByte(CP_UTF8, path.string());
        const std::filesystem::path named = std::filesystem::read_symlink(path, error);
        if (error)
            return fileName;
        path = named.is_absolute() ? named : path.parent_path() / named;
    }
    return fileName;
}

// Opens the target of a save for writing without changing it, creating it when it does not exist (created tells
// whether this call did). follow is O_NOFOLLOW or 0.
int openTarget(const std::string& path, int follow, bool& created)
{
    created = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | follow);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | follow, 0666);
        if (made >= 0) {
            created = true;
            return made;
        }
        // Made by someone else in between: open theirs.
        if (errno != EEXIST)
            return made;
    }
    // A name that keeps appearing and going: opened as it comes, not taken for one this save made.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | follow, 0666);
}

// Creates a new file beside the target, named from the first three characters of prefix, six random characters
// and ".tmp", with the given permissions; answers its descriptor and path. Throws when no file can be created.
int createTemporaryFile(const String& prefix, const String& folder, mode_t mode, String& path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local uint64_t state = 0;
    if (state == 0) {
        std::random_device device;
        state = (uint64_t(device()) << 32 | device()) | 1;
    }
    std::string name = toOsPath(joinPath(folder, String(prefix.Left(3)) + L"XXXXXX.tmp"));
    const size_t at = name.size() - 10;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        uint64_t bits = state;
        for (size_t i = 0; i < 6; ++i, bits >>= 6)
            name[at + i] = kLetters[(bits & 63) % 62];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // The process's creation mask may have taken bits of the target's mode (and another thread may change the
        // mask at any time): the mode is set whole on the open file.
        ::fchmod(fd, mode);
        path = fromOsPath(name.c_str(), name.size());
        return fd;
    }
    const int error = errno;
    throw WinApiException(translate(L"GenerateTemporaryFileName()"), static_cast<uint32_t>(error));
}

// Renames the written temporary file over the target in the same folder and puts the folder entry on the disk.
bool replaceFile(const String& temp, const String& target)
{
    const std::string to = toOsPath(target);
    if (::rename(toOsPath(temp).c_str(), to.c_str()) != 0)
        return errno == EXDEV && moveFile(temp, target);
    const size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : to.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

// Reads the whole file into data with one read where the file's size is known (a file that reports no size is read
// on to its end); answers the number of bytes. A file that does not open, or whose reading
// fails (a folder, for one), throws ArchiveInvalidFileException.
size_t readWholeFile(const String& fileName, std::unique_ptr<char[]>& data)
{
    const int fd = ::open(toUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ArchiveInvalidFileException(translate(L"Failed to open \"%1\" for reading").arg(fileName).str());
    const auto closeFile = onScopeExit([fd] { ::close(fd); });
    struct stat info {};
    size_t capacity = 64 * 1024;
    size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        expected = static_cast<size_t>(info.st_size);
        capacity = expected + 1; // room to go on reading should the file have grown
    }
    data.reset(new char[capacity]);
    prefaultMemory(data.get(), capacity);
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            std::unique_ptr<char[]> grown(new char[2 * capacity]);
            std::memcpy(grown.get(), data.get(), size);
            data = std::move(grown);
            capacity *= 2;
        }
        const ssize_t got = ::read(fd, data.get() + size, capacity - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ArchiveInvalidFileException(translate(L"Failed to open \"%1\" for reading").arg(fileName).str());
        if (got == 0)
            break;
        size += static_cast<size_t>(got);
        // The size the file had when opened is all of it, without a further read to meet the end.
        if (size == expected)
            break;
    }
    return size;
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
    std::unique_ptr<char[]> data;
    const size_t size = readWholeFile(fileName, data);
    try {
        size_t markLength = 0;
        const int32_t mark = detectByteOrderMark(data.get(), size, markLength);
        setCodePage(mark == 28591 ? 65001 : mark);
        XmlWriteOptions options;
        options.setTranslateEntities(m_translateEntities);
        // A mark names the encoding of a file without a readable declaration (UTF-16 hides "<?xml" from the
        // byte-wise declaration probe).
        if (mark != 28591)
            options.setCodePage(mark);
        // An empty file is an empty document, not a malformed one.
        if (size > markLength) {
            XmlParseResult result;
            options.read(result, *m_state.document, data.get() + markLength, size - markLength);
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
    // The target is held open from here to the final replacement; opening creates a missing target (removed again
    // when the save does not complete) and never changes an existing one. A target that is a symbolic link does not
    // open without following it: the save then replaces the file the link names.
    m_targetPath = fileName;
    m_targetFd = openTarget(toUtf8(m_targetPath), O_NOFOLLOW, m_createdTarget);
    if (m_targetFd < 0 && errno == ELOOP) {
        m_targetPath = resolveTarget(fileName);
        m_targetFd = openTarget(toUtf8(m_targetPath), 0, m_createdTarget);
    }
    if (m_targetFd < 0)
        throwOpenForWriting(fileName, errno);
    const auto closeTarget = onScopeFailure([this] {
        ::close(m_targetFd);
        m_targetFd = -1;
        removeCreatedTarget();
    });
    // The new file takes the permissions of the one it replaces, so the target is always either the old document
    // or the whole new one, with its permissions.
    struct stat st;
    const mode_t mode = ::fstat(m_targetFd, &st) == 0 ? (st.st_mode & 07777) : 0600;
    // The target opened for writing is no folder: its folder is the parent path, without asking the file system.
    String folder = getParentPath(m_targetPath);
    if (folder.empty())
        folder = L".";
    m_tempFd = createTemporaryFile(getFileName(m_targetPath), folder, mode, m_tempFileName);
}

void ArchiveXml::finishSaving()
{
    if (isLoading() || m_tempFileName.empty())
        return;
    const String temp = m_tempFileName;
    m_tempFileName.clear();
    int tempFd = m_tempFd;
    m_tempFd = -1;
    const auto closeFiles = onScopeExit([&tempFd, this] {
        if (tempFd >= 0)
            ::close(tempFd);
        if (m_targetFd >= 0)
            ::close(m_targetFd);
        m_targetFd = -1;
    });

    // Serialise code that is unwinding left a partial document: the target keeps its old content.
    bool complete = std::uncaught_exceptions() <= m_uncaughtAtStart;
    bool written = false;
    if (complete) {
        XmlWriteOptions options;
        options.setCodePage(codePage());
        options.setTranslateEntities(m_translateEntities);
        options.setLineBreaks(m_state.lineBreaks);
        options.setIndentWidth(m_state.indentWidth);
        options.setUseTabs(m_state.useTabs);
        try {
            written = options.writeToFile(*m_state.document, tempFd);
        } catch (...) {
            written = false;
        }
        // The data reaches the disk before the rename, the rename's folder entry after it.
        if (s_fileDataSync == &syncWrittenFile) {
            written = written && ::fsync(tempFd) == 0;
            written = ::close(tempFd) == 0 && written;
            tempFd = -1;
        } else {
            written = ::close(tempFd) == 0 && written;
            tempFd = -1;
            written = written && s_fileDataSync(temp);
        }
    }
    if (m_targetFd >= 0)
        ::close(m_targetFd);
    m_targetFd = -1;

    bool replaced = false;
    if (complete) {
        if (written)
            replaced = replaceFile(temp, m_targetPath);
        if (!replaced) {
            String text = translate(L"Failed to write to \"%0\")").arg(fileName()).str();
            warning(text);
        }
    }
    if (!replaced) {
        deleteFile(temp);
        removeCreatedTarget();
    }
}

void ArchiveXml::removeCreatedTarget()
{
    // Only while it is still the empty file the save made: anything written to it since is someone else's.
    struct stat st;
    if (m_createdTarget && ::lstat(toUtf8(m_targetPath).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(toUtf8(m_targetPath).c_str());
    m_createdTarget = false;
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
