#include "drawing/VectorFlattening.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "drawing/LayerCount.h"
#include "drawing/RecordBlocks.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CubicSmoothing.h"
#include "foundation/geometry/CurveFlattening.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr u16 kMsgTakeToolNames = 1637;
// An arc needing more pieces than this at the tolerance keeps the setting's.
constexpr int kToleranceArcMax = 200000;
constexpr u16 kMsgTakeToolNames2 = 44;

bool VectorFlatteningFinite(f32 v) { return std::isfinite(v); }

bool VectorFlatteningNear(const TVectorRecord& a, const TVectorRecord& b, f32 tolerance) {
    const f64 dx = f64(a.x) - b.x, dy = f64(a.y) - b.y;
    return dx * dx + dy * dy <= f64(tolerance) * tolerance;
}

bool VectorFlatteningIsPointKind(u8 k) { return k == 10 || k == 11 || k == 12 || k == 27; }

// Drawing through the view while a file is rewritten; nothing without one.
struct TVectorFlatteningPen {
    bool on = false;
    void Begin(i16 colour) {
        const TTransferViewHooks& v = TransferViewHooks;
        on = v.drawRecord != nullptr;
        if (!on) return;
        if (v.begin) v.begin();
        if (v.blockStyle) v.blockStyle(colour);
    }
    void Draw(const TVectorRecord& r) const {
        if (on) TransferViewHooks.drawRecord(r);
    }
    void End() {
        if (on && TransferViewHooks.end) TransferViewHooks.end();
        on = false;
    }
};

}  // namespace

class TCurveFlattenerImpl {
public:
    TCurveFlattenerImpl(TCurveFlattener::TSink out, u8 flags) : out_(std::move(out)), flags_(flags) {
        glyph_ = std::make_unique<TGlyphCurveBuilder>();
        generated_.resize(kCurveRecordsMax + 8);
        spline_.pointsPerPiece = i16(CurveSteps);
    }

    void Take(const TVectorRecord& r) {
        switch (r.kind) {
            case 1:
            case 5:
            case 6:
            case 7:
            case 9:
            case 22:
            case 128:
                WriteFrame(r);
                break;
            case 10:
            case 12:
                FlushStart(r.value);
                EmitPoint(r);
                break;
            case 11:
                pending_ = r;
                hasPending_ = true;
                current_ = r;
                if (flags_ & kFlattenCloseArcs) {
                    contourStart_ = r;
                    hasContourStart_ = true;
                }
                break;
            case 13:
                FlushStart(r.value);
                Arc(r.x, r.x, r.y, r.value);
                break;
            case 14:
                bezier1_ = r;
                break;
            case 15:
                bezier2_ = r;
                break;
            case 16: {
                FlushStart(r.value);
                const f32 z = CurveZ();
                i16 n = 0;
                int steps = CurveSteps;
                if (flags_ & kFlattenByTolerance)
                    steps = std::max(steps, CubicStepsForTolerance(current_.x, current_.y, bezier1_.x, bezier1_.y,
                                                                   bezier2_.x, bezier2_.y, r.x, r.y,
                                                                   kFlattenCurveTolerance));
                CubicBezierToRecords(current_, bezier1_, bezier2_, r, steps, generated_.data(), n);
                for (i16 i = 0; i < n; ++i) EmitGenerated(generated_[std::size_t(i)], z);
                break;
            }
            case 17:
            case 18:
                Spline(r);
                break;
            case 20:
                ellipseRx_ = r.x;
                ellipseRy_ = r.y;
                break;
            case 21:
                if (ellipseRx_ > 0.0f && ellipseRy_ > 0.0f) {
                    FlushStart(r.value);
                    Arc(ellipseRx_, ellipseRy_, r.x, r.y);
                }
                break;
            case 25:
                PushGlyphPoint(*glyph_, r);
                break;
            case 26: {
                FlushStart(r.value);
                const f32 z = CurveZ();
                AddCurvePoint(*glyph_, current_, r);
                const i16 n = std::min<i16>(glyph_->outCount, kCurveRecordsMax);
                for (i16 i = 0; i < n; ++i) EmitGenerated(glyph_->out[i], z);
                break;
            }
            case 27:
                EmitPoint(r);
                break;
            default:
                if (r.kind >= 150 && r.kind <= 157) WriteFrame(r);
                break;
        }
    }

private:
    // Path-frame records and markers pass unchanged; a contour after them
    // never continues the one before.
    void WriteFrame(const TVectorRecord& r) {
        out_(r);
        hasLast_ = false;
    }

    void Write(const TVectorRecord& r) {
        out_(r);
        last_ = r;
        hasLast_ = true;
        current_ = r;
    }

    void EmitPoint(const TVectorRecord& r) {
        if (!(flags_ & kFlattenKeepPoints) && hasLast_ && r.kind == last_.kind && VectorFlatteningNear(r, last_, kFlattenTolerance) &&
            r.value == last_.value) {
            current_ = r;
            return;
        }
        Write(r);
    }

