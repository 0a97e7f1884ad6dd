/*
 * Turns the parameters of a straight or circular scale into tick outlines and placed label lines,
 * and converts the same scale to and from file bytes. GenerateScale chooses a generator, which
 * resets the output, works out the tick positions and hands them one by one to PlaceScaleTick.
 * That function appends the turned outline to the output and fills the next free line of the
 * scale's text buffer. Label texts stay in their slots between runs, so a regenerated scale gives
 * the n-th label the text already in slot n. FitLabelToScale and NumberScaleLines work on these
 * lines afterwards, so they need a generated or loaded scale. File bytes are checked in full
 * before they replace anything.
 */
#include "text/Scales.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "fonts/ByteFile.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

constexpr const char* kScaleDefaultFont = "G1500010.QZE";
// Room for the flattened ellipse plus its start point and its closing point; the other shapes need
// at most five records.
constexpr int kScaleShapeRoom = kCurveRecordsMax + 2;
constexpr u8 kScaleAlignCentre = 90;  // "Z": baseline centre

bool ScaleLetterYes(char c) { return c == 'J' || c == 'j' || c == 'Y' || c == 'y'; }

// Both bounds are inclusive. NaN and infinity fail, so a damaged float cannot slip through the
// comparisons.
bool ScaleWithin(f32 v, f64 lo, f64 hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The degree angle reduced once by 360 as the label table does.
f32 ScaleReduceAngle(f64 a) { return f32(a > 360 ? a - 360 : a); }

// Resets the whole array and not just the counted lines, because the generators later take slots
// beyond the current count.
void ScaleSetDefaultLines(TScaleTextBuffer& b) {
    const TTextLine line = DefaultScaleLine();
    for (TTextLine& l : b.lines) l = line;
}

// Per-class state of the merging generators.
struct TScaleClassRun {
    // Indexed by class number 1 to 5, so entry 0 is unused and class k reads its settings from
    // classes[k - 1].
    f32 next[6] = {};
    bool done[6] = {};
};

void AdvanceScaleClass(TScaleClassRun& run, const TScaleParams& p, int k, f32 limit) {
    const f32 before = run.next[k];
    run.next[k] = f32(run.next[k] + p.classes[k - 1].interval);
    // A step below the float's resolution would never advance.
    if (run.next[k] <= 0 || run.next[k] > limit || !(run.next[k] != before)) run.done[k] = true;
}

// The merging loop of the linear scales: place(class, position, label).
template <class Place>
void ScaleMergeTicks(const TScaleParams& p, f32 limit, Place place) {
    // The tick at position 0 is not produced here; the callers place it first. Each class
    // therefore starts at its own interval, and a class whose interval is zero, negative, NaN or
    // beyond the limit is out from the start.
    TScaleClassRun run;
    i64 budget = 1;
    for (int k = 1; k <= 5; ++k) {
        const f32 iv = p.classes[k - 1].interval;
        run.next[k] = iv;
        run.done[k] = !(iv > 0) || iv > limit;
        // Upper estimate of the ticks, so that the loop ends whatever the intervals are. With
        // limit 100 and intervals 10, 5 and 1 it is 1 + 12 + 22 + 102 = 137 before any cap. Taking
        // the minimum before the cast keeps a tiny interval from overflowing i64.
        if (!run.done[k]) budget += i64(std::min<f64>(f64(limit) / iv + 2, f64(kScaleMaxTicks)));
    }
    budget = std::min<i64>(budget, kScaleMaxTicks);
    // Starts at 1 to count the tick at position 0 that the caller has already placed.
    i64 placed = 1;
    for (;;) {
        bool all = true;
        for (int k = 1; k <= 5; ++k) all = all && run.done[k];
        if (all || placed >= budget) break;
        f32 s = limit;
        int r = 0;
        // Finds the nearest position due. Going down from 5 with <= lets the lower class number
        // win a tie: at 10, with intervals 10, 5 and 1, class 1 is taken.
        for (int k = 5; k >= 1; --k)
            if (!run.done[k] && run.next[k] <= s) {
                s = run.next[k];
                r = k;
            }
        if (r == 0) break;
        // A label is wanted if any class due here asks for one, even when another class supplies
        // the tick. This must be settled before the loop below advances the absorbed classes.
        bool label = false;
        for (int k = 1; k <= 5; ++k)
            if (!run.done[k] && run.next[k] - kScaleMergeTolerance <= s && ScaleLetterYes(p.classes[k - 1].label))
                label = true;
        // Merges classes that fall together within the tolerance, so one tick is drawn instead of
        // several. Positions are summed in f32 and may differ slightly: if class 3 is due just
        // before class 1, r starts as 3, then class 3 is advanced and r becomes 1. The comparison
        // stays with s, so the window does not drift as r changes.
        for (int k = 5; k >= 1; --k) {
            if (k == r || run.done[k] || !(run.next[k] - kScaleMergeTolerance <= s)) continue;
            if (k > r) {
                AdvanceScaleClass(run, p, k, limit);
            } else {
                AdvanceScaleClass(run, p, r, limit);
                r = k;
            }
        }
        // The position is read before the class advances; the other order would draw the tick one
        // interval too far.
        place(r, run.next[r], label);
        AdvanceScaleClass(run, p, r, limit);
        ++placed;
    }
}

}  // namespace

