/*
 * Builds a rectangular grid of support points over a contour extent, keeps it in kSupportGridFile
 * and lets the user change it point by point. GenerateSupportGrid goes from default settings
 * through the dialog to WriteSupportGrid, which computes the records, writes them and marks the
 * points in the view. The editing loops share one pattern: RsgPick finds a point, a copy of its
 * record is changed, WriteSupportPoint puts it back and rewrites the file, and the caller's
 * callback then updates whatever depends on the grid. The records lie row by row, a kind 11 record
 * followed by nx points of kind 12, and index arithmetic here depends on that layout. The
 * remaining functions draw the grid as a tilted wire preview and as a height profile of one row.
 */
#include "relief_forms/SupportPointGridEditor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/geometry/CubicSmoothing.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/GreyReliefWindow.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReduction.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "ui/Frames.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PopupLists.h"
#include "ui/Steppers.h"
#include "ui/ViewPads.h"

namespace quor {

// A nonzero value makes the random heights repeatable; 0 seeds the generator from the clock.
u32 SupportGridSeed = 0;

namespace {

constexpr i16 kRsgMarkOuter = 15, kRsgMarkInner = 13, kRsgMarkPicked = 12;
constexpr i16 kRsgPanelFill = 260, kRsgPanelInk = 274, kRsgProfileInk = 12;
constexpr TParamRecord kRsgViewRecord = 5;
// Byte offsets of two neighbouring four-byte floats in the view record: the tilt fills 87 to 90,
// the turn 91 to 94. A record of at least 95 bytes therefore holds both.
constexpr i32 kRsgTurnAt = 91, kRsgTiltAt = 87;
constexpr f32 kRsgScrollStep = 0.1f;
constexpr const char* kRsgScratchRelief = "SURFGRID.TMR";

std::string RsgText(i16 n) { return MessageText(n, -39); }

bool RsgInView(i32 sx, i32 sy) { return sx >= ViewLeft && sx <= ViewRight && sy >= ViewTop && sy <= ViewBottom; }

// Leaves the line width at 1, so later drawing does not inherit the width of the cross.
void RsgCross(i32 sx, i32 sy, i32 half, i16 colour, i16 width) {
    SetRop(kRopCopy);
    SetDrawColor(colour);
    SetLineStyle(0, 0xFFFF, width);
    GdiLine(sx - half, sy, sx + half, sy);
    GdiLine(sx, sy - half, sx, sy + half);
    SetLineStyle(0, 0xFFFF, 1);
}

// The pick distance in mm: max(10, the pick square) pixels.
f64 RsgPickDistance() {
    // Dividing by the view scale keeps the catch area equally large on the screen at any zoom: 10
    // pixels at a scale of 4 give 2.5 mm. Without a usable scale the pixel number itself is used.
    const f64 pixels = std::max<f64>(10.0, PickSquarePx);
    return ViewScaleX > 0 ? pixels / f64(ViewScaleX) : pixels;
}

// A picked point of the grid for a loop's prompt; -1 when none was given
// (or none lies near enough, with given set).
i32 RsgPick(const TReliefSupportGrid& grid, i16 prompt, bool& given, TPointInput& at) {
    at = TPointInput{};
    InputPoint(RsgText(prompt), at);
    given = at.kind == 10;
    // Callers must check given before the index: given false ends their loop, while -1 with given
    // true means a click beside the points and a new prompt.
    if (!given) return -1;
    return NearestSupportPoint(grid, at.x, at.y, RsgPickDistance());
}

// Acts as a switch for RsgTrack, which draws nothing while it is null. The position drawn comes
// from the arguments, not from the record.
TVectorRecord* RsgTrackedPoint = nullptr;
void RsgTrack(f32 x, f32 y) {
    if (RsgTrackedPoint == nullptr) return;
    i32 sx = 0, sy = 0;
    WorldToScreen32(x, y, sx, sy);
    // Drawn in XOR, so a second call at the same place removes the cross again. DragWhileHeld
    // depends on this to erase the previous position.
    SetRop(kRopXor);
    SetDrawColor(kRsgMarkInner);
    GdiLine(sx - 4, sy, sx + 4, sy);
    GdiLine(sx, sy - 4, sx, sy + 4);
    SetRop(kRopCopy);
}

}  // namespace

// Follows the cursor for as long as ButtonCode stays 2. The track function must undo itself when
// called twice with the same position, because each cross is erased by drawing it again.
void DragWhileHeld(TPointTrackProc track) {
    bool drawn = false;
    f32 bx = 0, by = 0;
    for (;;) {
        // Without a backend nothing would ever change the button, so it is set to another value
        // and the loop ends.
        if (!ActiveBackend()) ButtonCode = 4;
        else TrackViewCursorPlain();
        if (ButtonCode != 2) break;
        const f32 cx = CursorRec.x, cy = CursorRec.y;
        // Redrawing at an unchanged position is skipped; it would only flicker.
        if (drawn && cx == bx && cy == by) continue;
        if (drawn) track(bx, by);
        track(cx, cy);
        bx = cx;
        by = cy;
        drawn = true;
    }
    // The last cross is still on the screen when the button goes up, and this second draw takes it
    // off.
    if (drawn) track(bx, by);
}

TSupportGridSettings SupportGridDefaults(const TExtent2D& extent) {
    TSupportGridSettings s;
    const f32 wx = 1.1f * (extent.max.x - extent.min.x);
    // A quarter of the widened extent: a width of 100 gives 110 / 4 = 27.5. The y spacing takes
    // the same value, so it follows the width and not the depth.
    s.xSpacing = s.ySpacing = std::clamp(wx / 4.0f, 0.001f, 1000.0f);
    return s;
}

// Result 3 returns false with s untouched. Otherwise the values are rounded and clamped again to
// the ranges of the fields, so s leaves here within them whatever the dialog delivered.
bool SupportGridDialog(TSupportGridSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], RsgText(kMsgSupportGridXSpacing), s.xSpacing, 'R', 0.001f, 1000, 8, 3);
    SetParamField(f[1], RsgText(kMsgSupportGridXCount), f32(s.xCount), 'I', 3, 50, 8, 0);
    SetParamField(f[2], RsgText(kMsgSupportGridYSpacing), s.ySpacing, 'R', 0.001f, 1000, 8, 3);
    SetParamField(f[3], RsgText(kMsgSupportGridYCount), f32(s.yCount), 'I', 3, 50, 8, 0);
    // The source counts from 0 in the settings but from 1 in the field and its list; reading it
    // back subtracts the 1 again.
    SetParamField(f[4], RsgText(kMsgSupportGridSource), f32(s.source + 1), 'A', 1, 3, 8, 0);
    NewPopupList(f[4].List);
    f[4].List->Entries[0] = "   " + RsgText(kMsgSupportGridFlat);
    f[4].List->Entries[1] = RsgText(kMsgSupportGridReliefHeights);
    f[4].List->Entries[2] = "  Random";
    f[4].List->Selected = i16(s.source + 1);
    SetParamField(f[5], RsgText(kMsgSupportGridHeight) + " (Random)", s.randomHeight, 'R', 0.001f, 1000, 8, 3);
    const u8 result = ParamDialogPlain(RsgText(kMsgSupportGridTitle), f, 6);
    if (result == 3) return false;
    s.xSpacing = std::clamp(f[0].Value, 0.001f, 1000.0f);
    s.xCount = std::clamp<i32>(i32(std::lround(f[1].Value)), 3, 50);
    s.ySpacing = std::clamp(f[2].Value, 0.001f, 1000.0f);
    s.yCount = std::clamp<i32>(i32(std::lround(f[3].Value)), 3, 50);
    s.source = u8(std::clamp<i32>(i32(std::lround(f[4].Value)) - 1, 0, 2));
    s.randomHeight = std::clamp(f[5].Value, 0.001f, 1000.0f);
    return true;
}

