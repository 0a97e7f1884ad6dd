/*
 * Checks a drawn contour, brings it to the turning axis and turns it into a path block.
 * PrepareLatheProfile must run first: it may rewrite the profile file, and BuildLathePath reads
 * that file again. Besides the file only the extent passes between them, so it has to describe the
 * points as saved. LatheRoughingRegion and LatheLayers are pure calculations on the points, one
 * feeding the hatcher, the other repeating the profile. Only records of kinds 10, 11 and 12 count
 * as points; others keep their place in the profile file but do not reach the path.
 */
#include "commands/LatheProfile.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/ContourEdits.h"
#include "drawing/Picking.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/Hatching.h"
#include "toolpath/PathBlocks.h"

namespace quor {

namespace {

// Minimum above maximum, so the first point widened into it sets both ends, and LatheExtentEmpty
// recognises an extent that no point has touched.
TExtent2D LatheEmptyExtent() {
    TExtent2D e{};
    e.min = TQ2RRecord{0, kEmptyExtentMin, kEmptyExtentMin};
    e.max = TQ2RRecord{0, kEmptyExtentMax, kEmptyExtentMax};
    return e;
}

bool LathePointKind(u8 k) { return k == 10 || k == 11 || k == 12; }

void LatheRefuseSelection() {
    ShowInfo(MessageText(i16(kMsgLatheUnusable), -kMessageTextLength) + "\r\n" +
             MessageText(i16(kMsgLatheOneContour), -kMessageTextLength));
}

// Keeps the order of the records, since the first and last point decide later where the roughing
// region is closed.
std::vector<TVectorRecord> LatheProfilePoints(const std::vector<TVectorRecord>& all) {
    std::vector<TVectorRecord> out;
    out.reserve(all.size());
    for (const TVectorRecord& r : all)
        if (LathePointKind(r.kind)) out.push_back(r);
    return out;
}

void LatheWiden(TExtent2D& e, const std::vector<TVectorRecord>& recs) {
    for (const TVectorRecord& r : recs)
        if (LathePointKind(r.kind)) WidenExtent(e, r.x, r.y);
}

}  // namespace

// The negated comparisons also make an extent with a NaN bound count as empty, which a plain min >
// max test would let through.
bool LatheExtentEmpty(const TExtent2D& e) { return !(e.min.x <= e.max.x) || !(e.min.y <= e.max.y); }

// The extent is set empty first and filled on the last line only, so every early return, a failed
// save included, tells the caller there is nothing to do.
void PrepareLatheProfile(const std::string& file, TExtent2D& extent, bool keepPosition, void (*beforeChange)()) {
    extent = LatheEmptyExtent();
    TRecordList recs;
    if (!LoadRecordList(file, recs) || recs.empty()) return;
    // One contour of finite points: a second start, or a point that is no
    // number, refuses the selection before anything is asked or changed.
    int starts = 0;
    bool has3D = false, points = false;
    for (const TVectorRecord& r : recs) {
        if (!LathePointKind(r.kind)) continue;
        points = true;
        // Coordinates beyond 1e6 in size are refused in the same way as NaN and infinity.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || std::fabs(r.x) > 1e6f || std::fabs(r.y) > 1e6f) {
            LatheRefuseSelection();
            return;
        }
        // Only the second start refuses the profile; a contour without any kind-11 record passes.
        if (r.kind == 11 && ++starts > 1) {
            LatheRefuseSelection();
            return;
        }
        if (r.kind == 12) has3D = true;
    }
    if (!points) return;
    // Kind-12 records are looked for whatever the data-check switches say.
    if (has3D && !AskQuestion(MessageText(i16(kMsgLathe3DQuestion), -kMessageTextLength) + "\r\n" +
                              MessageText(i16(kMsgLatheGoOn), -kMessageTextLength)))
        return;
    TExtent2D e = LatheEmptyExtent();
    LatheWiden(e, recs);
    // A highest point at exactly y = 0 is accepted; only points above the axis are refused when
    // the position is kept.
    if (keepPosition && e.max.y > 0.0f) {
        ShowInfo(MessageText(i16(kMsgLatheAbove1), -kMessageTextLength) + "\r\n" +
                 MessageText(i16(kMsgLatheAbove2), -kMessageTextLength) + "\r\n" +
                 MessageText(i16(kMsgLatheAbove3), -kMessageTextLength));
        return;
    }
    // With y from 3 to 12 the shift is 12 and the profile then runs from -9 to 0; the depth used
    // for layering is then 9.
    const f32 shift = keepPosition ? 0.0f : e.max.y;
    // A profile already on the axis and without 3D points is left alone: no undo level and no
    // rewriting. Flattening alone is reason enough to save.
    if (shift != 0.0f || has3D) {
        for (TVectorRecord& r : recs) {
            if (!LathePointKind(r.kind)) continue;
            r.y -= shift;
            if (r.kind == 12) {
                r.kind = 10;
                r.value = 0.0f;
            }
        }
        // Has to come before the save, while the file still holds the unmoved profile; up to here
        // only the list in memory has changed.
        if (beforeChange) beforeChange();
        if (!SaveRecordList(file, recs, false)) return;
        // The extent follows the shift instead of being measured again; flattening does not touch
        // x or y.
        e.min.y -= shift;
        e.max.y -= shift;
    }
    extent = e;
}