// A new scale: ticks every 10, 5 and 1 units with lengths 8, 5 and 3.5, and labels at the tens
// only. Classes 4 and 5 have interval 0, which switches them off. The angles 180 to 0 give the
// upper half circle.
TScaleParams DefaultScaleParams() {
    TScaleParams p{};
    p.length = 100;
    p.tickPos = 'O';
    p.radius = 50;
    p.startAngle = 180;
    p.endAngle = 0;
    p.circleTickPos = 'A';
    p.classes[0] = {10, 8, 0, kTickLine, 'J'};
    p.classes[1] = {5, 5, 0, kTickLine, 'N'};
    p.classes[2] = {1, 3.5f, 0, kTickLine, 'N'};
    p.classes[3] = {0, 3.5f, 0, kTickLine, 'N'};
    p.classes[4] = {0, 3.5f, 0, kTickLine, 'N'};
    p.textDistance = 10;
    p.labelDirection = 'N';
    p.orientation = 'H';
    p.numberStart = 1;
    p.numberStep = 1;
    return p;
}

TTextLine DefaultScaleLine() {
    TTextLine l{};
    l.font = kScaleDefaultFont;
    l.caseMode = 'K';
    l.height = 10;
    l.widthMode = 'V';
    l.widthFactor = 1;
    l.spacing = 2.5f;
    l.alignment = 76;  // "L"
    l.direction = 'P';
    return l;
}

// Allocates the buffer only when there is none, but resets it in either case, so existing label
// texts are lost. The count is forced to 0 whatever header was read.
void InitScaleTextBuffer(TScale& scale) {
    if (!scale.text) scale.text = std::make_unique<TScaleTextBuffer>();
    ReadTextBlockHeader(scale.text->header);
    scale.text->header.lineCount = 0;
    ScaleSetDefaultLines(*scale.text);
}

// The stored count clamped to 0..kScaleTextLines, so that loops over the lines stay inside the
// array; 0 without a buffer.
i16 ScaleLineCount(const TScale& scale) {
    if (!scale.text) return 0;
    const i16 n = scale.text->header.lineCount;
    return n < 0 ? i16(0) : n > kScaleTextLines ? i16(kScaleTextLines) : n;
}

// Unknown letters fall back to the defaults and do not make a file invalid; ScaleParamsValid does
// not look at them.
void RepairScaleLetters(TScaleParams& p) {
    if (p.tickPos != 'O' && p.tickPos != 'U' && p.tickPos != 'Z') p.tickPos = 'O';
    if (p.circleTickPos != 'A' && p.circleTickPos != 'I' && p.circleTickPos != 'Z') p.circleTickPos = 'A';
    const char o = p.orientation;
    if (o != 'H' && o != 'V' && o != 'K' && o != 'Z' && o != 'S' && o != 'T') p.orientation = 'H';
}

