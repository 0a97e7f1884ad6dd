/*
 * Reads the STL files of a dental object into record buffers and prepares outlines for placing.
 * LoadObjectMeshes reads crown, connectors and margin in turn through one shared work file, then
 * centres and scales them together. A mesh is accepted only if its file was read whole, holds
 * triangles and is not flat; otherwise its buffer is left empty and a result code tells why. Only
 * the crown's result decides whether the load succeeds. PlacementRecords joins an outline and its
 * offset copy in one buffer.
 */
#include "dental/DentalObjectMeshes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dental/DentalStagePaths.h"
#include "exchange/Stl.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// The description the reader hands back is not shown; it is cut short.
constexpr i32 kDentalStlText = 80;

// Centring comes before scaling, so the centre lands on the origin whatever the factor: with cx 10
// and sx 1.02, x 15 becomes 5.1.
void MoveCentredMesh(TRecordBuffer& mesh, f32 cx, f32 cy, f32 cz, f32 sx, f32 sy, f32 sz) {
    if (mesh.count < 2) return;
    for (i32 k = 0; k < mesh.count; ++k) {
        TVectorRecord& r = mesh.records[k];
        r.x = sx * (r.x - cx);
        r.y = sy * (r.y - cy);
        r.value = sz * (r.value - cz);
    }
}

}  // namespace

const char* DentalStlResultName(TDentalStlResult r) {
    switch (r) {
    case TDentalStlResult::Read: return "read";
    case TDentalStlResult::NotOpened: return "not opened";
    case TDentalStlResult::Damaged: return "damaged";
    case TDentalStlResult::Empty: return "no triangles";
    case TDentalStlResult::Flat: return "flat";
    }
    return "?";
}

i16 DentalStlResultMessage(TDentalStlResult r) {
    switch (r) {
    case TDentalStlResult::Read: return 0;
    case TDentalStlResult::NotOpened: return kMsgStlNotOpened;
    case TDentalStlResult::Damaged: return kMsgStlDamaged;
    case TDentalStlResult::Empty: return kMsgStlEmpty;
    case TDentalStlResult::Flat: return kMsgStlFlat;
    }
    return kMsgStlDamaged;
}

bool MeshIsFlat(const TVectorRecord* records, i32 count) {
    if (count < 3) return true;
    auto at = [&](i32 k, f64& x, f64& y, f64& z) {
        x = records[k].x;
        y = records[k].y;
        z = records[k].value;
    };
    f64 x0, y0, z0;
    at(0, x0, y0, z0);
    // The point farthest from the first, then the one farthest from the
    // line through both: their plane, unless the points are a line.
    i32 far = 0;
    f64 best = 0;
    for (i32 k = 1; k < count; ++k) {
        f64 x, y, z;
        at(k, x, y, z);
        const f64 d = (x - x0) * (x - x0) + (y - y0) * (y - y0) + (z - z0) * (z - z0);
        if (d > best) best = d, far = k;
    }
    if (!(best > 0)) return true;
    const f64 span = std::sqrt(best);
    f64 ux, uy, uz;
    at(far, ux, uy, uz);
    ux -= x0, uy -= y0, uz -= z0;
    f64 nx = 0, ny = 0, nz = 0, area = 0;
    for (i32 k = 1; k < count; ++k) {
        f64 x, y, z;
        at(k, x, y, z);
        x -= x0, y -= y0, z -= z0;
        // The length of this cross product is span times the point's distance from the line, so
        // the largest square belongs to the farthest point, and its direction is the normal of the
        // plane.
        const f64 cx = uy * z - uz * y, cy = uz * x - ux * z, cz = ux * y - uy * x;
        const f64 a = cx * cx + cy * cy + cz * cz;
        if (a > area) area = a, nx = cx, ny = cy, nz = cz;
    }
    // The limit grows with the mesh: a span of 10 allows 0.00001. The next test multiplies by span
    // again because the cross product contains that factor, so it too compares a distance with the
    // limit.
    const f64 tolerance = 1e-6 * span;
    if (!(std::sqrt(area) > tolerance * span)) return true;
    const f64 len = std::sqrt(area);
    nx /= len, ny /= len, nz /= len;
    for (i32 k = 1; k < count; ++k) {
        f64 x, y, z;
        at(k, x, y, z);
        if (std::fabs(nx * (x - x0) + ny * (y - y0) + nz * (z - z0)) > tolerance) return false;
    }
    return true;
}

