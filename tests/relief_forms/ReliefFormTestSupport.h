// The harness of the relief form tools: a headless run directory with a
// working relief, an empty object layer and store, and the steps a user
// takes with any form tool (new, preview, cancel, apply, re-edit, rebuild,
// an inactive object). A form tool joins the harness with one row of
// FormHarnessRows() in ReliefFormHarnessTest.cpp; this file also has the
// frame's test tool, a fixed height inside closed contours written through
// the span walk.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "support/Headless.h"
#include "toolpath/PropertyStore.h"

namespace quor::test {

// Exact text of a real for the oracles' command lines.
inline std::string ExactReal(f64 v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Runs an oracle of tests/relief_forms/oracles.
inline bool RunFormOracle(const std::string& script, const std::string& args) {
    return RunReliefOracle("../../relief_forms/oracles/" + script, args);
}

// ---- The frame's test tool: the span walk with a fixed height ---------------------------

inline void SpanDiscCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    const f64 h = v.numbers.empty() ? 0.0 : v.numbers[0];
    WalkSelectionSpans(layer, rowIndex, [h](f64, f64) { return h; }, true);
}

inline const TReliefParamEntry kSpanDiscEntries[] = {
    {.caption = 1969, .icon = "1_VTRGRUNDH32", .number = 0, .shown = nullptr, .edit = DiscRaise}};
inline const TReliefToolDescriptor kSpanDiscTool = {
    .op = ptKozyli,
    .command = kDiscCommand,
    .title = 1958,
    .applyIcon = "1_VTRKONTZYL32",
    .requiredKinds = kContourClosed,
    .entries = kSpanDiscEntries,
    .defaults = DiscDefaults,
    .read = DiscRead,
    .write = DiscWrite,
    .computeLayer = SpanDiscCompute,
};
inline void SpanDiscTool(u8 flag) { RunReliefTool(kSpanDiscTool, flag); }
inline void SpanDiscReapply(i32 n) { ReapplyReliefTool(kSpanDiscTool, n); }

// ---- The fixture ------------------------------------------------------------------------

// The working relief of the form tests: 40 x 40 points of 0.5 mm from the
// origin, 0.01 mm a height step; LayoutLimits over it.
inline ReliefSpec FormReliefSpec() { return ObjectReliefSpec(); }

// The relief file of the whole-program runs: the form relief's spacing at
// 64 x 64 points, every height 0.
inline std::string FlatFormRelief64Bytes() {
    ReliefSpec spec = FormReliefSpec();
    spec.rows = spec.columns = 64;
    return ReliefFileBytes(spec, std::vector<i16>(64 * 64, 0));
}

class FormToolTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        preselect_ = ToolInputFromPool;
        ToolInputFromPool = 1;
        objects_ = ReliefObjectLayerFile;
        ReliefObjectLayerFile = LayerTmpName(3);
        CreatePropertyStore();
        CreateEmptyFile(ReliefObjectLayerFile);
        ClearReliefObjectTypes();
        LayoutLimits.min = TQ2RRecord{1, 0.0f, 0.0f};
        LayoutLimits.max = TQ2RRecord{5, 19.5f, 19.5f};
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(FormReliefSpec(), std::vector<i16>(1600, 0)));
    }
    void TearDown() override {
        ToolInputFromPool = preselect_;
        ReliefObjectLayerFile = objects_;
        ClearReliefObjectTypes();
        CamError = 0;
        HeadlessTest::TearDown();
    }
    // Entry n of the side menu that is open, by keys; the right button.
    static std::string Entry(int n) {
        std::string s = "move 10 600\nwait 50\n";
        for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
        return s + "key Enter\nwait 200\n";
    }
    static std::string RightClick() { return "move 10 600\nwait 50\nclick right 10 600\nwait 200\n"; }
    std::string Relief() { return ReadAll(RunPath("RELAR0.TMR")); }
    std::string Objects() { return ReadAll(RunPath("Layer3.TMP")); }
    std::string Store() { return ReadAll(RunPath(kPropertyStoreFile)); }
    std::string Cache(i32 n) { return RunPath("RO" + FormatObjectNumber(n) + ".TMR"); }
    // Object n of the layer into VekAR1.TMP, as the object list picks it.
    void PickObject(i32 n) {
        i32 pos = 0, got = 0;
        do ReadNextLayerObject(pos, got);
        while (got != n && got != 0);
    }

private:
    i16 preselect_ = 0;
    std::string objects_;
};

}  // namespace quor::test
