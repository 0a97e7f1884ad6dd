/*
 * Turns the stamp contours into a 3D path that follows a depth profile, in one of four ways.
 * ProfilePathCommand asks for the shape, ProfilePathRun thins and orients the contours into
 * kStampContours, and ConvertByProfile then runs once for all of them or once per island. The
 * steps hand their paths on through the VekAR scratch files, whose names are reused in different
 * roles, so two conversions must not overlap. The global CamError steers the loops: a positive
 * value stops them, ceNoData is also their regular end when the profile or the contours run out,
 * and a cancel ends the whole run.
 */
#include "pictures/stamp/ProfilePathCommand.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "cycles/ProfileDepth.h"
#include "drawing/ContourOrder.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/stamp/StampClearing.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampSource.h"
#include "relief/FlankProfileEditor.h"
#include "relief/StampDepthCommands.h"
#include "shell/ShellToolServices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PieceLinking.h"
#include "ui/NumberFormat.h"

namespace quor {

namespace {

// Floor of TProfileStep::step. The conversions test a step against the same 0.0001, so a floored
// step counts as no step at all.
constexpr f32 kProfileMinStep = 0.0001f;
constexpr i16 kProfileLinkColour = 5;
constexpr i16 kProfileRoundColour = 13;
constexpr f32 kProfileRoundCornerLimit = 0.6283f;
constexpr u16 kProfileLogCommand = 2011;

i32 ProfileCount(const TProfileJob& job) { return i32(job.profile.size()); }

// The box an offset must stay in: the file's extent grown by 0.01, and by
// the reach of outward offsets.
TExtent2D ProfileBox(const std::string& name, f32 reach = 0.0f) {
    TExtent2D e;
    PointFileExtent(name, e);
    // The extent is used whatever the read reported; the state is cleared so that it does not
    // reach later file work.
    CorrIoState = 0;
    const f32 g = 0.01f + reach;
    e.min.x -= g;
    e.min.y -= g;
    e.max.x += g;
    e.max.y += g;
    return e;
}

// A pending error wins: the test is then skipped and the first cause stays in CamError.
void ProfileBoxTest(const std::string& name, const TExtent2D& box) {
    if (CamError <= 0 && VectorFileOutsideBox(name, box)) CamError = kCamErrorOffsetOutside;
}

// The tolerance that varies is 5 % of the profile step, so a step of 0.4 gives 0.02; the sign of
// the step does not matter.
void ProfileOptimise(const std::string& name, f32 step) {
    const f32 s = std::fabs(step) * 0.05f;
    OptimisePathFile(name, 3, 0, 0.001f, 0.01f, 0.00555625f * 0.00555625f, s, 0.0052916667f * 0.0052916667f,
                     kOptimiseSilent);
}

// Marks the regular end of an offset loop. The code after the loops takes ceNoData as the signal
// to link what was collected, so an earlier error must not be overwritten by it.
void ProfileNoDataEnds() {
    if (CamError <= 0) CamError = ceNoData;
}

// Asked after each profile point. Setting CamError here stops the outer loops as well and skips
// the linking that follows them.
bool ProfileEsc() {
    if (KernelEscPressed()) {
        CamError = ceCancelled;
        return true;
    }
    return false;
}

// The target is erased first so that the rename finds its name free.
void ProfileMove(const std::string& from, const std::string& to) {
    EraseIfExists(to);
    RenameIfExists(from, to);
}

// Crossings of a horizontal ray towards smaller x with the edges of a
// contour: the ray is moved up by 0.0002 when it meets an edge end.
bool ProfileInside(const std::vector<TVectorRecord>& recs, i32 first, i32 last, f64 x, f64 y) {
    return PointInContour(recs.data() + first, last - first + 1, x, y, 0.0002);
}

// first and last are inclusive indices into the scanned record list, so a contour has a meaning
// only together with that list. done marks contours already given to an island.
struct TProfileContour {
    i32 first = 0, last = 0;
    bool done = false;
    f32 minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// A record of kind 11 opens a contour, kinds 10 and 12 extend the current one; if the list does
// not begin with an 11, its first point record opens a contour. Other kinds don't count for the
// box, but those between first and last are still part of the index range.
std::vector<TProfileContour> ProfileContours(const std::vector<TVectorRecord>& recs) {
    std::vector<TProfileContour> out;
    for (i32 i = 0; i < i32(recs.size()); ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        if (r.kind == 11 || out.empty()) {
            TProfileContour c;
            c.first = c.last = i;
            c.minX = c.maxX = r.x;
            c.minY = c.maxY = r.y;
            out.push_back(c);
        } else {
            TProfileContour& c = out.back();
            c.last = i;
            const f32 x = r.x, y = r.y;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
        }
    }
    return out;
}

}  // namespace

TProfileStep ProfilePointAt(const std::vector<TVectorRecord>& profile, i32 i) {
    TProfileStep p;
    if (profile.empty()) return p;
    const i32 n = i32(profile.size());
    const i32 k = std::clamp(i, 0, n - 1);
    const i32 prev = std::clamp(k - 1, 0, n - 1);
    p.offset = profile[std::size_t(k)].x;
    p.depth = profile[std::size_t(k)].y;
    p.step = std::fabs(p.offset - profile[std::size_t(prev)].x);
    // Written as a negation so that a NaN difference gets the floor too. Index 0 is its own
    // predecessor and therefore also ends up with the floor.
    if (!(p.step >= kProfileMinStep)) p.step = kProfileMinStep;
    return p;
}

// An unreadable profile is reported but does not stop the run: the job goes on with an empty
// profile, which methods 0 and 1 never look at and for which methods 2 and 3 produce no levels.
TProfileJob LoadProfileJob(f32 shape) {
    TProfileJob job;
    job.settings = ReadPathParams();
    job.shape = shape;
    job.result = WLayerTmpName(kProfileResultLayer);
    if (!ReadWholeFile(kProfilePointsFile, job.profile)) {
        CorrIoState = 0;
        ShowErrorNumber(kMsgProfilePointUnreadable);
        job.profile.clear();
    }
    // Filtering once here makes neighbouring indices neighbouring points, which the step of
    // ProfilePointAt relies on.
    std::erase_if(job.profile, [](const TVectorRecord& r) {
        return (r.kind != 10 && r.kind != 11 && r.kind != 12) || !std::isfinite(r.x) || !std::isfinite(r.y);
    });
    return job;
}

// Depth of a circular arc that starts flat at u = 0 and reaches b at u = 1. With k = 1, b = 2 and
// u = 0.6 the radius rr is 2 and the depth (1 - 0.8) * 2 = 0.4. A smaller k uses a flatter part of
// a larger circle. The clamp keeps the square root real when u runs past 1.
bool RoundedDepth(f32 k, f32 b, f32 u, f32& depth) {
    if (!(k > 0.0f && k <= 1.0f)) return false;
    const f64 kk = k;
    const f64 rr = f64(b) / (1.0 - std::sqrt(1.0 - kk * kk));
    const f64 ku = std::clamp(kk * f64(u), -1.0, 1.0);
    depth = f32((1.0 - std::sqrt(1.0 - ku * ku)) * rr);
    return true;
}

// Works in two passes: the first cuts the lines where u crosses 0 and turns u into a depth, the
// second keeps only the stretches at z0 or deeper. Depths grow downwards, so "below" means a
// larger z.
std::vector<TVectorRecord> RoundedLevelRecords(const std::vector<TVectorRecord>& extracted, f32 k, f32 b, f32 z0,
                                               f32 f) {
    // Pieces of (x, y, depth) where u is above 0.
    struct P {
        f32 x, y, z;
    };
    std::vector<std::vector<P>> pieces;
    bool open = false;
    const TVectorRecord* prev = nullptr;
    f32 prevU = 0.0f;
    auto depthOf = [&](f32 u) {
        f32 d = 0.0f;
        RoundedDepth(k, b, u, d);
        return d;
    };
    for (const TVectorRecord& r : extracted) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        // A repeated point of the same kind is skipped without becoming prev, so the next distance
        // is still measured from the point that was kept.
        if (prev && prev->kind == r.kind && std::fabs(prev->x - r.x) < 0.001f && std::fabs(prev->y - r.y) < 0.001f)
            continue;
        // Scales u about its fixed point 1: f = 1 leaves the value as it is, f = 2 turns 0.75 into
        // 0.5.
        const f32 u = (r.value - 1.0f) * f + 1.0f;
        const bool inside = std::isfinite(u) && u > 0.0f;
        if (r.kind == 11) {
            open = false;
        } else if (prev && prev->kind != 0) {
            const bool wasInside = prevU > 0.0f;
            if (wasInside != inside && std::isfinite(u)) {
                // Share of the segment at which u is 0. From u = -0.2 to 0.3 it is 0.2 / 0.5 =
                // 0.4, and the point there gets depth 0, so a piece begins or ends at the surface.
                const f32 t = (0.0f - prevU) / (u - prevU);
                const P c{prev->x + (r.x - prev->x) * t, prev->y + (r.y - prev->y) * t, 0.0f};
                if (inside) {
                    pieces.push_back({c});
                    open = true;
                } else if (open) {
                    pieces.back().push_back(c);
                    open = false;
                }
            }
        }
        if (inside) {
            if (!open) {
                pieces.emplace_back();
                open = true;
            }
            pieces.back().push_back(P{r.x, r.y, depthOf(std::min(u, 1.0f))});
        }
        prev = &r;
        prevU = std::isfinite(u) ? u : 0.0f;
    }
    // The level filter: only what lies at or below z0, crossings at z0.
    std::vector<TVectorRecord> out;
    for (const std::vector<P>& piece : pieces) {
        bool down = false;
        const P* last = nullptr;
        const TVectorRecord* lastWritten = nullptr;
        auto emit = [&](const P& p, bool move) {
            // Points closer than 0.009 in plan and in depth to the last one written are dropped; a
            // move is written regardless, since it starts a new stretch.
            if (!move && lastWritten && std::hypot(lastWritten->x - p.x, lastWritten->y - p.y) < 0.009f &&
                std::fabs(lastWritten->value - p.z) < 0.009f)
                return;
            // A start takes two records: the move of kind 11 with value 0, then a kind 12 record
            // at the same place carrying the depth.
            out.push_back(MakeRecord(move ? 11 : 12, p.x, p.y, move ? 0.0f : p.z));
            if (move) out.push_back(MakeRecord(12, p.x, p.y, p.z));
            // Taken anew after each write because push_back may relocate the records.
            lastWritten = &out.back();
        };
        for (const P& p : piece) {
            const bool below = p.z >= z0;
            if (last && below != (last->z >= z0) && p.z != last->z) {
                // With z0 = 1 and depths 0.5 and 1.5 the cut lies halfway. Going down, this point
                // opens a stretch; coming up, it closes the current one, and p itself is not
                // written.
                const f32 t = (z0 - last->z) / (p.z - last->z);
                const P c{last->x + (p.x - last->x) * t, last->y + (p.y - last->y) * t, z0};
                emit(c, !down);
                down = below;
            }
            if (below) {
                emit(p, !down);
                down = true;
            } else {
                down = false;
            }
            last = &p;
        }
    }
    return out;
}

void RoundedLevel(const std::string& source, const std::string& target, f32 k, f32 b, f32 z0, f32 f, f32 e,
                  f32 t, const TPathParams& settings) {
    // A width that is zero, negative or NaN leaves both CamError and the target as they were.
    if (!(e > 0.0f)) return;
    if (e < 0.01f) e = 0.01f;
    CamError = 0;
    if (!(k > 0.0f && k <= 1.0f)) {
        ShowInfo(MessageText(i16(kMsgRoundedEdge1), -39) + "\r\n" + MessageText(i16(kMsgRoundedEdge2), -39));
        CamError = ceCancelled;
        return;
    }
    std::string stem = source;
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
    // The box has no reach here: a corrected path that leaves the extent of the source by more
    // than 0.01 ends in kCamErrorOffsetOutside and the target is not written.
    const TExtent2D box = ProfileBox(source);
    RadiusCorrectToFile(stem, "VekAR3.TMP", settings.GL, t, e, 0.0f, 0, kProfileRoundColour, 1);
    if (CamError > 0) return;
    ProfileBoxTest("VekAR3.TMP", box);
    if (CamError > 0) return;
    std::vector<TVectorRecord> recs;
    ReadWholeFile("VekAR3.TMP", recs);
    CorrIoState = 0;
    // The arc is calculated for a depth 0.005 less than b, so a level asked for at 0.4 ends at
    // 0.395.
    const std::vector<TVectorRecord> out = RoundedLevelRecords(recs, k, b - 0.005f, z0, f);
    if (!WriteRecordsAside(target, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), false)) {
        CorrIoState = 0;
        CamError = kCamErrorRoundedWrite;
    }
}