void SupportGridCounts(const TExtent2D& extent, const TSupportGridSettings& s, i32& nx, i32& ny) {
    auto count = [](f64 width, f64 spacing, i32 limit) {
        // The quotient is used as the number of points, not of intervals: a widened width of 110
        // at spacing 27.5 asks for 4 points, which WriteSupportGrid then spreads over 3 intervals.
        // The spacing entered is thus a target rather than the exact distance.
        const f64 n = spacing > 0 ? std::nearbyint(width / spacing) : 0.0;
        // Clamping before the conversion matters, because a floating value outside the range of
        // i32 has no defined integer result. A value that is not finite falls to 0 and is raised
        // to the minimum count below.
        i32 c = std::isfinite(n) ? i32(std::clamp(n, 0.0, 1e6)) : 0;
        c = std::max(c, kSupportGridMinCount);
        // The count from the settings acts as an upper limit and is itself held between the
        // minimum and the maximum.
        return std::min(c, std::clamp(limit, kSupportGridMinCount, kSupportGridMaxCount));
    };
    nx = count(1.1 * (f64(extent.max.x) - extent.min.x), s.xSpacing, s.xCount);
    ny = count(1.1 * (f64(extent.max.y) - extent.min.y), s.ySpacing, s.yCount);
}

bool WriteSupportGrid(const TExtent2D& extent, const TSupportGridSettings& s, i32& nx, i32& ny) {
    const f64 w = f64(extent.max.x) - extent.min.x, d = f64(extent.max.y) - extent.min.y;
    // Written as negated comparisons so that NaN is refused along with empty or reversed extents.
    // On this return nx and ny are not set and no file is written.
    if (!(w > 0) || !(d > 0) || !std::isfinite(w) || !std::isfinite(d)) return false;
    SupportGridCounts(extent, s, nx, ny);
    // The grid reaches 5 percent beyond the extent on each side. For x from 0 to 100 and nx = 5
    // the columns lie at -5, 22.5, 50, 77.5 and 105. The divisions by nx - 1 and ny - 1 need
    // kSupportGridMinCount to stay above 1.
    const f64 wx = 1.1 * w, wy = 1.1 * d, mx = 0.05 * w, my = 0.05 * d;
    const f64 sx = wx / (nx - 1), sy = wy / (ny - 1);
    // The relief's heights: from a resampled copy of the working relief when
    // the grid is coarser than it; the working relief stays as it is.
    const std::string working = CurrentReliefFile;
    bool scratch = false;
    if (s.source == kSupportRelief) {
        TReliefHeader h{};
        ReadWorkReliefHeader(h);
        // The larger of the two products decides, with 0.05 as the floor. A spacing of 0.1 in both
        // directions with dx 4 and dy 2 gives 0.4, and a copy is made because that is below 1.
        const f32 f = std::max(0.05f, std::max(s.xSpacing * f32(h.dx), s.ySpacing * f32(h.dy)));
        if (f < 1.0f) {
            ResampleReliefFile(working, kRsgScratchRelief, f);
            scratch = ReliefIoState == 0 && sys::FileExists(kRsgScratchRelief);
            // The state is cleared after it has been checked: if resampling fails, the heights
            // come from the working relief itself and the error is not carried on.
            ReliefIoState = 0;
        }
    }
    std::mt19937 random(SupportGridSeed != 0 ? SupportGridSeed
                                             : u32(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<f64> unit(0.0, 1.0);
    std::vector<TVectorRecord> records;
    records.reserve(std::size_t(ny) * std::size_t(nx + 1));
    // ReliefHeightAt takes no file name, so the scratch copy is made the current relief for the
    // duration of the loop. A return added before the name is restored would leave the program on
    // the scratch file.
    if (scratch) CurrentReliefFile = kRsgScratchRelief;
    for (i32 j = 0; j < ny; ++j) {
        const f32 y = f32(f64(extent.min.y) - my + j * sy);
        // Opens the row with the position of its first point. A row thus takes nx + 1 records:
        // with nx = 5, point 3 of row 2, both counted from 0, is record 2 * 6 + 1 + 3 = 16.
        records.push_back(TVectorRecord{11, f32(f64(extent.min.x) - mx), y, 0.0f});
        for (i32 i = 0; i < nx; ++i) {
            const f32 x = f32(f64(extent.min.x) - mx + i * sx);
            f32 z = 0;
            if (s.source == kSupportRelief)
                ReliefHeightAt(z, x, y);
            else if (s.source == kSupportRandom)
                z = f32(unit(random) * s.randomHeight);
            records.push_back(TVectorRecord{12, x, y, z});
        }
    }
    if (scratch) {
        // The working name is put back before the scratch file is erased, so the current relief
        // never names a deleted file.
        CurrentReliefFile = working;
        EraseIfExists(kRsgScratchRelief);
    }
    WriteRecordFile(kSupportGridFile, records.data(), i32(records.size()));
    for (const TVectorRecord& r : records)
        if (r.kind == 12) MarkSupportPoint(r);
    return true;
}

bool GenerateSupportGrid(const TExtent2D& extent, i32& nx, i32& ny) {
    TSupportGridSettings s = SupportGridDefaults(extent);
    // A cancelled dialog leaves the defaults in s, and the grid is then built from those.
    SupportGridDialog(s);
    if (WriteSupportGrid(extent, s, nx, ny)) return true;
    ShowError(RsgText(kMsgSurfaceNoContours));
    return false;
}

// An index past the end is ignored. The file is rewritten as a whole, so it matches the records in
// memory after each change.
void WriteSupportPoint(TReliefSupportGrid& grid, std::size_t index, const TVectorRecord& record) {
    if (index >= grid.records.size()) return;
    grid.records[index] = record;
    // The first point of a row shares its position with the kind 11 record before it, so that
    // record has to move along. Its value is left alone.
    if (index > 0 && grid.records[index - 1].kind == 11) {
        grid.records[index - 1].x = record.x;
        grid.records[index - 1].y = record.y;
    }
    WriteRecordFile(kSupportGridFile, grid.records.data(), i32(grid.records.size()));
}

// Returns an index into the records, row starts included, not a running point number. The
// comparison is strict: a point exactly at the limit is not found, and of two equally near points
// the first one wins.
i32 NearestSupportPoint(const TReliefSupportGrid& grid, f64 x, f64 y, f64 within) {
    i32 best = -1;
    f64 bestD = within;
    for (std::size_t k = 0; k < grid.records.size(); ++k) {
        const TVectorRecord& r = grid.records[k];
        if (r.kind != 12) continue;
        const f64 d = std::hypot(f64(r.x) - x, f64(r.y) - y);
        if (d < bestD) {
            bestD = d;
            best = i32(k);
        }
    }
    return best;
}

void MarkSupportPoint(const TVectorRecord& r) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(r.x, r.y, sx, sy);
    // The centre decides: a point outside the view is skipped entirely, even if an arm of its
    // cross would reach in.
    if (!RsgInView(sx, sy)) return;
    // The wide cross goes first and the narrow one on top, which leaves the outer colour as a
    // border.
    RsgCross(sx, sy, 4, kRsgMarkOuter, 3);
    RsgCross(sx, sy, 3, kRsgMarkInner, 1);
}

void MarkSupportPointColour(const TVectorRecord& r, i16 colour) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(r.x, r.y, sx, sy);
    if (!RsgInView(sx, sy)) return;
    // The same size and width as the outer cross of MarkSupportPoint, so a later call of that
    // function covers the coloured mark completely.
    RsgCross(sx, sy, 4, colour, 3);
}

