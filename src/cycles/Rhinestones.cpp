/*
 * Places rhinestones along contours, in rasters or along pattern lines and writes them as point
 * pairs into a layer file. Each route gathers candidates in a TStoneList, marks those too close
 * together and appends the rest, in that order, because the marking changes weights and the writer
 * skips marked stones. TStoneNotes collects full lists and shrunken spacings on the way, so
 * messages appear once the placing is done. Area fills first prepare contours, hatch lines or
 * pocket paths in work files and then send these through the same contour placement.
 */
#include "cycles/Rhinestones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "cycles/ClippingKernels.h"
#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "drawing/ClosedAreas.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ExtentRotation.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CirclePaths.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/Hatching.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathOutput.h"
#include "toolpath/PathParams.h"
#include "toolpath/Q2RFiles.h"

namespace quor {

namespace {

// A closed contour's last stone within this of its first is dropped.
constexpr f64 kStoneCloseEnd = 0.01;
// Slack of the count rules: the end stone still finds its segment.
constexpr f64 kStoneEndSlack = 0.002;

// Tells whether one more stone fits. A refusal is recorded in the notes, so callers simply stop.
bool StoneListRoom(TStoneList& list, TStoneNotes& notes) {
    if (list.size() < kStoneListMax) return true;
    notes.listFull = true;
    return false;
}

}  // namespace

// The struct is read and written as raw bytes, so the order and size of its fields are the format
// of the stored record.
TRhinestoneParams ReadRhinestoneParams() {
    TRhinestoneParams p;
    ReadParamRecord(kRhinestoneRecord, &p, kRhinestoneRecordSize);
    return p;
}

void WriteRhinestoneParams(const TRhinestoneParams& p) { WriteParamRecord(kRhinestoneRecord, &p, kRhinestoneRecordSize); }

// Neighbours stand one pitch apart, so a minimum distance of the pitch or more could remove whole
// rows. Pitch 2 with distance 2.5 is cut to 1.99.
void ClampStoneDistance(TRhinestoneParams& p) {
    if (p.minDistance > p.pitch - 0.01f) p.minDistance = p.pitch - 0.01f;
}

// Walks the contour by arc length and puts a stone at its start and after each spacing. The result
// replaces the contents of found. Contours under two points or shorter than 0.01 give none.
void ResampleContourStones(const TVectorRecord* points, i32 n, f32 pitch, i16 countRule, f32 growth,
                           std::vector<TStone>& found, TStoneNotes& notes) {
    found.clear();
    if (n < 2) return;
    // c[i] is the length of the path from the first point to point i.
    std::vector<f64> c(std::size_t(n), 0.0);
    for (i32 i = 1; i < n; ++i)
        c[std::size_t(i)] = c[std::size_t(i - 1)] + std::hypot(f64(points[i].x) - f64(points[i - 1].x),
                                                             f64(points[i].y) - f64(points[i - 1].y));
    const f64 total = c.back();
    if (total < 0.01) return;
    const f64 p = pitch;
    bool growing = std::fabs(f64(growth) - 1.0) > 0.001;
    // A spacing that changes from stone to stone cannot be fitted to a whole count, so growth
    // switches the count rules off.
    const i16 rule = growing ? i16(0) : countRule;
    f64 s = p;
    // The rules fit a whole number of gaps to the length. Length 10.4 at pitch 2 gives 5.2: rules
    // 1 and 2 take 5 gaps of 2.08, rule 3 takes 6 of 1.733 because the fraction exceeds 0.05.
    // Without a rule the pitch stays exact and the rest is left at the end.
    if (rule >= 1 && rule <= 3 && p > 0.0) {
        const f64 q = total / p;
        f64 k = 0.0;
        if (rule == 1) k = std::nearbyint(q);  // halves to even
        else if (rule == 2) k = std::trunc(q);
        else k = q - std::trunc(q) > 0.05 ? std::trunc(q) + 1.0 : std::nearbyint(q);
        // A contour much shorter than the pitch still gets one gap, that is a stone at both ends.
        k = std::max(k, 1.0);
        s = total / k;
        // The summed steps may pass the true length by a rounding error. Without this slack the
        // last stone would find no segment and be lost.
        c.back() += kStoneEndSlack;
    }
    // Written as a negation so that a NaN pitch is refused too; a spacing of 0 would keep the loop
    // below at one place.
    if (!(s > 0.0)) return;
    bool warned = false;
    // j only moves forward, as t grows with each stone, so the whole contour is searched once.
    i32 j = 1;
    f64 t = 0.0;
    while (t <= total + kStoneEndSlack) {
        while (j < n && c[std::size_t(j)] < t) ++j;
        if (j >= n) break;
        if (found.size() >= kStoneListMax) {
            notes.listFull = true;
            break;
        }
        const f64 c0 = c[std::size_t(j - 1)], c1 = c[std::size_t(j)];
        // Repeated points make a segment of no length; 0 avoids the division and takes its first
        // point.
        const f64 f = c1 > c0 ? (t - c0) / (c1 - c0) : 0.0;
        const TVectorRecord& a = points[j - 1];
        const TVectorRecord& b = points[j];
        TStone st;
        st.x = f32(f64(a.x) + f * (f64(b.x) - f64(a.x)));
        st.y = f32(f64(a.y) + f * (f64(b.y) - f64(a.y)));
        found.push_back(st);
        // The spacing just used grows for the next stone: p, p + (a - 1), ...
        t += s;
        if (growing) {
            // Growth adds a length and does not multiply: pitch 2 with growth 1.1 gives gaps of
            // 2.0, 2.1 and 2.2, so stones at 0, 2, 4.1 and 6.3.
            s += f64(growth) - 1.0;
            // With a growth below 1 the spacing would reach 0 and then run backwards without end.
            // It is held at a hundredth of the pitch for the rest of the contour and noted once.
            if (0.01 * p > s) {
                s = 0.01 * p;
                growing = false;
                if (!warned) ++notes.pitchShrunk;
                warned = true;
            }
        }
    }
}

// Moves one contour's stones into the list; found may lose its last stone. A loop of length 10 at
// pitch 2 has stones at 0, 2, 4, 6, 8 and 10, and the one at 10 repeats the first.
void CollectContourStones(std::vector<TStone>& found, TStoneList& list, TStoneNotes& notes) {
    // A closed contour gets no second stone at its start.
    if (found.size() >= 2) {
        const TStone& a = found.front();
        const TStone& b = found.back();
        if (std::hypot(f64(a.x) - f64(b.x), f64(a.y) - f64(b.y)) < kStoneCloseEnd) found.pop_back();
    }
    for (const TStone& st : found) {
        if (!StoneListRoom(list, notes)) break;
        list.push_back(st);
    }
}

// Splits the records into contours and spaces each on its own, so every contour begins with a
// stone. Kind 11 starts a contour, 10 and 12 continue it, and other kinds are passed over without
// breaking it.
void StonesAlongRecords(const TVectorRecord* records, i32 count, f32 pitch, i16 countRule, f32 growth, TStoneList& list,
                        TStoneNotes& notes) {
    if (count < 2) return;
    std::vector<TVectorRecord> contour;
    std::vector<TStone> found;
    auto flush = [&] {
        if (contour.size() >= 2) {
            ResampleContourStones(contour.data(), i32(contour.size()), pitch, countRule, growth, found, notes);
            CollectContourStones(found, list, notes);
        }
        contour.clear();
    };
    for (i32 i = 0; i < count; ++i) {
        const u8 kind = records[i].kind;
        if (kind == 11) {
            flush();
            contour.push_back(records[i]);
        } else if (kind == 10 || kind == 12) {
            contour.push_back(records[i]);
        }
    }
    // No kind 11 follows the last contour, so it is finished here.
    flush();
}

// Marks a stone with weight -1 when a later one lies closer than distance. Later stones win, so
// what a caller adds last survives. At 0, 1.5 and 3 with distance 2 the first two are marked,
// since marked stones still count as neighbours. Exactly distance apart is allowed.
void RemoveCloseStones(TStoneList& list, i32 count, f32 distance) {
    const i32 m = std::min<i32>(count, i32(list.size()));
    const f64 d = distance;
    if (m < 2 || !(d > 0.0)) return;
    const f64 d2 = d * d;
    // floor puts -0.5 into cell -1. Truncation would merge the cells on both sides of 0 into one
    // of double width.
    auto cellOf = [&](f64 v) { return i64(std::floor(v / d)); };
    auto key = [](i64 cx, i64 cy) { return (u64(cx) * 0x9E3779B97F4A7C15ull) ^ u64(cy); };
    struct TCellKey {
        i64 cx, cy;
        bool operator==(const TCellKey& o) const { return cx == o.cx && cy == o.cy; }
    };
    struct TCellHash {
        decltype(key) k;
        std::size_t operator()(const TCellKey& c) const { return std::size_t(k(c.cx, c.cy)); }
    };
    // Stones by cell of side d, each cell's indices ascending.
    std::unordered_map<TCellKey, std::vector<i32>, TCellHash> cells(std::size_t(m), TCellHash{key});
    for (i32 i = 0; i < m; ++i) cells[{cellOf(list[std::size_t(i)].x), cellOf(list[std::size_t(i)].y)}].push_back(i);
    for (i32 i = 0; i < m - 1; ++i) {
        const f64 x = list[std::size_t(i)].x, y = list[std::size_t(i)].y;
        const i64 cx = cellOf(x), cy = cellOf(y);
        bool close = false;
        // With cells as wide as the distance, any stone near enough lies in the same cell or one
        // of its eight neighbours.
        for (i64 gx = cx - 1; gx <= cx + 1 && !close; ++gx)
            for (i64 gy = cy - 1; gy <= cy + 1 && !close; ++gy) {
                const auto it = cells.find({gx, gy});
                if (it == cells.end()) continue;
                const std::vector<i32>& v = it->second;
                // Indices ascend within a cell, so reading from the back can stop at the first one
                // not above i.
                for (auto k = v.rbegin(); k != v.rend() && *k > i; ++k) {
                    const TStone& o = list[std::size_t(*k)];
                    const f64 dx = f64(o.x) - x, dy = f64(o.y) - y;
                    if (dx * dx + dy * dy < d2) {
                        close = true;
                        break;
                    }
                }
            }
        // Marked and not erased, because the cells hold indices into the list.
        if (close) list[std::size_t(i)].weight = -1.0f;
    }
}

// Writes each unmarked stone as a kind 11 and a kind 10 record at the same point. The layer file
// is created even when no stone remains. False after a failed write, with blocks already appended
// left in the file.
bool AppendStonePoints(const TStoneList& list, i32 count, const std::string& layerFile) {
    const i32 m = std::min<i32>(count, i32(list.size()));
    std::vector<TVectorRecord> block;
    block.reserve(std::size_t(kRecordBlock));
    bool ok = true;
    if (!FileExistsWild(layerFile)) CreateEmptyFile(layerFile);
    for (i32 i = 0; i < m && ok; ++i) {
        const TStone& s = list[std::size_t(i)];
        if (!(s.weight > 0.0f)) continue;
        block.push_back(MakeRecord(11, s.x, s.y, 0.0f));
        block.push_back(MakeRecord(10, s.x, s.y, 0.0f));
        // Tested after both records are in, so a pair is not divided between two blocks.
        if (i32(block.size()) >= kRecordBlock) {
            ok = AppendRecordsToFile(layerFile, block.data(), i32(block.size()));
            block.clear();
        }
    }
    if (ok && !block.empty()) ok = AppendRecordsToFile(layerFile, block.data(), i32(block.size()));
    // A more precise error set by the writing is kept.
    if (!ok && CamError == 0) CamError = kErrBlock;
    return ok;
}

// The shrink message comes once for each contour concerned, the full list once at most.
void ShowStoneNotes(const TStoneNotes& notes) {
    for (i32 k = 0; k < notes.pitchShrunk; ++k) ShowInfo(MessageText(kMsgStonePitchShrunk, -kMessageTextLength));
    if (notes.listFull) ShowInfo(MessageText(kMsgStoneListFull, -kMessageTextLength));
}

void PlaceStonesAlongFile(const TRhinestoneParams& settings, const std::string& source, const std::string& layerFile) {
    const std::vector<TVectorRecord> recs = ReadWholeFile(source);
    TStoneList list;
    TStoneNotes notes;
    if (recs.size() >= 2)
        StonesAlongRecords(recs.data(), i32(recs.size()), settings.pitch, settings.countRule, settings.growth, list,
                           notes);
    ShowStoneNotes(notes);
    RemoveCloseStones(list, i32(list.size()), settings.minDistance);
    AppendStonePoints(list, i32(list.size()), layerFile);
}

// Lays rows from the top edge down and from left to right, covering more than the extent; the
// caller cuts the points to the area. A seed above 0 scatters the points repeatably, otherwise the
// factors stretch or shrink the gaps. A pitch or row pitch that is not positive gives no points.
std::vector<TVectorRecord> BuildStoneRaster(const TExtent2D& extent, f32 pitch, f32 rowPitch, f32 xFactor,
                                            f32 yFactor, i16 seed, f32 angleDegrees, TStoneNotes& notes) {
    std::vector<TVectorRecord> out;
    const f64 p = pitch, h = rowPitch, fx = xFactor, fy = yFactor;
    if (!(p > 0.0) || !(h > 0.0)) return out;
    const f64 theta = f64(angleDegrees) * kDegToRad;
    TExtent2D e = extent;
    // The rows are laid straight in a box turned the other way and enlarged, so that turning the
    // points by theta at the end still covers the original extent.
    if (theta != 0.0) GrowAndRotateExtent(e, -theta, p + h);
    if (seed > 0) SetRandomSeed(u32(seed));
    else SeedRandomFromClock();
    const bool random = seed > 0;
    f64 y = f64(e.max.y) - h / 2.0, g = h, rowExtra = p;
    bool full = false;
    while (!full) {
        const f64 rowEnd = f64(e.max.x) + rowExtra;
        f64 step = p, x = f64(e.min.x) + p / 2.0;
        do {
            // Both numbers are drawn for each point and in this order, which a repeatable seed
            // depends on.
            const f64 r1 = NextRandomUnit(), r2 = NextRandomUnit();
            // This limit also ends the loops when a factor below 1 shrinks the gaps so fast that a
            // row never reaches its end.
            if (out.size() >= kStoneRasterMax) {
                full = true;
                break;
            }
            // The scatter is centred one row height above y, and the rows run on to one height
            // below the lower edge to make up for it.
            const f64 py = random ? y + h * (1.0 + (r1 - 0.5) * (1.0 - fy)) : y;
            out.push_back(MakeRecord(10, f32(x), f32(py), 0.0f));
            // Scattered, pitch 2 with factor 0.5 gives steps from 1.5 to 2.5, and factor 1 gives
            // none but 2. Unscattered, the factor multiplies step after step: 1.1 gives 2.2, then
            // 2.42.
            step = random ? p * (1.0 + (r2 - 0.5) * (1.0 - fx)) : step * fx;
            x += step;
        } while (x <= rowEnd);
        rowExtra = step;
        // The first row gap is the plain row pitch; the factor acts from the second gap on.
        y -= g;
        if (!random) g *= fy;
        if (!(y >= f64(e.min.y) - h)) break;
    }
    if (full) notes.listFull = true;
    if (theta != 0.0 && !out.empty()) {
        TVectorRecord centre = MakeRecord(10, f32((f64(e.min.x) + e.max.x) / 2.0), f32((f64(e.min.y) + e.max.y) / 2.0));
        RotateRecordArray(out.data(), i32(out.size()), centre, theta);
    }
    return out;
}

// Fills the inside of the source contours with a raster, the growth setting serving as the factor
// in X. Sources under two records give no stones.
void RasterStonesInArea(const TRhinestoneParams& settings, const std::string& source, const std::string& layerFile) {
    std::vector<TVectorRecord> area = ReadWholeFile(source);
    TExtent2D e{};
    FileExtent2D(source, e);
    TStoneNotes notes;
    TStoneList list;
    if (area.size() >= 2) {
        std::vector<TVectorRecord> raster = BuildStoneRaster(e, settings.pitch, settings.rowPitch, settings.growth,
                                                             settings.yFactor, settings.seed, settings.angle, notes);
        std::vector<TVectorRecord> kept;
        i32 count = i32(raster.size()), keptCount = 0;
        if (count > 0)
            KeepRecordsInsidePolygon(raster.data(), count, kept, keptCount, area.data(), i32(area.size()));
        list.reserve(std::size_t(keptCount));
        for (i32 i = 0; i < keptCount && StoneListRoom(list, notes); ++i) {
            TStone s;
            s.x = kept[std::size_t(i)].x;
            s.y = kept[std::size_t(i)].y;
            list.push_back(s);
        }
        // The outline is added after the raster on purpose of order: where the two crowd each
        // other, RemoveCloseStones drops the earlier raster stone and the edge stays complete.
        if (settings.outline == 'J')
            StonesAlongRecords(area.data(), i32(area.size()), settings.pitch, settings.countRule, settings.growth, list,
                               notes);
    }
    ShowStoneNotes(notes);
    RemoveCloseStones(list, i32(list.size()), settings.minDistance);
    AppendStonePoints(list, i32(list.size()), layerFile);
}

bool BuildStonePattern(const TRhinestoneParams& settings, f32 centreX, f32 centreY, const std::string& source,
                       const std::string& linesFile) {
    // Emptied first, so that a false return does not leave the lines of an earlier pattern.
    CreateEmptyFile(linesFile);
    const std::vector<TVectorRecord> area = ReadWholeFile(source);
    if (area.size() < 2) return false;
    TExtent2D e{};
    FileExtent2D(source, e);
    const f64 w = f64(e.max.x) - e.min.x, hgt = f64(e.max.y) - e.min.y;
    // Half the diagonal of a square is 0.7071 of its side, so from the middle of the extent the
    // pattern reaches every corner. An extent of 100 by 60 gives 71.25.
    const f32 radius = f32(0.7075 * std::max(w, hgt) + 0.5);
    const f32 step = settings.rowPitch;
    CreateEmptyFile(kStoneAreaFile);
    const f32 degree = f32(kDegToRad);
    // Spiral, rings or rays go into kStoneAreaFile, all spaced by the row pitch. Another kind
    // leaves that file empty.
    switch (settings.patternKind) {
        case 1: {
            TSpiralParams sp;
            sp.centreX = centreX;
            sp.centreY = centreY;
            sp.startRadius = step / 2.0f;
            sp.endRadius = radius;
            sp.angleStep = degree;
            sp.radiusStep = step;
            WriteSpiralPath(kStoneAreaFile, 'N', -1, sp);
            break;
        }
        case 2: {
            TRingParams rp;
            rp.centreX = centreX;
            rp.centreY = centreY;
            rp.firstRadius = step;
            rp.lastRadius = radius;
            rp.angleStep = degree;
            rp.radiusStep = step;
            rp.entryMode = 3;
            WriteRingPath(kStoneAreaFile, -1, 0, rp);
            break;
        }
        case 3: {
            TRadialParams rp;
            rp.centreX = centreX;
            rp.centreY = centreY;
            rp.radiusA = step;
            rp.radiusB = radius;
            rp.spacing = step;
            rp.lift = 1;
            WriteRadialPath(kStoneAreaFile, -1, 0, rp);
            break;
        }
        default: break;
    }
    return ClipPatternToArea(settings, area, linesFile);
}

bool ClipPatternToArea(const TRhinestoneParams& settings, const std::vector<TVectorRecord>& area,
                       const std::string& linesFile) {
    // The lines are first cut where they cross the area, so each piece lies wholly inside or
    // outside and can be kept or dropped as a unit.
    if (!SplitPathsAtPolygon(area.data(), i32(area.size()), kStoneAreaFile, kStoneScratchFile, false)) return false;
    CreateEmptyFile(linesFile);
    AppendContoursInsidePolygon(kStoneScratchFile, linesFile, area.data(), i32(area.size()), -1, -1);
    if (settings.outline == 'J') AppendRecordsToFile(linesFile, area.data(), i32(area.size()));
    return true;
}

void HatchStoneRows(const TRhinestoneParams& settings, f32 edgeDistance, i16 colour) {
    if (FileRecordCount(kStoneAreaFile) < 4) return;
    const f32 p = settings.pitch, x = edgeDistance;
    f32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    CopyToQ2RWithBounds(kStoneAreaFile, kStoneHatchSource, minX, minY, maxX, maxY);
    // The hatch box reaches a quarter pitch past the contours and takes in the layout limits as
    // well.
    const f32 grow = p / 4.0f;
    THatchParams hp{};
    hp.x0 = std::min(f32(LayoutLimits.min.x), minX - grow);
    hp.y0 = std::min(f32(LayoutLimits.min.y), minY - grow);
    hp.x1 = std::max(f32(LayoutLimits.max.x), maxX + grow);
    hp.y1 = std::max(f32(LayoutLimits.max.y), maxY + grow);
    hp.spacing = p;
    // The edge distance is taken off the pitch: pitch 2 with edge distance 0.5 gives an inset of
    // 1.5. An edge distance of the pitch or more leaves the minimum of 0.01.
    hp.inset = std::max(p - x, 0.01f);
    hp.angle = f32(f64(settings.angle) * kDegToRad);
    hp.boundsFromData = 1;
    hp.linkSegments = 0;
    hp.oneWay = 1;
    u8 error = heNone;
    HatchQ2R(kStoneHatchSource, kStoneHatchLines, colour, hp, error);
    // Hatch errors are moved up by 20 into the numbering of CamError, which the caller reports.
    if (error != heNone) CamError = i32(error) + 20;
    DeleteFileIfExists(kStoneHatchSource);
    if (error == heNone) Q2RToVector(kStoneHatchLines, kStoneLinesFile, true);
    DeleteFileIfExists(kStoneHatchLines);
}

// Orients, thins and corrects the input contours, builds the shrunk area from them and leaves the
// lines for the stones in kStoneLinesFile. The steps after the reset run only while CamError is 0
// where it is tested, and an error is reported once at the end.
void PrepareStoneArea(const TRhinestoneParams& settings) {
    const f32 x = std::max(settings.edgeDistance, 0.02f);
    const f32 p = settings.pitch;
    CreateEmptyFile(kStoneOrientedFile);
    AppendContoursOriented(kStoneInputFile, kStoneOrientedFile, 0, 0, 1);
    TPathParams rec7 = ReadPathParams();
    // Reset here so that the tests below react to errors of the following steps alone.
    CamError = 0;
    TExtent2D e{};
    FileExtentBusy(kStoneOrientedFile, true, e);
    const f32 w = CorrectionTolerance(e, x);
    CopyThinnedVectorFile(kStoneOrientedFile, kStoneInputFile, 12, 0.0001f, -f32(rec7.PN), w, 0.01f);
    ReverseContours(kStoneInputFile, 12);
    if (CamError == 0) RadiusCorrectFile(kStoneInputFile, 1, w, f32(f64(settings.correctionAngle) * kDegToRad), 0.6283f);
    const i16 colour = LayerColor(CurrentLayer);
    // Emptied before the test, so that after an error the later copies find no contours instead of
    // those of an earlier run.
    CreateEmptyFile(kStoneAreaFile);
    if (CamError == 0) {
        BuildPathRetry(kStoneInputFile, kStoneBuiltFile, 1, w, x, colour, 1);
        TransferVectorFile(kStoneBuiltFile, kStoneAreaFile, 1, colour);
    }
    // The outline stones go along the shrunk area contours.
    if (settings.outline == 'J') CopyVectorFile(kStoneAreaFile, kStoneLinesFile);
    else CreateEmptyFile(kStoneLinesFile);
    // Fill 2 hatches rows and fill 3 makes a pocket; with another value just the outline, if
    // wanted, carries stones.
    if (CamError == 0 && settings.fillKind == 2) {
        HatchStoneRows(settings, x, colour);
    } else if (CamError == 0 && settings.fillKind == 3) {
        // Changes the local copy alone; the stored path settings stay as they are.
        rec7.GL = 1;
        TExtent2D box = e;
        box.min.x -= w;
        box.min.y -= w;
        box.max.x += w;
        box.max.y += w;
        UnionExtent2D(box, LayoutLimits, box);
        OffsetPocket(kStoneLinesFile, FrameFileName(0), 1, colour, box, rec7, w, p, x, w);
    }
    if (CamError > 0) ReportCamError();
}

void KeepSourceContours(const TRhinestoneParams& settings) {
    if (settings.keepSource == 'N' && SelectionPresent) MergeSelection();
}

// The lines file must be complete before the stones are placed, as it is their only source. They
// go to the layer named in the settings.
void FillStoneArea(const TRhinestoneParams& settings) {
    PrepareStoneArea(settings);
    KeepSourceContours(settings);
    PlaceStonesAlongFile(settings, kStoneLinesFile, LayerTmpName(settings.layer));
}

}  // namespace quor