// VekAR9 holds the contours the offsets are measured from, VekAR4 the latest offset and VekAR8 all
// offsets at their depths. Negative profile offsets are built first on the opposite side, then the
// positive ones in rounds. Point 0 gives no level; it is only where the step of point 1 starts.
void ProfileOffsets(const std::string& contours, TProfileJob& job) {
    const TPathParams& s = job.settings;
    const i32 n = ProfileCount(job);
    CreateEmptyFile("VekAR8.TMP");
    if (n == 0) {
        CamError = ceNoData;
        return;
    }
    const u8 side = s.GL;
    const u8 other = side ^ 1;
    const f32 angle = f32(s.A2 * kDegToRad);
    TProfileStep p = ProfilePointAt(job.profile, 1);
    const f32 t = CorrectionTolerance(LayoutLimits, std::fabs(p.offset));
    CopyThinnedVectorFile(contours, "VekAR9.TMP", 0, 0.0001f, -f32(s.PN), t, 0.001f);
    i32 i = 1;
    bool outerRan = false;
    f32 firstStep = 0.0f;
    // The outer part runs only when the profile begins with a negative offset; otherwise i stays 1
    // and the inner part starts with the first point.
    if (p.offset < -0.0001f && p.step > 0.0001f && t > 0.01f) {
        outerRan = true;
        // The outer part offsets outwards: its box takes in the widest
        // offset of the profile.
        f32 reach = 0.0f;
        for (i32 k = 1; k < n; ++k) reach = std::max(reach, -ProfilePointAt(job.profile, k).offset);
        const TExtent2D box = ProfileBox("VekAR9.TMP", reach);
        // One preparation serves the whole outer part, because each of its offsets is measured
        // from the unchanged contours with its full distance.
        RadiusCorrectFile("VekAR9.TMP", other, t, angle, f32(kPi));
        for (; i < n && CamError <= 0; ++i) {
            p = ProfilePointAt(job.profile, i);
            if (p.offset > 0.0001f) break;
            if (p.offset < -0.0001f && p.step > 0.0001f) {
                BuildPathRetry("VekAR9.TMP", "VekAR4.TMP", other, t, std::fabs(p.offset), 0, 1);
                ProfileBoxTest("VekAR4.TMP", box);
                if (CamError > 0) break;
                AppendAtDepth("VekAR4.TMP", "VekAR8.TMP", p.depth);
                ++job.levelsWritten;
                if (firstStep == 0.0f) firstStep = p.step;
            }
            if (ProfileEsc()) break;
        }
    }
    const f32 maxWidth = s.value42;
    const f32 t2 = CorrectionTolerance(LayoutLimits, maxWidth);
    if (CamError <= 0 && (t2 < 0.01f || !(maxWidth >= 0.01f))) return;
    bool firstOfPart = true;
    // Each round offsets from one source by the growing width w. With maxWidth 1 and steps of 0.4
    // it builds 0.4 and 0.8; 1.2 would be too wide, so the offset at 0.8 becomes the new source
    // and the same point starts the next round with w = 0.4. The built flag lets a single step
    // wider than maxWidth through, without which the loop could not advance.
    while (CamError <= 0) {
        if (i >= n) {
            ProfileNoDataEnds();
            break;
        }
        const TExtent2D box = ProfileBox("VekAR9.TMP");
        RadiusCorrectFile("VekAR9.TMP", side, t2, angle, f32(kPi));
        f32 w = 0.0f;
        bool built = false;
        for (; i < n && CamError <= 0; ++i) {
            p = ProfilePointAt(job.profile, i);
            w += p.step;
            if (w >= maxWidth && built) break;
            if (p.step > 0.0001f) {
                if (firstStep == 0.0f) firstStep = p.step;
                // The step from the last outer point spans both sides of the contour. From -0.2 to
                // 0.3 it is 0.5, but the source is the contour itself, so the width has to be 0.3.
                if (outerRan && firstOfPart) w = p.offset;
                firstOfPart = false;
                // Without an outer part the first point is no flat offset but a rounded level from
                // the surface down to its depth. Its records already carry depths, so they are
                // appended as they are.
                if (i == 1) {
                    RoundedLevel("VekAR9.TMP", "VekAR4.TMP", job.shape, p.depth, 0.0f, 1.0f, p.step, t2, s);
                    if (CamError <= 0) AppendPointRecords("VekAR4.TMP", "VekAR8.TMP");
                } else {
                    BuildPathRetry("VekAR9.TMP", "VekAR4.TMP", side, t2, w, 0, 1);
                    ProfileBoxTest("VekAR4.TMP", box);
                    if (CamError <= 0) AppendAtDepth("VekAR4.TMP", "VekAR8.TMP", p.depth);
                }
                if (CamError <= 0) ++job.levelsWritten;
                built = true;
            }
            if (ProfileEsc()) break;
        }
        if (CamError > 0) break;
        if (!built) {
            ProfileNoDataEnds();
            break;
        }
        // Fewer than four records are taken as nothing left to offset, which ends the rounds
        // normally.
        if (FileSizeByName("VekAR4.TMP") < 4 * i32(sizeof(TVectorRecord))) {
            ProfileNoDataEnds();
            break;
        }
        ProfileMove("VekAR4.TMP", "VekAR9.TMP");
        ProfileOptimise("VekAR9.TMP", p.step);
    }
    // Only the regular end links the collected levels into the result. The last argument grows
    // with the first real step: 0.35 gives 0.35 * 1.1 / 0.7 = 0.55.
    if (CamError == ceNoData) {
        CamError = 0;
        CreateFileIfMissing(job.result);
        LinkPathPieces("VekAR8.TMP", job.result, contours, 1, 0, kProfileLinkColour,
                       std::max(firstStep, 0.0001f) * 1.1f / 0.7f);
    } else if (CamError == kCamErrorOffsetOutside) {
        ShowInfo(MessageText(i16(kMsgProfileDataError1), -39) + "\r\n" +
                 MessageText(i16(kMsgProfileDataError2), -39));
    }
}