// Fewer than two points give an empty region, as front and back must be different records for the
// closing side to be found.
std::vector<TQ2RRecord> LatheRoughingRegion(const std::vector<TVectorRecord>& profile, const TExtent2D& extent,
                                            f32 step) {
    std::vector<TQ2RRecord> region;
    if (profile.size() < 2) return region;
    region.reserve(profile.size() + 5);
    for (const TVectorRecord& r : profile) region.push_back(TQ2RRecord{r.kind == 12 ? u8(10) : r.kind, r.x, r.y});
    region.front().kind = 11;
    const TVectorRecord& v = profile.front();
    const TVectorRecord& u = profile.back();
    // Clamping to 0 puts the top above the axis even for a profile lying wholly below it. For a
    // profile moved to the axis it is 0.001.
    const f32 top = std::max(f32(extent.max.y), 0.0f) + kLatheRegionLift;
    const f32 q = step / 4.0f;
    // The added corners take the kind of the last point, but a start or 3D kind becomes 10 so that
    // no second contour begins inside the region.
    const u8 kind = u.kind == 11 ? u8(10) : (u.kind == 12 ? u8(10) : u.kind);
    // The region closes on the side of the profile's start: when it starts
    // at the right end, the material is cut from the right.
    if (std::fabs(extent.max.x - v.x) <= std::fabs(v.x - extent.min.x)) {
        // Example: x from 0 to 50, start at 50, end at 0 and step 2 give q = 0.5. The region goes
        // to x = -0.5, up to the top, across to 50.5 and down to the height of the start. A start
        // exactly in the middle also takes this branch.
        region.push_back({kind, u.x - q, u.y});
        region.push_back({kind, u.x - q, top});
        region.push_back({kind, extent.max.x + q, top});
        region.push_back({kind, extent.max.x + q, v.y});
    } else {
        region.push_back({kind, u.x + q, u.y});
        region.push_back({kind, u.x + q, top});
        region.push_back({kind, extent.min.x - q, top});
        region.push_back({kind, extent.min.x - q, v.y});
    }
    // Back to the start as a line, so the region is one closed contour.
    region.push_back({kind, v.x, v.y});
    return region;
}

// Example: depth 9 and step 2 give f = 0.222, so k runs from 1 to 4 and the deepest point lies at
// -2, -4, -6 and -8 before the profile itself at -9. Shallower points move in proportion, so the
// layers are closer together there.
std::vector<TVectorRecord> LatheLayers(const std::vector<TVectorRecord>& profile, const TExtent2D& extent, f32 step) {
    std::vector<TVectorRecord> out;
    const f64 depth = std::fabs(f64(extent.min.y));
    // A profile that stays on the axis has no depth to divide: once.
    if (depth > 0.0 && std::isfinite(depth) && step > 0.0f) {
        const f64 f = f64(step) / depth;
        for (int k = 1; f64(k) * f < 1.0; ++k)
            for (TVectorRecord r : profile) {
                r.y = f32(f64(r.y) * f64(k) * f);
                out.push_back(r);
            }
    }
    // The unscaled profile must stay at the end: BuildLathePath subtracts its size to draw the
    // scaled copies only.
    out.insert(out.end(), profile.begin(), profile.end());
    return out;
}