void MarkSupportPoints(const TReliefSupportGrid& grid) {
    for (const TVectorRecord& r : grid.records)
        if (r.kind == 12) MarkSupportPoint(r);
}

void SupportPreviewAngles(f32& turn, f32& tilt) {
    turn = ReadParamFloat(kRsgViewRecord, kRsgTurnAt);
    tilt = ReadParamFloat(kRsgViewRecord, kRsgTiltAt);
    // A stored angle that is not finite would spoil the whole projection, so it becomes 0.
    if (!std::isfinite(turn)) turn = 0;
    if (!std::isfinite(tilt)) tilt = 0;
}

// Reads the whole view record, changes just the two angles and writes it back, which preserves its
// other fields. If the record is too short to hold them, the dialog is skipped and the angles just
// read are returned.
void SurfaceViewAngles(f32& turn, f32& tilt) {
    SupportPreviewAngles(turn, tilt);
    std::vector<u8> record(std::size_t(ParamRecordSize(kRsgViewRecord)));
    if (record.size() < std::size_t(kRsgTurnAt + 4)) return;
    ReadParamRecord(kRsgViewRecord, record.data(), i32(record.size()));
    i16 mode = 0;
    u8 toggle = 0, result = 0;
    // The dialog works on copies, so cancelling with result 3 leaves the caller with the stored
    // angles.
    f32 a = turn, b = tilt;
    ViewRotationDialog(a, b, mode, toggle, result);
    if (result == 3) return;
    turn = a;
    tilt = b;
    std::memcpy(record.data() + kRsgTurnAt, &turn, 4);
    std::memcpy(record.data() + kRsgTiltAt, &tilt, 4);
    WriteParamRecord(kRsgViewRecord, record.data(), i32(record.size()));
}