    void FlushStart(f32 value) {
        if (!hasPending_) return;
        hasPending_ = false;
        if (!(flags_ & kFlattenKeepPoints) && hasLast_ && VectorFlatteningIsPointKind(last_.kind) &&
            VectorFlatteningNear(pending_, last_, kFlattenTolerance) && pending_.value == value)
            return;
        Write(pending_);
    }

    // The z generated points carry: the value of the current point, unless
    // that value is a mark (pen-up links, shape marks, property links) or
    // no number.
    f32 CurveZ() const {
        const f32 v = current_.value;
        if (!VectorFlatteningFinite(v) || v <= -900.0f || v >= 10000.0f) return 0.0f;
        return v;
    }

    void EmitGenerated(TVectorRecord p, f32 z) {
        p.kind = (flags_ & kFlattenAs3D) ? 12 : 10;
        p.value = z;
        EmitPoint(p);
    }

    void Arc(f32 rx, f32 ry, f32 startAngle, f32 sweep) {
        // A damaged record (no number) gives no arc.
        if (!VectorFlatteningFinite(rx) || !VectorFlatteningFinite(ry) || !VectorFlatteningFinite(startAngle) ||
            !VectorFlatteningFinite(sweep) || !VectorFlatteningFinite(current_.x) ||
            !VectorFlatteningFinite(current_.y))
            return;
        const f32 z = CurveZ();
        i16 n = 0;
        ArcToRecords(generated_.data(), n, current_.x, current_.y, z, rx, ry, startAngle, sweep);
        if (flags_ & kFlattenByTolerance) {
            const f64 r = std::max(std::fabs(f64(rx)), std::fabs(f64(ry)));
            // A tenth of the tolerance is left for the points' single
            // precision, so the lines stay within it.
            const f64 want = ArcStepsForTolerance(r, sweep, 0.9 * kFlattenTolerance);
            if (want > f64(n) && want <= f64(kToleranceArcMax)) {
                ArcByCount(rx, ry, startAngle, sweep, int(want), z);
                return;
            }
        }
        if (n <= 0) return;
        for (i16 i = 0; i + 1 < n; ++i) EmitGenerated(generated_[std::size_t(i)], z);
        const TVectorRecord last = generated_[std::size_t(n - 1)];
        if ((flags_ & kFlattenCloseArcs) && hasContourStart_) {
            const f64 d = std::hypot(f64(last.x) - contourStart_.x, f64(last.y) - contourStart_.y);
            if (d > 0.0 && d < f64(kArcClosingDistance)) {
                EmitGenerated(MakeRecord(10, contourStart_.x, contourStart_.y), z);
                return;
            }
        }
        EmitGenerated(last, z);
    }

    // An arc in count even steps from the current point, in double
    // precision; the end point as the arc rule closes it.
    void ArcByCount(f32 rx, f32 ry, f32 startAngle, f32 sweep, int count, f32 z) {
        const f64 a0 = startAngle, s = sweep;
        const f64 cx = f64(current_.x) - f64(rx) * std::cos(a0), cy = f64(current_.y) - f64(ry) * std::sin(a0);
        for (int k = 1; k <= count; ++k) {
            const f64 t = a0 + s * f64(k) / count;
            TVectorRecord p = MakeRecord(10, f32(cx + f64(rx) * std::cos(t)), f32(cy + f64(ry) * std::sin(t)));
            if (k == count && (flags_ & kFlattenCloseArcs) && hasContourStart_) {
                const f64 d = std::hypot(f64(p.x) - contourStart_.x, f64(p.y) - contourStart_.y);
                if (d > 0.0 && d < f64(kArcClosingDistance)) p = MakeRecord(10, contourStart_.x, contourStart_.y);
            }
            EmitGenerated(p, z);
        }
    }

    // Splines: the window W0..W4 of the smoothing step. W0 is a phantom
    // point mirrored through the current point; the opening kind 17 is W1.
    void Spline(const TVectorRecord& r) {
        const bool open = splineCount_ > 0;
        if (r.kind == 17 && !open) {
            FlushStart(r.value);
            splineZ_ = CurveZ();
            TVectorRecord phantom = r;
            phantom.x = 2.0f * current_.x - r.x;
            phantom.y = 2.0f * current_.y - r.y;
            spline_.window[0] = phantom;
            spline_.window[1] = r;
            splineCount_ = 2;
            return;
        }
        if (!open) return;  // an interior point outside a spline
        const bool closing = r.kind == 17;
        if (splineCount_ < 4) {
            spline_.window[splineCount_++] = r;
            if (splineCount_ == 4 && !closing) {
                SmoothCurveStep(spline_, splineOut_, 4, 0.0f, false);
                return;
            }
            if (!closing) return;
            // A spline closed before its first piece: its interior points as
            // lines.
            for (int i = 2; i + 1 < splineCount_; ++i) EmitGenerated(spline_.window[i], splineZ_);
            splineCount_ = 0;
            return;
        }
        if (splineCount_ == 5)
            for (int i = 0; i < 4; ++i) spline_.window[i] = spline_.window[i + 1];
        spline_.window[4] = r;
        splineCount_ = 5;
        const i16 n = SmoothCurveStep(spline_, splineOut_, 5, 0.0f, closing);
        for (i16 i = 0; i < n; ++i) EmitGenerated(splineOut_[i], splineZ_);
        if (closing) {
            current_ = spline_.window[3];
            splineCount_ = 0;
        }
    }

