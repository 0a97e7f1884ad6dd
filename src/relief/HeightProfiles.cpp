/*
 * Turns cross-sections into tables of 2000 equidistant heights, and vector paths into lists of
 * weighted points. A cross-section is read from a file chosen by extension, or built from a shape
 * number, which is expanded into move and line records and then written out or resampled directly.
 * Both routes meet in ResampleProfile, which sets length, step and end height. The path functions
 * share one segment walk that hands its points to a callback. The walk clears ReliefIoState at its
 * start and leaves the reason for an early stop there, so it has to be read before the next walk.
 */
#include "relief/HeightProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/DisplayText.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

bool HprofFinitePoint(f32 x, f32 y) { return std::isfinite(x) && std::isfinite(y); }

// The text from the last dot on, as written (no case folding).
std::string_view HprofExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// Appends flattened records to the shape records, keeping the 5000 limit.
void HprofAppend(TVectorRecord* records, i32& count, const TVectorRecord* part, i32 n) {
    // Whatever the flattened records were, they become line-to records at z 0, so a curve
    // continues the outline instead of starting a new one. Records past the limit are dropped.
    for (i32 k = 0; k < n && count < kProfileShapeRecordsMax; ++k) {
        records[count] = part[k];
        records[count].kind = 10;
        records[count].value = 0.0f;
        ++count;
    }
}

void HprofLineTo(TVectorRecord* records, i32& count, f32 x, f32 y) {
    if (count < kProfileShapeRecordsMax) records[count++] = MakeRecord(10, x, y, 0.0f);
}

// Arcs of profiles are flattened finely: the arc resolution is raised for
// the call and put back afterwards.
void HprofArc(TVectorRecord* records, i32& count, f32 sx, f32 sy, f32 radius, f64 startDeg, f64 sweepDeg) {
    TVectorRecord part[kCurveRecordsMax];
    i16 n = 0;
    const i16 saved = ArcPrecision;
    // ArcPrecision outlives this call: a return added before the line that restores it would leave
    // this setting on for later arcs.
    ArcPrecision = 160;
    ArcToRecordsB(part, n, sx, sy, 0.0f, radius, radius, f32(startDeg * kDegToRad), f32(sweepDeg * kDegToRad));
    ArcPrecision = saved;
    HprofAppend(records, count, part, n);
}

// The line goes to height 0, not to the last height, so it is level only if the curve before it
// has already come down to 0.
void HprofEndFlat(TVectorRecord* records, i32& count, f32 w) {
    if (w > 0 && count > 0) HprofLineTo(records, count, records[count - 1].x + w, 0.0f);
}

void HprofWriteRecords(std::string_view fileName, const TVectorRecord* records, i32 count) {
    TFile f;
    GuardedRewrite(f, fileName, i32(sizeof(TVectorRecord)));
    if (!f.IsOpen()) return;
    i32 done = 0;
    GuardedBlockWrite(f, records, count, done);
    GuardedClose(f);
}

void HprofAddPoint(i32& blockIndex, i32& countInBlock, TPathPoint** blocks, i32& total, f32 x, f32 y, f32 weight) {
    if (countInBlock >= kPathPointsPerBlock) {
        // Blocks 0 to 1000 hold 1001 * 2000 = 2002000 points. The next point is dropped, and state
        // 4 makes the segment walk stop.
        if (blockIndex + 1 >= kPathPointBlocksMax) {
            ReliefIoState = 4;
            return;
        }
        ++blockIndex;
        blocks[blockIndex] = new TPathPoint[kPathPointsPerBlock];
        countInBlock = 0;
    }
    blocks[blockIndex][countInBlock] = TPathPoint{x, y, weight};
    ++countInBlock;
    ++total;
}

}  // namespace

bool IsProfileHeaderKind(u8 kind) { return kind >= 135 && kind <= 139; }

void TellProfileRecordCut(std::string_view fileName, i32 recordSize, i64 recordsRead) {
    const i64 size = FileSizeOf(fileName);
    // With 13-byte records, 30 bytes hold 2 whole records and 4 bytes over, so 2 records read give
    // the message. A file of 2500 records and a rest, of which 2000 were read, gives none.
    if (size <= 0 || recordSize <= 0 || size % recordSize == 0 || size / recordSize > recordsRead) return;
    LogTimestamped("Profile file ends inside a record (byte " + std::to_string(size) + "): " + std::string(fileName));
    ShowInfo(MessageText(kMsgProfileRecordCut, -39) + "\r\n" + DisplayPath(fileName) + "\r\n" +
             MessageText(kMsgProfileReadKept, -39));
}