// Here VekAR2 is the source of the round, VekAR4 the latest path and VekAR9 the collection. The
// depths of the profile are not used: the width w reached in the round also serves as the depth of
// the rounded level, and w0, the width before it, as its upper limit, so each level adds only the
// stretch below the previous one.
void RoundedProfile(const std::string& contours, TProfileJob& job) {
    const TPathParams& s = job.settings;
    const i32 n = ProfileCount(job);
    CreateEmptyFile("VekAR9.TMP");
    const f32 maxWidth = s.value42;
    const f32 t = CorrectionTolerance(LayoutLimits, maxWidth);
    if (t < 0.01f || !(maxWidth >= 0.01f) || n == 0) return;
    // Tested before the loop as well as in RoundedLevel, so that a shape outside the range ends
    // with one message and CamError unchanged.
    if (!(job.shape > 0.0f && job.shape <= 1.0f)) {
        ShowInfo(MessageText(i16(kMsgRoundedEdge1), -39) + "\r\n" + MessageText(i16(kMsgRoundedEdge2), -39));
        return;
    }
    CopyFileBlocks(contours, "VekAR2.TMP", false);
    i32 i = 1;
    f32 largest = 0.0f;
    bool firstTime = true;
    while (CamError <= 0) {
        if (i >= n) {
            ProfileNoDataEnds();
            break;
        }
        const TExtent2D box = ProfileBox("VekAR2.TMP");
        RadiusCorrectFile("VekAR2.TMP", s.GL, t, f32(s.A3 * kDegToRad), kProfileRoundCornerLimit);
        if (CamError > 0) break;
        f32 w = 0.0f, w0 = 0.0f;
        bool firstPoint = true;
        for (; i < n && CamError <= 0; ++i) {
            const TProfileStep p = ProfilePointAt(job.profile, i);
            w0 = w;
            w += p.step;
            // With maxWidth 1 and steps of 0.4 the levels are 0 to 0.4 and 0.4 to 0.8; at 1.2 the
            // loop leaves with w0 = 0.8 and i still on the unused point. A point without a step
            // also leaves, and since it then opens the next round with w0 = 0, it ends the
            // conversion.
            if (p.step <= 0.0001f || (w > maxWidth && !firstPoint)) break;
            firstPoint = false;
            largest = std::max(largest, p.step);
            RoundedLevel("VekAR2.TMP", "VekAR4.TMP", job.shape, w, w0, 1.0f, w, t, s);
            // No data is forgiven for the very first level only; later it stops the loops and
            // leads to the linking.
            if (CamError <= 0 || (firstTime && CamError == ceNoData)) {
                CamError = 0;
                AppendPointRecords("VekAR4.TMP", "VekAR9.TMP");
                ++job.levelsWritten;
            }
            firstTime = false;
            if (ProfileEsc()) break;
        }
        if (CamError > 0) break;
        if (!(w0 > 0.0f)) {
            ProfileNoDataEnds();
            break;
        }
        // VekAR4 held a 3D level until now; it is replaced by the plain offset at w0, from which
        // the next round measures.
        BuildPathRetry("VekAR2.TMP", "VekAR4.TMP", s.GL, t, w0, kProfileRoundColour, 1);
        ProfileBoxTest("VekAR4.TMP", box);
        if (CamError > 0) break;
        if (FileSizeByName("VekAR4.TMP") < 4 * i32(sizeof(TVectorRecord))) {
            ProfileNoDataEnds();
            break;
        }
        ProfileMove("VekAR4.TMP", "VekAR2.TMP");
        ProfileOptimise("VekAR2.TMP", largest);
    }
    // Unlike in ProfileOffsets, an offset outside the box counts as a regular end after the
    // message, so the levels collected before it are still linked.
    if (CamError == kCamErrorOffsetOutside) {
        ShowInfo(MessageText(i16(kMsgRoundedEdge1), -39) + "\r\n" + MessageText(i16(kMsgRoundedEdge2), -39));
        CamError = ceNoData;
    }
    if (CamError == ceNoData) {
        CamError = 0;
        CreateEmptyFile("VekAR8.TMP");
        // The linking goes to VekAR8 first, because StampDepthFromFile needs the linked path as
        // input beside the contours. It writes the final result.
        LinkPathPieces("VekAR9.TMP", "VekAR8.TMP", contours, 1, s.AV, kProfileLinkColour, std::max(largest, 0.0001f));
        CreateFileIfMissing(job.result);
        StampDepthFromFile(contours, "VekAR8.TMP", job.result, s.value30 / 4.0f);
    }
}

