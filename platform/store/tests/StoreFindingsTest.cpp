// Every input the fuzzer ever found, and a few well-formed documents, keep the reader's properties.
#include "platform/store/tests/support/StoreOpenChecks.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ox5test {
namespace {

TEST(StoreFindings, EveryFoundInputKeepsTheReadersProperties)
{
    const std::filesystem::path folder = TELVIO_FUZZ_FINDINGS;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const Bytes input = readFile(entry.path().string());
        EXPECT_EQ(checkStoreInput(input.data(), input.size()), "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no inputs under " << folder;
}

TEST(StoreFindings, WellFormedDocumentsKeepTheReadersProperties)
{
    Doc doc;
    OX5_Item* child = doc.add(7);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(setU32(child, 1018, 0xCAFEF00D), OX5_OK);
    EXPECT_EQ(OX5_setUtf8(child, 1002, "name"), OX5_OK);
    const std::vector<uint8_t> block(70000, 0x5A);
    EXPECT_EQ(OX5_setValue(doc.root(), OX5_VID_DATA, block.data(), static_cast<uint32_t>(block.size())), OX5_OK);
    const Bytes image = saveToMemory(doc.session());
    EXPECT_EQ(checkStoreInput(image.data(), image.size()), "");

    // A refused input is a kept property too: the reader answers an error with a text.
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'};
    EXPECT_EQ(checkStoreInput(garbage.data(), garbage.size()), "");
}

} // namespace
} // namespace ox5test
