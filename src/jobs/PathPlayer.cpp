/*
 * Plays path records as a moving tool marker. PlayPathRecords dispatches on the record kind:
 * header records set tool, feed and depth, moves go to SimulationRapidMove, and cuts go to
 * PlaySegment, which draws, polls the keys and sleeps part by part. They share the position in
 * TPlayerState, which must be advanced after the drawing, because the marker is erased at the old
 * position and lines start from it. An abort is kept in the state and ends the record loop.
 */
#include "jobs/PathPlayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr f32 kPlayerTrackMarginPx = 100.0f;
constexpr i32 kPlayerLayerMax = 50;

void PlayerSleep(TPlayerState& s, const TPlayerHost& host, f32 feed, f64 distance) {
    // The travel time of the distance at the feed, at most 5 s; fractions
    // of a millisecond are carried to the next sleep so that the total
    // stays the path's travel time.
    if (!(feed > 0) || !(distance > 0)) return;
    // A millimetre at 1 m/min takes 60 ms, so 10 mm at 2 m/min give 300 ms.
    const f64 t = std::min(distance / feed * 0.06 * 1000.0, kPlayerSleepMaxMs);
    if (t < 0.5) return;
    s.sleptMs += t;
    s.sleepCarry += t;
    // The small addition keeps a carry that rounding left just under a whole number from losing a
    // millisecond.
    const i32 whole = i32(std::floor(s.sleepCarry + 1e-9));
    s.sleepCarry -= whole;
    if (whole > 0 && host.sleep) host.sleep(whole);
}

bool PlayerPollKeys(TPlayerState& s, const TPlayerHost& host) {
    const u8 k = host.key ? host.key() : 0;
    if (k == 27) {
        if (!host.confirmAbort || host.confirmAbort()) {
            CamError = 1;
            s.aborted = true;
            return false;
        }
    } else if (k == '<') {
        f32 factor = s.factor;
        // The new factor works from the next record on, since PlayPathRecords has already computed
        // the feed of the current one.
        if (host.askFeedFactor && host.askFeedFactor(factor)) s.factor = std::clamp(factor, 0.1f, 20.0f);
        CamError = 0;
    }
    return true;
}

void PlayerDraw(const TPlayerState& s, const TPlayerHost& host, f32 x, f32 y, f32 z, i16 colour, bool track) {
    // The marker is XOR drawn, so this erases it only if it was last drawn at exactly s.x, s.y.
    if (host.marker) host.marker(s, s.x, s.y);  // erase
    if (host.lineTo) host.lineTo(s, x, y, z, colour, track);
    if (host.marker) host.marker(s, x, y);
}

void SimulationRapidMove(TPlayerState& s, const TPlayerHost& host, const TVectorRecord& r) {
    if (host.trackReset) host.trackReset(s);
    if (s.firstMove) {
        s.x = r.x;
        s.y = r.y;
        s.z = 0;
        if (host.jumpTo) host.jumpTo(r.x, r.y);
        if (host.marker) host.marker(s, r.x, r.y);
        s.firstMove = false;
        s.lastKind = r.kind;
    } else if (s.rapid) {
        // PlaySegment leaves 11 in lastKind; the record's own kind is put back after it.
        PlaySegment(s, host, 11, kPlayerRapidColour, false, kPlayerRapidFeed, 0.0f, r.y, r.x);
        s.lastKind = r.kind;
    } else {
        if (host.marker) host.marker(s, s.x, s.y);
        if (host.jumpTo) host.jumpTo(r.x, r.y);
        s.x = r.x;
        s.y = r.y;
        s.z = 0;
        if (host.marker) host.marker(s, r.x, r.y);
        s.lastKind = r.kind;
    }
}

}  // namespace

void InitTrackState(TTrackState& track, const TExtent2D& viewExtent, f32 viewScale, i32 viewHeight,
                    f32 startWidth) {
    // At 4 pixels per unit the 100 pixels become 25 units.
    const f32 grow = viewScale > 0 ? kPlayerTrackMarginPx / viewScale : 0.0f;
    track.previousWidth = track.currentWidth = startWidth;
    track.lastX = track.lastY = 0;
    track.clip = viewExtent;
    track.clip.min.x -= grow;
    track.clip.min.y -= grow;
    track.clip.max.x += grow;
    track.clip.max.y += grow;
    track.viewHeight = viewHeight;
    track.startCap = true;
}

f32 PlayerTrackWidth(const TToolRecord& tool, f32 z) {
    TToolRecord t = tool;
    t.FEt = z;
    return ToolWidthAtDepth(t);
}