void ConvertByProfile(const std::string& contours, TProfileJob& job) {
    const i32 method = job.settings.value38 & 3;
    CreateFileIfMissing(job.result);
    switch (method) {
    case 0: ProfileDepthByContourDistance(contours, "", job.result, job.settings.value30, 1.0f); break;
    case 1: StampDepthFromFile(contours, "", job.result, job.settings.value30); break;
    case 2: ProfileOffsets(contours, job); break;
    default: RoundedProfile(contours, job); break;
    }
    if (CamError != 0 && CamError != ceNoData) ReportCamError();
    // Clearing everything above 1 confines a failure to the contours at hand, so ConvertIslands
    // goes on with the next island. A cancel has the value 1 and stays, which stops it.
    if (CamError > 1) CamError = 0;
}

// Scans a grid from the top left, row by row, and takes the contours whose upper left box corner
// comes within reach. The corner of an outer contour lies further up and left than those of the
// contours inside it, so it is met first and gathers them. The returned indices count in the order
// of ProfileContours on the same records.
std::vector<std::vector<i32>> IslandOrder(const std::vector<TVectorRecord>& recs) {
    std::vector<TProfileContour> cs = ProfileContours(recs);
    std::vector<std::vector<i32>> out;
    if (cs.empty()) return out;
    f32 x0 = cs[0].minX, x1 = cs[0].maxX, y0 = cs[0].minY, y1 = cs[0].maxY;
    for (const TProfileContour& c : cs) {
        x0 = std::min(x0, c.minX);
        x1 = std::max(x1, c.maxX);
        y0 = std::min(y0, c.minY);
        y1 = std::max(y1, c.maxY);
    }
    // Each axis is divided into 20 parts, but no finer than 2 units: a width of 100 gives dx = 5,
    // a width of 30 gives 2 instead of 1.5.
    const f64 dx = std::max(2.0, f64(x1 - x0) / 20.0), dy = std::max(2.0, f64(y1 - y0) / 20.0);
    for (f64 Y = y1; Y >= f64(y0) - 1e-9; Y -= dy) {
        for (f64 X = x0; X <= f64(x1) + 1e-9; X += dx) {
            // Empties the cell before moving on: each turn takes the nearest open contour and
            // everything inside it, until none is in reach.
            for (;;) {
                i32 best = -1;
                f64 bestD = 10000.0;
                for (i32 j = 0; j < i32(cs.size()); ++j) {
                    const TProfileContour& c = cs[std::size_t(j)];
                    if (c.done || f64(c.maxY) < Y - dy || f64(c.minX) > X + dx) continue;
                    const f64 d = std::hypot(f64(c.minX) - X, f64(c.maxY) - Y);
                    if (d < bestD) {
                        bestD = d;
                        best = j;
                    }
                }
                if (best < 0) break;
                TProfileContour& chosen = cs[std::size_t(best)];
                chosen.done = true;
                std::vector<i32> island{best};
                for (i32 j = 0; j < i32(cs.size()); ++j) {
                    TProfileContour& c = cs[std::size_t(j)];
                    if (c.done || c.minX < chosen.minX || c.maxX > chosen.maxX || c.minY < chosen.minY ||
                        c.maxY > chosen.maxY)
                        continue;
                    const TVectorRecord& p = recs[std::size_t(c.first)];
                    // The box test above is only a quick exclusion; a contour in a notch of the
                    // chosen one passes it. One point decides, which is enough as long as contours
                    // do not cross.
                    if (!ProfileInside(recs, chosen.first, chosen.last, p.x, p.y)) continue;
                    c.done = true;
                    island.push_back(j);
                }
                out.push_back(std::move(island));
            }
        }
    }
    return out;
}

