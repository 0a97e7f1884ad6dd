/*
 * Sweeps an outline along the selected contours, turning it as it goes, and rasterises the result
 * into a relief layer. TwistedBandIntoLayer prepares the values, path and outline;
 * BuildTwistedBandFaces then makes stations for one contour at a time and joins the rings of
 * neighbouring stations into faces. The faces go through a file on disk, which must be closed
 * before RasteriseTwistedBand reads it. CamError carries failure between the stages: it is cleared
 * before the build, and a non-zero value afterwards keeps the faces out of the layer.
 */
#include "relief_tools/TwistedBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ContourFill.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_tools/ReliefHeightHelpers.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr f64 kTbPi = std::numbers::pi;
constexpr f64 kTbShortSegment = 0.001;
// Face records are written in blocks of this many.
constexpr std::size_t kTbFaceBlock = 65000;

// Length in plan only: z is left out here as in TwistStations, so the turns fitted to a closed
// contour match the angle its stations add up. A steep path twists no faster than a flat one.
f64 TbLength(const std::vector<TVectorRecord>& c) {
    f64 l = 0;
    for (std::size_t k = 1; k < c.size(); ++k) l += std::hypot(f64(c[k].x) - c[k - 1].x, f64(c[k].y) - c[k - 1].y);
    return l;
}

// The unit normal of the segment from a to b, false when it is shorter
// than 0.001.
bool TbSegmentNormal(const TBandStation& a, const TBandStation& b, f64& nx, f64& ny) {
    // The normal points to the left of the direction of travel: a segment along +x gives (0, 1).
    // The negated comparison also rejects a distance that is not a number, and on false nx and ny
    // keep what they held.
    const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y, d = std::hypot(dx, dy);
    if (!(d > kTbShortSegment)) return false;
    nx = -dy / d;
    ny = dx / d;
    return true;
}

// The face file written block by block.
class TbFaceWriter {
public:
    // A file that fails to open raises nothing here; ok_ stays false, the blocks are dropped and
    // Close reports it.
    explicit TbFaceWriter(const std::string& name) {
        GuardedRewrite(file_, name, i32(sizeof(TVectorRecord)));
        ok_ = file_.IsOpen();
    }
    // Covers exits without an explicit Close. Copying is deleted because two writers would then
    // own one file.
    ~TbFaceWriter() { Close(); }
    TbFaceWriter(const TbFaceWriter&) = delete;
    TbFaceWriter& operator=(const TbFaceWriter&) = delete;
    std::vector<TVectorRecord>& Buffer() { return buffer_; }
    // The first short write clears ok_ for good, so no later block lands behind a gap. The buffer
    // is emptied even then, which keeps memory bounded on a long path.
    void Flush() {
        if (ok_ && !buffer_.empty()) {
            i32 done = 0;
            GuardedBlockWrite(file_, buffer_.data(), i32(buffer_.size()), done);
            ok_ = done == i32(buffer_.size());
            written_ += done;
        }
        buffer_.clear();
    }
    // The flush comes first because the last block is usually below the block size and would
    // otherwise be lost.
    bool Close() {
        Flush();
        if (file_.IsOpen()) GuardedClose(file_);
        return ok_;
    }
    i64 Written() const { return written_; }

private:
    TFile file_;
    std::vector<TVectorRecord> buffer_;
    i64 written_ = 0;
    bool ok_ = false;
};

// The faces of one contour's stations.
void TbContourFaces(const std::vector<TBandStation>& stations, bool closed, const std::vector<TVectorRecord>& outline,
                    TbFaceWriter& out) {
    // Only two rings are held at a time: after each station the swap makes the current ring the
    // previous one. The first station writes no faces, having nothing before it.
    std::vector<TBandRingPoint> previous, ring;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        f64 nx = 0, ny = 0;
        StationNormal(stations, i, closed, nx, ny);
        RotatedFormRing(outline, stations[i], nx, ny, ring);
        if (i > 0) WriteBandFaces(outline, stations[i - 1], previous, stations[i], ring, out.Buffer());
        // Tested after a station's faces are added, so the buffer can pass the block size by at
        // most one station's faces.
        if (out.Buffer().size() >= kTbFaceBlock) out.Flush();
        std::swap(previous, ring);
    }
}

}  // namespace