// Finds the turn, scale and offset that fit the grid into the given rectangle. ok is set at the
// very end; the early returns for a grid without points or a rectangle without room leave it at
// its default.
TSupportProjection SupportProjection(const TReliefSupportGrid& grid, f32 turn, f32 tilt, i32 left, i32 top, i32 right,
                                     i32 bottom) {
    TSupportProjection p;
    f64 x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30, z0 = 1e30, z1 = -1e30;
    for (const TVectorRecord& r : grid.records) {
        if (r.kind != 12) continue;
        x0 = std::min<f64>(x0, r.x), x1 = std::max<f64>(x1, r.x);
        y0 = std::min<f64>(y0, r.y), y1 = std::max<f64>(y1, r.y);
        z0 = std::min<f64>(z0, r.value), z1 = std::max<f64>(z1, r.value);
    }
    if (x0 > x1) return p;
    p.cx = (x0 + x1) / 2;
    p.cy = (y0 + y1) / 2;
    const f64 a = f64(turn) * std::numbers::pi / 180.0, b = f64(tilt) * std::numbers::pi / 180.0;
    p.cosTurn = std::cos(a), p.sinTurn = std::sin(a), p.cosTilt = std::cos(b), p.sinTilt = std::sin(b);
    // The box's corners at the lowest and the highest z.
    f64 r0 = 1e30, r1 = -1e30, u0 = 1e30, u1 = -1e30;
    // Fitting the eight corners of the bounding box is enough: the projection is linear, so no
    // point inside the box can land outside their range.
    for (const f64 x : {x0, x1})
        for (const f64 y : {y0, y1})
            for (const f64 z : {z0, z1}) {
                const f64 dx = x - p.cx, dy = y - p.cy;
                const f64 xr = dx * p.cosTurn - dy * p.sinTurn, yr = dx * p.sinTurn + dy * p.cosTurn;
                // At tilt 0 the height drops out and the grid is seen from above; at tilt 90 the
                // vertical is the height alone, seen from the side.
                const f64 up = yr * p.cosTilt + z * p.sinTilt;
                r0 = std::min(r0, xr), r1 = std::max(r1, xr), u0 = std::min(u0, up), u1 = std::max(u1, up);
            }
    const f64 w = f64(right - left - 8), h = f64(bottom - top - 8);
    if (!(w > 0) || !(h > 0)) return p;
    // A direction without extent gets a huge scale so that the other one decides. If neither has
    // any, as with a single point, the scale falls back to 1.
    const f64 sw = r1 - r0 > 0 ? w / (r1 - r0) : 1e30, sh = u1 - u0 > 0 ? h / (u1 - u0) : 1e30;
    p.scale = std::min(sw, sh);
    if (!(p.scale < 1e29)) p.scale = 1;
    // Centres the picture in the direction that did not set the scale. With 200 pixels for a range
    // of -50 to 50 at scale 1.5, half of the 50 spare pixels plus 75 puts the origin 100 pixels
    // after the 4 pixel margin. The vertical offset counts from the bottom, because screen y grows
    // downwards.
    p.offsetX = left + 4 + (w - (r1 - r0) * p.scale) / 2 - r0 * p.scale;
    p.offsetY = bottom - 4 - (h - (u1 - u0) * p.scale) / 2 + u0 * p.scale;
    p.ok = true;
    return p;
}

