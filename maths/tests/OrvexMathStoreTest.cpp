#include "maths/OrvexMath.h"

#include "maths/MathKernels.h"
#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreDoc.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

OX5_Item* storedElement(const ox5test::Doc& doc, OX5_Item* sensor, int16_t elementCode)
{
    OX5_Item* element = doc.add(110, sensor);
    OX5_setValue(element, 1055, &elementCode, 2);
    return element;
}

void storedNumber(const ox5test::Doc& doc, OX5_Item* sensor, double value)
{
    OX5_Item* element = storedElement(doc, sensor, 255);
    const uint64_t bits = kernel::bitsFromReal(value);
    OX5_setValue(element, 1056, &bits, 8);
}

TEST(OrvexMath, ReadsTheStoredProgramOfASensor)
{
    ox5test::Doc doc;
    OX5_Item* sensor = doc.add(130);
    const uint8_t flag = 1;
    OX5_setValue(sensor, 1082, &flag, 1);
    const double low = -5.0;
    const double high = 5.0;
    OX5_setValue(sensor, 1087, &low, 8);
    OX5_setValue(sensor, 1088, &high, 8);

    // ('first' - 'second') * 0.5, with the channel references numbered by their order.
    storedElement(doc, sensor, 5);
    storedElement(doc, sensor, 0);
    storedElement(doc, sensor, 2);
    storedElement(doc, sensor, -7);
    storedElement(doc, sensor, 6);
    storedElement(doc, sensor, 3);
    storedNumber(doc, sensor, 0.5);
    doc.add(110, sensor); // an element with neither value is skipped

    OrvexMath program;
    ASSERT_TRUE(program.read(sensor));
    EXPECT_TRUE(program.flag);
    EXPECT_TRUE(program.hasRange);
    EXPECT_EQ(program.minimum, -5.0);
    EXPECT_EQ(program.maximum, 5.0);
    ASSERT_EQ(program.tokens.size(), 7u);
    EXPECT_EQ(program.tokens[1].kind, 0);
    EXPECT_EQ(program.tokens[3].kind, -1);
    const OrvexMath::Conversion text = program.toText({quor::String("first"), quor::String("second")});
    EXPECT_TRUE(text.ok);
    EXPECT_EQ(text.text, quor::String("('first' - 'second') * 0.5"));

    // The first range pair wins over the second.
    OX5_setValue(sensor, 1005, &high, 8);
    OX5_setValue(sensor, 1006, &high, 8);
    ASSERT_TRUE(program.read(sensor));
    EXPECT_EQ(program.minimum, 5.0);

    OX5_Item* empty = doc.add(130);
    EXPECT_FALSE(program.read(empty));
    EXPECT_TRUE(program.tokens.empty());
    EXPECT_FALSE(program.hasRange);
    EXPECT_FALSE(program.read(nullptr));
}

} // namespace
} // namespace zel