TDentalStlResult ReadDentalStl(const std::string& file, TRecordBuffer& mesh, TExtent3D& extent) {
    FreeRecordBuffer(mesh);
    std::string description;
    const i32 triangles = ReadStlFile(file, kDentalStlWorkFile, extent, kDentalStlText, description);
    const i16 state = ReliefIoState;
    // The state is copied and cleared at once, so a failed read does not show up as an error in a
    // later relief call.
    ReliefIoState = 0;
    TDentalStlResult r = TDentalStlResult::Read;
    if (state == 1001 || state == 1008) r = TDentalStlResult::NotOpened;
    else if (state != 0 || LastStlReadEnd().cut) r = TDentalStlResult::Damaged;
    else if (triangles <= 0) r = TDentalStlResult::Empty;
    if (r == TDentalStlResult::Read) {
        LoadVectorFile(kDentalStlWorkFile, mesh);
        // Each triangle gives three corner records, so 200 triangles must load as 600 records.
        if (mesh.count != 3 * triangles) r = TDentalStlResult::Damaged;
        else if (MeshIsFlat(mesh.records, mesh.count)) r = TDentalStlResult::Flat;
        if (r != TDentalStlResult::Read) FreeRecordBuffer(mesh);
    }
    EraseIfExists(kDentalStlWorkFile);
    return r;
}

TDentalStlResult LoadObjectMeshes(TDentalJobParams& job, const std::string& crownFile,
                                  const std::string& connectorFile, const std::string& marginFile,
                                  TRecordBuffer& crown, TRecordBuffer& connectors, TRecordBuffer& margin) {
    for (TRecordBuffer* m : {&crown, &connectors, &margin}) FreeRecordBuffer(*m);
    TExtent3D extent;
    InitStlExtent(extent);
    const TDentalStlResult r =
        crownFile.empty() ? TDentalStlResult::NotOpened : ReadDentalStl(crownFile, crown, extent);
    if (r != TDentalStlResult::Read) return r;
    TExtent3D other;
    // A connector or margin file that cannot be read is an empty part.
    if (!connectorFile.empty()) ReadDentalStl(connectorFile, connectors, other);
    if (!marginFile.empty()) ReadDentalStl(marginFile, margin, other);
    // Stored before the move, so RMORG keeps the crown's extent in the coordinates of its file,
    // unscaled.
    job.RMORG = extent;
    // The crown's centre serves all three parts. Centring each on its own would shift connectors
    // and margin against the crown.
    const f32 cx = (extent.min.x + extent.max.x) / 2, cy = (extent.min.y + extent.max.y) / 2;
    const f32 cz = (extent.min.value + extent.max.value) / 2;
    const f32 sx = ScaleFactorX(job), sy = ScaleFactorY(job), sz = ScaleFactorZ(job);
    if (cx == 0 && cy == 0 && cz == 0 && sx == 1 && sy == 1 && sz == 1) return r;
    for (TRecordBuffer* m : {&crown, &connectors, &margin}) MoveCentredMesh(*m, cx, cy, cz, sx, sy, sz);
    return r;
}

void PlacementRecords(const TRecordBuffer& outline, f32 allowance, TRecordBuffer& records) {
    FreeRecordBuffer(records);
    const i32 own = std::min(outline.count, kPlacementRecordsMax);
    TRecordBuffer offset;
    if (allowance > 0) OffsetOutlineInMemory(outline, offset, allowance);
    const i32 extra = std::min(offset.count, kPlacementRecordsMax);
    // One record more than needed is requested, so two empty parts still ask for one, and count
    // leaves it out. An outline of 400 and an offset of 450, both under the cap, allocate 851 and
    // count 850.
    AllocRecordBufferN(records, own + extra + 1);
    if (!records.records) {
        FreeRecordBuffer(offset);
        return;
    }
    for (i32 k = 0; k < own; ++k) records.records[k] = outline.records[k];
    for (i32 k = 0; k < extra; ++k) records.records[own + k] = offset.records[k];
    records.count = own + extra;
    FreeRecordBuffer(offset);
}

}  // namespace quor
