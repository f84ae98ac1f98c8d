// File helpers of the application's tests: a path in the program's text form, and a file's bytes.
#pragma once

#include "core/io/PathText.h"
#include "core/text/String.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace app_test {

inline quor::String osString(const std::filesystem::path& path)
{
    return quor::fromOsPath(path.string().c_str());
}

// The whole file as bytes; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace app_test
