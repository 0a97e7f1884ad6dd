#include "dental/DentalMeshRelief.h"

#include <cmath>
#include <memory>

#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {

bool FinitePoint(f32 x, f32 y, f32 z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// The first point sets the extent, the others widen it.
void Widen(TExtent3D& e, bool& any, f32 x, f32 y, f32 z) {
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
        if (got < kTriangleReadBlock || KernelEscPressed()) break;
    }
    Close(f);
}

}  // namespace quor