void LoadProfilePoints(std::string_view fileName, TProfilePoint* points, i32& count) {
    // Set before anything can fail, so an unknown extension or a file that does not open counts as
    // a profile without points.
    count = 0;
    const std::string_view ext = HprofExtension(fileName);
    if (ext == ".TM1" || ext == ".TMP") {
        std::vector<TVectorRecord> buffer(kProfilePointsMax + 1);
        TFile f;
        GuardedReset(f, fileName, i32(sizeof(TVectorRecord)), 0);
        if (!f.IsOpen()) return;
        i32 done = 0;
        GuardedBlockRead(f, buffer.data(), kProfilePointsMax, done);
        GuardedClose(f);
        TellProfileRecordCut(fileName, i32(sizeof(TVectorRecord)), done);
        for (i32 k = 0; k < done; ++k) {
            const TVectorRecord& r = buffer[std::size_t(k)];
            if (IsProfileHeaderKind(r.kind) || !HprofFinitePoint(r.x, r.y)) continue;
            points[count++] = TProfilePoint{r.kind, r.x, r.y};
        }
    } else if (ext == ".Q2R" || ext == ".PLI") {
        TFile f;
        GuardedReset(f, fileName, i32(sizeof(TQ2RRecord)), 0);
        if (!f.IsOpen()) return;
        i32 done = 0;
        GuardedBlockRead(f, points, kProfilePointsMax, done);
        GuardedClose(f);
        TellProfileRecordCut(fileName, i32(sizeof(TQ2RRecord)), done);
        i32 first = 0;
        while (first < done && IsProfileHeaderKind(points[first].kind)) ++first;
        // The kept points move down within the array they were read into; count never passes k, so
        // no point is overwritten before it was looked at. A header kind after the first real
        // point stays, unlike in the vector files above.
        for (i32 k = first; k < done; ++k)
            if (HprofFinitePoint(points[k].x, points[k].y)) points[count++] = points[k];
    }
}

void ResampleProfile(const TProfilePoint* points, i32 count, TProfileCurve& curve, f32 xScale, f32 zScale) {
    if (count < 1) {
        curve = TProfileCurve{};
        return;
    }
    const TProfilePoint& last = points[count - 1];
    curve.length = last.x;
    curve.step = f32(curve.length / 1999.0f);
    curve.endHeight = std::max(f32(last.y), kProfileMinEndHeight);
    // i is the end point of the segment that holds x. It only moves forward, so one pass over the
    // points serves all samples, which is why their x must ascend.
    i32 i = 1;
    for (i32 k = 1; k < kProfileSampleCount; ++k) {
        const f32 x = f32(f32(k) * curve.step);
        while (i < count && x > points[i].x) ++i;
        // Rounding can carry x just past the last point, and a single point has no segment at all;
        // both take the end height.
        if (i >= count) {
            curve.samples[k] = curve.endHeight * zScale;
            continue;
        }
        // For points (0, 0) and (10, 5) the step is about 0.0050025, so sample 1000 lies at x =
        // 5.0025 and gets 5 - 5 * 4.9975 / 10 = 2.50125. An x before the first point is read off
        // the first segment extended backwards.
        const f32 x1 = points[i].x, y1 = points[i].y;
        const f32 x0 = points[i - 1].x, y0 = points[i - 1].y;
        // Two points at one x have no line through them: the second one's
        // height holds there.
        const f32 y = x1 == x0 ? y1 : y1 - (y1 - y0) * (x1 - x) / (x1 - x0);
        curve.samples[k] = y * zScale;
    }
    // With a vertical jump at x = 0 the start thus shows the height after the jump, not the one
    // before it.
    curve.samples[0] = curve.samples[1];
    // Scaled only now, because the loop compares its x with the unscaled points.
    curve.length *= xScale;
    curve.step *= xScale;
    curve.endHeight *= zScale;
}

void LoadProfileSamples(std::string_view fileName, TProfileCurve& curve, f32 xScale, f32 zScale) {
    std::vector<TProfilePoint> points(kProfilePointsMax + 1);
    i32 count = 0;
    LoadProfilePoints(fileName, points.data(), count);
    ResampleProfile(points.data(), count, curve, xScale, zScale);
}

