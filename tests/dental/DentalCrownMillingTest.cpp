// A numpy-made crown taken through both sides of the blank as the milling
// job runs the stages: the crown outline, per side the stage relief (the
// crown turned about the rotary axis for 180 degrees) under the tool's
// envelope, the side's stage outline, free-space roughing, outline and area
// roughing (method 2) into layers 8 and 9, finishing at 0 and 90 degrees
// into layers 10 and 11. Every point of the layers lies inside the side's
// stage outline (the outline passes on it); the single-level stage points
// lie at the envelope depth less the stage's allowance within the sampling
// tolerance and the bilinear error of a cell. The extra margin of the
// reliefs covers the stage outlines, as the job computes it from the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "clearing/PathSampling.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStageLayers.h"
#include "dental/DentalStagePaths.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ToolEnvelope.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

// The distance of a point from the outline's segments.
f64 DcmDistance(f32 x, f32 y, const test::DentalRecords& outline) {
    f64 best = 1e30;
    for (std::size_t k = 1; k < outline.size(); ++k) {
        if (outline[k].kind != 10) continue;
        const f64 ax = outline[k - 1].x, ay = outline[k - 1].y, bx = outline[k].x, by = outline[k].y;
        const f64 dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        const f64 t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

// The depth of the relief file at a point (bilinear, counted down from the
// relief's top), as the sampler reads it.
struct DcmRelief {
    TReliefHeader h{};
    TReliefRaster r;
    explicit DcmRelief(const std::string& name) {
        ReadReliefHeaderFile(name, h);
        ReadReliefRecordFlipped(name, r);
    }
    f64 Depth(f32 x, f32 y) const {
        const f64 fx = (f64(x) - h.x0) / h.dx, fy = (f64(y) - h.y0) / h.dy;
        const i32 i = std::clamp(i32(std::floor(fx)), 0, r.Columns() - 2);
        const i32 j = std::clamp(i32(std::floor(fy)), 0, r.Rows() - 2);
        const f64 u = fx - i, v = fy - j;
        const f64 z = (1 - u) * (1 - v) * r.Row(j)[i] + u * (1 - v) * r.Row(j)[i + 1] + (1 - u) * v * r.Row(j + 1)[i] +
                      u * v * r.Row(j + 1)[i + 1];
        return (f64(h.zmax) - z) * h.dz;
    }
};

class DentalCrownMilling : public test::RunDirTest {};

TEST_F(DentalCrownMilling, BothSidesOfANumpyCrownLieInsideTheOutlineAtTheEnvelopeDepth) {
    test::CrownOracle(RunDir(), "make crown Krone.TMP");
    std::filesystem::create_directories(RunPath("QDental"));
    CreateEmptyFile(DentalWorkLogName());
    CamError = 0;
    PathZSignMode = 0;
    TDentalJobParams job = test::FactoryDentalJob();
    TRecordBuffer mesh;
    LoadVectorFile("Krone.TMP", mesh);
    RecordBufferExtent(mesh, job.RMSKA);
    FreeRecordBuffer(mesh);
    job.RELVAUF = 0.1f;
    job.RELSAUF = 0.05f;
    job.DREHMP = MakeRecord(0, 0, 0.4f, 3.0f);
    job.RMMAT.min.value = -1;
    job.RMMAT.max.value = 11;
    job.MATZ = 12;
    job.MATSKAR = 2;
    job.VFROFFS = 0.15f;
    job.FREIGRZ = 0.5f;
    job.FREISCH = 1;
    job.VFREINW = 90;
    job.VVORSER = 60;
    job.VFKONFF = 0;
    job.VFRSCHZ = 1;
    job.VFRMITR = 0;
    job.VFRBAAB = 40;
    job.VFRU000 = 10;
    job.VFRU180 = 10;
    const TToolRecord rougher = test::DentalStageTool(0, 0.5f), finisher = test::DentalStageTool(0, 0.25f);

    MakeCrownOutline(job);
    ASSERT_EQ(CamError, 0);
    ASSERT_EQ(job.GRKVORH, 1);
    for (const f32 angle : {0.0f, 180.0f}) {
        const std::string side = std::to_string(int(angle));
        job.ADREHWI = angle;
        const f32 centreY = job.DREHMP.y;
        // Roughing.
        RasterizeCrownAndConnectors(job, "Krone.TMP", "", angle, 2 * rougher.FrK + 1, job.RELVAUF, 0);
        ToolEnvelopeRelief("RELAR0.TMR", "RELAR0.TMR", kEnvelopeDisk, rougher.FrS, rougher.FWi, rougher.FrK,
                           rougher.SnR);
        ASSERT_EQ(ReliefIoState, 0) << side;
        SideOutline("QDent2.TMP", angle, centreY, 2 * rougher.FrK + 0.2f);
        ASSERT_EQ(CamError, 0) << side;
        const test::DentalRecords outline = test::ReadVectorRecords(RunPath("QDent2.TMP"));
        WriteStageHeader(rougher);
        FreeSpaceRoughing(job, rougher, kDentalStageFile, 60);
        OutlineRoughing(job, rougher, "RELAR0.TMR", "QDent2.TMP");
        const i64 beforeArea = FileSizeOf(kDentalStageFile) / 13;
        AreaRoughing(job, "RELAR0.TMR", "QDent2.TMP", 1, 0, job.VFRBAAB, rougher);
        ASSERT_EQ(CamError, 0) << side;
        {
            // The area passes (one level): at the envelope depth less the
            // allowance, inside the outline.
            const DcmRelief relief("RELAR0.TMR");
            const test::DentalRecords stage = test::ReadVectorRecords(RunPath(kDentalStageFile));
            i32 points = 0;
            for (std::size_t k = std::size_t(beforeArea) + 2; k < stage.size(); ++k) {
                if (stage[k].kind != 12) continue;
                const f32 x = stage[k].x, y = stage[k].y, z = stage[k].value;
                ++points;
                EXPECT_TRUE(PointInOutline(x, y, outline.data(), i32(outline.size())) ||
                            DcmDistance(x, y, outline) < 0.01)
                    << side << " " << x << ", " << y;
                EXPECT_NEAR(z, relief.Depth(x, y) - job.VFROFFS, 0.001 + 0.1 + 2 * relief.h.dz)
                    << side << " " << x << ", " << y;
            }
            EXPECT_GT(points, 100) << side;
        }
        ASSERT_EQ(AppendStageToLayer(angle == 0 ? 8 : 9), TStageAppendResult::Appended) << side;

        // Finishing at 0 and 90 degrees.
        RasterizeCrownAndConnectors(job, "Krone.TMP", "", angle, 2 * finisher.FrK + 1, job.RELSAUF, 0);
        ToolEnvelopeRelief("RELAR0.TMR", "RELAR0.TMR", kEnvelopeDisk, finisher.FrS, finisher.FWi, finisher.FrK,
                           finisher.SnR);
        ASSERT_EQ(ReliefIoState, 0) << side;
        SideOutline("QDent2.TMP", angle, centreY, 2 * finisher.FrK + 0.2f);
        WriteStageHeader(finisher);
        FinishingPassAtAngle(job, "RELAR0.TMR", "QDent2.TMP", finisher, 30, 0, 1);
        FinishingPassAtAngle(job, "RELAR0.TMR", "QDent2.TMP", finisher, 30, 0, 0);
        ASSERT_EQ(CamError, 0) << side;
        {
            const DcmRelief relief("RELAR0.TMR");
            const test::DentalRecords finishOutline = test::ReadVectorRecords(RunPath("QDent2.TMP"));
            i32 points = 0;
            for (const TVectorRecord& r : test::ReadVectorRecords(RunPath(kDentalStageFile))) {
                if (r.kind != 12) continue;
                const f32 x = r.x, y = r.y, z = r.value;
                ++points;
                EXPECT_TRUE(PointInOutline(x, y, finishOutline.data(), i32(finishOutline.size())) ||
                            DcmDistance(x, y, finishOutline) < 0.01)
                    << side << " " << x << ", " << y;
                EXPECT_NEAR(z, relief.Depth(x, y), 0.001 + 0.05 + 2 * relief.h.dz) << side << " " << x << ", " << y;
            }
            EXPECT_GT(points, 100) << side;
        }
        ASSERT_EQ(AppendStageToLayer(angle == 0 ? 10 : 11), TStageAppendResult::Appended) << side;

        // Every point of the side's layers lies inside its stage outline.
        for (const i16 layer : {i16(angle == 0 ? 8 : 9), i16(angle == 0 ? 10 : 11)}) {
            const test::DentalRecords recs = test::LoadRecords(LayerTmpName(layer));
            ASSERT_GT(recs.size(), 20u) << layer;
            EXPECT_EQ(+recs.back().kind, 9);
            EXPECT_EQ(LayerRecordCounts[layer], i64(recs.size()));
            for (const TVectorRecord& r : recs) {
                if (r.kind != 12) continue;
                const f32 x = r.x, y = r.y;
                EXPECT_TRUE(PointInOutline(x, y, outline.data(), i32(outline.size())) ||
                            DcmDistance(x, y, outline) < 0.01)
                    << "layer " << layer << " " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace quor