    TCurveFlattener::TSink out_;
    u8 flags_;
    TVectorRecord current_{}, last_{}, pending_{}, contourStart_{};
    bool hasLast_ = false, hasPending_ = false, hasContourStart_ = false;
    TVectorRecord bezier1_{}, bezier2_{};
    f32 ellipseRx_ = 0.0f, ellipseRy_ = 0.0f;
    TSmoothState spline_{};
    TVectorRecord splineOut_[2 * kSmoothPointsMax];
    int splineCount_ = 0;
    f32 splineZ_ = 0.0f;
    std::unique_ptr<TGlyphCurveBuilder> glyph_;
    std::vector<TVectorRecord> generated_;
};

namespace {

// A short string of at most 11 characters in bytes 1-12 of a record.
std::string RecordShortString(const TVectorRecord& r) {
    const char* bytes = reinterpret_cast<const char*>(&r) + 1;
    const std::size_t len = std::min<std::size_t>(u8(bytes[0]), 11);
    return std::string(bytes + 1, len);
}

}  // namespace

TCurveFlattener::TCurveFlattener(u8 flags, TSink sink) : impl_(std::make_unique<TCurveFlattenerImpl>(std::move(sink), flags)) {}
TCurveFlattener::~TCurveFlattener() = default;
void TCurveFlattener::Take(const TVectorRecord& r) { impl_->Take(r); }

int MarkerLayer(f32 x) {
    if (!(x > 0.0f)) return 0;  // negative, zero or no number
    if (x >= 49.0f) return 49;
    return int(std::lround(x));
}

bool FlattenCurves(const std::string& source, const std::string& destination, i16 colour, u8 flags) {
    // A missing source holds no records: the destination comes out empty.
    TRecordReader in;
    in.Open(source, 0, kRecordBlock);
    TRecordWriter out;
    if (!out.Open(destination, false, kRecordBlock)) return false;
    TVectorFlatteningPen pen;
    pen.Begin(colour);
    TCurveFlattener flattener(flags, [&out, &pen](const TVectorRecord& r) {
        out.Put(r);
        pen.Draw(r);
    });
    bool stopped = false;
    TVectorRecord r;
    while (in.Next(r)) {
        flattener.Take(r);
        if (in.Index() % kRecordBlock == 0 && KernelEscPressed()) {
            stopped = true;
            break;
        }
    }
    pen.End();
    const bool written = out.Close();
    return written && !in.Failed() && !stopped;
}

bool DistributeToLayers(const std::string& file) {
    TRecordReader in;
    if (!in.Open(file, 0, kRecordBlock)) return true;  // nothing to distribute
    auto tools = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, tools.get(), i32(sizeof(TToolTable)));
    int target = CurrentLayer;
    TRecordWriter out;
    bool ok = out.Open(LayerTmpName(target), true, kRecordBlock);
    TVectorFlatteningPen pen;
    pen.Begin(LayerColor(i16(target)));
    bool asked = false, takeNames = false, haveFirstPiece = false;
    std::string firstPiece;
    TVectorRecord r;
    while (ok && in.Next(r)) {
        switch (r.kind) {
            case 10:
            case 11:
            case 12:
                out.Put(r);
                pen.Draw(r);
                break;
            case 128: {
                const int layer = MarkerLayer(r.x);
                if (layer > LayerCount) ExtendLayerCount(layer + 1);
                if (layer != target) {
                    ok = out.Close();
                    target = layer;
                    pen.End();
                    pen.Begin(LayerColor(i16(target)));
                    if (ok) ok = out.Open(LayerTmpName(target), true, kRecordBlock);
                }
                break;
            }
            case 152:
                if (!asked) {
                    asked = true;
                    takeNames = AskQuestion(MessageText(i16(kMsgTakeToolNames), -39) + "\r\n" +
                                            MessageText(i16(kMsgTakeToolNames2), -39));
                }
                if (takeNames) {
                    firstPiece = RecordShortString(r);
                    haveFirstPiece = true;
                }
                break;
            case 153:
                if (takeNames && haveFirstPiece) {
                    std::string name = firstPiece;
                    if (!name.empty()) name.pop_back();
                    std::string second = RecordShortString(r);
                    if (!second.empty() && second.back() == '\0') second.pop_back();
                    name += second;
                    if (name.size() > 40) name.resize(40);
                    TToolRecord& tool = tools->slots[target];
                    tool.Nam = name;
                    haveFirstPiece = false;
                }
                break;
            default:
                break;
        }
    }
    pen.End();
    if (!out.Close()) ok = false;
    if (in.Failed()) ok = false;
    WriteParamRecord(kToolTableRecord, tools.get(), i32(sizeof(TToolTable)));
    CountAllLayerRecords();
    return ok;
}

}  // namespace quor