void SanitizeBandParams(TTwistedBandParams& p) {
    const TTwistedBandParams d{};
    for (auto [value, fallback] : {std::pair{&p.factorX, d.factorX}, {&p.factorY, d.factorY},
                                   {&p.twistAngle, d.twistAngle}, {&p.resolution, d.resolution},
                                   {&p.baseHeight, d.baseHeight}, {&p.targetHeight, d.targetHeight}})
        if (!std::isfinite(*value)) *value = fallback;
    // Must follow the replacement above: std::clamp hands a value that is not a number through
    // unchanged.
    p.resolution = std::clamp(p.resolution, kBandResolutionMin, kBandResolutionMax);
}

void ScaleFormOutline(std::vector<TVectorRecord>& outline, f32 fx, f32 fy) {
    for (TVectorRecord& r : outline) {
        r.x = f32(r.x * fx);
        r.y = f32(r.y * fy);
    }
}

f64 TwistRate(const std::vector<TVectorRecord>& contour, f64 twist, bool& closed) {
    closed = contour.size() >= 2 && SameRecordPointB(contour.front(), contour.back());
    if (!closed) return twist;
    const f64 length = TbLength(contour);
    if (!(length >= kBandMinClosedLength)) return 0.0;
    // A closed band has to meet itself at the seam, so the turns are rounded to a whole number. 52
    // mm at 18 degrees per mm is 2.6 turns, rounded to 3, which gives about 20.77 degrees per mm.
    // Below half a turn the result is 0 and the band runs untwisted.
    return 2 * kTbPi * std::nearbyint(length * twist / (2 * kTbPi)) / length;
}

bool TwistStations(const std::vector<TVectorRecord>& contour, f64 k, f32 resolution, u8 startKind,
                   std::vector<TBandStation>& stations) {
    stations.clear();
    if (contour.empty()) return true;
    const f32 res = std::clamp(std::isfinite(resolution) ? resolution : kBandResolutionMax, kBandResolutionMin,
                               kBandResolutionMax);
    f64 angle = 0;
    stations.push_back(TBandStation{startKind, contour[0].x, contour[0].y, contour[0].value, 0.0f});
    for (std::size_t r = 1; r < contour.size(); ++r) {
        const TVectorRecord& a = contour[r - 1];
        const TVectorRecord& b = contour[r];
        const f64 length = std::hypot(f64(b.x) - a.x, f64(b.y) - a.y);
        if (!std::isfinite(length)) continue;
        // The count in single precision: 1 mm at 0.2 gives 6 pieces.
        const f64 pieces = length > res ? std::trunc(f64(f32(f32(length) / res))) + 1 : 1.0;
        // Checked before the pieces are converted to an integer or any station is added, so a huge
        // segment costs no memory. The negated form also catches a count that is not a number.
        if (!(pieces + f64(stations.size()) <= f64(kBandStationCeiling))) {
            stations.clear();
            return false;
        }
        const i64 m = i64(pieces);
        for (i64 q = 1; q <= m; ++q) {
            const f64 t = f64(q) / f64(m);
            // The angle is summed in double precision and narrowed only when stored, so rounding
            // does not build up over many stations. A 1 mm segment in 6 pieces at 18 degrees per
            // mm adds 3 degrees per station.
            angle += k * length / f64(m);
            stations.push_back(TBandStation{kBandAlong, f32(a.x + (f64(b.x) - a.x) * t),
                                            f32(a.y + (f64(b.y) - a.y) * t),
                                            f32(a.value + (f64(b.value) - a.value) * t), f32(angle)});
        }
    }
    return true;
}