bool ScaleParamsValid(const TScaleParams& p) {
    if (!std::isfinite(p.x0) || !std::isfinite(p.y0) || std::fabs(p.x0) > 1e7f || std::fabs(p.y0) > 1e7f) return false;
    if (!ScaleWithin(p.length, 1.0, 9999.999) || !ScaleWithin(p.angle, -360, 360)) return false;
    if (!ScaleWithin(p.radius, 0, 9999.999) || !ScaleWithin(p.startAngle, -360, 360) ||
        !ScaleWithin(p.endAngle, -360, 360))
        return false;
    if (!ScaleWithin(p.textDistance, -100, 100)) return false;
    for (const TTickClass& c : p.classes) {
        // Only the upper end is limited, because zero or a negative interval simply means that the
        // class is not in use.
        if (!std::isfinite(c.interval) || c.interval > 180.999f) return false;
        if (!ScaleWithin(c.length, 0, 99.999) || !ScaleWithin(c.width, 0, 9.999) || c.shape > kTickShapeLast)
            return false;
    }
    if (p.function != 0 && p.function != 1) return false;
    if (p.arcsineCount > 9999) return false;
    constexpr i32 kNumberLimit = 99999999;
    if (p.numberStart < -kNumberLimit || p.numberStart > kNumberLimit || p.numberStep < -kNumberLimit ||
        p.numberStep > kNumberLimit)
        return false;
    return true;
}

// Accepts a head followed by a whole number of lines. There may be more lines than the header
// counts, but not fewer: a count of 3 needs at least three full lines.
bool ScaleFileBytesValid(std::string_view bytes) {
    if (bytes.size() < std::size_t(kScaleFileHead)) return false;
    const std::size_t rest = bytes.size() - kScaleFileHead;
    if (rest % kTextLineSize != 0) return false;
    TScaleFile head{};
    // Copied out instead of cast, since the bytes of a string view need not be aligned for the
    // struct. The size test above must come first.
    std::memcpy(&head, bytes.data(), sizeof head);
    const i16 count = head.header.lineCount;
    if (count < 0 || count > kScaleTextLines || std::size_t(count) > rest / kTextLineSize) return false;
    return ScaleParamsValid(head.params);
}

bool ReadScaleFileBytes(std::string_view name, std::string& bytes) {
    bytes.clear();
    const i64 size = bytefile::Size(name);
    if (size < 0) return false;
    // A scale file never holds more than its 400 lines; a bigger one is
    // read only as far as the size check needs.
    const i64 cap = kScaleFileHead + i64(kScaleTextLines + 1) * kTextLineSize;
    bytes.resize(std::size_t(std::min(size, cap)));
    if (!bytes.empty() && bytefile::ReadAt(name, 0, bytes.data(), int(bytes.size())) != int(bytes.size())) {
        bytes.clear();
        return false;
    }
    // Keeps the remainder test of ScaleFileBytesValid true to the real size. If the unread part is
    // not a whole number of lines, one extra byte makes the shortened data fail as the full file
    // would; five surplus bytes, for example, add one zero byte.
    if (size > cap) bytes.append(std::size_t(size - cap) % kTextLineSize == 0 ? 0 : 1, '\0');
    return true;
}

// On false the scale is untouched, because the check precedes every assignment. On success only
// the counted lines are replaced, later slots keep their contents, and scale.kind stays as the
// caller set it.
bool TakeScaleFileBytes(std::string_view bytes, TScale& scale) {
    if (!ScaleFileBytesValid(bytes)) return false;
    if (!scale.text) InitScaleTextBuffer(scale);
    TScaleFile head{};
    std::memcpy(&head, bytes.data(), sizeof head);
    RepairScaleLetters(head.params);
    scale.p = head.params;
    scale.text->header = head.header;
    const int count = head.header.lineCount;
    for (int k = 0; k < count; ++k) {
        std::memcpy(&scale.text->lines[k], bytes.data() + kScaleFileHead + std::size_t(k) * kTextLineSize,
                    kTextLineSize);
        // The stored direction is overridden for every loaded line; the next generator run sets it
        // again where the orientation needs it.
        scale.text->lines[k].direction = 'P';
    }
    return true;
}