// Must use the same rotation formulas as SupportProjection, or the points no longer fit the
// rectangle for which scale and offset were computed. Call it with a projection whose ok is set.
void ProjectSupportPoint(const TSupportProjection& p, const TVectorRecord& r, i32& sx, i32& sy) {
    const f64 dx = f64(r.x) - p.cx, dy = f64(r.y) - p.cy;
    const f64 xr = dx * p.cosTurn - dy * p.sinTurn, yr = dx * p.sinTurn + dy * p.cosTurn;
    const f64 up = yr * p.cosTilt + f64(r.value) * p.sinTilt;
    sx = i32(std::lround(p.offsetX + xr * p.scale));
    sy = i32(std::lround(p.offsetY - up * p.scale));
}

void DrawSupportGridPreview(const TReliefSupportGrid& grid, const TScreenWindow& panel, f32 turn, f32 tilt) {
    GdiFillRect(panel.left, panel.top, panel.right, panel.bottom, ColorCodeToRgb(kRsgPanelFill));
    DrawSunkenFrame(panel.left + 4, panel.top + 4, panel.right - 4, panel.bottom - 4);
    const TSupportProjection p =
        SupportProjection(grid, turn, tilt, panel.left + 4, panel.top + 4, panel.right - 4, panel.bottom - 4);
    // Panel and frame are already drawn here, so a grid that cannot be projected still clears the
    // old picture.
    if (!p.ok || grid.nx < 1 || grid.ny < 1) return;
    SetRop(kRopCopy);
    SetDrawColor(kRsgPanelInk);
    std::vector<gfx::Point> line;
    auto at = [&](i32 j, i32 i) {
        i32 sx = 0, sy = 0;
        ProjectSupportPoint(p, grid.records[grid.At(j, i)], sx, sy);
        return gfx::Point{sx, sy};
    };
    // One line along each row, then one along each column; together they form the net.
    for (i32 j = 0; j < grid.ny; ++j) {
        line.clear();
        for (i32 i = 0; i < grid.nx; ++i) line.push_back(at(j, i));
        GdiPolyline(i32(line.size()), line.data());
    }
    for (i32 i = 0; i < grid.nx; ++i) {
        line.clear();
        for (i32 j = 0; j < grid.ny; ++j) line.push_back(at(j, i));
        GdiPolyline(i32(line.size()), line.data());
    }
}

