// Damaged relief files (the picture relief, the previews' relief) through
// the lit picture and the dot engraving: bit flips, cuts, headers with huge
// counts, bytes appended. Nothing may crash or read past the file; a
// shaded file holds brightness 0..22627 or keeps its bytes, and the dots
// stay on the grid.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "pictures/raster_photo/DotEngravingCommands.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "pictures/scan/LitReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTestFiles.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

class PictureEngraveFuzz : public HeadlessTest {};

TEST_F(PictureEngraveFuzz, DamagedReliefFilesNeitherCrashNorLeaveTheGrid) {
    TRasterPhotoParams p = DefaultRasterParams();
    p.ToolSlot = kMachineDotToolSlot;
    StoreRasterPhotoParams(p);
    ReliefSpec s;
    s.rows = 13;
    s.columns = 17;
    s.zmax = 255;
    std::vector<i16> h(13 * 17);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k * 37) % 3 == 0 ? 255 : 0);
    const std::string good = ReliefFileBytes(s, h);
    std::mt19937 rng(20261216);
    BoxRecorder boxes;
    for (int round = 0, n = FuzzCases("QUOR_FUZZ_CASES", 120); round < n; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = MutateOutsideBytes(good, rng, 2);
        if (round % 5 == 0 && bytes.size() >= 6) bytes[2] = bytes[3] = bytes[4] = bytes[5] = char(0xFF);
        WriteAll(RunPath("F.TMR"), bytes);
        ShadeWorkRelief("F.TMR");
        const std::string after = ReadAll(RunPath("F.TMR"));
        if (CamError != 0) {
            EXPECT_EQ(after, bytes);
        } else {
            for (i16 v : ReliefHeights(after)) ASSERT_TRUE(v >= 0 && v <= 22627) << v;
        }
        CamError = 0;
        ReliefIoState = 0;
        // The dots of the damaged file.
        WriteAll(RunPath("F.TMR"), bytes);
        TReliefRaster picture;
        LoadReliefRecord("F.TMR", picture);
        ReliefIoState = 0;
        if (picture.Rows() == 0) continue;
        CountPictureTones(picture, 2);
        std::remove(RunPath("WLayer0.TMP").c_str());
        ASSERT_TRUE(WriteDots(picture, kDotMachine));
        const std::vector<TVectorRecord> r = ReadVectorRecords(RunPath("WLayer0.TMP"));
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back().kind, 28);
    }
}

}  // namespace
}  // namespace quor::test