void LoadProfileCurve(std::string_view fileName, f32* samples, f32& length, f32& step, f32& endHeight) {
    auto curve = std::make_unique<TProfileCurve>();
    LoadProfileSamples(fileName, *curve, 1.0f, 1.0f);
    // Copies all 2000 values whatever the profile's length.
    std::memcpy(samples, curve->samples, sizeof(curve->samples));
    length = curve->length;
    step = curve->step;
    endHeight = curve->endHeight;
}

void ProfileMaxHeight(const TProfileCurve& curve, f32& maximum) {
    // Starting from a sample instead of 0 lets a curve wholly below 0 report its negative maximum.
    maximum = curve.samples[0];
    for (f32 s : curve.samples) maximum = std::max(maximum, s);
}

bool ProfileRisesAboveStart(const TProfileCurve& curve) {
    const f32 limit = f32(curve.samples[0] + 0.002f);
    for (i32 k = 1; k < kProfileSampleCount; ++k)
        if (curve.samples[k] > limit) return true;
    return false;
}

void InvertProfileCurve(TProfileCurve& curve) {
    // The end height itself stays, so a second call restores the samples apart from rounding. A
    // sample above it turns negative: 5 with an end height of 3 becomes -2.
    for (f32& s : curve.samples) s = curve.endHeight - s;
}

// Slopes, arcs and Bezier curves are built falling from height h to 0; the mirror step at the end
// turns them into a rise from 0 to h.
void GenerateProfileShape(TProfileShape& shape, TVectorRecord* records, i32& count, i32 segments) {
    const f32 h = shape.height, x0 = shape.startFlat;
    count = 0;
    records[count++] = MakeRecord(11, 0.0f, h, 0.0f);
    if (x0 > 0) HprofLineTo(records, count, x0, h);
    const f32 p = records[count - 1].x;
    const f64 a = shape.angle;
    TVectorRecord part[kCurveRecordsMax];
    i16 n = 0;
    switch (shape.code) {
    case kProfileFlat:
        HprofLineTo(records, count, p + shape.endFlat, h);
        // Mirroring would turn the constant height into h - h = 0, so the flag is cleared, in the
        // caller's shape as well.
        shape.mirror = 0;
        break;
    case kProfileSlope: {
        // The angle is measured from the vertical: 0 drops straight down, and 45 with h = 10 runs
        // 10 forward.
        const f64 t = a == 0.0 ? 0.0 : std::tan(a * kDegToRad);
        HprofLineTo(records, count, f32(x0 + t * h), 0.0f);
        HprofEndFlat(records, count, shape.endFlat);
        break;
    }
    case kProfileArcSide: {
        // The radius is chosen so that an arc starting at height h arrives level at height 0: a =
        // 0 gives h, a = 30 gives h / 0.5 = 2h. The lower bound keeps the radius at 2000h or less
        // when a nears 90 and the divisor nears 0.
        const f64 k = std::max(1.0 - std::sin(a * kDegToRad), 0.0005);
        HprofArc(records, count, p, h, f32(h / k), a + 180.0, 90.0 - a);
        HprofEndFlat(records, count, shape.endFlat);
        break;
    }
    case kProfileArcTop: {
        // Here the arc arrives upright, its centre lying at height 0: a = 0 gives a quarter circle
        // of radius h, a = 60 a radius of 2h and a turn of 30 degrees.
        const f64 k = std::max(std::cos(a * kDegToRad), 0.0005);
        HprofArc(records, count, p, h, f32(h / k), 90.0 - a, -(90.0 - a));
        HprofEndFlat(records, count, shape.endFlat);
        break;
    }
    case kProfileQuadBezier: {
        // The x of the control point and of the end count from the end of the start flat; the
        // heights are absolute.
        const TVectorRecord p0 = MakeRecord(10, p, h), p1 = MakeRecord(10, x0 + shape.quadX, shape.quadY),
                            p2 = MakeRecord(10, x0 + shape.endX, 0.0f);
        QuadBezierToRecordsB(p0, p1, p2, segments, part, n);
        HprofAppend(records, count, part, n);
        HprofEndFlat(records, count, shape.endFlat);
        break;
    }
    case kProfileCubicBezier: {
        const TVectorRecord p0 = MakeRecord(10, p, h), p1 = MakeRecord(10, x0 + shape.cubic1X, shape.cubic1Y),
                            p2 = MakeRecord(10, x0 + shape.cubic2X, shape.cubic2Y),
                            p3 = MakeRecord(10, x0 + shape.endX, 0.0f);
        CubicBezierToRecordsB(p0, p1, p2, p3, segments, part, n);
        HprofAppend(records, count, part, n);
        HprofEndFlat(records, count, shape.endFlat);
        break;
    }
    case kProfileCircleSegment: {
        const f64 r = shape.radius, d = shape.depth;
        // Discards the start point and start flat made above: this shape begins at height -d, and
        // h matters only for mirroring.
        count = 0;
        records[count++] = MakeRecord(11, 0.0f, f32(-d), 0.0f);
        // g is half the chord at height 0: r = 5 and d = 1 give sqrt(25 - 16) = 3, so the arc
        // turns asin(3 / 5) = 36.87 degrees and comes out at x = 3. A depth beyond 2r would make
        // the root's argument negative, hence the bound.
        const f64 g = std::sqrt(std::max(0.0, r * r - (r - std::fabs(d)) * (r - std::fabs(d))));
        const f64 sine = r > 0 ? std::min(g / r, 0.9999) : 0.0;
        const f64 sweep = std::asin(sine) / kDegToRad;
        if (d >= 0) HprofArc(records, count, 0.0f, f32(-d), f32(r), -90.0, sweep);
        else HprofArc(records, count, 0.0f, f32(-d), f32(r), 90.0, -sweep);
        HprofEndFlat(records, count, shape.endFlat);
        // A factor of 0, as in a zeroed shape, means no scaling; applied, it would flatten the
        // whole outline.
        if (shape.heightFactor > 0)
            for (i32 k = 0; k < count; ++k) records[k].y *= shape.heightFactor;
        break;
    }
    default: break;  // code 6: the profile comes from a file
    }
    if (shape.mirror == 1)
        for (i32 k = 0; k < count; ++k) records[k].y = h - records[k].y;
}