bool PlaySegment(TPlayerState& s, const TPlayerHost& host, u8 kind, i16 colour, bool track, f32 feed, f32 z,
                 f32 y, f32 x) {
    if (z < 0) z = 0;
    if (!(feed > 0) || !std::isfinite(feed)) feed = 1.0f;  // no feed: played at 1 m/min
    const f64 sub = f64(feed) * (kPlayerSubStepMs / 1000.0) / 0.06;
    const f64 ex = f64(x) - s.x, ey = f64(y) - s.y, ez = f64(z) - s.z;
    const f64 d = std::sqrt(ex * ex + ey * ey + ez * ez);
    // 4 mm at 1 m/min: a sub-step is 1.667 mm, so n is 2 and the segment is drawn in three parts
    // of 1.333 mm, 80 ms each.
    f64 q = sub > 0 ? std::trunc(d / sub) : 0.0;
    if (!(q >= 0)) q = 0;
    // The value is bounded before the cast, as a double too large for i64 has no defined
    // conversion.
    const i64 n = std::min<i64>(i64(std::min(q, 1e15)), kPlayerSubStepsMax);
    const f64 sx = s.x, sy = s.y, sz = s.z;
    f64 lastX = sx, lastY = sy, lastZ = sz;
    if (n >= 1) {
        const f64 part = d / f64(n + 1);
        for (i64 j = 1; j <= n; ++j) {
            // Points are computed from the start, so rounding does not add up along the segment.
            const f64 t = f64(j) / f64(n + 1);
            const f32 px = f32(sx + t * ex), py = f32(sy + t * ey), pz = f32(sz + t * ez);
            PlayerDraw(s, host, px, py, pz, colour, track);
            s.x = px;
            s.y = py;
            s.z = pz;
            // On an abort the state stays at the last drawn inner point, under the marker.
            if (!PlayerPollKeys(s, host)) return false;
            PlayerSleep(s, host, feed, part);
            lastX = px;
            lastY = py;
            lastZ = pz;
        }
    }
    PlayerDraw(s, host, x, y, z, colour, track);
    const f64 rx = f64(x) - lastX, ry = f64(y) - lastY, rz = f64(z) - lastZ;
    PlayerSleep(s, host, feed, std::sqrt(rx * rx + ry * ry + rz * rz));
    s.lastKind = kind;
    s.x = x;
    s.y = y;
    s.z = z;
    return true;
}

bool PlayPathRecords(TPlayerState& s, const TPlayerHost& host, const TVectorRecord* records, i32 count) {
    for (i32 k = 0; k < count && !s.aborted; ++k) {
        const TVectorRecord& r = records[k];
        const f32 feed = s.feed * s.factor;
        switch (r.kind) {
            case 9:
                // This erases the marker; firstMove then makes the next move jump and draw a new
                // one without erasing.
                if (host.marker) host.marker(s, s.x, s.y);
                s.lastKind = 11;
                s.firstMove = true;
                break;
            case 10:
                // After a move the tool first goes down to depth on the spot, then cuts to the
                // target; an abort during the plunge skips the cut.
                if (s.lastKind == 11 || s.lastKind == 13 || s.lastKind == 27)
                    if (!PlaySegment(s, host, 10, s.colour, s.track, feed, s.depth, s.y, s.x)) break;
                PlaySegment(s, host, 10, s.colour, s.track, feed, s.depth, r.y, r.x);
                break;
            case 12:
                PlaySegment(s, host, 12, s.colour, s.track, feed, r.value, r.y, r.x);
                break;
            case 11:
            case 13:
            case 27:
                SimulationRapidMove(s, host, r);
                break;
            case 128: {
                const f32 v = r.x;
                if (v >= 0 && v <= kPlayerLayerMax && host.layerColour) s.colour = host.layerColour(i32(std::lround(v)));
                break;
            }
            default:
                if (r.kind >= 150 && r.kind <= 157) {
                    DecodeToolHeaderRecord(r, s.tool);
                    if (r.kind == 151) s.colour = RecordColor(r);
                    if (r.kind == 156) {
                        s.feed = r.x;
                        s.depth = r.y;
                    }
                    if (r.kind == 157) {
                        // The width is computed from the tool as decoded up to this record, so the
                        // other header records must come before it.
                        s.toolWidth = PlayerTrackWidth(s.tool, s.tool.FEt);
                        if (host.toolChanged) host.toolChanged(s);
                    }
                }
                break;
        }
        if (s.aborted) break;
        // Polled for records without movement too; an abort shows in s.aborted, which the loop
        // tests.
        PlayerPollKeys(s, host);
    }
    return !s.aborted;
}

}  // namespace quor
