/*
 * Builds a guide-curve profile from seven numbers, saves it with those numbers in front, and reads
 * them back. Each half is a cubic Bezier curve, and BuildGuideProfile joins the two at a shared
 * apex. The file carries five header records before the points; reading takes only the numbers,
 * from which the points can be built again. Both clamping routines use one limit table, while the
 * curve code itself checks only that its results are finite.
 */
#include "relief_tools/GuideProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileFileHeader.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefToolKit.h"

namespace quor {

namespace {

constexpr i32 kGprSegments = 40;
constexpr f32 kGprHalfWidth = 3.0f, kGprWidth = 6.0f;
constexpr f32 kGprMark = 7.0f, kGprType = 3.0f;
constexpr u8 kGprApexKind = 16;

// Entries follow the order of the value indices, as the defaults do, so all must change together.
// The lower limit 0.01 keeps the third value above zero.
constexpr TGuideProfileLimit kGprLimits[kGpValueCount] = {
    {0, 1000, 0.05f}, {0, 90, 1}, {0.01f, 1000, 0.05f}, {-90, 90, 1}, {-90, 90, 1}, {0, 1000, 0.05f}, {0, 90, 1},
};

TQ2RRecord GprPoint(u8 kind, f64 x, f64 y) { return TQ2RRecord{kind, f32(x), f32(y)}; }

// The cubic Bezier curve through the control points in 40 segments, the
// start point left out.
void GprBezier(const std::array<TQ2RRecord, 4>& c, std::vector<TQ2RRecord>& out) {
    // Starts at 1 because the callers have already stored the start point. At k = 40, t is 1 and s
    // is 0, so the last point is exactly c[3].
    for (i32 k = 1; k <= kGprSegments; ++k) {
        const f64 t = f64(k) / kGprSegments, s = 1.0 - t;
        const f64 b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        const f64 x = b0 * c[0].x + b1 * c[1].x + b2 * c[2].x + b3 * c[3].x;
        const f64 y = b0 * c[0].y + b1 * c[1].y + b2 * c[2].y + b3 * c[3].y;
        out.push_back(GprPoint(10, x, y));
    }
}

// A value read from a file: clamped into its limits; one that is not a
// number keeps what the value held.
void GprSet(TGuideProfileValues& values, std::size_t k, f32 x) {
    if (std::isnan(x)) return;
    values[k] = std::clamp(x, kGprLimits[k].min, kGprLimits[k].max);
}

std::string GprUpper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TGuideProfileLimit GuideProfileLimit(std::size_t k) { return kGprLimits[std::min<std::size_t>(k, kGpEWR)]; }

TGuideProfileValues GuideProfileDefaults() {
    TGuideProfileValues v;
    v.v = {0.0f, 45.0f, 2.0f, 0.0f, 0.0f, 0.0f, 45.0f};
    return v;
}

void ClampGuideProfileValues(TGuideProfileValues& values, const TGuideProfileValues& held) {
    for (std::size_t k = 0; k < kGpValueCount; ++k) {
        const TGuideProfileLimit l = kGprLimits[k];
        f32 x = values[k];
        // A NaN falls back to the held value, then to the default. Clamping comes last, so a held
        // value out of range is brought in too.
        if (std::isnan(x)) x = held[k];
        if (std::isnan(x)) x = GuideProfileDefaults()[k];
        values[k] = std::clamp(x, l.min, l.max);
    }
}

// Mode 0 runs from the outer edge, height d and angle a, to the apex, height e and angle s; other
// modes run the opposite way. Returns 2 for a usable curve, 3 for none.
i16 ProfileHalfCurve(u8 mode, f32 w, f32 d, f32 a, f32 e, f32 s, std::vector<TQ2RRecord>& records,
                     std::array<TQ2RRecord, 4>* control) {
    records.clear();
    // m and u limit the control handles to a third of l, and to the width and height difference.
    // For w 3, d 0, e 2, l is 3.606 and both are 1.202; with a 45 and s 0 the middle control
    // points are (0.85, 0.85) and (1.798, 2).
    const f64 l = std::sqrt(f64(w) * w + f64(e) * e);
    const f64 m = std::min(l / 3.0, f64(w));
    const f64 u = std::min(l / 3.0, f64(e) - d);
    const f64 A = f64(a) * kDegToRad, S = f64(s) * kDegToRad;
    std::array<TQ2RRecord, 4> c{};
    if (mode == 0) {
        c = {GprPoint(10, 0, d), GprPoint(10, m * std::cos(A), d + u * std::sin(A)),
             GprPoint(10, w - m * std::cos(S), e + u * std::sin(S)), GprPoint(10, w, e)};
        // The half starts at height 0. For d above 0 a second record adds the upright edge; for d
        // 0 it would repeat the first.
        records.push_back(GprPoint(11, 0, 0));
        if (d > 0) records.push_back(GprPoint(10, 0, d));
        GprBezier(c, records);
    } else {
        c = {GprPoint(10, 0, e), GprPoint(10, m * std::cos(S), e + u * std::sin(S)),
             GprPoint(10, w - m * std::cos(A), d + u * std::sin(A)), GprPoint(10, w, d)};
        records.push_back(GprPoint(11, 0, e));
        GprBezier(c, records);
        if (d > 0) records.push_back(GprPoint(10, w, 0));
    }
    if (control) *control = c;
    // One value that is not finite empties the records, which turns the result into 3.
    for (const TQ2RRecord& r : records)
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) {
            records.clear();
            break;
        }
    return records.size() >= 3 ? 2 : 3;
}

bool BuildGuideProfile(const TGuideProfileValues& v, std::vector<TQ2RRecord>& records) {
    records.clear();
    std::vector<TQ2RRecord> left, right;
    if (ProfileHalfCurve(0, kGprHalfWidth, v[kGpHL], v[kGpEWL], v[kGpHS], v[kGpSWL], left) != 2) return false;
    if (ProfileHalfCurve(2, kGprHalfWidth, v[kGpHR], v[kGpEWR], v[kGpHS], v[kGpSWR], right) != 2) return false;
    left.back().kind = kGprApexKind;
    records = left;
    // Record 0 of the right half is the apex the left half already ends with, so it is skipped.
    // With both outer heights 0 this gives 41 + 40 = 81 records, from x 0 to 6.
    for (std::size_t k = 1; k < right.size(); ++k) {
        TQ2RRecord r = right[k];
        r.x = r.x + kGprHalfWidth;
        records.push_back(r);
    }
    return true;
}

// The reader goes by kind and looks at the first five records only, so kinds and x/y places must
// match its switch.
std::array<TQ2RRecord, 5> GuideProfileHeader(const TGuideProfileValues& v) {
    return {TQ2RRecord{kProfileHeaderMark, kGprMark, kGprType}, TQ2RRecord{136, v[kGpHS], kGprWidth},
            TQ2RRecord{137, v[kGpHL], v[kGpEWL]}, TQ2RRecord{138, v[kGpHR], v[kGpEWR]},
            TQ2RRecord{139, v[kGpSWL], v[kGpSWR]}};
}

bool WriteGuideProfileFile(const TGuideProfileValues& values, const std::string& fileName) {
    std::vector<TQ2RRecord> profile;
    if (fileName.empty() || !BuildGuideProfile(values, profile)) return false;
    const std::array<TQ2RRecord, 5> header = GuideProfileHeader(values);
    std::vector<TQ2RRecord> all(header.begin(), header.end());
    all.insert(all.end(), profile.begin(), profile.end());
    return WritePointFile(fileName, all.data(), i32(all.size()));
}

bool ReadGuideProfileHeader(TGuideProfileValues& values, const std::string& fileName) {
    std::vector<TQ2RRecord> records;
    if (!ReadPointFile(fileName, records) || records.empty()) return false;
    const std::size_t n = std::min<std::size_t>(records.size(), 5);
    for (std::size_t k = 0; k < n; ++k) {
        const TQ2RRecord r = records[k];
        const f32 x = r.x, y = r.y;
        switch (r.kind) {
        case kProfileHeaderMark:
            // The negated test also catches NaN. The values stay as they were, yet the result is
            // true: it says the file had records, not that values were taken.
            if (!(x >= kGprMark)) return true;
            if (y != kGprType) {
                ShowInfo(MessageText(kMsgWrongMirrorCourse, -39));
                return true;
            }
            break;
        case 136: GprSet(values, kGpHS, x); break;
        case 137:
            GprSet(values, kGpHL, x);
            GprSet(values, kGpEWL, y);
            break;
        case 138:
            GprSet(values, kGpHR, x);
            GprSet(values, kGpEWR, y);
            break;
        case 139:
            GprSet(values, kGpSWL, x);
            GprSet(values, kGpSWR, y);
            break;
        default: break;
        }
    }
    return true;
}

bool NewGuideProfileName(std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder, so A.000/P does not count as a .000 file.
    const std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                ? GprUpper(name.substr(dot))
                                : std::string();
    if (!name.empty() && GprUpper(name) != GprUpper(kStandardProfileFile) && ext != ".000") return true;
    const std::string stem = ReliefProjectFolder() + "LEITK";
    // Takes the lowest free number, starting with LEITK0001.PLI; when none is free, name stays
    // unchanged.
    for (i32 n = 1; n <= kGuideProfileNameLast; ++n) {
        char digits[12];  // any i32: the compiler cannot see the loop's bound in every build
        std::snprintf(digits, sizeof digits, "%04d", n);
        const std::string candidate = stem + digits + ".PLI";
        if (!FileExistsWild(candidate)) {
            name = candidate;
            return true;
        }
    }
    ShowInfo(MessageText(kMsgGuideProfileNamesFull, -39));
    return false;
}

}  // namespace quor
