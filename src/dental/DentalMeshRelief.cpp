/*
 * Turns triangle meshes into height reliefs and traces crown outlines from them. The path is:
 * measure the turned mesh, widen its extent, plan a grid, write a flat working relief, rasterise
 * the triangles into a layer over it, fill the gaps and store the layer. The outline functions run
 * that path on a mesh in memory and then trace the relief into a file, which they load back.
 * Errors travel through the shared CamError: the raster and outline functions do nothing once it
 * is set, so a caller must deal with an old error first.
 */
#include "dental/DentalMeshRelief.h"

#include <cmath>
#include <algorithm>
#include <memory>
#include <string>

#include "dental/DentalProject.h"
#include "dental/DentalStagePaths.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {

bool FinitePoint(f32 x, f32 y, f32 z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// The first point sets the extent, the others widen it.
void Widen(TExtent3D& e, bool& any, f32 x, f32 y, f32 z) {
    // The flag makes the first point replace whatever InitExtent3D left, so those start values
    // never mix into the result.
    if (!any) {
        e.min.x = e.max.x = x;
        e.min.y = e.max.y = y;
        e.min.value = e.max.value = z;
        any = true;
        return;
    }
    WidenExtent3D(e, x, y, z);
}

}  // namespace

void RotatedMeshExtent(TRecordBuffer& mesh, const TVectorRecord& centre, TExtent3D& extent, u8 negateZ, f32 angXY,
                       f32 angYZ, f32 angXZ) {
    InitExtent3D(extent);
    if (mesh.count <= 0 || mesh.records == nullptr) return;
    bool any = false;
    for (i32 k = 0; k < mesh.count; ++k) {
        TVectorRecord& r = mesh.records[k];
        // Done before the finite test, so skipped records change as well. A second call with
        // negateZ set turns the buffer back.
        if (negateZ) r.value = -r.value;
        f32 x = r.x, y = r.y, z = r.value;
        if (!FinitePoint(x, y, z)) continue;
        RotatePoint3D(x, y, z, centre, angXY, angYZ, angXZ);
        if (FinitePoint(x, y, z)) Widen(extent, any, x, y, z);
    }
}

void MeshExtentAbout(TRecordBuffer& mesh, const TVectorRecord& centre, TExtent3D& extent, f32 angXY, f32 angYZ,
                     f32 angXZ) {
    RotatedMeshExtent(mesh, centre, extent, 0, angXY, angYZ, angXZ);
}

void RotatedMeshFileExtent(std::string_view fileName, const TVectorRecord& centre, TExtent3D& extent, f32 angleRad,
                           f32 /*zero*/) {
    InitExtent3D(extent);
    // A missing file is no error here: it has no extent.
    if (!FileExistsStr(fileName)) return;
    TFile f;
    Assign(f, fileName);
    Reset(f, i32(sizeof(TTriangleRecord)), 0);
    // A failed open also returns the empty extent, and CamError is not set here, so the caller has
    // to judge the result.
    if (!f.IsOpen()) return;
    const auto block = std::make_unique<TTriangleRecord[]>(std::size_t(kTriangleReadBlock));
    bool any = false;
    for (;;) {
        i32 got = 0;
        BlockRdL(f, block.get(), kTriangleReadBlock, got);
        for (i32 t = 0; t < got; ++t)
            for (const TVectorRecord& c : block[std::size_t(t)].corners) {
                f32 x = c.x, y = c.y, z = c.value;
                if (!FinitePoint(x, y, z)) continue;
                RotatePointZX(x, y, z, centre, 0.0f, angleRad);
                if (FinitePoint(x, y, z)) Widen(extent, any, x, y, z);
            }
        // A file that ends exactly on a block boundary takes one more read, which yields 0
        // records. Esc leaves the extent of the corners read so far.
        if (got < kTriangleReadBlock || KernelEscPressed()) break;
    }
    Close(f);
}

void (*DentalRasterProbe)(const TReliefRaster& layer) = nullptr;