void ConvertIslands(TProfileJob& job) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(kStampContours, recs) || recs.size() < 4) {
        CorrIoState = 0;
        CamError = ceNoData;
        return;
    }
    // Built from the same records as the list inside IslandOrder, so the island indices fit cs.
    const std::vector<TProfileContour> cs = ProfileContours(recs);
    if (i32(cs.size()) > kProfileMaxContours) {
        LogCommand(kProfileLogCommand, "Islands: " + std::to_string(cs.size()) + " > " +
                                           std::to_string(kProfileMaxContours) + ", converted in one go");
        ConvertByProfile(kStampContours, job);
        return;
    }
    for (const std::vector<i32>& island : IslandOrder(recs)) {
        std::vector<TVectorRecord> part;
        for (const i32 j : island) {
            const TProfileContour& c = cs[std::size_t(j)];
            part.insert(part.end(), recs.begin() + c.first, recs.begin() + c.last + 1);
        }
        WriteRecordsAside(kProfileIslandFile, i32(sizeof(TVectorRecord)), part.data(), i64(part.size()), false);
        ConvertByProfile(kProfileIslandFile, job);
        // ConvertByProfile has already cleared the ordinary errors, so what is left here is a
        // cancel.
        if (CamError > 0) break;
    }
    EraseIfExists(kProfileIslandFile);
}