// Starts from a zeroed shape and carries over only the drawing area and file name, so the earlier
// radius, depth and control points are lost. Kinds below 128 put the extension behind the curve,
// the others in front of it; the flats 0 and 128 ignore it.
void SetProfileShapeKind(i32 kind, TProfileShape& shape, f32 size, f32 extension) {
    TProfileShape s{};
    s.extent = shape.extent;
    s.fileName = shape.fileName;
    s.height = size;
    switch (kind) {
    case 0: s.code = kProfileFlat; s.endFlat = size; break;
    case 1: s.code = kProfileSlope; s.angle = 45; s.endFlat = extension; s.mirror = 1; break;
    case 2: s.code = kProfileArcSide; s.endFlat = extension; s.mirror = 1; break;
    case 3:
    case 6: s.code = kProfileArcTop; s.endFlat = extension; break;
    case 4:
        s.code = kProfileQuadBezier; s.endFlat = extension; s.endX = size; s.quadX = size / 2; s.mirror = 1;
        break;
    // The first control point lies at the start height and the second at height 0, so the curve
    // leaves and arrives level, in an S form.
    case 5:
        s.code = kProfileCubicBezier; s.endFlat = extension; s.endX = size;
        s.cubic1X = 0.55f * size; s.cubic1Y = size; s.cubic2X = 0.6f * size; s.mirror = 1;
        break;
    case 7: s.code = kProfileQuadBezier; s.endFlat = extension; s.endX = size; s.mirror = 1; break;
    case 128: s.code = kProfileFlat; s.endFlat = size; break;
    case 129: s.code = kProfileSlope; s.startFlat = extension; s.angle = 45; break;
    case 130: s.code = kProfileArcTop; s.startFlat = extension; break;
    case 132:
        s.code = kProfileQuadBezier; s.startFlat = extension; s.endX = size; s.quadX = size / 2; s.quadY = size;
        break;
    case 133:
        s.code = kProfileCubicBezier; s.startFlat = extension; s.endX = size;
        s.cubic1X = 0.55f * size; s.cubic1Y = size; s.cubic2X = 0.6f * size;
        break;
    case 135: s.code = kProfileQuadBezier; s.startFlat = extension; s.endX = size; break;
    default: return;  // no caller passes another kind
    }
    shape = s;
}

void ProfileShapeRecords(i32 kind, TVectorRecord* records, i32& count, f32 size, f32 extension) {
    // An unknown kind leaves this zeroed shape, which draws a flat without height or width: two
    // records at (0, 0).
    TProfileShape shape{};
    SetProfileShapeKind(kind, shape, size, extension);
    GenerateProfileShape(shape, records, count, 50);
}

void WriteProfileShape(i32 kind, std::string_view fileName, f32 size, f32 extension) {
    std::vector<TVectorRecord> records(kProfileShapeRecordsMax + 1);
    i32 count = 0;
    ProfileShapeRecords(kind, records.data(), count, size, extension);
    HprofWriteRecords(fileName, records.data(), count);
}

void ProfileShapeCurve(i32 kind, TProfileCurve& curve, f32 size, f32 extension, f32 xScale, f32 zScale) {
    std::vector<TVectorRecord> records(kProfileShapeRecordsMax + 1);
    i32 count = 0;
    ProfileShapeRecords(kind, records.data(), count, size, extension);
    std::vector<TProfilePoint> points(std::size_t(count) + 1);
    for (i32 k = 0; k < count; ++k) points[std::size_t(k)] = TProfilePoint{records[k].kind, records[k].x, records[k].y};
    // A longer outline is cut, and the last point kept then sets the length and end height.
    ResampleProfile(points.data(), std::min(count, kProfilePointsMax), curve, xScale, zScale);
}

void WriteStandardProfile(std::string_view fileName, u8 mirror, u8 code, f32 height, f32 startFlat, f32 angle,
                          f32 endFlat, f32 endX, f32 controlX, f32 controlY, f32 control2X, f32 control2Y,
                          i32 segments) {
    TProfileShape shape{};
    shape.mirror = mirror == 1 ? 1 : 0;
    shape.code = code;
    shape.height = height;
    shape.startFlat = startFlat;
    shape.angle = angle;
    shape.endFlat = endFlat;
    shape.endX = endX;
    // One control point argument serves both curve types; the code decides which copy is read.
    shape.quadX = shape.cubic1X = controlX;
    shape.quadY = shape.cubic1Y = controlY;
    shape.cubic2X = control2X;
    shape.cubic2Y = control2Y;
    std::vector<TVectorRecord> records(kProfileShapeRecordsMax + 1);
    i32 count = 0;
    GenerateProfileShape(shape, records.data(), count, segments);
    HprofWriteRecords(fileName, records.data(), count);
}

void ResolveStandardProfile(std::string& name, i32 maximumLength, i32 segments) {
    // The default has 11 characters. A smaller maximumLength cuts it, and the cut name matches no
    // entry below and stays as it is.
    if (name.empty()) name = std::string(kDefaultStandardProfile).substr(0, std::size_t(std::max(maximumLength, 0)));
    struct Standard {
        const char* name;
        u8 code, mirror;
        f32 height, angle, endX;
    };
    // The last entry, for example, is a mirrored 45 degree slope of height 10: it rises from (0,
    // 0) to (10, 10).
    static constexpr Standard kStandards[] = {
        {"#Rad001.000", kProfileArcSide, 1, 1.0f, 0, 0},  {"#Rad002.000", kProfileArcTop, 1, 1.0f, 0, 0},
        {"#Rad003.000", kProfileArcTop, 0, 1.0f, 0, 0},   {"#Rad004.000", kProfileArcTop, 0, 0.2f, 0, 0},
        {"#Rad005.000", kProfileSlope, 1, 10.0f, 45, 10},
    };
    for (const Standard& s : kStandards) {
        if (name != s.name) continue;
        // All five names share this file, so resolving another one overwrites it; the profile has
        // to be loaded before that.
        const std::string file = WorkDir + kStandardProfileFile;
        WriteStandardProfile(file, s.mirror, s.code, s.height, 0, s.angle, 0, s.endX, 0, 0, 0, 0, segments);
        name = file;
        return;
    }
}

