// The relief insert tool's and the sculpting tool's outside inputs mutated:
// "RELIEF" and "SCULPT" lines (bytes flipped, cut, fields dropped, doubled
// or made no number, quotes unmatched) read and run, mutated form files
// traced into the outline contour, and mutated path records stamped. Every
// value read is finite, nothing reads outside a buffer (the sanitizer build
// watches) and the user's scan raster is never touched.
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefInsert.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/Sculpting.h"
#include "relief_tools/SculptingMenu.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

// Three tests push randomly damaged inputs through the insert and sculpting tools. Each builds a
// good seed (a property line, a form file or path records), and per case mutates it, feeds it to
// the readers or the tracer and stamps into a layer where sculpting is involved. Layers are freed
// without being closed into the relief. CamError is shared global state, so the tests reset it
// between cases and the fixture clears it once more.
class InsertSculptFuzz : public test::HeadlessTest {
protected:
    // A failing ASSERT returns before the loop's own reset, so the error is also cleared here,
    // ahead of the base class.
    void TearDown() override {
        CamError = 0;
        test::HeadlessTest::TearDown();
    }
};

// A property line mutated at the level of its fields or its bytes.
std::string IsfMutateLine(std::string line, std::mt19937& rng) {
    // The draws below use rng() % 12, which must match the number of entries. 1e39 lies beyond the
    // largest f32, about 3.4028e38, while 3.4e38 still fits.
    static const char* const kTokens[] = {"nan", "inf", "-inf", "1e39", "\"", "\"\"", "x", "", "-0", "99999",
                                          "3.4e38", "\"open"};
    std::vector<std::string> fields;
    // The end of the line counts as a last separator: for "A B" the fields start at 0 and 2, then
    // at becomes 4 and the loop ends. At least one field results, even from an empty line.
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t next = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, next - at));
        at = next + 1;
    }
    switch (rng() % 5) {
    case 0:
        // The index runs from 1 to size - 1, so the keyword in field 0 survives. The size check
        // also prevents a modulo by zero.
        if (fields.size() > 1) fields.erase(fields.begin() + 1 + std::ptrdiff_t(rng() % (fields.size() - 1)));
        break;
    case 1: fields.push_back(kTokens[rng() % 12]); break;
    case 2:
        if (fields.size() > 1) fields[1 + rng() % (fields.size() - 1)] = kTokens[rng() % 12];
        break;
    case 3: {
        std::string bytes = line;
        // Replacement bytes are 32 to 126, printable ASCII, so no line break gets in. The keyword
        // can be hit here.
        for (int k = 0; k < 3 && !bytes.empty(); ++k) bytes[rng() % bytes.size()] = char(32 + rng() % 95);
        return bytes;
    }
    // The cut keeps between no characters and the whole line.
    default: return line.substr(0, rng() % (line.size() + 1));
    }
    std::string out;
    for (std::size_t k = 0; k < fields.size(); ++k) out += (k ? " " : "") + fields[k];
    return out;
}

TEST_F(InsertSculptFuzz, MutatedLinesReadAsFiniteValuesAndRunWithoutHarm) {
    CreatePropertyStore();
    test::ReliefSpec work;
    work.rows = work.columns = 48;
    work.dx = work.dy = 0.25f;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(work, std::vector<i16>(48 * 48, 5)));
    const std::string relief = ReadAll(RunPath("RELAR0.TMR"));
    const std::string sculpt = "SCULPT 2 \"\" 1.000 1 2.000 1.500 0.800 0.300 20.000 1 2 0.400 -0.300 0.100 1";
    const std::string insert = "RELIEF \"FORM.QRL\" 1.000 2.000 0.000 1.000 1.000 1.000 30.000 4 2";
    const std::vector<TVectorRecord> path = {test::Rec(11, 2, 2), test::Rec(10, 9, 4, 1.5f), test::Rec(10, 6, 10, 0)};
    test::BoxRecorder boxes;
    // The fixed seed repeats the same cases on each run. The generator runs on from case to case,
    // so reproducing case 57 means running those before it too.
    std::mt19937 rng(14400);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 80);
    for (int k = 0; k < cases; ++k) {
        SCOPED_TRACE(k);
        // Each case's Esc polls pass virtual time: an event a case keeps the
        // script going.
        Script("move 1 1\n");
        TPropertyLines block;
        block[0] = IsfMutateLine(k % 2 ? sculpt : insert, rng);
        // A block the store refuses leaves nothing new to read, so the case ends here.
        if (!WritePropertyBlock(4, block)) continue;
        TReliefToolValues v;
        // Both readers get the same stored block, so each also meets lines written for the other
        // tool.
        ReadSCULPTObject(4, v);
        for (f32 x : v.numbers) ASSERT_TRUE(std::isfinite(x)) << block[0];
        TSculptParams p = SculptParamsOf(v);
        // This test creates no form file to stamp, so that procedure runs as a cushion instead.
        if (p.procedure == spReliefFile) p.procedure = spCushion;
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        SculptLayer(p, path.data(), i32(path.size()), -1.0f, layer, row);
        FreeLayer(layer);
        CamError = 0;
        TReliefInsertState st;
        ReadRELIEFObject(4, st);
        for (const f32 x : {st.p.x, st.p.y, st.p.value, st.s.x, st.s.y, st.s.value, st.angle})
            ASSERT_TRUE(std::isfinite(x)) << block[0];
        ASSERT_LE(st.mirror, 7);
    }
    // Since no layer was closed into the relief, its file must match byte for byte.
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
}