// An unreadable file or a single point also returns 1. The path file is touched only by the last
// save, so any earlier error leaves it as it was.
u8 BuildLathePath(const std::string& profileFile, const TExtent2D& extent, i16 kind, const TToolRecord& tool,
                  i16 toolNumber, const std::string& pathFile, f32 step) {
    TRecordList all;
    if (!LoadRecordList(profileFile, all)) return 1;
    std::vector<TVectorRecord> profile = LatheProfilePoints(all);
    if (profile.size() < 2) return 1;
    std::vector<TVectorRecord> body;
    if (kind == kLatheHatched) {
        const std::vector<TQ2RRecord> region = LatheRoughingRegion(profile, extent, step);
        if (!WriteRecordsAside(kLatheRegionFile, i32(sizeof(TQ2RRecord)), region.data(), i64(region.size()), false))
            return heNoData;
        THatchParams hp{};
        hp.x0 = extent.min.x;
        hp.x1 = extent.max.x;
        hp.y1 = extent.max.y;
        hp.y0 = extent.min.y;
        hp.spacing = step;
        // The same quarter step by which LatheRoughingRegion goes beyond the ends of the profile;
        // change both together.
        hp.inset = step / 4.0f;
        hp.angle = 0.0f;
        hp.boundsFromData = 1;
        hp.linkSegments = 1;
        hp.blockWise = 0;
        hp.oneWay = 1;
        hp.copyContours = 'N';
        hp.laserDirections = 1;
        u8 error = heNone;
        HatchQ2R(kLatheRegionFile, kLatheHatchFile, kLatheHatchMode, hp, error);
        if (error != heNone) {
            if (error > heCancelled) ShowErrorNumber(kMsgLatheHatchFailed);
            return error;
        }
        std::vector<u8> bytes;
        if (!ReadWholeFile(kLatheHatchFile, i32(sizeof(TQ2RRecord)), bytes)) return heNoData;
        // The loop condition drops an incomplete record at the end of the file.
        for (std::size_t i = 0; i + sizeof(TQ2RRecord) <= bytes.size(); i += sizeof(TQ2RRecord)) {
            TQ2RRecord q;
            std::memcpy(&q, bytes.data() + i, sizeof q);
            if (LathePointKind(q.kind)) body.push_back(MakeRecord(q.kind, q.x, q.y));
        }
        // The profile follows the hatch lines, so the contour is cut after the roughing.
        body.insert(body.end(), profile.begin(), profile.end());
    } else if (kind == kLatheLayered) {
        body = LatheLayers(profile, extent, step);
        DrawRecordsInColour(body.data(), i32(body.size() - profile.size()), kLatheLayerColour);
    } else {
        body = profile;
    }
    TPathHeader header{};
    BuildPathHeader(u16(toolNumber), tool, header, kPathKindMilling);
    TExtent2D blockExtent = EmptyPathExtent();
    LatheWiden(blockExtent, body);
    // The header records only reserve their places here. Extent and record count are known once
    // the body is in, so the completed header is copied over them afterwards, and its last record
    // closes the block. The count passed on leaves out that closing record.
    TRecordList block(header.rec, header.rec + kPathHeaderRecords);
    block.insert(block.end(), body.begin(), body.end());
    CompletePathHeader(header, blockExtent, 0, i32(block.size()));
    for (int i = 0; i < kPathHeaderRecords; ++i) block[std::size_t(i)] = header[i];
    block.push_back(header[kPathHeaderRecords]);
    if (!SaveRecordList(pathFile, block, true)) return heNoData;
    return 0;
}

}  // namespace quor
