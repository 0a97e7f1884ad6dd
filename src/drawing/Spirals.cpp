// Sections: the spiral; the helices.
#include "drawing/Spirals.h"

#include <cmath>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kSpiralBuffer = 5000;
// Radii this close to the end radius count as reached: the point count must
// not depend on how the steps add up.
constexpr f64 kSpiralReachSlack = 1e-9;

f64 SpiralWrapAngle(f64 a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

class SpiralOut {
public:
    SpiralOut(const std::string& name, f32 value) : file_(name, 13, CorrIoFamily::Guarded), value_(value) {}
    bool Open() {
        if (!file_.Reset() || !file_.Seek(file_.Size())) return false;
        CorrSetDrawMode(kDrawModeCopy, CurrentLayerColor());
        return true;
    }
    void Put(u8 kind, f64 x, f64 y) {
        if (kind == 11) CorrMoveTo(x, y);
        else CorrLineTo(x, y);
        buf_.push_back(MakeRecord(kind, f32(x), f32(y), value_));
        if (i32(buf_.size()) >= kSpiralBuffer) Flush();
    }
    bool Finish() {
        Flush();
        return !failed_ && file_.Close();
    }
    bool Failed() const { return failed_; }

private:
    void Flush() {
        if (buf_.empty() || failed_) return;
        if (file_.BlockWrite(buf_.data(), i32(buf_.size())) != i32(buf_.size())) failed_ = true;
        buf_.clear();
    }
    WorkFile file_;
    f32 value_;
    std::vector<TVectorRecord> buf_;
    bool failed_ = false;
};

// Appends one record to the helix buffer; false when it is full.
bool HelixAppend(TRecordBuffer& b, f64 x, f64 y, f64 z) {
    if (b.count >= b.capacity || !b.records) return false;
    const u8 kind = b.count == 0 ? 11 : 12;
    if (kind == 11) CorrMoveTo(x, y);
    else CorrLineTo(x, y);
    b.records[b.count++] = MakeRecord(kind, f32(x), f32(y), f32(z));
    return true;
}

bool HelixRefused(TRecordBuffer& b, f64 radius, f64 angleStep, f64 pitch, f64 depth) {
    b.count = 0;
    return !(radius > kHelixSizeMin) || !(pitch > kHelixSizeMin) || !(depth > kHelixSizeMin) ||
           !(angleStep > kHelixStepMin) || !std::isfinite(radius) || !std::isfinite(pitch) || !std::isfinite(depth) ||
           !std::isfinite(angleStep);
}

// The descent: points k = 0, 1, ... while z = k h stays within the depth.
// Leaves the angle of the last point and the count of points.
bool HelixDescent(TRecordBuffer& b, f64 cx, f64 cy, f64 r, f64 a, f64 d, f64 h, f64 depth, f64& lastAngle,
                  i64& steps) {
    steps = 0;
    for (;; ++steps) {
        const f64 z = f64(steps) * h;
        if (!(z <= depth)) break;
        if (!HelixAppend(b, cx + r * std::cos(a), cy + r * std::sin(a), z)) return false;
        lastAngle = a;
        a = SpiralWrapAngle(a - d);
    }
    return true;
}

}  // namespace

// ---- The spiral ------------------------------------------------------------------------

i64 SpiralPointEstimate(const TSpiralSettings& s) {
    const f64 step = s.angleStep, pitch = s.pitch;
    if (s.startRadius == s.endRadius || !(std::fabs(step) >= kSpiralStepMin) || !(pitch > 0.0)) return 0;
    f64 n = std::nearbyint(std::fabs((f64(s.endRadius) - s.startRadius) / pitch * 360.0 / step));
    if (s.fullCircle != 'N') n += std::nearbyint(360.0 / std::fabs(step));
    return std::isfinite(n) && n < 9.0e15 ? i64(n) : i64(9.0e15);
}

f64 SpiralSizeMb(i64 points) { return 13.0 * f64(points) / 1024.0 / 1024.0; }