// Layout is parameters, text header, then the counted lines. The scale itself is changed too:
// kind, marker and the clamped count are written back before the copy, so that head and lines
// agree.
std::string ScaleFileBytes(TScale& scale) {
    if (!scale.text) InitScaleTextBuffer(scale);
    scale.p.kind = scale.kind == kScaleStraight ? 1 : 2;
    scale.p.marker = kScaleWorkMarker;
    const int count = ScaleLineCount(scale);
    scale.text->header.lineCount = i16(count);
    std::string out(std::size_t(kScaleFileHead + count * kTextLineSize), '\0');
    std::memcpy(out.data(), &scale.p, sizeof scale.p);
    std::memcpy(out.data() + sizeof scale.p, &scale.text->header, kTextHeaderSize);
    if (count > 0) std::memcpy(out.data() + kScaleFileHead, scale.text->lines, std::size_t(count) * kTextLineSize);
    return out;
}

std::string ScaleWorkFileName() { return WorkDir + kScaleWorkFile; }

// Flag 1 writes, any other value reads. A missing work file is created empty and reported as
// false, and reading that empty file later also gives false, with the scale unchanged.
bool ReadWriteScaleWorkFile(u8 flag, TScale& scale) {
    const std::string name = ScaleWorkFileName();
    if (flag == 1) {
        const std::string bytes = ScaleFileBytes(scale);
        return bytefile::Create(name, bytes.data(), int(bytes.size()));
    }
    if (!bytefile::Exists(name)) {
        bytefile::Create(name, nullptr, 0);
        return false;
    }
    std::string bytes;
    if (!ReadScaleFileBytes(name, bytes) || bytes.size() < std::size_t(kScaleFileHead)) return false;
    return TakeScaleFileBytes(bytes, scale);
}

bool CopyScaleFile(std::string_view source, std::string_view target) {
    // Written beside the target and put in its place only when whole, so a
    // failed save never leaves a cut scale file under the user's name.
    const std::string aside = sys::BesideName(target);
    const i64 size = bytefile::Size(source);
    // Starts with an empty file that the loop fills in blocks, so a source of 2500 bytes is copied
    // as 1000, 1000 and 500. The first failed read or write ends the loop through whole, and
    // PlaceBeside is told the result either way.
    bool whole = size >= 0 && bytefile::Create(aside, nullptr, 0);
    char block[1000];
    for (i64 at = 0; whole && at < size; at += sizeof block) {
        const int n = int(std::min<i64>(sizeof block, size - at));
        whole = bytefile::ReadAt(source, at, block, n) == n && bytefile::WriteAt(aside, at, block, n);
    }
    return PlaceBeside(target, whole);
}

// Builds the outline upright around the origin: the base at y 0, the length along y, the width
// centred on x 0. The first record has kind 11 and the following ones kind 10. The caller must
// provide kScaleShapeRoom records; an unknown shape gives count 0.
void BuildTickShape(u8 shape, f32 width, f32 length, TVectorRecord* out, i32& count) {
    const f32 a = width, b = length, h = a / 2;
    count = 0;
    auto put = [&](f32 x, f32 y) {
        out[count] = MakeRecord(count == 0 ? 11 : 10, x, y, 0.0f);
        ++count;
    };
    switch (shape) {
    case kTickLine:
        put(0, 0);
        put(0, b);
        break;
    case kTickRectangle:
        put(-h, 0);
        put(h, 0);
        put(h, b);
        put(-h, b);
        put(-h, 0);
        break;
    case kTickEllipse: {
        put(0, 0);
        i16 n = 0;
        ArcToRecords(out + 1, n, 0, 0, 0, h, b / 2, f32(-kPi / 2), f32(kTwoPi));
        // The arc's own records become plain continuations of the start point in out[0], so the
        // ellipse stays one outline.
        for (int i = 1; i <= n; ++i) {
            out[i].kind = 10;
            out[i].value = 0;
        }
        count = 1 + n;
        // The outline ends where it began.
        if (count < kScaleShapeRoom) {
            // The closing point is always written but counted only when the arc did not already
            // end exactly on the start. With n equal to 0 the last record is the start itself,
            // which would look closed, hence the separate test.
            out[count] = out[0];
            out[count].kind = 10;
            if (n == 0 || out[count - 1].x != out[0].x || out[count - 1].y != out[0].y) ++count;
        }
        break;
    }
    case kTickTriangleBase:
        put(-h, 0);
        put(h, 0);
        put(0, b);
        put(-h, 0);
        break;
    case kTickTriangleApex:
        put(0, 0);
        put(h, b);
        put(-h, b);
        put(0, 0);
        break;
    default:
        break;
    }
}