bool PlanMeshRelief(const TExtent3D& extent, f32 cell, f32 depth, TMeshReliefGrid& grid) {
    grid = TMeshReliefGrid{};
    if (!std::isfinite(cell) || !(cell > 0) || !std::isfinite(depth) || !(depth >= 0)) return false;
    const f64 spanX = f64(extent.max.x) - f64(extent.min.x), spanY = f64(extent.max.y) - f64(extent.min.y);
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || spanX < 0 || spanY < 0) return false;
    // Tested on its own because it becomes the relief's z origin; a bad highest value shows up in
    // the depth that NewMeshRelief passes.
    if (!std::isfinite(extent.min.value)) return false;
    // Counted in double before anything is narrowed: a NaN or a micrometre
    // model would otherwise wrap into a plausible number of columns.
    const f64 columns = std::round(spanX / f64(cell)) + 1, rows = std::round(spanY / f64(cell)) + 1;
    if (!(columns <= f64(kReliefMaxColumns)) || !(rows <= 65535.0)) return false;
    // Still in double, so the product cannot overflow an i32. The example above needs 2 x 101 x
    // 121 = 24442 bytes.
    if (2.0 * rows * columns >= kReliefRasterByteLimit) return false;
    grid.columns = i32(columns);
    grid.rows = i32(rows);
    // Choosing the step for 1.5 times the depth leaves headroom above the model. If dz came out as
    // 0.001, a depth of 5.12 would give zmax 5120.
    grid.dz = HeightStepForRange(1.5f * depth);
    if (!(grid.dz > 0)) return false;
    grid.zmax = i16(std::clamp<f64>(std::round(f64(depth) / f64(grid.dz)), 0.0, 32767.0));
    return true;
}

bool NewMeshRelief(const TExtent3D& extent, f32 cell) {
    // With the extra depth, even a completely flat model gets a relief 0.12 deep instead of one
    // without height.
    const f32 depth = extent.max.value - extent.min.value + kMeshReliefExtraDepth;
    TMeshReliefGrid g;
    if (!PlanMeshRelief(extent, cell, depth, g)) {
        ShowErrorNumber(u16(kMsgMeshGridRefused));
        CamError = 1;
        return false;
    }
    TReliefHeader h{};
    InitReliefHeader(h, g.rows, g.columns, 0, g.zmax, cell, cell, g.dz, extent.min.x, extent.min.y, extent.min.value,
                     "DEFREL");
    const bool whole = CreateFlatRelief(h, 0);
    std::string relief;
    WorkReliefName(relief);
    // The offset just past the last row is the size of a complete file, so a file cut short while
    // writing is caught here.
    if (!whole || FileSizeOf(relief) != ReliefRowOffset(g.columns, g.rows)) {
        CamError = 1;
        return false;
    }
    return true;
}

void StageMeshExtent(const TDentalJobParams& job, std::string_view crownFile, f32 angleDeg, f32 margin,
                     TExtent3D& extent) {
    extent = job.RMSKA;
    // The turned measurement replaces the whole extent, z included, because a half turn swaps top
    // and bottom. The margin below widens x and y only.
    if (angleDeg != 0) {
        const TVectorRecord centre = job.DREHMP;
        RotatedMeshFileExtent(crownFile, centre, extent, f32(f64(angleDeg) * kDentalDegreesToRadians), 0.0f);
    }
    extent.min.x -= margin;
    extent.min.y -= margin;
    extent.max.x += margin;
    extent.max.y += margin;
}

namespace {

// CamError 1 for an Esc or a file without one usable triangle.
bool DmrRasterOk() {
    // The rasteriser reports through ReliefIoState; an error already in CamError keeps its own
    // value.
    if (ReliefIoState > 0 && CamError == 0) CamError = 1;
    return CamError == 0;
}

}  // namespace

// The working relief must already exist, normally from NewMeshRelief over StageMeshExtent with the
// same angle, since the layer takes its grid from it.
bool RasterizeMeshLayer(const TDentalJobParams& job, std::string_view crownFile, std::string_view connectorFile,
                        f32 angleDeg, bool progress, bool median) {
    if (CamError != 0) return false;
    const TVectorRecord centre = job.DREHMP;
    const f32 angle = f32(f64(angleDeg) * kDentalDegreesToRadians);
    TReliefRaster layer;
    i32 objectNumber = 0;
    OpenLayer(layer, objectNumber);
    // A layer without rows counts as a failure even if no error was reported.
    if (CamError != 0 || layer.Rows() == 0) {
        FreeLayer(layer);
        if (CamError == 0) CamError = 1;
        return false;
    }
    // Cleared before each file so that DmrRasterOk judges that file alone and not a state left by
    // earlier work.
    ReliefIoState = 0;
    RasterizeTriangleFile(crownFile, layer, centre, 0.0f, angle, 0.0f, progress);
    if (DmrRasterOk() && !connectorFile.empty()) {
        ReliefIoState = 0;
        RasterizeTriangleFile(connectorFile, layer, centre, 0.0f, angle, 0.0f, progress);
        // The return value is not needed: the call sets CamError, which the next test reads.
        DmrRasterOk();
    }
    if (CamError != 0) {
        FreeLayer(layer);
        return false;
    }
    if (DentalRasterProbe) DentalRasterProbe(layer);
    FillRowGaps(layer, 3);
    FillPointGaps(layer);
    // The median runs after the gap filters so that it works on filled cells rather than on holes.
    if (median) MedianFilterLayer(layer);
    CloseLayer(layer, 0, cmCopy);
    return CamError == 0;
}