// The order matters: the contours are thinned, then oriented, and only then tested for crossings
// and reversed, since the offsets take their side from the direction of the contours.
void ProfilePathRun(f32 shape) {
    TProfileJob job = LoadProfileJob(shape);
    const TPathParams& s = job.settings;
    CopyThinnedVectorFile(kStampSourceFile, kStampContours, 8, 0.0001f, -f32(s.PN), 0.001f, 1.0f);
    // The orienting step appends, so leftovers of an earlier run must be gone first.
    CreateEmptyFile("VekAR2.TMP");
    AppendContoursOriented(kStampContours, "VekAR2.TMP", 0, 0, 0);
    CorrIoState = 0;
    if (s.DC != 0 && CheckPathCrossings("VekAR2.TMP", true, false, false)) {
        CamError = ceCancelled;
        return;
    }
    ProfileMove("VekAR2.TMP", kStampContours);
    KernelInfoLine(0, {}, 0, 0);
    if (s.GL != 0) ReverseContours(kStampContours, -1);
    if (CamError > 0) return;
    if ((s.value38 & 4) != 0) ConvertByProfile(kStampContours, job);
    else ConvertIslands(job);
}

void ProfilePathCommand() {
    if (!StampSourcePresent()) {
        ShowErrorNumber(kMsgStampNoSource);
        return;
    }
    CamError = 0;
    i16 result = 0;
    f64 shape = 1.0;
    FlankProfileEditor(result, shape, 0);
    // 3 is the cancel of the dialog; nothing has been written or drawn up to here.
    if (result == 3) return;
    StartStopwatch();
    CamInputServices.drawViewBackground();
    ProfilePathRun(f32(shape));
    ShellToolServices.redrawFile(kStampSourceFile, 3);
}

}  // namespace quor