void MoveSupportPoints(TReliefSupportGrid& grid, bool& edited, const TSupportChanged& changed) {
    for (;;) {
        bool given = false;
        TPointInput clicked{};
        const i32 k = RsgPick(grid, kMsgSupportPickMove, given, clicked);
        if (!given) return;
        if (k < 0) continue;
        TVectorRecord r = grid.records[std::size_t(k)];
        // Points to the local copy, which lives for one pass of the loop. It is reset below before
        // any path can leave the pass, so the pointer does not outlive the record.
        RsgTrackedPoint = &r;
        DragWhileHeld(RsgTrack);
        TPointInput to{};
        InputPointTracked(RsgText(kMsgSupportMoveTo), to, RsgTrack);
        RsgTrackedPoint = nullptr;
        if (to.kind != 10) continue;
        MarkSupportPointColour(TVectorRecord{12, to.x, to.y, r.value}, kRsgMarkPicked);
        // Compared with the place clicked first, not with the point: a target less than 0.001 away
        // from that click counts as no move, and nothing is written.
        if (std::hypot(f64(to.x) - clicked.x, f64(to.y) - clicked.y) < 0.001) continue;
        r.x = to.x;
        r.y = to.y;
        // The file is written before the callback runs, so the callback can already work from the
        // new grid. The height in r is unchanged by a move.
        WriteSupportPoint(grid, std::size_t(k), r);
        edited = true;
        if (changed) changed();
    }
}