// Counts the classes before the first gap: intervals 10, 0, 1 give 1. The arcsine generators take
// a remainder by this number, so they must first make sure that class 1 is in use.
int CountTickClasses(const TScaleParams& p) {
    int m = 0;
    while (m < 5 && p.classes[m].interval > 0) ++m;
    return m;
}

f32 SafeArcSin(double x) { return ArcSinSafe(x); }

bool TickClassLabelled(const TTickClass& c) { return ScaleLetterYes(c.label); }

// Places the tick as if unturned at (x, y), then turns it about the scale's origin by rotation, in
// radians. Note that y comes before x. On a circle the caller passes the topmost point: with
// origin 0, radius 50 and a rotation of 90 degrees, the tick at (0, 50) lands at (-50, 0).
void PlaceScaleTick(TScale& scale, TScaleOutput& out, int cls, char position, bool circular, bool label,
                    double rotation, f32 y, f32 x) {
    const TScaleParams& p = scale.p;
    const TTickClass& c = p.classes[cls - 1];
    TVectorRecord shape[kScaleShapeRoom];
    i32 n = 0;
    BuildTickShape(c.shape, c.width, c.length, shape, n);
    // Turning about the origin (counter-clockwise, as RotateAbout turns),
    // with the sine and cosine taken once per tick.
    const bool turn = rotation != 0;
    const f64 cs = turn ? std::cos(rotation) : 1.0, sn = turn ? std::sin(rotation) : 0.0;
    const f64 ox = p.x0, oy = p.y0;
    auto turned = [&](f64 px, f64 py, f32& rx, f32& ry) {
        if (!turn) {
            rx = f32(px);
            ry = f32(py);
            return;
        }
        const f64 dx = px - ox, dy = py - oy;
        rx = f32(ox + dx * cs - dy * sn);
        ry = f32(oy + dx * sn + dy * cs);
    };
    const f32 len = c.length;
    for (i32 i = 0; i < n; ++i) {
        TVectorRecord& r = shape[i];
        const f32 sx = r.x, sy = r.y;
        f32 px = x + sx, py = 0;
        if (position == 'O' || position == 'A') py = y + sy;
        else if (position == 'U' || position == 'I') py = y - sy;
        else py = f32(y + sy - len / 2);
        f32 rx = 0, ry = 0;
        turned(px, py, rx, ry);
        r.x = rx;
        r.y = ry;
    }
    out.records.insert(out.records.end(), shape, shape + n);
    // With a flush callback the records leave in batches, which bounds the memory used. The
    // generators do no final flush, so the caller must still take what remains in records.
    if (out.flush != nullptr && out.records.size() >= kScaleFlushRecords) {
        out.flush(out.flushContext, out.records.data(), out.records.size());
        out.records.clear();
    }
    if (!label || !scale.text) return;
    TScaleTextBuffer& b = *scale.text;
    const i16 have = b.header.lineCount;
    if (have < 0) b.header.lineCount = 0;
    // When the buffer is full the tick is still drawn and just its label is dropped.
    if (b.header.lineCount >= kScaleTextLines) return;
    TTextLine& l = b.lines[b.header.lineCount];
    f32 lx = 0, ly = 0;
    // The distance counts from the tick's base point, not from its tip, and a negative one puts
    // the label on the other side. It is turned with the same rotation as the tick.
    turned(x, f64(y) + p.textDistance, lx, ly);
    l.x = lx;
    l.y = ly;
    // Here lineGap carries the tick's rotation in radians; FitLabelToScale reads it back to find
    // the direction of the scale.
    l.lineGap = f32(rotation);
    // A slot without text takes the current layer, and its position is noted so that the caller
    // can show where a label is still to be entered.
    if (l.text.Length() == 0) {
        l.layer = CurrentLayer;
        out.emptyLabels.push_back({lx, ly});
    }
    const bool upright = p.labelDirection == 'N';
    const f64 h = rotation / kDegToRad;
    // Line angles are in degrees. H and V keep a fixed angle for every label, while the other
    // letters follow the tick's rotation.
    switch (p.orientation) {
    case 'H':
        l.radius = 0;
        l.direction = 'P';
        l.alignment = kScaleAlignCentre;
        l.angle = upright ? 0 : 180;
        break;
    case 'V':
        l.radius = 0;
        l.direction = 'P';
        l.alignment = kScaleAlignCentre;
        l.angle = upright ? 90 : -90;
        break;
    case 'K':
        // On a circle the label follows an arc, so the line gets that arc's radius: radius 50 and
        // distance 10 give 60. On a straight scale it stays an ordinary line.
        l.radius = circular ? p.radius + p.textDistance : 0;
        l.direction = circular ? 'N' : 'P';
        l.alignment = kScaleAlignCentre;
        l.angle = f32(h);
        break;
    case 'S':
        l.radius = 0;
        l.alignment = upright ? 140 : 146;
        // At a rotation of 100 degrees the sums are 190 and 370, and the second is reduced to 10.
        // Exactly 360 is left as it is.
        l.angle = ScaleReduceAngle(upright ? h + 90 : h + 270);
        break;
    case 'Z':
    case 'T':
        l.radius = 0;
        l.direction = 'P';
        l.alignment = upright ? kScaleAlignCentre : 218;
        l.angle = upright ? f32(h) : ScaleReduceAngle(h + 180);
        break;
    default:
        break;
    }
    // Raised last, so the count covers only lines that have been filled in.
    ++b.header.lineCount;
}

