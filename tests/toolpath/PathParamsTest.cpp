/*
 * Checks the text made from stored path parameters and the captions and colours of the work-layer
 * buttons. The first test writes a record to the parameter store, lets LogPathParameters log it,
 * then calls the line formatters directly on a changed copy in memory. The second writes small
 * layer files and asks WorkLayerButton what it makes of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathParams.h"
#include "toolpath/ToolpathFixture.h"

using namespace quor;

namespace {

class PathParams : public fake::ToolpathTest {};

TEST_F(PathParams, LogLinesCarryTheRecordValues) {
    TPathParams p = fake::PathParamsSample();
    WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p));
    LogPathParameters();
    ASSERT_EQ(fake::LogLines().size(), 2u);
    EXPECT_EQ(fake::LogLines()[0], "#9803 : AKor A2=25.000 A3=25.000 GL=0 \xDCZ=30.000 \xDCO=10.000");
    EXPECT_EQ(fake::LogLines()[1], "#9804 : AKor DC=1 AZ=1 AV=1 AN=0 PN=2 BL=2 SI=1");

    // Flags print as 0 or 1 whatever the byte; a huge angle is cut at 80.
    p.GL = 7;
    p.AN = 200;
    p.A2 = 1.0e30f;
    p.A3 = 1.0e30f;
    EXPECT_EQ(PathParamsFlagsLine(p), "AKor DC=1 AZ=1 AV=1 AN=1 PN=2 BL=2 SI=1");
    const std::string angles = PathParamsAnglesLine(p);
    EXPECT_EQ(angles.size(), 80u);
    // The prefix up to "A3=" is 8 + 35 + 4 = 47 characters, as the first number has 31 digits, a
    // point and three decimals. A second number of 35 would end at 82, so the cut falls inside it.
    EXPECT_EQ(angles.rfind("AKor A2=1000000015047466219876688855040.000 A3=", 0), 0u);
    p.A2 = 2.5f;
    p.A3 = 0.125f;
    EXPECT_EQ(PathParamsAnglesLine(p), "AKor A2=2.500 A3=0.125 GL=1 \xDCZ=30.000 \xDCO=10.000");
}

TEST_F(PathParams, WorkLayerButtonCaptions) {
    auto write = [&](int n, int headerRecords, std::vector<TVectorRecord> pts) {
        TToolRecord tool{};
        tool.colour = 9;
        TPathHeader h;
        BuildPathHeader(u16(n), tool, h, 10.0f);
        std::string b(reinterpret_cast<const char*>(&h), std::size_t(headerRecords) * 13);
        b.append(reinterpret_cast<const char*>(pts.data()), pts.size() * 13);
        WriteAll(RunPath(fake::WLayerName(n)), b);
    };
    write(1, 12, {});
    write(2, 12, {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)});
    // One record of kind 12 among the points is enough to turn the caption from 2D to 3D.
    write(3, 12, {MakeRecord(11, 0, 0), MakeRecord(12, 1, 1, 0.5f)});
    write(10, 12, {MakeRecord(11, 0, 0)});
    // No file was written for layer 0, which gives the bare dash and the missing colour.
    EXPECT_EQ(WorkLayerButton(0).caption, "-");
    EXPECT_EQ(WorkLayerButton(0).colour, kWorkLayerMissingColour);
    EXPECT_EQ(WorkLayerButton(1).caption, "-        #01");
    EXPECT_EQ(WorkLayerButton(2).caption, "2D       #02");
    EXPECT_EQ(WorkLayerButton(2).colour, 9);
    EXPECT_EQ(WorkLayerButton(3).caption, "3D       #03");
    EXPECT_EQ(WorkLayerButton(10).caption, "Texts");
}

}  // namespace