void RasterizeMeshFile(const TDentalJobParams& job, std::string_view file, f32 angleDeg, f32 cell) {
    if (CamError != 0) return;
    TExtent3D e;
    // Three cells on each side, 0.3 mm at cell 0.1, keep the model clear of the relief's edge.
    StageMeshExtent(job, file, angleDeg, 3.0f * cell, e);
    if (!NewMeshRelief(e, cell)) return;
    RasterizeMeshLayer(job, file, "", angleDeg, false, false);
}

void RasterizeMeshRecords(TRecordBuffer& mesh, u8 negateZ, f32 angXY, f32 angYZ, f32 angXZ, f32 cell) {
    if (CamError != 0) return;
    const TVectorRecord centre = MakeRecord(0, 0.0f, 0.0f, 0.0f);
    TExtent3D e;
    // This call already negates z in the buffer, so the rasteriser below reads the same heights
    // that were measured here.
    RotatedMeshExtent(mesh, centre, e, negateZ, angXY, angYZ, angXZ);
    const f32 m = 3.0f * cell;
    e.min.x -= m;
    e.min.y -= m;
    e.max.x += m;
    e.max.y += m;
    if (!NewMeshRelief(e, cell)) return;
    TReliefRaster layer;
    i32 objectNumber = 0;
    OpenLayer(layer, objectNumber);
    if (CamError != 0 || layer.Rows() == 0) {
        if (CamError == 0) CamError = 1;
        return;
    }
    ReliefIoState = 0;
    // One or two records make no triangle; the layer is then stored without any mesh heights.
    if (mesh.records != nullptr && mesh.count >= 3)
        RasterizeTriangleArray(mesh.records, mesh.count, centre, layer, angXY, angYZ, angXZ, 0);
    if (DentalRasterProbe) DentalRasterProbe(layer);
    FillRowGaps(layer, 3);
    FillPointGaps(layer);
    SmoothLayer(layer, 1);
    std::string relief;
    WorkReliefName(relief);
    // The layer is written out directly instead of being merged by CloseLayer, so it has to be
    // freed explicitly afterwards.
    WriteReliefRecord(layer, relief, true);
    FreeLayer(layer);
}

namespace {

void DmrOutline(const TDentalJobParams& job, const TVectorRecord& orientation, TRecordBuffer& mesh,
                TRecordBuffer& outline, f32 allowance, bool closedTest) {
    // Emptied before the first test so that the early returns below never leave an old outline
    // behind.
    FreeRecordBuffer(outline);
    if (CamError != 0) return;
    // Twice the roughing cell is enough for an outline: RELVAUF 0.1 gives cell 0.2 and a margin of
    // 0.6.
    RasterizeMeshRecords(mesh, 0, orientation.value, orientation.y, orientation.x, 2.0f * job.RELVAUF);
    std::string relief;
    WorkReliefName(relief);
    if (CamError == 0) ReliefOutlineToFile(relief, kDentalCrownOutline, 2, allowance, 0.1f);
    if (CamError != 0) return;
    LoadVectorFile(kDentalCrownOutline, outline);
    // Fewer than two records count as open too. The loaded records stay in outline, so callers
    // must test CamError and not the count.
    if (closedTest && (outline.count < 2 || !SameRecordPoint(outline.records[0], outline.records[outline.count - 1])))
        CamError = 1;
}

}  // namespace

void CrownOutlineFromMesh(const TDentalJobParams& job, const TVectorRecord& orientation, TRecordBuffer& mesh,
                          TRecordBuffer& outline) {
    // Without a loaded project only VFKONFF offsets the outline; with a project allowance of 0.2
    // and VFKONFF 0.3 the offset is 0.5.
    const f32 projectAllowance = DentalProjectTable ? DentalProjectTable->header.outlineAllowance : 0.0f;
    DmrOutline(job, orientation, mesh, outline, projectAllowance + job.VFKONFF, true);
}

void MeshOutline(const TDentalJobParams& job, const TVectorRecord& orientation, TRecordBuffer& mesh,
                 TRecordBuffer& outline) {
    DmrOutline(job, orientation, mesh, outline, 0.0f, false);
}

}  // namespace quor