bool WriteSpiral(const TSpiralSettings& s, const std::string& fileName, f32 value) {
    if (!(s.pitch >= kSpiralPitchMin) || !(std::fabs(s.angleStep) >= kSpiralStepMin) || !std::isfinite(s.startRadius) ||
        !std::isfinite(s.endRadius) || !std::isfinite(s.centreX) || !std::isfinite(s.centreY) ||
        !std::isfinite(s.startAngle) || !std::isfinite(s.pitch) || !std::isfinite(s.angleStep))
        return false;
    SpiralOut out(fileName, value);
    if (!out.Open()) {
        ShowErrorNumber(kMsgWriteError);
        return false;
    }
    const f64 cx = s.centreX, cy = s.centreY;
    f64 a = SpiralWrapAngle(f64(s.startAngle) * kDegToRad);
    const f64 step = f64(s.angleStep) * kDegToRad;
    const f64 r0 = s.startRadius, r1 = s.endRadius;
    out.Put(11, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
    const bool growing = r1 >= r0;
    const f64 f = std::fabs(f64(s.angleStep)) * s.pitch / 360.0 * (growing ? 1.0 : -1.0);
    const bool circle = s.fullCircle != 'N';
    auto point = [&](f64 r) {
        a = SpiralWrapAngle(a + step);
        out.Put(10, cx + r * std::cos(a), cy + r * std::sin(a));
    };
    auto fullCircle = [&](f64 r) {
        f64 turned = 0.0;
        while (!(std::fabs(turned) > kTwoPi) && !out.Failed()) {
            turned += step;
            point(r);
        }
    };
    // Radii as start + k f, so the steps do not drift.
    i64 k = 1;
    auto radius = [&] { return r0 + f64(k) * f; };
    if (circle && !growing) fullCircle(radius());
    while (!out.Failed() && (growing ? radius() < r1 - kSpiralReachSlack : radius() > r1 + kSpiralReachSlack)) {
        point(radius());
        ++k;
    }
    if (circle && growing) fullCircle(radius());
    if (!out.Finish()) {
        ShowErrorNumber(kMsgWriteError);
        return false;
    }
    return true;
}

// ---- The helices --------------------------------------------------------------------

bool HelixDown(TRecordBuffer& b, f64 cx, f64 cy, f64 radius, f64 startAngle, f64 angleStep, f64 pitch, f64 depth) {
    if (HelixRefused(b, radius, angleStep, pitch, depth)) return false;
    const f64 h = pitch * angleStep / kTwoPi;
    f64 last = startAngle;
    i64 steps = 0;
    return HelixDescent(b, cx, cy, radius, startAngle, angleStep, h, depth, last, steps);
}

bool HelixDownAndUp(TRecordBuffer& b, f64 cx, f64 cy, f64 radius, f64 startAngle, f64 angleStep, f64 pitch,
                    f64 depth) {
    if (HelixRefused(b, radius, angleStep, pitch, depth)) return false;
    const f64 h = pitch * angleStep / kTwoPi;
    f64 a = startAngle;
    i64 k = 0;
    if (!HelixDescent(b, cx, cy, radius, startAngle, angleStep, h, depth, a, k)) return false;
    // Back up the same helix, counter-clockwise, from the last point down.
    for (--k; f64(k) * h > 0.0; --k) {
        if (!HelixAppend(b, cx + radius * std::cos(a), cy + radius * std::sin(a), f64(k) * h)) return false;
        a = SpiralWrapAngle(a + angleStep);
    }
    return true;
}

bool HelixUpFromCentre(TRecordBuffer& b, f64 cx, f64 cy, f64 radius, f64 startAngle, f64 angleStep, f64 pitch,
                       f64 depth) {
    if (HelixRefused(b, radius, angleStep, pitch, depth)) return false;
    const f64 h = pitch * angleStep / kTwoPi;
    f64 a = startAngle;
    if (!HelixAppend(b, cx, cy, 0.0) || !HelixAppend(b, cx, cy, depth) ||
        !HelixAppend(b, cx + radius * std::cos(a), cy + radius * std::sin(a), depth))
        return false;
    for (i64 k = 1;; ++k) {
        a = SpiralWrapAngle(a + angleStep);
        const f64 z = depth - f64(k) * h;
        if (!HelixAppend(b, cx + radius * std::cos(a), cy + radius * std::sin(a), z)) return false;
        if (!(z >= 0.0)) break;
    }
    return true;
}

}  // namespace quor
