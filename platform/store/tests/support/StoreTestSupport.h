// Small helpers shared by the store tests: typed value shortcuts, saves and opens with their assertions.
#pragma once

#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreDoc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ox5test {

inline int32_t setU16(OX5_Item* item, uint16_t vid, uint16_t value)
{
    return OX5_setValue(item, vid, &value, 2);
}

inline int32_t setU32(OX5_Item* item, uint16_t vid, uint32_t value)
{
    return OX5_setValue(item, vid, &value, 4);
}

inline uint32_t getU32(OX5_Item* item, uint16_t vid)
{
    uint32_t value = 0;
    return OX5_getValue(item, vid, &value, 4) == 4 ? value : 0xDEADBEEF;
}

inline std::string getText(OX5_Item* item, uint16_t vid)
{
    int32_t needed = OX5_getUtf8(item, vid, nullptr, 0);
    std::string text(needed > 0 ? needed : 0, '\0');
    if (needed > 0)
        OX5_getUtf8(item, vid, text.data(), needed);
    if (!text.empty())
        text.pop_back();
    return text;
}

inline std::vector<uint8_t> rawValue(OX5_Item* item, uint16_t vid)
{
    std::vector<uint8_t> bytes(OX5_getValueSize(item, vid));
    OX5_getValue(item, vid, bytes.data(), bytes.size());
    return bytes;
}

inline std::vector<uint16_t> typeList(OX5_Item* item)
{
    std::vector<uint16_t> tids(OX5_getTypeList(item, nullptr, 0));
    OX5_getTypeList(item, tids.data(), static_cast<int32_t>(tids.size()));
    return tids;
}

inline std::vector<uint16_t> valueList(OX5_Item* item)
{
    std::vector<uint16_t> vids(OX5_getValueList(item, nullptr, 0));
    OX5_getValueList(item, vids.data(), static_cast<int32_t>(vids.size()));
    return vids;
}

inline int32_t indexOf(OX5_Item* item)
{
    int32_t index = -2;
    OX5_getTid(item, &index);
    return index;
}

using Bytes = std::vector<uint8_t>;

inline Bytes saveToMemory(OX5_Session* session, const OX5_Options* options = nullptr)
{
    Bytes bytes(OX5_saveSize(session, nullptr));
    OX5_Source target{OX5_SOURCE_MEMORY, 0, bytes.size(), bytes.data(), 0, options};
    EXPECT_EQ(OX5_save(session, &target), OX5_OK) << OX5_lastErrorString(session);
    return bytes;
}

inline int32_t openMemory(OX5_Session* session, const Bytes& bytes)
{
    OX5_Source source{OX5_SOURCE_MEMORY, 0, bytes.size(), bytes.data(), 0, nullptr};
    return OX5_open(session, &source);
}

// extraKind: OX5_SOURCE_STREAMED for a streamed open.
inline int32_t openDescriptor(OX5_Session* session, int64_t fd, uint32_t extraKind = 0)
{
    OX5_Source source{OX5_SOURCE_FD | extraKind, 0, 0, nullptr, fd, nullptr};
    return OX5_open(session, &source);
}

inline int32_t openPath(OX5_Session* session, const std::string& path, uint32_t extraKind = 0)
{
    OX5_Source source{OX5_SOURCE_PATH | extraKind, 0, 0, path.c_str(), 0, nullptr};
    return OX5_open(session, &source);
}

inline int32_t savePath(OX5_Session* session, const std::string& path)
{
    OX5_Source target{OX5_SOURCE_PATH, 0, 0, path.c_str(), 0, nullptr};
    return OX5_save(session, &target);
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace ox5test
