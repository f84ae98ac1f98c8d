#include "maths/MathInfo.h"

#include "maths/MathFunction.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(MathInfo, CopiesEverythingButTheChannels)
{
    MathInfoPtr info(new MathInfo);
    info->channels.resize(2);
    appendBuiltinConstants(info->constants);
    info->functions = quor::RCPtr<const TMathFunctionModel>(mathsFunctionModel());
    const MathInfo copy(*info);
    EXPECT_TRUE(copy.channels.empty());
    EXPECT_EQ(copy.constants.size(), 5u);
    EXPECT_EQ(copy.functions.get(), info->functions.get());
}

} // namespace
} // namespace zel
