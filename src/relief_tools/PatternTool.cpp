/*
 * Covers the area of the selected closed contours with one form repeated over a grid.
 * PatternIntoLayer cleans a copy of the values, loads the contours and lets the form number pick
 * one of three layouts: copy centres for an own relief file, line records for forms 1 to 8, points
 * for the library forms. Each layout is built straight and turned as a whole, then stamped into
 * the open layer, with FillContours run last. CamError carries a failure from step to step. The
 * random generator is shared state, so the number and order of draws are part of what a stored
 * seed means.
 */
#include "relief_tools/PatternTool.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/base/CamState.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "relief/ContourFill.h"
#include "relief/ExtentRotation.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_tools/ReliefRasterInsert.h"

namespace quor {

namespace {

constexpr i16 kPtnFillValue = -32767;
constexpr i32 kPtnProfilePoints = 5001;
constexpr i32 kPtnBezierSteps = 10;

f32 PtnFinite(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

// The test for finite values has to come before the clamp, because std::clamp would let a NaN
// through. An infinite value also becomes the fallback, not the limit: a spacing of 250 gives 100,
// but infinity gives 10.
f32 PtnClamp(f32 v, f32 lo, f32 hi, f32 fallback) { return std::clamp(PtnFinite(v, fallback), lo, hi); }

bool PtnRandom(const TPatternFillProps& p) { return p.seed != 0; }

void PtnSeed(const TPatternFillProps& p) {
    if (p.seed > 0) SetRandomSeed(u32(p.seed));
    else SeedRandomFromClock();
}

// ((r - 0.5)(1 - f) + 1) d, never below the least step.
f32 PtnRandomStep(f32 factor, f32 distance) {
    // The mean stays at distance and factor sets the spread. With factor 3 and distance 10 the
    // step runs from 20 at r = 0 down to 0 at r = 1, which the least step lifts to 0.1. Factor 1
    // returns distance itself but still uses up a draw.
    const f64 r = NextRandomUnit();
    return std::max(kPatternMinStep, f32(((r - 0.5) * (1.0 - factor) + 1.0) * distance));
}

f32 PtnJitter(f32 factor, f32 distance) {
    const f64 r = NextRandomUnit();
    return f32((r - 0.5) * (1.0 - factor) * distance);
}

TVectorRecord PtnCentre(const TExtent2D& e) {
    return MakeRecord(10, (e.min.x + e.max.x) / 2.0f, (e.min.y + e.max.y) / 2.0f);
}

// The layouts are built unturned and rotated afterwards, so the area to cover is the extent turned
// by the opposite angle. The callers hold E by value, so the growth stays inside the layout.
void PtnGrow(TExtent2D& e, const TPatternFillProps& p, f64 rotation) {
    if (rotation != 0) GrowAndRotateExtent(e, -rotation, f64(p.spacingX) + f64(p.spacingY));
}

// The middle point is a control point that the curve does not reach: a control point yd / 2 off
// the line gives a crest of yd / 4. All records are kind 10, so the caller must have pushed the
// move (11) that starts the line.
void PtnWave(std::vector<TVectorRecord>& out, f32 x0, f32 y0, f32 xm, f32 ym, f32 x1, f32 y1) {
    TVectorRecord buf[kCurveRecordsMax];
    i16 n = 0;
    QuadBezierToRecordsB(MakeRecord(10, x0, y0), MakeRecord(10, xm, ym), MakeRecord(10, x1, y1), kPtnBezierSteps,
                         buf, n);
    for (i16 k = 0; k < n; ++k) out.push_back(MakeRecord(10, buf[k].x, buf[k].y));
}

}  // namespace

TPatternFillProps PatternDefaults() {
    TPatternFillProps p;
    p.form = 1;
    p.spacingX = p.spacingY = 10;
    p.stepX = p.stepY = 1;
    p.seed = 0;
    p.rotation = 0;
    p.scaleX = p.scaleY = p.scaleZ = 1;
    p.baseHeight = 0;
    p.mode = cmMax;
    p.invert = 0;
    p.offsetX = p.offsetY = 0;
    p.turnCopies = 0;
    return p;
}

// The layout loops depend on these limits to end. A factor below 1 would shrink the steps towards
// a finite sum, for example 10 + 5 + 2.5 and so on never passes 20, and the far edge might not be
// reached. A seed outside 0..100 becomes 0, the regular grid, and is not clamped: 150 gives 0, not
// 100.
void SanitizePatternValues(TPatternFillProps& p) {
    p.spacingX = PtnClamp(p.spacingX, kPatternMinStep, 100.0f, 10.0f);
    p.spacingY = PtnClamp(p.spacingY, kPatternMinStep, 100.0f, 10.0f);
    p.stepX = PtnClamp(p.stepX, 1.0f, 10.0f, 1.0f);
    p.stepY = PtnClamp(p.stepY, 1.0f, 10.0f, 1.0f);
    if (p.seed < 0 || p.seed > 100) p.seed = 0;
    p.rotation = PtnClamp(p.rotation, -360.0f, 360.0f, 0.0f);
    p.scaleX = PtnClamp(p.scaleX, 0.1f, 10.0f, 1.0f);
    p.scaleY = PtnClamp(p.scaleY, 0.1f, 10.0f, 1.0f);
    p.scaleZ = PtnClamp(p.scaleZ, 0.1f, 10.0f, 1.0f);
    p.baseHeight = PtnFinite(p.baseHeight, 0.0f);
    p.offsetX = PtnClamp(p.offsetX, -10000.0f, 10000.0f, 0.0f);
    p.offsetY = PtnClamp(p.offsetY, -10000.0f, 10000.0f, 0.0f);
    if (p.form != kPatternOwnFile && (p.form < 1 || p.form > kPatternLastForm)) p.form = 0;
}

void ReadMUSTFLObject(i32 n, TPatternFillProps& p) {
    TPatternFillProps read;
    ReadMustflProps(n, read);
    const TPatternFillProps d = PatternDefaults();
    // Without a line every number reads 0: the reader's defaults then.
    const bool none = read.form == 0 && read.spacingX == 0 && read.spacingY == 0 && read.scaleX == 0;
    p = none ? d : read;
    // The defaults carry form 1, which would build something, so an object without values is set
    // back to form 0 here.
    if (none) p.form = 0;
    SanitizePatternValues(p);
}

bool WriteMUSTFLObject(const std::string& file, const TPatternFillProps& p) { return WriteMustflProps(file, p); }

bool PatternFormPoints(const TPatternFillProps& p, f64 rotation, TExtent2D E, std::vector<TVectorRecord>& points) {
    points.clear();
    PtnGrow(E, p, rotation);
    PtnSeed(p);
    const bool random = PtnRandom(p);
    const f32 xd = p.spacingX, yd = p.spacingY;
    // These two forms start one whole distance further out, with the same grid phase: at a spacing
    // of 10 and a left edge of 0 the first column is at -5 instead of 5.
    const bool shifted = p.form == 34 || p.form == 37;
    f32 Ys = yd, Xs = xd;
    f32 y = shifted ? E.max.y + Ys / 2 + p.offsetY : E.max.y - Ys / 2 + p.offsetY;
    do {
        const f32 xe = E.max.x + Xs;
        Xs = xd;
        f32 x = shifted ? E.min.x - Xs / 2 + p.offsetX : E.min.x + Xs / 2 + p.offsetX;
        do {
            // A seeded point moves up from its row by a whole random step, on average spacingY,
            // while the rows themselves stay evenly spaced. The extra row below the extent
            // therefore still supplies points near the lower edge.
            const f32 py = random ? y + PtnRandomStep(p.stepY, yd) : y;
            if (points.size() >= kPatternRecordLimit) return false;
            points.push_back(MakeRecord(10, x, py));
            // The step grows before it is used, so the first gap is already multiplied: spacing 10
            // and factor 1.5 put columns at 5, 20 and 42.5. With a seed the same factor means
            // spread instead of growth.
            Xs = random ? PtnRandomStep(p.stepX, xd) : std::max(kPatternMinStep, Xs * p.stepX);
            x += Xs;
        } while (x <= xe);
        y -= Ys;
        if (!random) Ys *= p.stepY;
    } while (y >= E.min.y - yd);
    if (rotation != 0) RotateRecordArray(points.data(), i32(points.size()), PtnCentre(E), rotation);
    return true;
}

bool PatternLineRecords(const TPatternFillProps& p, f64 rotation, TExtent2D E, f32 h0,
                        std::vector<TVectorRecord>& out) {
    out.clear();
    const i32 form = p.form;
    if (form < 1 || form > 8) return true;
    PtnGrow(E, p, rotation);
    PtnSeed(p);
    const bool random = PtnRandom(p);
    const f32 xd = p.spacingX, yd = p.spacingY;
    // Forms 1, 2 and 3 are straight rows, columns and both; 4, 5 and 6 are the same with waves.
    // Form 7 has raised rows with plain columns, and form 8 plain rows with raised columns.
    const bool rows = form != 2 && form != 5, columns = form != 1 && form != 4;
    const bool rowWaves = form == 4 || form == 6, columnWaves = form == 5 || form == 6;
    f32 Xs = xd, Ys = yd;
    f32 y = E.max.y - Ys / 2 + p.offsetY;
    do {
        if (out.size() >= kPatternRecordLimit) return false;
        if (rows) {
            const f32 xe = E.max.x + Xs;
            // Only the drawn line is jittered. y keeps its regular course, so the deviations do
            // not add up from row to row.
            const f32 yr = y + (random ? PtnJitter(p.stepY, yd) : 0.0f);
            if (form == 7) {
                out.push_back(MakeRecord(27, E.min.x, yr, h0));
                out.push_back(MakeRecord(12, xe, yr, h0));
            } else if (!rowWaves) {
                out.push_back(MakeRecord(11, E.min.x, yr));
                out.push_back(MakeRecord(10, xe, yr));
            } else {
                out.push_back(MakeRecord(11, E.min.x, yr));
                Xs = xd;
                f32 x0 = E.min.x;
                do {
                    if (out.size() >= kPatternRecordLimit) return false;
                    const f32 x1 = x0 + Xs;
                    // The step changes between the two halves of a wave, so the falling half
                    // shares its length with the next rising half. From 0 with spacing 10 and
                    // factor 2 the crossings lie at 10, 30, 50 and 90.
                    Xs = random ? PtnRandomStep(p.stepX, xd) : std::max(kPatternMinStep, Xs * p.stepX);
                    const f32 x2 = x1 + Xs;
                    PtnWave(out, x0, yr, (x0 + x1) / 2, yr + yd / 2, x1, yr);
                    PtnWave(out, x1, yr, (x1 + x2) / 2, yr - yd / 2, x2, yr);
                    x0 = x2;
                } while (x0 <= xe);
            }
        }
        y -= Ys;
        if (!random) Ys *= p.stepY;
    } while (y >= E.min.y - yd);
    if (columns) {
        // Wavy rows have changed Xs, so the columns must start again from the plain distance.
        Xs = xd;
        f32 x = E.min.x + Xs / 2 + p.offsetX;
        do {
            if (out.size() >= kPatternRecordLimit) return false;
            const f32 xc = x + (random ? PtnJitter(p.stepX, xd) : 0.0f);
            if (form == 8) {
                out.push_back(MakeRecord(27, xc, E.max.y, h0));
                out.push_back(MakeRecord(12, xc, E.min.y, h0));
            } else if (!columnWaves) {
                out.push_back(MakeRecord(11, xc, E.max.y));
                out.push_back(MakeRecord(10, xc, E.min.y));
            } else {
                out.push_back(MakeRecord(11, xc, E.max.y));
                f32 y0 = E.max.y;
                do {
                    if (out.size() >= kPatternRecordLimit) return false;
                    const f32 y1 = y0 - yd;
                    // Leaving this draw out would shift every later jitter, and a stored seed
                    // would rebuild a different pattern.
                    if (random) NextRandomUnit();  // drawn and not used
                    const f32 y2 = y1 - yd;
                    PtnWave(out, xc, y0, xc + xd / 2, (y0 + y1) / 2, xc, y1);
                    PtnWave(out, xc, y1, xc - xd / 2, (y1 + y2) / 2, xc, y2);
                    y0 = y2;
                } while (y0 >= E.min.y);
            }
            x += Xs;
            if (!random) Xs = std::max(kPatternMinStep, Xs * p.stepX);
        } while (x <= E.max.x + xd);
    }
    if (rotation != 0) RotateRecordArray(out.data(), i32(out.size()), PtnCentre(E), rotation);
    return true;
}

// The rows and columns end one distance past the extent: an end that grew
// with the step would never be reached by a growing grid.
bool PatternFileGridPoints(const TPatternFillProps& p, f64 rotation, TExtent2D E, std::vector<TVectorRecord>& points) {
    points.clear();
    const f32 xd = p.spacingX, yd = p.spacingY;
    // The offset is limited to one distance and then moved into -xd..0, so that the grid starts at
    // or before its usual first column and leaves no gap at the edge. With xd = 10 an offset of 4
    // becomes -6, and the first column lies at -1 instead of 5.
    f32 xo = std::clamp(p.offsetX, -xd, xd), yo = std::clamp(p.offsetY, -yd, yd);
    if (xo > 0) xo -= xd;
    if (yo > 0) yo -= yd;
    PtnGrow(E, p, rotation);
    const TVectorRecord C = PtnCentre(E);
    f32 Ys = yd;
    f32 y = E.max.y - Ys / 2 - yo;
    do {
        f32 Xs = xd;
        f32 x = E.min.x + Xs / 2 + xo;
        do {
            if (points.size() >= kPatternRecordLimit) return false;
            points.push_back(MakeRecord(10, x, y));
            x += Xs;
            // Here the step grows after use, unlike in PatternFormPoints: spacing 10 and factor
            // 1.5 give 5, 15 and 30. The seed plays no part in this layout.
            Xs *= p.stepX;
        } while (x <= E.max.x + xd);
        y -= Ys;
        Ys *= p.stepY;
    } while (y >= E.min.y - yd);
    if (rotation != 0) RotateRecordArray(points.data(), i32(points.size()), C, rotation);
    return true;
}

void PatternIntoLayer(const TPatternFillProps& given, const std::string& fileName, f64 rotation, u8 interactive,
                      TReliefRaster& layer, i32& rowIndex) {
    CamError = 0;
    TPatternFillProps p = given;
    SanitizePatternValues(p);
    const i32 form = p.form;
    if (form != kPatternOwnFile && (form < 1 || form > kPatternLastForm)) return;
    std::vector<TVectorRecord> contours;
    i32 count = 0;
    LoadSelectionRecords(contours, count);
    if (count < 4) {
        CamError = 1;
        return;
    }
    // The profile of the form as the builds read it.
    const bool profiled = (form >= 1 && form <= 43) || (form >= 49 && form <= kPatternLastForm);
    if (profiled) TransferVectorFile(fileName, kProfileWorkFile, kTransferReplace, -1);
    TExtent2D E{};
    // The frame must be added before RecordsExtent, so that the extent, and with it the layout,
    // takes in the area outside the contours.
    if (p.invert != 0) AppendViewFrame(contours, E, layer, count, count);
    RecordsExtent(contours.data(), count, E);
    std::vector<TVectorRecord> built;
    bool fits = true;
    if (form == kPatternOwnFile) {
        fits = PatternFileGridPoints(p, rotation, E, built);
        std::string work = fileName;
        if (fits && PrepareReliefWorkCopy(work, 255)) {
            TExtent3D F{};
            ReliefFileExtentAtOrigin(work, F);
            const f32 copyAngle = p.turnCopies != 0 ? f32(rotation) : 0.0f;
            const TVectorRecord s = MakeRecord(10, p.scaleX, p.scaleY, p.scaleZ);
            // Copies whose box misses the working relief place nothing.
            const TReliefHeader& h = layer.header;
            const f32 rx0 = h.x0, ry0 = h.y0, rx1 = h.x0 + h.dx * f32(h.columns - 1),
                      ry1 = h.y0 + h.dy * f32(h.rows - 1);
            // Half the box of the scaled and turned copy. A 20 x 10 copy turned by 90 degrees has
            // w = 10 and hh = 5, which gives hx = 5 and hy = 10.
            const f64 w = f64(F.max.x - F.min.x) * p.scaleX / 2, hh = f64(F.max.y - F.min.y) * p.scaleY / 2;
            const f64 c = std::fabs(std::cos(copyAngle)), sn = std::fabs(std::sin(copyAngle));
            const f32 hx = f32(w * c + hh * sn), hy = f32(w * sn + hh * c);
            ReliefProgressBegin(i32(built.size()));
            for (std::size_t k = 0; k < built.size() && CamError == 0; ++k) {
                TVectorRecord q = built[k];
                if (q.x + hx < rx0 || q.y + hy < ry0 || q.x - hx > rx1 || q.y - hy > ry1) continue;
                q.value = p.baseHeight;
                RasterReliefFileCentred(layer, rowIndex, q, copyAngle, s, work, F, interactive);
                ReliefProgressShow(i32(k + 1));
            }
        }
    } else {
        std::vector<TProfilePoint> profile(static_cast<std::size_t>(kPtnProfilePoints));
        i32 pc = 0;
        if (profiled) LoadProfilePoints(kProfileWorkFile, profile.data(), pc);
        pc = std::clamp(pc, 0, kPtnProfilePoints);
        const std::span<const TProfilePoint> points(profile.data(), std::size_t(pc));
        if (form <= 8) {
            TProfileCurve curve;
            ResampleProfile(profile.data(), pc, curve, 1.0f, 1.0f);
            // The curve has to be resampled first, because its first sample is the height given to
            // the raised lines. The scales do not reach forms 1 to 8.
            fits = PatternLineRecords(p, rotation, E, curve.samples[0], built);
            if (fits && CamError == 0 && !built.empty())
                StampToolAlongRecords(built.data(), i32(built.size()), layer, curve, 0, 0, 1, p.baseHeight, 0.0f);
        } else {
            fits = PatternFormPoints(p, rotation, E, built);
            for (const TVectorRecord& q : built) {
                if (!fits || CamError != 0) break;
                PlaceLibraryForm(form, q.x, q.y, p.scaleX, p.scaleY, p.baseHeight, points, layer, rowIndex);
            }
        }
    }
    if (!fits) {
        ShowError(MessageText(kMsgPatternTooLarge, -39));
        CamError = 1;
    }
    // The forms were placed whole and may cross the contours, so this step has to follow all of
    // them. It is skipped after an error.
    if (CamError == 0) FillContours(layer, rowIndex, contours, count, E, kPtnFillValue, 0);
}

// Each family counts from 1, so form 37 is outline 28, form 46 is solid 3 and form 66 is gradient
// 18. Only the solid forms use scaleY; outlines and gradients take scaleX as their single size.
// Other numbers place nothing.
void PlaceLibraryForm(i32 form, f32 x, f32 y, f32 scaleX, f32 scaleY, f32 base,
                      std::span<const TProfilePoint> profile, TReliefRaster& layer, i32& rowIndex) {
    // Form 9 is the outline shrunk onto the point: the least size the form
    // routines place (a size of 0 would place nothing).
    if (form == 9) PlaceOutlineForm(1, x, y, 0.0, kPatternFormMinSize, profile, layer, rowIndex, base);
    else if (form >= 10 && form <= 43) PlaceOutlineForm(form - 9, x, y, 0.0, scaleX, profile, layer, rowIndex, base);
    else if (form >= 44 && form <= 48) PlaceSolidForm(form - 43, x, y, scaleX, scaleY, base, layer, rowIndex);
    else if (form >= 49 && form <= kPatternLastForm)
        PlaceGradientForm(form - 48, x, y, 0.0, scaleX, profile, layer, rowIndex, base);
}

// CloseLayer runs after a failed build too, so the opened layer is not left behind. The combine
// mode is taken as given, since SanitizePatternValues does not touch it.
void GeneratePattern(const TPatternFillProps& p, const std::string& fileName, f64 rotation, u8 interactive) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    PatternIntoLayer(p, fileName, rotation, interactive, layer, rowIndex);
    CloseLayer(layer, -1, p.mode);
}

}  // namespace quor