namespace {

void ScaleNoteTick(TScaleOutput& out, f32 position, int cls, bool label) {
    if (out.keepTicks) out.ticks.push_back({position, u8(cls), u8(label ? 1 : 0)});
}

void ScaleBegin(TScale& scale, TScaleOutput& out) {
    if (!scale.text) InitScaleTextBuffer(scale);
    // Only the count is reset. The texts remain in the slots and are picked up again in the same
    // order.
    scale.text->header.lineCount = 0;
    out.Clear();
}

}  // namespace

// The arcsine variant is chosen before ScaleBegin, since that generator does its own reset.
void GenerateLinearScale(TScale& scale, TScaleOutput& out) {
    if (scale.p.function == 1) {
        GenerateArcsineScale(scale, out);
        return;
    }
    ScaleBegin(scale, out);
    const TScaleParams p = scale.p;
    if (!(p.classes[0].interval > 0)) return;
    const double rot = double(p.angle) * kDegToRad;
    const char pos = p.tickPos;
    const bool first = TickClassLabelled(p.classes[0]);
    PlaceScaleTick(scale, out, 1, pos, false, first, rot, p.y0, p.x0);
    ScaleNoteTick(out, 0, 1, first);
    // Positions run along x from the origin, and PlaceScaleTick turns the whole row by the scale's
    // angle. A tick exactly at the length is still placed.
    ScaleMergeTicks(p, p.length, [&](int cls, f32 at, bool label) {
        PlaceScaleTick(scale, out, cls, pos, false, label, rot, p.y0, f32(p.x0 + at));
        ScaleNoteTick(out, at, cls, label);
    });
}

