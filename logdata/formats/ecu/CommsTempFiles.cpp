#include "logdata/formats/ecu/CommsTempFiles.h"

#include "core/diag/Exception.h"
#include "core/io/KnownFolders.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/PathText.h"

namespace quorcom {

quor::String commsTempSubFolder()
{
    return L"QUORCOM-E0AEAD016078";
}

quor::String commsTempFolder()
{
    const quor::String temp = quor::getTempPath();
    if (temp.empty())
        return quor::String();
    const quor::String folder = quor::joinPath(temp, commsTempSubFolder());
    quor::createDirectories(folder);
    return folder;
}

quor::String makeCommsTempFileName(const quor::String& prefix)
{
    const quor::String folder = commsTempFolder();
    if (folder.empty())
        throw quor::Exception(quor::translate(L"Failed to generate temporary file name"));
    if (!quor::folderExists(folder))
        quor::createDirectories(folder);
    return GenerateTemporaryFileNameSubDir(prefix, commsTempSubFolder());
}

} // namespace quorcom
