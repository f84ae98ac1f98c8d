#include "app/settings/SettingsFiles.h"

#include "core/diag/Logger.h"
#include "core/io/PathText.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace quor {

String setAsideDamagedFile(const String& path)
{
    const String folder = getParentPath(path);
    const String stem = getFileStem(path);
    const String extension = getFileExtension(path);
    const std::string from = toOsPath(path);
    for (int n = 1; n < 100000; ++n) {
        const String candidate = joinPath(folder, stem + L" (damaged " + String::Format(L"%d", n) + L")" + extension);
        const std::string to = toOsPath(candidate);
        struct stat status;
        if (::lstat(to.c_str(), &status) == 0 || errno != ENOENT)
            continue;
        const bool moved = std::rename(from.c_str(), to.c_str()) == 0;
        if (logging::Logger* logger = logging::globalLogger()) {
            if (moved)
                logger->log(logging::Level::Warning, "The settings file ", path, " could not be read; it was kept as ",
                            candidate, ".");
            else
                logger->log(logging::Level::Error, "The settings file ", path, " could not be read nor set aside.");
        }
        return moved ? candidate : String();
    }
    return String();
}

String damagedSettingsFileMessage(const String& path, const String& asidePath, const String& error)
{
    String text;
    if (asidePath.empty())
        text = translate(L"The settings file \"%0\" could not be read. The default settings are used.").arg(path).str();
    else
        text = translate(L"The settings file \"%0\" could not be read. The default settings are used; the damaged "
                         L"file was kept as \"%1\".")
                   .arg(path)
                   .arg(asidePath)
                   .str();
    if (!error.empty())
        text += L"\n\n" + error;
    return text;
}

} // namespace quor