TEST_F(InsertSculptFuzz, MutatedFormsTraceTheirOutlineOrNothing) {
    test::ReliefSpec form;
    form.rows = 30;
    form.columns = 40;
    form.dx = form.dy = 0.2f;
    form.zmax = 80;
    std::vector<i16> h;
    // A disc of raw height 80 stands on a ground of 0 to 6. In row 15, column 11 gives 81 < 100
    // and is in the disc, while column 10 gives 100 and is ground.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c) h.push_back(i16((r - 15) * (r - 15) + (c - 20) * (c - 20) < 100 ? 80 : (r + c) % 7));
    const std::string seed = test::ReliefFileBytes(form, h);
    const std::string scan = "the user's scan raster";
    WriteAll(ScanRasterPath(), scan);
    test::BoxRecorder boxes;
    std::mt19937 rng(14401);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 30);
    for (int k = 0; k < cases; ++k) {
        SCOPED_TRACE(k);
        Script("move 1 1\n");
        WriteAll(RunPath("RELAR2.TMR"), test::MutateOutsideBytes(seed, rng, 2));
        TraceReliefOutline("RELAR2.TMR");
        // The number of records is not checked, so an empty outline passes too.
        for (const TVectorRecord& r : test::RecordsOf(ReadAll(RunPath("VekAR2.TMP"))))
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
        ASSERT_EQ(ReadAll(ScanRasterPath()), scan);
        CamError = 0;
    }
}

TEST_F(InsertSculptFuzz, MutatedPathRecordsAreStampedWithoutHarm) {
    test::ReliefSpec work;
    work.rows = work.columns = 40;
    work.dx = work.dy = 0.3f;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(work, std::vector<i16>(40 * 40, 0)));
    std::vector<TVectorRecord> seed = {test::Rec(11, 1, 1, 0.5f), test::Rec(10, 8, 2, 1), test::Rec(10, 8, 9, 2),
                                       test::Rec(11, 3, 9, 0), test::Rec(12, 5, 5, 0.2f), test::Rec(10, 2, 3, 0)};
    const std::string bytes = test::RecordBytes(seed);
    std::mt19937 rng(14402);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 30);
    for (int k = 0; k < cases; ++k) {
        SCOPED_TRACE(k);
        Script("move 1 1\n");
        // The packed bytes are mutated rather than the values, so a coordinate can turn into NaN
        // or a huge number.
        const std::vector<TVectorRecord> records = test::RecordsOf(test::MutateOutsideBytes(bytes, rng));
        TSculptParams p;
        p.procedure = TSculptProcedure(rng() % 4 == 1 ? 0 : rng() % 4);
        p.heightMode = TSculptHeightMode(rng() % 4);
        // The offset of 0.5 keeps both extents above zero: 0.5 to 3.5 in x and 0.5 to 2.5 in y.
        p.extentX = 0.5f + f32(rng() % 4);
        p.extentY = 0.5f + f32(rng() % 3);
        p.gradient = i32(rng() % 6);
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        // No result is compared here; a case passes by returning normally.
        SculptLayer(p, records.data(), i32(records.size()), 0.4f, layer, row);
        FreeLayer(layer);
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor
