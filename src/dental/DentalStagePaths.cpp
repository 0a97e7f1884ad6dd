#include "dental/DentalStagePaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "clearing/InsideContours.h"
#include "clearing/LayerContours.h"
#include "clearing/PathSampling.h"
#include "clearing/ReliefClearing.h"
#include "clearing/ZLevelSlicing.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalOffsets.h"
#include "dental/DentalWorkLog.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/CorrectionOutlines.h"
#include "toolpath/PathOptimiser.h"

namespace quor {

namespace {

constexpr f64 kDspRadiansPerDegree = std::numbers::pi / 180.0;
constexpr i16 kDspPathSettingsRecord = 7;
constexpr i32 kDspTraceValue = 100;
constexpr i32 kDspMaxErosion = 10;
constexpr i32 kDspEscEvery = 100;
constexpr f64 kDspLineShift = 0.00002;
constexpr int kDspShiftTries = 10;
constexpr int kDspBisections = 60;

// Appends records to a file through a buffer of a fixed size: the buffer
// is written out whenever it is full and at Close. The file is created
// when missing.
class TDspAppender {
public:
    TDspAppender(std::string_view name, i32 capacity) : capacity_(capacity) {
        if (!FileExistsStr(name)) CreateEmptyFile(name);
        Assign(file_, name);
        Reset(file_, 13, 2);
        if (file_.IsOpen()) Seek(file_, FileSize(file_));
        buffer_.reserve(std::size_t(capacity));
    }
    ~TDspAppender() { Close(); }
    TDspAppender(const TDspAppender&) = delete;
    TDspAppender& operator=(const TDspAppender&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    void Put(const TVectorRecord& r) {
        if (i32(buffer_.size()) >= capacity_) Flush();
        buffer_.push_back(r);
    }
    void Close() {
        if (!file_.IsOpen()) return;
        Flush();
        quor::Close(file_);
    }

private:
    void Flush() {
        if (buffer_.empty() || !file_.IsOpen()) return;
        i32 done = 0;
        BlockWrL(file_, buffer_.data(), i32(buffer_.size()), done);
        buffer_.clear();
    }

    TFile file_;
    std::vector<TVectorRecord> buffer_;
    i32 capacity_;
};

bool DspLoad(std::string_view name, std::vector<TVectorRecord>& out) {
    out.clear();
    TRecordBuffer b;
    LoadVectorFile(name, b);
    if (b.records != nullptr && b.count > 0) out.assign(b.records, b.records + b.count);
    FreeRecordBuffer(b);
    return !out.empty();
}

void DspSave(std::string_view name, const std::vector<TVectorRecord>& records) {
    i32 written = 0;
    SaveVectorFile(name, RecordBufferOver(records), written);
}

void DspCopy(std::string_view source, std::string_view target) {
    std::vector<TVectorRecord> r;
    DspLoad(source, r);
    DspSave(target, r);
}

// True when the file holds a closed contour: a kind-11 start and at least
// two more records.
bool DspHasContour(std::string_view name) {
    std::vector<TVectorRecord> r;
    DspLoad(name, r);
    i32 points = 0;
    for (const TVectorRecord& x : r)
        if ((x.kind == 10 || x.kind == 11 || x.kind == 12) && std::isfinite(x.x) && std::isfinite(x.y)) ++points;
    return points >= 3;
}

TPathParams DspPathSettings() {
    TPathParams p{};
    ReadParamRecord(kDspPathSettingsRecord, &p, i32(sizeof p));
    return p;
}

// A clearing kernel's failure becomes the stage's CamError.
bool DspKernelOk() {
    if (CamError == 0 && ReliefIoState > 0) CamError = ReliefIoState;
    return CamError == 0;
}

// The layer z the depths of a relief stage count down from: the relief's
// top in the frame of its side (the blank turned about its middle), so that
// a pass lands at the height the relief has there. The crown's placed
// extent gives it only when the crown sits centred in z: a crown tilted in
// the orientation dialog does not, and its 0 degree side was milled as if
// its top stood where its bottom lies on the other side.
f32 DspReliefReference(const TDentalJobParams& job, const TReliefHeader& h) {
    if (PathZSignMode != 0) return job.RMSKA.min.value;
    return -(h.z0 + f32(h.zmax) * h.dz);
}

f32 DspStep(const TToolRecord& tool, f32 percent) {
    const f32 tip = tool.FrS, corner = tool.FrK;
    return (tip + corner) * percent / 100.0f;
}

void DspAppendFile(std::string_view source, std::string_view target) {
    std::vector<TVectorRecord> r;
    if (!DspLoad(source, r)) return;
    TDspAppender out(target, kClipBufferRecords);
    for (const TVectorRecord& x : r) out.Put(x);
}

// ---- Clipping ------------------------------------------------------------------

struct TDspClip {
    const std::vector<TVectorRecord>& outline;
    const TOutlineBands& bands;
    TDspAppender& out;
    f32 liftZ;
    mutable std::vector<i32> segments;

