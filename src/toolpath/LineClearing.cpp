#include "toolpath/LineClearing.h"

#include <algorithm>
#include <cmath>

#include "cycles/ContourDirection.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Hatching.h"
#include "toolpath/Q2RFiles.h"

namespace quor {

namespace {

constexpr i32 kSmallestFile = 40;         // bytes: fewer than 4 vector records
constexpr f32 kBoundaryAngle = 0.01f;     // above it the boundary follows the lines

// Carries a guarded failure into CamError; true when there was none.
bool NoFileFailure() {
    if (CorrIoState == 0) return true;
    CamError = CorrIoState;
    return false;
}

enum class LinesGo : u8 { ReplaceFile, AppendToDest };

// The common run: the file's contours (and the boundary) into VekQ2R0.Q2R,
// the hatch into VekQ2R1.Q2R, the lines into their place.
void ClearWithLines(const std::string& name, const std::string& dest, const std::string& boundary, u8 boundsFromData,
                    f32 spacing, f32 angle, const TExtent2D& bounds, i16 colour, LinesGo go) {
    if (FileSizeByName(name) < kSmallestFile) return;
    f32 minX, minY, maxX, maxY;
    CopyToQ2RWithBounds(name, kHatchSourceFile, minX, minY, maxX, maxY);
    if (!NoFileFailure()) {
        DeleteFileIfExists(kHatchSourceFile);
        return;
    }
    const f32 e = spacing / 4.0f;
    THatchParams p{};
    p.x0 = std::min(f32(bounds.min.x), f32(minX - e));
    p.y0 = std::min(f32(bounds.min.y), f32(minY - e));
    p.x1 = std::max(f32(bounds.max.x), f32(maxX + e));
    p.y1 = std::max(f32(bounds.max.y), f32(maxY + e));
    p.spacing = spacing;
    p.inset = e;
    p.angle = angle;
    p.boundsFromData = boundsFromData;
    p.linkSegments = go == LinesGo::ReplaceFile ? 1 : 0;
    p.oneWay = go == LinesGo::ReplaceFile ? 0 : 1;
    bool ok = true;
    if (boundsFromData == 0 && !boundary.empty()) {
        VectorToQ2R(boundary, kHatchSourceFile, true);
        ok = NoFileFailure();
        p.boundsFromData = 1;
    }
    u8 error = heNone;
    if (ok) {
        HatchQ2R(kHatchSourceFile, kHatchLinesFile, colour, p, error);
        SetCamErrorFromHatch(error);
        ok = error == heNone && NoFileFailure();
    }
    DeleteFileIfExists(kHatchSourceFile);
    if (ok) {
        if (go == LinesGo::ReplaceFile) {
            if (!boundary.empty() && std::fabs(angle) > kBoundaryAngle) {
                VectorToQ2R(boundary, kHatchLinesFile, true);
                ok = NoFileFailure();
            }
            if (ok) Q2RToVector(kHatchLinesFile, name, false);
        } else {
            Q2RToVector(kHatchLinesFile, dest, true);
        }
        NoFileFailure();
    }
    DeleteFileIfExists(kHatchLinesFile);
}

}  // namespace

void AppendBoundary(const std::string& contours, const std::string& scratch, const std::string& boundary,
                    const TExtent2D& bounds, u8 clockwise, i16 colour) {
    CorrIoState = 0;
    if (!boundary.empty()) {
        std::string from = boundary;
        if (clockwise == 0) {
            CopyFileBlocks(boundary, scratch, false);
            if (CorrIoState != 0) return;
            ReverseContours(scratch, colour);
            if (CorrIoState != 0) return;
            from = scratch;
        }
        CopyFileBlocks(from, contours, true);
        return;
    }
    const f32 x0 = bounds.min.x, y0 = bounds.min.y, x1 = bounds.max.x, y1 = bounds.max.y;
    TVectorRecord r[5] = {MakeRecord(11, x0, y0)};
    if (clockwise != 0) {
        r[1] = MakeRecord(10, x0, y1);
        r[2] = MakeRecord(10, x1, y1);
        r[3] = MakeRecord(10, x1, y0);
    } else {
        r[1] = MakeRecord(10, x1, y0);
        r[2] = MakeRecord(10, x1, y1);
        r[3] = MakeRecord(10, x0, y1);
    }
    r[4] = MakeRecord(10, x0, y0);
    if (colour >= 0) {
        CorrSetDrawMode(kDrawModeCopy, colour);
        CorrMoveTo(r[0].x, r[0].y);
        for (i32 i = 1; i < 5; ++i) CorrLineTo(r[i].x, r[i].y);
    }
    WriteRecordsAside(contours, i32(sizeof(TVectorRecord)), r, 5, true);
}

void LineClearContours(const std::string& name, const std::string& boundary, u8 boundsFromData, f32 spacing,
                       f32 angle, const TExtent2D& bounds, i16 colour) {
    ClearWithLines(name, name, boundary, boundsFromData, spacing, angle, bounds, colour, LinesGo::ReplaceFile);
}

void LineClearInBoundary(const std::string& name, const std::string& dest, const std::string& boundary,
                         u8 boundsFromData, f32 spacing, f32 angle, const TExtent2D& bounds, i16 colour) {
    ClearWithLines(name, dest, boundary, boundsFromData, spacing, angle, bounds, colour, LinesGo::AppendToDest);
}

}  // namespace quor