// Places 2n + 1 ticks symmetrically about the origin, which is thus the middle of this scale and
// not its start. The class repeats with the distance from the middle: with three classes, step 5
// gets class 5 % 3 + 1 = 3.
void GenerateArcsineScale(TScale& scale, TScaleOutput& out) {
    ScaleBegin(scale, out);
    const TScaleParams p = scale.p;
    const int n = p.arcsineCount;
    if (n <= 0 || !(p.classes[0].interval > 0)) return;
    const int m = CountTickClasses(p);
    const double rot = double(p.angle) * kDegToRad;
    for (int i = -n; i <= n; ++i) {
        const int a = i < 0 ? -i : i;
        const int cls = a % m + 1;
        // The arcsine spans at most a quarter turn, so positions reach half the length on either
        // side. With length 100 and n 10, i = -10 gives 50, i = -5 gives about 16.67 and i = 5
        // gives about -16.67.
        f32 d = f32(double(SafeArcSin(double(a) / n)) / kPi * p.length);
        if (i > 0) d = -d;
        const bool label = TickClassLabelled(p.classes[cls - 1]);
        PlaceScaleTick(scale, out, cls, p.tickPos, false, label, rot, p.y0, f32(p.x0 + d));
        ScaleNoteTick(out, d, cls, label);
    }
}

void GenerateCircularScale(TScale& scale, TScaleOutput& out) {
    if (scale.p.function == 1) {
        GenerateCircularArcsineScale(scale, out);
        return;
    }
    ScaleBegin(scale, out);
    // Brings the end below the start by one full turn: start 90 and end 270 become 90 and -90, a
    // sweep of 180. This changes the caller's scale, and must precede the copy that the sweep is
    // taken from.
    if (scale.p.endAngle > 0 && scale.p.endAngle > scale.p.startAngle) scale.p.endAngle -= 360;
    const TScaleParams p = scale.p;
    if (p.classes[0].interval > 0) {
        const f32 sweep = p.startAngle - p.endAngle;
        const f32 ay = p.y0 + p.radius;
        const char pos = p.circleTickPos;
        // Ticks are built at the top of the circle, which is 90 degrees, hence the subtraction.
        // Positions are degrees counted clockwise from the start: start 180 and position 10 give a
        // rotation of 80 degrees.
        auto rotationAt = [&](f32 at) { return (double(p.startAngle) - at - 90.0) * kDegToRad; };
        const bool first = TickClassLabelled(p.classes[0]);
        PlaceScaleTick(scale, out, 1, pos, true, first, rotationAt(0), ay, p.x0);
        ScaleNoteTick(out, 0, 1, first);
        ScaleMergeTicks(p, sweep, [&](int cls, f32 at, bool label) {
            PlaceScaleTick(scale, out, cls, pos, true, label, rotationAt(at), ay, p.x0);
            ScaleNoteTick(out, at, cls, label);
        });
    }
    // Set even when no tick was placed, so the centre is available for a scale without an active
    // class 1.
    out.centreMark = true;
    out.centreX = p.x0;
    out.centreY = p.y0;
}

// The circular counterpart is centred on the start angle and reaches 90 degrees to either side;
// the end angle is not used. With n 10 and start 180, i = -5 lies at 210 degrees and i = 5 at 150.
void GenerateCircularArcsineScale(TScale& scale, TScaleOutput& out) {
    ScaleBegin(scale, out);
    const TScaleParams p = scale.p;
    const int n = p.arcsineCount;
    if (n > 0 && p.classes[0].interval > 0) {
        const int m = CountTickClasses(p);
        const f32 ay = p.y0 + p.radius;
        const double base = (double(p.startAngle) - 90.0) * kDegToRad;
        for (int i = -n; i <= n; ++i) {
            const int a = i < 0 ? -i : i;
            const int cls = a % m + 1;
            double d = SafeArcSin(double(a) / n);
            if (i > 0) d = -d;
            const bool label = TickClassLabelled(p.classes[cls - 1]);
            PlaceScaleTick(scale, out, cls, p.circleTickPos, true, label, base + d, ay, p.x0);
            // Noted as the signed offset from the start angle in degrees, whereas the placement
            // above works in radians.
            ScaleNoteTick(out, f32(d / kDegToRad), cls, label);
        }
    }
    out.centreMark = true;
    out.centreX = p.x0;
    out.centreY = p.y0;
}