    bool Inside(const TVectorRecord& p) const { return bands.Inside(p.x, p.y); }
    void Lift(const TVectorRecord& at) { out.Put(MakeRecord(kStageLiftKind, at.x, at.y, liftZ)); }

    // The crossings of the segment p-r (moved down by shift) with the
    // outline's kind-10 segments, as parameters along it, in order.
    void CrossingsAlong(const TVectorRecord& p, const TVectorRecord& r, f64 shift, std::vector<f64>& ts) const {
        ts.clear();
        const f64 px = p.x, py = f64(p.y) - shift, rx = r.x, ry = f64(r.y) - shift;
        const f64 dx = rx - px, dy = ry - py, len2 = dx * dx + dy * dy;
        if (!(len2 > 0) || !std::isfinite(len2)) return;
        const f64 loX = std::min(px, rx), hiX = std::max(px, rx), loY = std::min(py, ry), hiY = std::max(py, ry);
        bands.SegmentsMeeting(loY, hiY, segments);
        for (const i32 k : segments) {
            const TVectorRecord& a = outline[std::size_t(k) - 1];
            const TVectorRecord& b = outline[std::size_t(k)];
            const f64 ax = a.x, ay = a.y, bx = b.x, by = b.y;
            // Segments whose boxes do not meet cannot cross.
            if (std::max(ax, bx) < loX || std::min(ax, bx) > hiX || std::max(ay, by) < loY || std::min(ay, by) > hiY)
                continue;
            f32 x = 0, y = 0;
            if (!SegmentIntersect(x, y, px, py, rx, ry, a.x, a.y, b.x, b.y)) continue;
            const f64 t = ((f64(x) - px) * dx + (f64(y) - py) * dy) / len2;
            if (t > 0 && t < 1) ts.push_back(t);
        }
        std::sort(ts.begin(), ts.end());
        ts.erase(std::unique(ts.begin(), ts.end(), [](f64 u, f64 v) { return v - u < 1e-12; }), ts.end());
    }

