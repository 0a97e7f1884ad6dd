/*
 * Draws crown meshes, connectors and outlines from their record buffers. For the preview, a packed
 * code picks which meshes appear and how strongly they are thinned; the chosen records are
 * gathered into one array and drawn in a single call. Filled contours and placed meshes take
 * separate paths. Empty input draws nothing.
 */
#include "dental/DentalMeshDisplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dental/DentalObjectPick.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"

namespace quor {

namespace {

constexpr i32 kOutlineFillMax = 8000;
constexpr i16 kPreviewColour = 274;

// Triangle counts up to the first value take the second as the step.
struct TSizeClass {
    i32 upTo;
    i32 step;
};
// Must stay ascending, since the first class that fits wins: 12000 triangles give step 2, and more
// than 600000 keep kLargestStep.
constexpr TSizeClass kSizeClasses[] = {{10000, 1},   {25000, 2},   {40000, 3},   {60000, 4},   {80000, 5},
                                       {100000, 6},  {150000, 8},  {200000, 10}, {300000, 12}, {400000, 14},
                                       {500000, 16}, {600000, 18}};
constexpr i32 kLargestStep = 22;

void AppendMesh(const TRecordBuffer& mesh, i32 step, std::vector<TVectorRecord>& out) {
    for (i32 i = 0; i < mesh.count && i32(out.size()) < kPreviewRecordsMax; ++i) {
        // i / 3 is the triangle number, so the corners of a triangle are kept or dropped together;
        // step 4 keeps triangles 0, 4, 8. The step must not be 0.
        if ((i / 3) % step != 0) continue;
        TVectorRecord r = mesh.records[i];
        r.kind = i % 3 == 0 ? 11 : 10;
        out.push_back(r);
    }
}

}  // namespace

void SizeClassStep(i32 triangleCount, i16 code, i32& step) {
    step = kLargestStep;
    for (const TSizeClass& c : kSizeClasses)
        if (triangleCount <= c.upTo) {
            step = c.step;
            break;
        }
    const i32 fineness = (u16(code) >> 8) & 0x0F;
    // From step 4, fineness 1 gives 4 / 1.8 = 2.2, rounded to 2, and fineness 3 gives 8.
    if (fineness == 1) step = std::max<i32>(1, i32(std::lround(f64(step) / 1.8)));
    else if (fineness == 3) step *= 2;
}

std::vector<TVectorRecord> MeshPreviewRecords(const TRecordBuffer& crown, const TRecordBuffer& connectors,
                                              const TRecordBuffer& outline, u16 code) {
    std::vector<TVectorRecord> out;
    const i32 mode = code & 0x0F;
    if (mode < 1 || mode > 3) return out;
    i32 step = (code >> 4) & 0x0F;
    // A step given in the code bypasses the fineness field too. The connectors reuse this step,
    // whatever their own count.
    if (step == 0) SizeClassStep(crown.count / 3, i16(code), step);
    // The outline goes in first and unthinned, so a large mesh cannot crowd it out of the record
    // limit.
    for (i32 i = 0; i < outline.count && i32(out.size()) < kPreviewRecordsMax; ++i) out.push_back(outline.records[i]);
    if (mode >= 2) AppendMesh(crown, step, out);
    if (mode == 3) AppendMesh(connectors, step, out);
    return out;
}

void DrawMeshPreview(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& outline,
                     u16 code) {
    const std::vector<TVectorRecord> records = MeshPreviewRecords(crown, connectors, outline, code);
    if (!records.empty()) DrawRecordArray(records.data(), i32(records.size()), kRopCopy, kPreviewColour);
}

void FillOutline(const TRecordBuffer& mesh, i32 rgb) {
    // A contour over the limit is skipped whole, because cutting it short would fill a different
    // shape.
    if (mesh.count <= 0 || mesh.count > kOutlineFillMax || mesh.records == nullptr) return;
    std::vector<gfx::Point> points(std::size_t(mesh.count));
    for (i32 k = 0; k < mesh.count; ++k) {
        const TVectorRecord& r = mesh.records[k];
        i32 px = 0, py = 0;
        WorldToScreen32(r.x, r.y, px, py);  // clamped to +-32000
        // The view port below counts from the graphic view's corner.
        points[std::size_t(k)] = gfx::Point{px - ViewLeft, py - ViewTop};
    }
    ViewPortToGraphic();
    SetFillRgb(rgb);
    SetPenRgb(rgb);
    GdiPolygon(i32(points.size()), points.data());
    ResetViewPort();
}

void DrawPlacedMesh(const TRecordBuffer& mesh, const TVectorRecord& orientation, const TVectorRecord& position,
                    i16 colour) {
    std::vector<TVectorRecord> placed;
    PlaceMesh(mesh, orientation, position, placed);
    if (!placed.empty()) DrawRecordArray(placed.data(), i32(placed.size()), kRopCopy, colour);
}

}  // namespace quor