void StationNormal(const std::vector<TBandStation>& stations, std::size_t i, bool closed, f64& nx, f64& ny) {
    const std::size_t n = stations.size();
    nx = ny = 0;
    if (n < 2 || i >= n) return;
    // The incoming segment: from the station before (on a closed contour
    // the first station's comes from the second-to-last).
    f64 ix = 0, iy = 0;
    bool in = false;
    if (i > 0) in = TbSegmentNormal(stations[i - 1], stations[i], ix, iy);
    else if (closed && n > 2) in = TbSegmentNormal(stations[n - 2], stations[i], ix, iy);
    // The outgoing segment: to the station after (on a closed contour the
    // last station's goes to the second).
    const bool hasNext = i + 1 < n || closed;
    // The end of an open contour has only its incoming segment to go by.
    if (!hasNext) {
        if (in) {
            nx = ix;
            ny = iy;
        } else {
            nx = -0.1;
            ny = 0.1;
        }
        return;
    }
    // On a closed contour the last station repeats the first one's place, so the next distinct
    // station is number 1.
    const TBandStation& next = i + 1 < n ? stations[i + 1] : stations[1];
    f64 ox = 0, oy = 0;
    if (!TbSegmentNormal(stations[i], next, ox, oy)) {
        if (in) {
            nx = -0.1;
            ny = 0.1;
        }
        return;
    }
    // The mean shortens at a bend: going from +x to +y averages (0, 1) and (-1, 0) to (-0.5, 0.5),
    // length 0.707, so the ring is narrower there. On a straight run the length stays 1.
    if (in) {
        nx = (ix + ox) / 2;
        ny = (iy + oy) / 2;
    } else {
        nx = ox;
        ny = oy;
    }
}

void RotatedFormRing(const std::vector<TVectorRecord>& outline, const TBandStation& station, f64 nx, f64 ny,
                     std::vector<TBandRingPoint>& ring) {
    ring.clear();
    const f64 c = std::cos(f64(station.angle)), s = std::sin(f64(station.angle));
    for (const TVectorRecord& p : outline) {
        // u runs across the path and v is height. At 90 degrees the outline point (1, 0) gives u 0
        // and v 1, so it stands above the station. The station's z is added here, but its x and y
        // only in WriteBandFaces.
        const f64 u = c * p.x - s * p.y, v = s * p.x + c * p.y;
        ring.push_back(TBandRingPoint{nx * u, ny * u, v + station.z});
    }
}

void WriteBandFaces(const std::vector<TVectorRecord>& outline, const TBandStation& sa,
                    const std::vector<TBandRingPoint>& a, const TBandStation& sb,
                    const std::vector<TBandRingPoint>& b, std::vector<TVectorRecord>& faces) {
    const std::size_t n = std::min({outline.size(), a.size(), b.size()});
    auto at = [](const TBandStation& s, const TBandRingPoint& p, u8 kind) {
        return MakeRecord(kind, f32(s.x + p.x), f32(s.y + p.y), f32(p.z));
    };
    // Writing the bound as j + 1 < n keeps an empty outline from wrapping the unsigned size. No
    // face joins the last point to the first, so a closed outline has to repeat its first point.
    for (std::size_t j = 0; j + 1 < n; ++j) {
        if (outline[j + 1].kind == 11) continue;
        // The fifth record returns to the first corner and closes the face. BuildTwistedBandFaces
        // divides the records written by kFaceRecords, so a change to this group must be matched
        // there.
        faces.push_back(at(sa, a[j], 11));
        faces.push_back(at(sa, a[j + 1], 12));
        faces.push_back(at(sb, b[j + 1], 12));
        faces.push_back(at(sb, b[j], 12));
        faces.push_back(at(sa, a[j], 12));
    }
}