void TypeSupportPointHeight(TReliefSupportGrid& grid, bool& edited, const TSupportChanged& changed) {
    for (;;) {
        bool given = false;
        TPointInput clicked{};
        const i32 k = RsgPick(grid, kMsgSupportPickTypeHeight, given, clicked);
        if (!given) return;
        if (k < 0) continue;
        TVectorRecord r = grid.records[std::size_t(k)];
        MarkSupportPointColour(r, kRsgMarkPicked);
        i32 sx = 0, sy = 0;
        WorldToScreen32(r.x, r.y, sx, sy);
        // Converts pixels to text cells of 8 by 16: a point at 100/200 gives column 13 and row
        // (200 - 80) / 16 = 7. Clamping keeps the input on the screen for points near or beyond
        // its edges.
        const i16 column = i16(std::max(0, sx) / 8 + 1);
        const i16 row = i16(std::clamp(sy - 80, 0, std::max(0, ViewBottom - 32)) / 16);
        f32 z = r.value;
        u8 result = 0;
        StepperInput(RsgText(kMsgSupportGridHeight), column, row, 1, z, -9999, 9999, 0.1f, 3, result);
        // Result 9 asks for a height picked from the relief, which replaces z; the check below
        // then handles it like a typed one.
        if (result == 9) PickReliefHeight(true, true, z);
        if (result != 3 && std::isfinite(z) && z != f32(r.value)) {
            r.value = z;
            WriteSupportPoint(grid, std::size_t(k), r);
            edited = true;
            if (changed) changed();
        }
        // Runs after a cancelled input as well, since the picked colour has to be covered again.
        MarkSupportPoint(r);
    }
}

void DrawSupportRowProfile(const TReliefSupportGrid& grid, i32 row, u8 interpolation, const TScreenWindow& w) {
    if (row < 0 || row >= grid.ny) return;
    GdiFillRect(w.left, w.top, w.right, w.bottom, ColorCodeToRgb(kRsgPanelFill));
    DrawSunkenFrame(w.left, w.top, w.right, w.bottom);
    f64 z0 = 1e30, z1 = -1e30;
    // The range covers the whole grid and not just this row, so profiles of different rows are
    // drawn to the same scale.
    for (const TVectorRecord& r : grid.records)
        if (r.kind == 12) z0 = std::min<f64>(z0, r.value), z1 = std::max<f64>(z1, r.value);
    const f64 height = f64(w.bottom - w.top - 2);
    const f64 scale = z1 > z0 ? height / (z1 - z0) : 1.0;
    std::vector<TVectorRecord> points;
    for (i32 i = 0; i < grid.nx; ++i) points.push_back(grid.records[grid.At(row, i)]);
    if (interpolation == kSurfaceSpline) {
        // The smoothed chain replaces the row's own points. Its length is cut to the count
        // delivered; with a count of 0 or less the line is empty and nothing is drawn.
        std::vector<TVectorRecord> smooth(points.size() * kSurfaceFineSteps + 2);
        i16 count = 0;
        SmoothPointChain(points.data(), i32(points.size()), kSurfaceFineSteps, count, smooth.data(),
                         i32(smooth.size()));
        smooth.resize(std::size_t(std::max<i16>(count, 0)));
        points = smooth;
    }
    std::vector<gfx::Point> line;
    for (const TVectorRecord& r : points) {
        i32 sx = 0, sy = 0;
        WorldToScreen32(r.x, r.y, sx, sy);
        // The horizontal position comes from the view, so the curve stands above the points it
        // belongs to. With 100 pixels for heights 0 to 5 the scale is 20, and a height of 2 lies
        // 40 pixels above the base. In a flat grid the height itself counts as pixels; clamping
        // holds the curve inside the window.
        const i32 py = i32(std::lround(f64(w.bottom - 1) - (f64(r.value) - (z1 > z0 ? z0 : 0)) * scale));
        line.push_back({std::clamp(sx, i32(w.left), i32(w.right)), std::clamp(py, i32(w.top), i32(w.bottom))});
    }
    SetRop(kRopCopy);
    SetDrawColor(kRsgProfileInk);
    if (!line.empty()) GdiPolyline(i32(line.size()), line.data());
}