void PathToPointLists(std::string_view fileName, i32& blockIndex, i32& countInBlock, TPathPoint** blocks,
                      i32& total, f32 step, f32 weight) {
    std::vector<TVectorRecord> records(kPathFileRecordsMax + 1);
    TFile f;
    GuardedReset(f, fileName, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return;
    i32 done = 0;
    GuardedBlockRead(f, records.data(), kPathFileRecordsMax, done);
    GuardedClose(f);
    RecordsToPointLists(records.data(), done, blockIndex, countInBlock, blocks, total, step, weight);
}

namespace {

// The points along the drawn segments of records at most step apart (the
// segments' end points, not their starts), handed to add; the walk stops
// when ReliefIoState rises above 0 (Esc confirmed, or add's own state).
template <typename Add>
void HprofWalkSegments(const TVectorRecord* records, i32 recordCount, f32 step, Add add) {
    ReliefIoState = 0;
    // Written as a negation so that a step that is not a number also becomes 0.01.
    if (!(step >= 0.01f)) step = 0.01f;
    const TVectorRecord* prev = nullptr;
    for (i32 k = 0; k < recordCount && ReliefIoState <= 0; ++k) {
        const TVectorRecord& r = records[k];
        // Other records, and kind 10 with a value of -10000 or less, act as moves: they only give
        // the next segment its start.
        const bool drawn = (r.kind == 10 && r.value > -10000.0f) || r.kind == 12;
        // A drawn record without a point before it has no segment; points
        // that are not finite draw nothing.
        if (drawn && prev && HprofFinitePoint(r.x, r.y) && HprofFinitePoint(prev->x, prev->y)) {
            const f64 ddx = std::fabs(f64(r.x) - prev->x), ddy = std::fabs(f64(r.y) - prev->y);
            if (ddx + ddy > 0) {
                // The larger axis distance sets the count: from (0, 0) to (3, 4) with step 1 there
                // are 4 cells and n = 5, so the points advance by (0.6, 0.8).
                const f64 cells = std::max(ddx, ddy) / step;
                // The cap keeps the conversion to i64 in range and the loop finite in practice; on
                // a segment that long the points lie further apart than step.
                const i64 n = cells < 1e7 ? i64(cells) + 1 : i64(1e7);
                for (i64 j = 1; j <= n && ReliefIoState <= 0; ++j) {
                    // Taken from j instead of summed up, so rounding does not build up and j = n
                    // lands on the segment's end.
                    const f64 t = f64(j) / f64(n);
                    add(f32(prev->x + t * (f64(r.x) - prev->x)), f32(prev->y + t * (f64(r.y) - prev->y)));
                }
            }
        }
        // Also set after a record that drew nothing, so a point that is not finite breaks the line
        // on both sides instead of being bridged.
        prev = &r;
        if (ReliefEscPressed()) ReliefIoState = kReliefIoAborted;
    }
}

}  // namespace

void RecordsToPointLists(const TVectorRecord* records, i32 recordCount, i32& blockIndex, i32& countInBlock,
                         TPathPoint** blocks, i32& total, f32 step, f32 weight) {
    HprofWalkSegments(records, recordCount, step, [&](f32 x, f32 y) {
        HprofAddPoint(blockIndex, countInBlock, blocks, total, x, y, weight);
    });
}

void RecordsToPointVector(const TVectorRecord* records, i32 recordCount, std::vector<TPathPoint>& points, f32 step,
                          f32 weight) {
    HprofWalkSegments(records, recordCount, step, [&](f32 x, f32 y) { points.push_back(TPathPoint{x, y, weight}); });
}

i32 SampleContourPoints(const TVectorRecord* records, i32 n, std::vector<TPathPoint>& points, f32 value, f32 step) {
    // The order changes here: this function takes the value before the step, the walk functions
    // the step before the weight.
    RecordsToPointVector(records, n, points, step, value);
    // After Esc the points gathered so far stay in the list; only this status tells that it is
    // partial.
    return ReliefIoState > 0 ? ReliefIoState : 0;
}

void PathToPointVector(const std::string& fileName, std::vector<TPathPoint>& points, f32 step, f32 weight) {
    std::vector<TVectorRecord> records;
    TFile f;
    GuardedReset(f, fileName, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return;
    const i64 size = sys::FileSize(f);
    records.resize(std::size_t(std::max<i64>(size, 0)));
    i32 done = 0;
    if (!records.empty()) GuardedBlockRead(f, records.data(), i32(records.size()), done);
    GuardedClose(f);
    // A short read would otherwise leave zeroed records at the end for the walk to visit.
    records.resize(std::size_t(done));
    RecordsToPointVector(records.data(), i32(records.size()), points, step, weight);
}

void FreePointerArray(i32 n, TPathPoint** blocks) {
    // n is the last index in use, as blockIndex holds it, not a count. Clearing the pointers makes
    // a second call harmless, since delete[] of null does nothing.
    for (i32 k = 0; k <= n && k < kPathPointBlocksMax; ++k) {
        delete[] blocks[k];
        blocks[k] = nullptr;
    }
}

}  // namespace quor
