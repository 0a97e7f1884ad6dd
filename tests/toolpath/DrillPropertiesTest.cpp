// The drill and pocket records as stored, and reading them back from a link.
#include <gtest/gtest.h>

#include <string>

#include "support/Fixture.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

using DrillPropertiesTest = test::RunDirTest;

// The blocks go one by one into a single store and are read back only after the last, so a lookup
// must pick its block by number: SPIRBO stands under both 2 and 5 with different values.
TEST_F(DrillPropertiesTest, RecordsAsStoredAndReadBack) {
    std::remove(RunPath(kPropertyStoreFile).c_str());
    struct Case {
        std::string code, value;
        i16 kind;
        std::array<f32, 4> values;
    } cases[] = {
        {"BOHRUN", DrillValue(1.5f), ptBohrun, {1.5f, 0, 0, 0}},
        {"SPIRBO", SpiralDrillValue(2.5f, 0.5f, 2), ptSpirbo, {2.5f, 0.5f, 2, 0}},
        {"SENKUN", CountersinkValue(1, 4, 45, 2), ptSenkun, {1, 4, 45, 2}},
        {"TASCHE", "", ptTasche, {0, 0, 0, 0}},
        {"SPIRBO", SpiralDrillValue(3, 1.25f, 4), ptSpirbo, {3, 1.25f, 4, 0}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        TPropertyLines lines;
        SetPropertyEntry(lines, cases[i].code, cases[i].value);
        ASSERT_TRUE(WritePropertyBlock(i32(i + 1), lines));
    }
    // BOHRUN and SENKUN numbers are padded to eight characters with three decimals, SPIRBO numbers
    // carry no padding or trailing zeros, and TASCHE keeps the blank after its code though its
    // value is empty.
    EXPECT_EQ(ReadAll(RunPath(kPropertyStoreFile)),
              "#000001\r\nBOHRUN    1.500\r\n#000002\r\nSPIRBO 2.5 0.5 2\r\n"
              "#000003\r\nSENKUN    1.000    4.000   45.000    2.000\r\n#000004\r\nTASCHE \r\n"
              "#000005\r\nSPIRBO 3 1.25 4\r\n");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A link is the negated block number less 1000, so i = 0 gives -1001 and reads block 1.
        const TDrillProperty p = ReadDrillProperty(-f32(i + 1 + 1000));
        EXPECT_EQ(p.kind, cases[i].kind) << i;
        EXPECT_EQ(p.values, cases[i].values) << i;
    }
}

TEST_F(DrillPropertiesTest, NoRecord) {
    WriteAll(RunPath(kPropertyStoreFile), "#000001\r\nRELIEF 1 2\r\n#000002\r\n#000003\r\nBOHRUN\r\n");
    struct Case {
        f32 z;
        // Block 1 holds another code, block 2 is empty, block 9 does not exist, and -1 and 0 lie
        // outside the links. Block 3 keeps its kind although its value is missing.
        i16 kind;
    } cases[] = {{-1001, 0}, {-1002, 0}, {-1009, 0}, {-1.0f, 0}, {0.0f, 0}, {-1003, ptBohrun}};
    for (const Case& c : cases) {
        const TDrillProperty p = ReadDrillProperty(c.z);
        EXPECT_EQ(p.kind, c.kind) << c.z;
        EXPECT_EQ(p.values, (std::array<f32, 4>{})) << "a missing value reads as 0";
    }
}

// The radius drops to 0.01 below the sink. For 0.005 over 0.01 that would be -0.005, so the radius
// stays and the sink grows to 0.01 + 0.01 = 0.02.
TEST_F(DrillPropertiesTest, CountersinkWiderThanItsHole) {
    struct Case {
        f32 sink, radius;
        bool corrected;
        f32 sinkAfter, radiusAfter;
    } cases[] = {
        {2, 3, true, 2, 1.99f},               // 4 mm over a 6 mm drill
        {2, 2, true, 2, 1.99f},               // equal is not wider
        {4, 2, false, 4, 2},                  // already wider
        {0.005f, 0.01f, true, 0.02f, 0.01f},  // a hole too small to narrow
    };
    for (const Case& c : cases) {
        // CorrectCountersink changes both arguments in place; the copies keep the inputs for the
        // failure messages.
        f32 sink = c.sink, radius = c.radius;
        EXPECT_EQ(CorrectCountersink(sink, radius), c.corrected) << c.sink << " " << c.radius;
        EXPECT_FLOAT_EQ(sink, c.sinkAfter) << c.sink << " " << c.radius;
        EXPECT_FLOAT_EQ(radius, c.radiusAfter) << c.sink << " " << c.radius;
    }
}

}  // namespace
}  // namespace quor