// Changes z with the mouse wheel and reports each step through changed while the box stays open.
// There is no cancel: z keeps its last value, and the caller compares it with the old one.
void ScrollHeightInBox(i32 sx, i32 sy, f32& z, f32 step, const std::function<void(f32)>& changed) {
    TScreenWindow box{};
    // The box opens to the right of and above the point, and switches to the left or below where
    // it would cross the edge of the view.
    box.left = i16(sx + 4 + 65 > ViewRight ? sx - 68 : sx + 4);
    box.top = i16(sy - 20 < ViewTop ? sy + 4 : sy - 20);
    box.right = i16(box.left + 65);
    box.bottom = i16(box.top + 15);
    box.rows = 2;
    OpenScreenWindow(box);
    auto showValue = [&] {
        GdiFillRect(box.left, box.top, box.right, box.bottom, ColorCodeToRgb(15));
        SetDrawColor(0);
        TextOutSmall(box.left + 2, box.top + 2, FormatReal(0, 3, z));
    };
    showValue();
    // The pick's own button ends nothing: only a press after it.
    WaitMouseRelease();
    // Wheel movement and keys from before the box opened are dropped, so they neither change the
    // height nor close the box.
    WheelDelta = 0;
    PendingKey = 255;
    while (ActiveBackend() != nullptr) {
        TrackViewCursorPlain();
        f32 v = z;
        if (WheelStep(v, step)) {
            z = v;
            showValue();
            if (changed) changed(z);
        }
        if (ButtonCode != 0 || (PendingKey == ';' && ExtendedKeyFlag == 0)) break;
    }
    CloseScreenWindow(box);
}

// Falls back to the full width of the view when the relief header cannot be read or no columns are
// visible.
TScreenWindow SupportRowProfileWindow() {
    TScreenWindow w{};
    w.left = ViewLeft;
    w.right = ViewRight;
    TReliefHeader header;
    if (ReadReliefHeaderFile(CurrentReliefFile, header) && header.columns > 0) {
        TReliefVisibleRange range;
        i32 visible = 0, screenX = 0, pixelWidth = 0;
        ReliefScreenWindow(header, range, visible, screenX, pixelWidth);
        if (pixelWidth > 0) {
            w.left = i16(screenX);
            // Both edges belong to the window: a relief starting at pixel 10 and 100 pixels wide
            // covers 10 to 109.
            w.right = i16(screenX + pixelWidth - 1);
        }
    }
    w.top = 0;
    w.bottom = i16(std::max(16, ViewTop - 1));
    w.rows = i16(w.bottom / 16 + 1);
    return w;
}

void ScrollSupportPointHeight(TReliefSupportGrid& grid, u8 interpolation, bool& edited, const TSupportChanged& changed) {
    for (;;) {
        WheelDelta = 0;
        bool given = false;
        TPointInput clicked{};
        const i32 k = RsgPick(grid, kMsgSupportPickScroll, given, clicked);
        if (!given) return;
        if (k < 0) continue;
        TVectorRecord r = grid.records[std::size_t(k)];
        const f32 start = r.value;
        MarkSupportPointColour(r, kRsgMarkPicked);
        // The profile window: over the relief's visible columns, from the
        // screen's top to the view's top.
        TScreenWindow profile = SupportRowProfileWindow();
        OpenScreenWindow(profile);
        // Whole division by the row length of nx + 1 records gives the row: record 16 with nx = 5
        // is in row 2.
        const i32 row = i32(std::size_t(k) / std::size_t(grid.nx + 1));
        DrawSupportRowProfile(grid, row, interpolation, profile);
        i32 sx = 0, sy = 0;
        WorldToScreen32(r.x, r.y, sx, sy);
        f32 z = r.value;
        // Each wheel step goes straight into the grid and its file, so the callback and the
        // profile show the new height while scrolling.
        ScrollHeightInBox(sx, sy, z, kRsgScrollStep, [&](f32 v) {
            r.value = v;
            WriteSupportPoint(grid, std::size_t(k), r);
            if (changed) changed();
            DrawSupportRowProfile(grid, row, interpolation, profile);
        });
        // Compared with the height at the start: scrolling away and back again does not set
        // edited.
        if (f32(r.value) != start) {
            WriteSupportPoint(grid, std::size_t(k), r);
            edited = true;
        }
        CloseScreenWindow(profile);
        MarkSupportPoint(r);
    }
}

}  // namespace quor