    // The points where p-r crosses the outline, in order along it: their
    // number must fit the inside tests of the ends (an odd number when
    // exactly one end is inside). Where it does not (a crossing on an
    // outline vertex) the segment is moved down as the inside test moves
    // its line; failing that, the one crossing of an end inside and an end
    // outside is found by halving on the inside test. z is r's.
    void Crossings(const TVectorRecord& p, const TVectorRecord& r, bool inP, bool inR,
                   std::vector<TVectorRecord>& points) const {
        points.clear();
        std::vector<f64> ts;
        const bool wantOdd = inP != inR;
        for (int k = 0; k <= kDspShiftTries; ++k) {
            const f64 shift = kDspLineShift * k;
            CrossingsAlong(p, r, shift, ts);
            if ((ts.size() % 2 == 1) != wantOdd) continue;
            for (const f64 t : ts)
                points.push_back(MakeRecord(12, f32(f64(p.x) + t * (f64(r.x) - f64(p.x))),
                                            f32(f64(p.y) + t * (f64(r.y) - f64(p.y))), r.value));
            return;
        }
        if (!wantOdd) return;
        f64 inX = inP ? p.x : r.x, inY = inP ? p.y : r.y;
        f64 outX = inP ? r.x : p.x, outY = inP ? r.y : p.y;
        for (int k = 0; k < kDspBisections; ++k) {
            const f64 mx = (inX + outX) / 2, my = (inY + outY) / 2;
            if (bands.Inside(f32(mx), f32(my))) inX = mx, inY = my;
            else outX = mx, outY = my;
        }
        points.push_back(MakeRecord(12, f32(inX), f32(inY), r.value));
    }
};

}  // namespace

// ---- Control records -----------------------------------------------------------------

void AppendStageRecord(const TVectorRecord& record) {
    TDspAppender out(kDentalStageFile, 1);
    out.Put(record);
}

void WriteRotaryRecord(f32 x, f32 y, f32 z) { AppendStageRecord(MakeRecord(kStageControlKind, x, y, z)); }

void WriteTurnRecord(f32 z, f32 angle) { WriteRotaryRecord(kStageTurnX, angle, z); }

void WriteFeedRecord(f32 feed, f32 retract) { AppendStageRecord(MakeRecord(kStageFeedKind, feed, 0.0f, retract)); }

void WriteStageReference(const TDentalJobParams& job) { WriteRotaryRecord(kStageRotaryX, job.ADREHWI, job.VFRAUSZ); }

// ---- Outlines ---------------------------------------------------------------------------

void CopyOutlineForSide(std::string_view source, std::string_view target, f32 angle, f32 centreY) {
    TRecordBuffer b;
    LoadVectorFile(source, b);
    if (angle == 180.0f) {
        // In double: the mirror of a point on the axis stays on it exactly.
        for (i32 k = 0; k < b.count; ++k) b.records[k].y = f32(2.0 * f64(centreY) - f64(b.records[k].y));
    }
    i32 written = 0;
    SaveVectorFile(target, b, written);
    FreeRecordBuffer(b);
}

void SideOutline(std::string_view target, f32 angle, f32 centreY, f32 distance) {
    if (CamError != 0) return;
    CopyOutlineForSide("QDent1.TMP", kDentalOffsetSource, angle, centreY);
    if (CamError != 0) return;
    bool ok = true;
    if (distance >= kOutlineMinDistance) {
        CreateEmptyFile(kDentalOffsetResult);
        ok = OffsetOutlineFile(1, 1, 0, distance) && CamError == 0 && DspHasContour(kDentalOffsetResult);
        if (ok) DspCopy(kDentalOffsetResult, target);
    } else {
        ok = DspHasContour(kDentalOffsetSource);
        if (ok) DspCopy(kDentalOffsetSource, target);
    }
    if (!ok) {
        // An empty stage outline would clip every pass away and the stage
        // would end as if done: the job stops here.
        ShowErrorNumber(u16(kMsgStageOutlineEmpty));
        CamError = 1;
    }
}

void ReliefOutlineToFile(std::string_view relief, std::string_view target, i16 mode, f32 allowance, f32 tolerance) {
    if (CamError != 0) return;
    ClearSelection();
    const i32 erosion = (mode >= 1 && mode <= kDspMaxErosion) ? mode : 0;
    // The outline of what stands on the relief's floor: the cut lies the
    // tolerance above the lowest height, given to the tracer as the depth
    // below the top.
    TReliefHeader h{};
    ReadReliefHeaderFile(relief, h);
    const f32 cut = (f32(h.zmax) - f32(h.zmin)) * h.dz - tolerance;
    const i32 traced = TraceReliefLevel(std::string(relief), kDentalOffsetSource, erosion, PathZSignMode != 0,
                                        kDspTraceValue, cut);
    if (traced != 0 && CamError == 0) CamError = traced;
    if (CamError == 0) {
        OptimisePathFile(kDentalOffsetSource, 3, 1, 0.0001f, 0.01f, 0.000508f * 0.000508f, 0.01f, 0.0005334f,
                         kOptimiseSilent);
        if (allowance > 0) {
            CreateEmptyFile(kDentalOffsetResult);
            OffsetOutlineFile(1, 1, 0, allowance);
            if (CamError == 0) DspCopy(kDentalOffsetResult, target);
        } else {
            DspCopy(kDentalOffsetSource, target);
        }
    }
    CreateEmptyFile(kDentalOffsetSource);
    CreateEmptyFile(kDentalOffsetResult);
}

void OffsetOutlineInMemory(const TRecordBuffer& source, TRecordBuffer& result, f32 distance) {
    FreeRecordBuffer(result);
    if (CamError != 0 || !(distance > 0) || source.count <= 3) return;
    ClearSelection();
    i32 written = 0;
    SaveVectorFile(kDentalOffsetSource, source, written);
    OptimisePathFile(kDentalOffsetSource, 3, 1, 0.0001f, 0.01f, 0.000508f * 0.000508f, 0.01f, 0.0005334f,
                     kOptimiseSilent);
    CreateEmptyFile(kDentalOffsetResult);
    OffsetOutlineFile(1, 1, 0, distance);
    LoadVectorFile(kDentalOffsetResult, result);
    CreateEmptyFile(kDentalOffsetSource);
    CreateEmptyFile(kDentalOffsetResult);
}

// ---- Clipping ---------------------------------------------------------------------------

void ClipPassesToOutline(std::string_view passes, std::string_view outline, std::string_view target, f32 liftZ) {
    if (CamError != 0) return;
    std::vector<TVectorRecord> shape, pass;
    DspLoad(outline, shape);
    if (shape.size() < 2 || !DspLoad(passes, pass)) return;
    for (TVectorRecord& r : shape)
        if (r.kind == 12) r.kind = 10;
    TDspAppender out(target, kClipBufferRecords);
    if (!out.IsOpen()) return;
    const TOutlineBands bands(shape.data(), i32(shape.size()));
    TDspClip clip{shape, bands, out, liftZ, {}};
    std::vector<TVectorRecord> crossings;
    TVectorRecord p = pass[0];
    bool inP = clip.Inside(p);
    if (inP) out.Put(p);
    for (std::size_t k = 1; k < pass.size(); ++k) {
        const TVectorRecord r = pass[k];
        if (r.kind == 10 || r.kind == 12) {
            const bool inR = clip.Inside(r);
            // Every crossing along the segment, in order: leaving writes the
            // crossing and lifts, entering lifts to it and goes down.
            clip.Crossings(p, r, inP, inR, crossings);
            bool inside = inP;
            for (TVectorRecord c : crossings) {
                if (inside) {
                    out.Put(c);
                    clip.Lift(c);
                } else {
                    clip.Lift(c);
                    c.kind = 12;
                    out.Put(c);
                }
                inside = !inside;
            }
            if (inR && inside) out.Put(r);
            p = r;
            inP = inR;
        } else if (r.kind == 11) {
            if (inP) clip.Lift(p);
            p = r;
            inP = clip.Inside(r);
            if (inP) out.Put(r);
        } else {
            out.Put(r);
        }
        if (KernelEscPressed()) {
            CamError = 1;
            break;
        }
    }
}

// ---- Roughing ---------------------------------------------------------------------------

void FreeSpaceRoughing(TDentalJobParams& job, const TToolRecord& tool, std::string_view target, f32 stepFactor) {
    if (CamError != 0) return;
    // The relief in the side's frame: its x and y bound the passes, its
    // top is the crown's on this side.
    TExtent3D e;
    WorkReliefExtent(e, true);
    // The free height above the crown: from the blank's top down to the
    // relief's top less the allowance (a crown that does not sit centred
    // in z has more room on one side than on the other).
    const f32 blankTop = job.RMMAT.min.value;
    const f32 f = -blankTop - e.max.value - job.VFROFFS;
    if (!(f >= job.FREIGRZ)) return;
    const f32 feed = job.VVORSER / 100.0f * tool.VXY;
    const f32 step = DspStep(tool, stepFactor);
    const f32 angle = job.ADREHWI;
    WriteRotaryRecord(kStageRotaryX, angle, blankTop);
    job.VFRAUSZ = blankTop;
    WriteTurnRecord(blankTop, angle);
    WriteFeedRecord(feed, tool.Off);
    if (CamError > 0) return;
    const TQ2RRecord lo{10, e.min.x, e.min.y}, hi{10, e.max.x, e.max.y};
    ReliefIoState = 0;
    ClearInsideContours(kDentalStageOutline, 'I', 'a', lo, hi, DspPathSettings(), 0.0, step);
    if (!DspKernelOk()) return;
    const i32 levels = 1.05f * job.FREISCH >= f ? 1 : i32(std::trunc(f / job.FREISCH)) + 1;
    TExtent3D range = e;
    range.min.value = 0;
    range.max.value = f;
    SliceByZLevels(kDentalPassScratch, target, range, levels, job.VFREINW, false, 0.0f);
    DspKernelOk();
}

void RoughingByLevels(const TDentalJobParams& job, std::string_view relief, const TToolRecord& tool, f32 allowance,
                      u8 climb, i32 /*maxCount*/, i16 approach, i16 turn, f32 step) {
    if (CamError != 0) return;
    TReliefHeader h{};
    ReadReliefHeaderFile(relief, h);
    TExtent3D e;
    ReliefHeaderExtent(h, e, PathZSignMode != 0);
    AdjustExtentForZSign(e);
    WriteTurnRecord(DspReliefReference(job, h), job.ADREHWI);
    WriteFeedRecord(tool.VXY, tool.Off);
    // A flat relief still gets one level: with none the stage would write
    // no passes and end as if done.
    const f64 count = std::round(f64(e.max.value - e.min.value) / f64(step));
    const i32 levels = std::isfinite(count) ? i32(std::clamp(count, 1.0, f64(kLayerMaxLevels))) : 1;
    CreateEmptyFile(kDentalLevelPasses);
    ReliefIoState = 0;
    const i32 err = SliceContoursByLayers(std::string(relief), kDentalLevelPasses, true, h, e, climb != 0, levels,
                                          approach, turn, allowance);
    if (err != 0 && CamError == 0) CamError = err;
    if (!DspKernelOk()) return;
    ClipPassesToOutline(kDentalLevelPasses, kDentalStageOutline, kDentalStageFile, 0.0f);
}

void OutlineRoughing(const TDentalJobParams& job, const TToolRecord& tool, std::string_view relief,
                     std::string_view outline) {
    if (CamError != 0) return;
    std::string source(outline);
    const bool widened = job.VFKONFF >= 0.001f;
    if (widened) {
        OffsetContourFile(source, kDentalOutlineAllowanceScratch, 1, 1, 0, job.VFKONFF);
        if (CamError != 0) return;
        source = kDentalOutlineAllowanceScratch;
    }
    TReliefHeader h{};
    ReadReliefHeaderFile(relief, h);
    f32 depth = 0;
    ReliefIoState = 0;
    SamplePathFile(source, kDentalSampledScratch, relief, h, job.VFROFFS, h.dx, depth, 0.0f);
    if (widened) CreateEmptyFile(kDentalOutlineAllowanceScratch);
    if (!DspKernelOk()) return;
    const f32 angle = job.ADREHWI;
    if (job.MATSKAR == 1) {
        depth = job.MATZ;
        WriteTurnRecord(-job.MATZ / 2.0f, angle);
    } else {
        WriteTurnRecord(DspReliefReference(job, h), angle);
    }
    WriteFeedRecord(tool.VXY, tool.Off);
    TExtent3D e;
    ReliefHeaderExtent(h, e, PathZSignMode != 0);
    e.min.value = 0;
    i32 levels = 1;
    if (1.5f * job.FREISCH < depth) {
        const f32 percent = std::round(angle) <= 90.0f ? job.VFRU000 : job.VFRU180;
        depth = depth * (100.0f - percent) / 100.0f;
        levels = i32(std::trunc(depth / job.FREISCH)) + 1;
    }
    e.max.value = depth;
    SliceByZLevelsEx(kDentalSampledScratch, kDentalStageFile, e, levels, job.VFREINW, false, false, 0.0f);
    DspKernelOk();
}

void AreaRoughing(TDentalJobParams& job, std::string_view relief, std::string_view outline, u8 alongX,
                  u8 withOutline, f32 distance, const TToolRecord& tool) {
    if (CamError != 0) return;
    const f64 hatchAngle = alongX ? 0.0 : 90.0 * kDspRadiansPerDegree;
    TReliefHeader h{};
    ReadReliefHeaderFile(relief, h);
    WriteTurnRecord(DspReliefReference(job, h), job.ADREHWI);
    WriteFeedRecord(tool.VXY, tool.Off);
    TExtent3D e;
    ReliefHeaderExtent(h, e, PathZSignMode != 0);
    const f32 spacing = DspStep(tool, distance);
    const TQ2RRecord lo{10, e.min.x, e.min.y}, hi{10, e.max.x, e.max.y};
    ReliefIoState = 0;
    ClearInsideContours(std::string(outline), 'I', withOutline ? 'A' : 'a', lo, hi, DspPathSettings(), hatchAngle,
                        spacing);
    if (!DspKernelOk()) return;
    f32 depth = 0;
    SamplePathFile(kDentalPassScratch, kDentalSampledScratch, relief, h, job.VFROFFS, spacing, depth, 0.001f);
    if (!DspKernelOk()) return;
    if (job.VFRSCHZ == 1) {
        DspAppendFile(kDentalSampledScratch, kDentalStageFile);
        return;
    }
    std::vector<f32> fractions;
    if (job.VFRSCHZ == 3) {
        fractions = {0.33f, 0.66f, 1.0f};
    } else {
        fractions = {0.5f, 1.0f};
        job.VFRSCHZ = 2;
    }
    e.min.value = -job.VFROFFS - 0.05f;
    e.max.value = depth;
    SliceByDepthFractions(kDentalSampledScratch, kDentalStageFile, e, fractions, job.VFRSCHZ, job.VFREINW, false,
                          true, 0.0f);
    DspKernelOk();
}

void FinishingPassesOnRelief(const TDentalJobParams& job, std::string_view relief, const TToolRecord& tool,
                             f32 tolerance, const TPathParams& settings, f32 angle, f32 /*value1*/, f32 /*value2*/,
                             char strategy, f32 stepover, std::string_view outline, const TToolHeights* exact) {
    if (CamError != 0) return;
    TReliefHeader h{};
    ReadReliefHeaderFile(relief, h);
    WriteTurnRecord(DspReliefReference(job, h), job.ADREHWI);
    TReliefStageParams p;
    p.direction = 'I';
    p.letter = strategy;
    p.tipWidth = tool.FrS;
    p.radius = tool.FrK;
    p.stepPercent = stepover;
    p.rampAngle = 90.0f;
    p.levelCount = 1;
    p.hatchAngle = f32(f64(angle) * kDspRadiansPerDegree);
    p.firstDepth = false;
    p.tolerance = tolerance;
    p.offsets = settings;
    p.exact = exact;
    ReliefIoState = 0;
    FinishReliefStage(relief, kDentalStageFile, outline, p);
    DspKernelOk();
}

// ---- The depth limit ----------------------------------------------------------------

void ReduceCollinear(TCollinearWindow& w, const TVectorRecord& r, std::vector<TVectorRecord>& out) {
    const TVectorRecord a = w.a, b = w.b;
    if (r.kind == b.kind && r.x == b.x && r.y == b.y && r.value == b.value) return;
    if (a.kind == 12 && b.kind == 12 && r.kind == 12) {
        const f32 d1x = b.x - a.x, d1y = b.y - a.y, d1z = b.value - a.value;
        const f32 d2x = r.x - b.x, d2y = r.y - b.y, d2z = r.value - b.value;
        if (d1x * d2y - d1y * d2x != 0 || d1x * d2z - d1z * d2x != 0 || d1y * d2z - d1z * d2y != 0) out.push_back(b);
    }
    w.a = b;
    w.b = r;
}

void LimitFinishingDepth(std::string_view file, f32 top, f32 limit) {
    if (CamError != 0 || limit > top) return;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", f64(limit));
    AppendWorkLog(std::string("  Schlichtweg Tiefenbegrenzung auf ") + text + "mm");
    std::vector<TVectorRecord> in, out;
    if (!DspLoad(file, in)) return;
    out.reserve(in.size() + 16);
    TVectorRecord last = MakeRecord(11, -10.0f, -10.0f, 0.0f);
    TCollinearWindow w;
    w.a = w.b = last;
    for (std::size_t k = 0; k < in.size(); ++k) {
        TVectorRecord r = in[k];
        if (r.kind == 10) {
            r.kind = 12;
            r.value = top;
        }
        if (r.kind == 12) {
            const f32 z = r.value;
            r.value = std::min(z, limit);
            if (last.kind == 11) {
                if (w.b.kind == 12) out.push_back(w.b);
                out.push_back(MakeRecord(11, last.x, last.y, 0.0f));
                out.push_back(MakeRecord(12, last.x, last.y, r.value));
                out.push_back(MakeRecord(12, r.x, r.y, r.value));
                w.a = w.b = last;
            }
            ReduceCollinear(w, r, out);
        } else if (r.kind != 11) {
            out.push_back(r);
        }
        last = r;
        if ((k + 1) % kDspEscEvery == 0 && KernelEscPressed()) {
            CamError = kDepthLimitCancelled;
            return;
        }
    }
    const TVectorRecord a = w.a, b = w.b;
    if (b.kind == 12 && !(a.kind == b.kind && a.x == b.x && a.y == b.y && a.value == b.value)) out.push_back(b);
    DspSave(file, out);
}

}  // namespace quor
