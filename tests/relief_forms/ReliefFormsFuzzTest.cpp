// Broken input of the relief forms under the sanitizers: "ELLIPS" lines
// mutated (fields cut, doubled, replaced by text, NaN, huge numbers) read,
// rebuilt and placed; and the point-pattern forms called with form numbers,
// sizes, places and profiles of any value. Nothing reads or writes outside
// its buffers, no height becomes the unset value by wrapping, nothing
// hangs. QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefGrid.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_forms/EllipseForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

// Drives the relief form code with seeded pseudo-random input, so a failing case number comes back
// on the next run. One test damages the stored text of an ellipse object and sends it through the
// property reader and the object rebuild, then checks the relief file. The other calls the placing
// functions directly on a newly opened layer and asserts nothing about the heights. Both clear the
// shared error state after each case.
class ReliefFormsFuzz : public test::FormToolTest {};

// About one call in three picks from the odd values; the others are spread evenly over -30 to 30,
// so ordinary geometry is reached too.
f32 FuzzReal(std::mt19937& rng) {
    static const f32 odd[] = {0.0f, -0.0f, 1e-7f, -1e-7f, 0.001f, 0.0099f, 0.01f, 1e9f, -1e9f, 3e38f,
                              std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                              -std::numeric_limits<f32>::infinity()};
    if (rng() % 3 == 0) return odd[rng() % std::size(odd)];
    return std::uniform_real_distribution<f32>(-30.0f, 30.0f)(rng);
}

TEST_F(ReliefFormsFuzz, MutatedEllipseLinesReadRebuildAndPlaceWithoutHarm) {
    RegisterReliefObjectType(ptEllips, {.tool = nullptr, .reEdit = nullptr, .reapply = ReapplyEllipseObject});
    const std::string seed = "#000001\r\nELLIPS -5 10 12 4\r\n";
    const char* pieces[] = {" nan", " 1e30", " -0", " x", " 0", "  ", " 255", " 99999999999", " -7.5e-3"};
    std::mt19937 rng(20261218);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    const std::string relief = test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 0));
    WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(EllipseFormContour(9, 9, -1001)));
    test::BoxRecorder boxes(kIdYes);
    for (int k = 0; k < cases; ++k) {
        std::string store = seed;
        // Half the cases mutate the whole text. The others search from offset 9, just past
        // "#000001" and its line end, so the piece lands after the final 4 as an extra field.
        if (rng() % 2) store = test::MutateOutsideBytes(store, rng, 1);
        else store.insert(store.find("\r\n", 9), pieces[rng() % std::size(pieces)]);
        WriteAll(RunPath(kPropertyStoreFile), store);
        // The rebuild works on this file, so every case starts again from the flat relief.
        WriteAll(RunPath("RELAR0.TMR"), relief);
        f32 h = 0, q = 0, r = 0;
        TCombineMode mode = 0;
        ReadEllipsProps(1, h, q, r, mode);
        ASSERT_LE(mode, 254) << "case " << k;
        RebuildReliefFromObjects(1);
        // Errors from broken input are allowed; they are cleared so that they reach neither the
        // file check below nor the next case.
        CamError = 0;
        ReliefIoState = 0;
        ASSERT_EQ(CheckReliefFile(CurrentReliefFile), TReliefCheck::Ok) << "case " << k;
    }
}

TEST_F(ReliefFormsFuzz, PatternFormsTakeAnyNumbersWithoutHarm) {
    std::mt19937 rng(20261219);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    test::BoxRecorder boxes;
    for (int k = 0; k < cases; ++k) {
        std::vector<TProfilePoint> points;
        for (int n = int(rng() % 5); n > 0; --n) points.push_back(TProfilePoint{10, FuzzReal(rng), FuzzReal(rng)});
        // A default point closes the list and is left out of the count passed on, so data() points
        // at an element even with no profile points.
        points.push_back(TProfilePoint{});
        TProfileCurve profile;
        ResampleProfile(points.data(), i32(points.size() - 1), profile, 1, 1);
        // Gives -2 to 59. The remainders below keep the sign, so negative form numbers survive: -2
        // % 7 is -2, while 59 % 7 is 3.
        const i32 form = i32(rng() % 62) - 2;
        const f32 x = FuzzReal(rng), y = FuzzReal(rng), s = FuzzReal(rng), base = FuzzReal(rng);
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        switch (rng() % 4) {
        case 0: PlacePatternForm(form, x, y, s, base, layer, row, profile); break;
        case 1: PlaceSolidForm(form % 7, x, y, s, FuzzReal(rng), base, layer, row); break;
        case 2: PlaceGradientForm(form % 20, x, y, FuzzReal(rng), s, points, layer, row, base); break;
        default: PlaceOutlineForm(form % 38, x, y, FuzzReal(rng), s, points, layer, row, base); break;
        }
        CamError = 0;
        ReliefIoState = 0;
    }
}

}  // namespace
}  // namespace quor
