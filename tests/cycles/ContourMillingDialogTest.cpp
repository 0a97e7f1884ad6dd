// The forms of contour milling and layer milling driven by keys: the form
// switch and its stored byte, the fields each form writes back, the angle
// clamp, a target above the layers in use, and layer milling into its own
// layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "cycles/ContourMilling.h"
#include "cycles/ContourMillingCommand.h"
#include "cycles/ContourMillingDialog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Headless.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

class ContourMillingDialogTest : public HeadlessTest {
protected:
    ContourMillingDialogTest() : HeadlessTest(1024, 768) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        LayerCount = 20;
        CurrentLayer = 1;
        TToolRecord t{};
        InitToolRecord(t, 1);
        t.FEt = 3.0f;
        t.FrS = 1.5f;
        t.SnR = 3.0f;
        t.VXY = 1.0f;
        t.EVZ = 0.5f;
        t.Spd = 18000.0f;
        t.WSt = 1;
        tool_ = t;
        PutTools();
    }
    void PutTools() {
        for (int slot : {0, 1, 3}) PutTool(tool_, slot);
    }
    static TCamCycleParams Stored() {
        TCamCycleParams p{};
        ReadParamRecord(32, &p, sizeof p);
        return p;
    }
    static void Store(const TCamCycleParams& p) { WriteParamRecord(32, &p, sizeof p); }
    u8 RunMilling(const std::string& script, TCamCycleParams& params) {
        Script("polls 20\n" + script);
        TToolRecord tool{};
        u8 result = 0;
        ContourMillingDialog(params, tool, result);
        EXPECT_TRUE(Backend().ScriptEmpty());
        return result;
    }
    TToolRecord tool_{};
};

// The values a run leaves in record 32, per stored state and keys.
TEST_F(ContourMillingDialogTest, FormsWriteBackWhatTheyShow) {
    struct Case {
        const char* name;
        u8 form;
        f32 rounding;
        i16 target;
        std::string keys;
        u8 result;
        u8 formAfter;
        f32 roundingAfter;
        i16 targetAfter;
    } cases[] = {
        {"short form, OK", 1, 45.0f, 17, "key F1\n", 8, 1, 45.0f, 17},
        {"angle 2 shows 5", 2, 2.0f, 17, "key F1\n", 8, 2, 5.0f, 17},
        {"angle 200 shows 180", 2, 200.0f, 17, "key F1\n", 8, 2, 180.0f, 17},
        {"expand, then OK in the full form", 1, 45.0f, 17, "key F3\npolls 20\nkey F1\n", 8, 2, 45.0f, 17},
        {"collapse, then OK in the short form", 2, 45.0f, 17, "key F3\npolls 20\nkey F1\n", 8, 1, 45.0f, 17},
        {"target above LayerCount", 1, 45.0f, 25, "key F1\npolls 20\nanswer ok\npolls 20\nkey F1\n", 8, 1, 45.0f, 20},
        {"cancel", 2, 45.0f, 17, "key Esc\n", 3, 2, 45.0f, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultAllParams();
        PutTools();
        TCamCycleParams p = Stored();
        p.toolSlot = 1;
        p.formKind = c.form;
        p.roundingAngle = c.rounding;
        p.targetLayer = c.target;
        // Fields the short form does not show keep odd values.
        p.allowance = 0.25f;
        p.overlap = 33.0f;
        p.lineAngle = 15.0f;
        p.deleteSource = 'J';
        Store(p);
        TCamCycleParams params{};
        EXPECT_EQ(RunMilling(c.keys, params), c.result);
        if (c.result == 3) continue;
        const TCamCycleParams after = Stored();
        EXPECT_EQ(after.formKind, c.formAfter);
        EXPECT_FLOAT_EQ(+after.roundingAngle, c.roundingAfter);
        EXPECT_EQ(after.targetLayer, c.targetAfter);
        EXPECT_FLOAT_EQ(+after.allowance, 0.25f);
        EXPECT_FLOAT_EQ(+after.overlap, 33.0f);
        EXPECT_FLOAT_EQ(+after.lineAngle, 15.0f);
        EXPECT_EQ(after.deleteSource, 'J');
        EXPECT_EQ(std::memcmp(&after, &params, sizeof after), 0);
    }
}

// 702's short form leaves the entry's other values; the target proposed
// from a fresh entry; a target equal to the current layer stores the entry
// and mills nothing.
TEST_F(ContourMillingDialogTest, LayerMillingFormAndItsOwnLayer) {
    TLayerCamSettings e{};
    ASSERT_TRUE(ReadLayerCamEntry(3, e));
    e.allowance = 0.5f;
    e.overlap = 40.0f;
    e.rampAngle = 60.0f;
    const TLayerCamSettings before = e;
    Script("polls 20\nkey F1\n");
    EXPECT_EQ(LayerMillingDialog(e, 3), kMillingAccepted);
    EXPECT_EQ(std::memcmp(&e, &before, sizeof e), 0);

    CurrentLayer = 0;
    LayerCount = 0;
    ASSERT_TRUE(ReadLayerCamEntry(0, e));
    e.targetLayer = 0;
    WriteLayerCamEntry(0, e);
    std::vector<TVectorRecord> square = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 10),
                                         MakeRecord(10, 0, 0)};
    WriteRecordFile(RunPath("Layer0.TMP"), square);
    CountLayerRecordsOf(0);
    Script("polls 20\nkey F1\npolls 20\nanswer ok\n");
    LayerMillingCommand();
    EXPECT_TRUE(Backend().ScriptEmpty());
    ASSERT_TRUE(ReadLayerCamEntry(0, e));
    EXPECT_EQ(e.targetLayer, 0);
    EXPECT_EQ(FileRecordCount("Layer0.TMP"), 4);
}

// Without input 798 leaves CamError 1 for the main loop to report; 701
// clears it.
TEST_F(ContourMillingDialogTest, NoInputLeavesTheErrorOnlyFor798) {
    WriteRecordFile(RunPath("Layer1.TMP"), {});
    CountLayerRecordsOf(1);
    Script("polls 5\nanswer ok\n");
    ContourToPathCommand();
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(CamError, 1);
    Script("polls 5\nanswer ok\n");
    ContourMillingCommand();
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(CamError, 0);
}

}  // namespace
}  // namespace quor::test