void GenerateScale(TScale& scale, TScaleOutput& out) {
    if (scale.kind == kScaleStraight) GenerateLinearScale(scale, out);
    else GenerateCircularScale(scale, out);
}

// Solves for the fractions u and v along the two segments. For (0,0)-(10,0) and (5,-5)-(5,5) both
// are 0.5 and the point is (5, 0). Parallel segments give false, and x and y are written only on
// success.
bool SegmentIntersection(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, f64 x4, f64 y4, f64& x, f64& y) {
    const f64 ax = x2 - x1, ay = y2 - y1, bx = x4 - x3, by = y4 - y3;
    const f64 det = ax * by - ay * bx;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const f64 cx = x3 - x1, cy = y3 - y1;
    const f64 u = (cx * by - cy * bx) / det;
    const f64 v = (cx * ay - cy * ax) / det;
    // The start of each segment is excluded and its end included, so a corner shared by two
    // successive edges counts for one of them only.
    if (!(u > 0.0 && u <= 1.0 && v > 0.0 && v <= 1.0)) return false;
    x = x1 + u * ax;
    y = y1 + u * ay;
    return true;
}

// Shifts a horizontal or vertical label so that its frame touches its anchor point on the side
// facing the scale. Example: H, anchor (-60, 0), rotation 90 degrees, frame x -65 to -55 and y 0
// to 10. The ray from the middle meets the left edge at (-65, 5), the shift is (-5, -5), and the
// right edge ends at x -60, centred on the anchor. On false nothing has moved.
bool FitLabelToScale(TTextLine& line, TTextFrame& frame, char orientation, f32 textDistance) {
    if (orientation != 'H' && orientation != 'V') return false;
    // Corner 1..4 are c0..c3.
    const TFramePoint c[4] = {frame.c0, frame.c1, frame.c2, frame.c3};
    const f64 mx = (f64(c[0].x) + c[2].x) / 2, my = (f64(c[0].y) + c[2].y) / 2;
    const f64 a = line.lineGap;
    // Long enough to leave the frame from its middle. The x direction is mirrored against the
    // direction to the scale, which is why dx and dy below are formed with opposite signs.
    const f64 ex = mx + 10000.0 * -std::sin(a), ey = my + 10000.0 * -std::cos(a);
    for (int e = 0; e < 4; ++e) {
        const TFramePoint& p = c[e];
        const TFramePoint& q = c[(e + 1) % 4];
        f64 hx = 0, hy = 0;
        if (!SegmentIntersection(mx, my, ex, ey, p.x, p.y, q.x, q.y, hx, hy)) continue;
        f64 dx = hx - line.x, dy = line.y - hy;
        if (textDistance >= 0 && orientation == 'V') dx -= f64(c[2].x) - c[0].x;
        // With a negative distance the label must lie on the other side of its anchor. At rotation
        // 0, anchor y -10 and a frame from -10 to 0, dy becomes 0 + 10 and then -10, so the frame
        // ends up from -20 to -10.
        if (textDistance < 0 && orientation == 'H') {
            dy += f64(c[2].y) - c[0].y;
            dx = -dx;
            dy = -dy;
        }
        // Line and corners get the same rounded shift, so the frame still matches the text
        // afterwards.
        const f32 fx = f32(dx), fy = f32(dy);
        line.x += fx;
        line.y += fy;
        frame.c0.x += fx, frame.c0.y += fy;
        frame.c1.x += fx, frame.c1.y += fy;
        frame.c2.x += fx, frame.c2.y += fy;
        frame.c3.x += fx, frame.c3.y += fy;
        return true;
    }
    return false;
}

// Overwrites the text of every counted line: start 5 and step 10 give 5, 15, 25. The sum is formed
// in i64, because a step near the permitted 99999999 times a high line index exceeds i32.
void NumberScaleLines(TScale& scale, i32 start, i32 step) {
    if (!scale.text) return;
    const int count = ScaleLineCount(scale);
    for (int k = 0; k < count; ++k) scale.text->lines[k].text = std::to_string(i64(start) + i64(step) * k);
}

}  // namespace quor