i64 BuildTwistedBandFaces(const std::vector<TVectorRecord>& path, const std::vector<TVectorRecord>& outline,
                          f64 twist, f32 resolution, const std::string& faceFile) {
    // Refused before the writer exists, so the face file is not touched in this case.
    if (outline.size() > std::size_t(kBandRingLimit)) {
        ShowError(MessageText(kMsgBandTooManyPoints, -39));
        CamError = 1;
        return 0;
    }
    TbFaceWriter out(faceFile);
    if (path.size() <= 1 || !std::isfinite(twist)) {
        CamError = 1;
        out.Close();
        return 0;
    }
    // The contours, cut at the move records.
    std::vector<std::vector<TVectorRecord>> contours;
    // Kinds 11, 10, 10, 11, 10 give two contours, of three and two records. A path that starts
    // without a move record still opens a contour with its first point.
    for (const TVectorRecord& r : path) {
        if (r.kind == 11) contours.emplace_back(1, r);
        else if ((r.kind == 10 || r.kind == 12) && !contours.empty()) contours.back().push_back(r);
        else if (r.kind == 10 || r.kind == 12) contours.emplace_back(1, r);
    }
    std::vector<TBandStation> stations;
    for (std::vector<TVectorRecord>& c : contours) {
        // Bad records are dropped after the cutting, so one in mid-contour joins its neighbours
        // instead of splitting the path. A contour left with fewer than two points is passed over
        // without an error.
        std::erase_if(c, [](const TVectorRecord& r) {
            return !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.value);
        });
        if (c.size() < 2) continue;
        bool closed = false;
        const f64 k = TwistRate(c, twist, closed);
        // A closed contour without length has no whole turn.
        if (closed && !(TbLength(c) >= kBandMinClosedLength)) continue;
        if (!TwistStations(c, k, resolution, closed ? kBandClosedStart : kBandOpenStart, stations) ||
            stations.size() < 2) {
            CamError = 1;
            break;
        }
        TbContourFaces(stations, closed, outline, out);
        // Asked once per contour. The faces made so far stay in the file, but CamError keeps
        // TwistedBandIntoLayer from rasterising them.
        if (ReliefEscPressed()) {
            CamError = 1;
            break;
        }
    }
    // Close has to come before the count is taken, as its flush adds the last block to it.
    if (!out.Close()) CamError = 1;
    return out.Written() / kFaceRecords;
}

void RasteriseTwistedBand(TReliefRaster& layer, f32 targetHeight, const std::string& faceFile) {
    RasterizeFaceFile(faceFile, layer);
    FillRowGaps(layer, 3);
    FillPointGaps(layer);
    MedianFilterLayer(layer);
    // Scaling comes last because the gap filling and the median filter can still change the
    // highest point.
    if (CamError == 0 && targetHeight > kBandScaleAbove) ScaleLayerToHeight(layer, targetHeight);
}

void TwistedBandIntoLayer(const TTwistedBandParams& given, TReliefRaster& layer) {
    TTwistedBandParams p = given;
    SanitizeBandParams(p);
    std::vector<TVectorRecord> path;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(path, extent, count);
    // The count is held within the list's real size, so a negative one gives an empty path and the
    // resize never adds records.
    path.resize(std::size_t(std::clamp<i32>(count, 0, i32(path.size()))));
    // The first record's z is the object's tag, not a height; a stored
    // object's later contours start at pen-up marks (-10000), which are no
    // heights either: they start at 0 as they did when the band was applied.
    if (!path.empty()) path[0].value = 0.0f;
    for (TVectorRecord& r : path)
        if (r.kind == 11 && r.value <= kPathBreakZ) r.value = 0.0f;
    CamError = 0;
    std::vector<TVectorRecord> outline = PatternFormOutline(p.formNumber, 0.0f, 0.0f, 1.0f, 1.0f);
    // A form without points leaves the layer as it was and CamError at 0.
    if (outline.empty()) return;
    ScaleFormOutline(outline, p.factorX, p.factorY);
    // From here on the twist is in radians per mm: 18 degrees becomes about 0.314.
    BuildTwistedBandFaces(path, outline, f64(p.twistAngle) * kTbPi / 180.0, p.resolution, kBandFaceFile);
    if (CamError == 0) RasteriseTwistedBand(layer, p.targetHeight, kBandFaceFile);
}

}  // namespace quor
