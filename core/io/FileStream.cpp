#include "core/io/FileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/text/CodePage.h"

namespace quor {

std::unique_ptr<TStream> TFileStream::clone() const
{
    return std::unique_ptr<TStream>(new TFileStream(*this));
}

TempFileStream::TempFileStream(const String& path)
    : TFileStream(path, FileHandle::Read | FileHandle::ShareAll | FileHandle::Create | FileHandle::NoShareDelete |
                            FileHandle::Temporary | FileHandle::DeleteOnClose),
      m_path(path)
{
}

TempFileStream::~TempFileStream()
{
    // The name was removed when the file was opened; a file found at the path now is only ours when it is the
    // same file, so an unrelated file created there since is left alone.
    const FileHandle& file = handle();
    if (file.isOpen()) {
        const std::string path = toUtf8(m_path);
        struct stat atPath, open;
        if (::stat(path.c_str(), &atPath) == 0 && ::fstat(file.nativeHandle(), &open) == 0 &&
            atPath.st_dev == open.st_dev && atPath.st_ino == open.st_ino)
            ::unlink(path.c_str());
    }
    close();
}

std::unique_ptr<TStream> TempFileStream::clone() const
{
    throw Exception(L"Can't clone a temporary file stream");
}

} // namespace quor
