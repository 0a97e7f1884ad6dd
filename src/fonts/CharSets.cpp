/*
 * Keeps one .ZEI character set in CharSetBuffer and turns its drawing operations into path records
 * and back. The buffer holds a signature, a slot table and an area of operations; a slot reaches
 * from its own start to the start of the next. EncodeVectorFileToCharSets fills a single slot,
 * starts a new numbered file when the area gets full, and sets the caller's set aside meanwhile.
 * Both decoders go through ZeiWalkSlot: DecodeCharSetSlot flattens arcs and curves for a channel,
 * CharSetSlotGlyphRecords keeps them for ConvertCharSetToFont. A set must be loaded before slots
 * are read, as an empty buffer reports them as empty.
 */
#include "fonts/CharSets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fonts/ByteFile.h"
#include "fonts/GlyphDecode.h"
#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/SharedVectorBuffer.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/Raster.h"

namespace quor {

TCharSetBuffer CharSetBuffer;
i32 CharSetAreaBytes = 0;

namespace {

constexpr double kZeiDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kZeiMinStepsPerRad = 3.8197186;  // 12 / pi
constexpr double kZeiMaxStepsPerRad = 80.0;
constexpr i32 kZeiPendingMax = 4899;
// The two limits work together. Past 39999 bytes the next move changes files, where a break costs
// nothing; a path that goes on without a move is cut at a line once 45001 is reached and needs an
// extra move in the new file.
constexpr i32 kZeiLineLimit = 45001;   // a line at or past this fill starts a new file
constexpr i32 kZeiMoveLimit = 39999;   // a move past this fill starts a new file
constexpr int kZeiReadBlock = 300;
constexpr f32 kZeiFullTurn = 6.2831855f;

u16 ZeiU16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
void ZeiPutU16(u8* p, u16 v) {
    p[0] = u8(v & 0xFF);
    p[1] = u8(v >> 8);
}

// The signed number of a record at its uint16 position and hundredths byte.
f64 ZeiNumber(const u8* rec, int at, int hundredthsAt) { return CharSetSigned(ZeiU16(rec + at), rec[hundredthsAt]); }
f64 ZeiUnsigned(const u8* rec, int at, int hundredthsAt) { return ZeiU16(rec + at) + rec[hundredthsAt] / 100.0; }

void ZeiPutNumber(u8* rec, int at, int hundredthsAt, f64 v, bool unsignedForm = false) {
    u16 i = 0;
    u8 h = 0;
    CharSetFixed(v, unsignedForm, i, h);
    ZeiPutU16(rec + at, i);
    rec[hundredthsAt] = h;
}

// An entry has 6 bytes: byte 1 holds the hundredths of the width, 2 and 3 its integer part, 4 and
// 5 the start. The range is not checked here, so callers must do it.
u8* SlotEntry(int s) { return CharSetBuffer.data() + kCharSetSlotTable + 6 * s; }

bool ZeiFinite(double v) { return std::isfinite(v); }

// ---- the encoder's state ----

struct TZeiExport {
    std::string baseName;
    int fileNumber = 1;
    i32 fill = 0;
    double x = 0, y = 0, z = 0;
    double zOffset = 0, zBase = 0;
    bool curve = false;
    bool error = false;
};

void ZeiAppend(TZeiExport& e, const u8* rec, int length) {
    if (kCharSetOpArea + e.fill + length > kCharSetBufferSize - 1) {
        // Never happens below the file limits; a full buffer is an error, not an overrun.
        e.error = true;
        return;
    }
    std::memcpy(CharSetBuffer.data() + kCharSetOpArea + e.fill, rec, std::size_t(length));
    e.fill += length;
    CharSetAreaBytes = e.fill;
}

// Ten bytes with the length at both ends, operation 2, and E for a line or A for a move in byte 5.
// An x of 12.34 puts 12 into bytes 2 and 3 and 34 into byte 4; for -12.34 byte 4 is 134.
void ZeiOpPoint(TZeiExport& e, bool line, double x, double y) {
    u8 r[10] = {};
    r[0] = 10;
    r[1] = 2;
    ZeiPutNumber(r, 2, 4, x);
    r[5] = line ? 'E' : 'A';
    ZeiPutNumber(r, 6, 8, y);
    r[9] = 10;
    ZeiAppend(e, r, 10);
}

// Rounded to hundredths, as the fixed-point number holds it.
double ZeiRounded(double v) {
    // Running the number through its stored form gives what a decoder will add, which lets
    // ZeiEncodeRecord carry the leftover into the next step.
    u16 i = 0;
    u8 h = 0;
    CharSetFixed(v, false, i, h);
    return CharSetSigned(i, h);
}

void ZeiOp3D(TZeiExport& e, double dx, double dy, double dz) {
    u8 r[12] = {};
    r[0] = 12;
    r[1] = 101;
    ZeiPutNumber(r, 2, 4, dx);
    ZeiPutNumber(r, 6, 5, dy);
    ZeiPutNumber(r, 8, 10, dz);
    r[11] = 12;
    ZeiAppend(e, r, 12);
}

void ZeiOpArc(TZeiExport& e, double radius, double start, double sweep) {
    u8 r[13] = {};
    r[0] = 13;
    r[1] = 3;
    ZeiPutNumber(r, 2, 4, radius, true);
    ZeiPutNumber(r, 6, 5, start / kZeiDegToRad);
    ZeiPutNumber(r, 8, 10, sweep / kZeiDegToRad);
    r[11] = 101;
    r[12] = 13;
    ZeiAppend(e, r, 13);
}

void ZeiOpCurveStart(TZeiExport& e) {
    const u8 r[6] = {6, 26, 10, 0, 2, 6};
    ZeiAppend(e, r, 6);
}

void ZeiOpCurveEnd(TZeiExport& e) {
    const u8 r[3] = {3, 27, 3};
    ZeiAppend(e, r, 3);
}

void ZeiOpAttribute(TZeiExport& e, double v) {
    // The value has to fit one byte: 300 becomes 255, negative and non-finite numbers become 0.
    long b = std::lround(std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0);
    const u8 r[4] = {4, 24, u8(b), 4};
    ZeiAppend(e, r, 4);
}

// Writes the current file and starts the next one.
void ZeiNextFile(TZeiExport& e) {
    // The save must come before ResetCharSet wipes the area. Names have two digits, so reaching
    // number 100 sets error, and callers have to look at it before they add more.
    SaveCharSetFile(e.baseName, e.fileNumber, e.fill, e.error);
    ResetCharSet();
    e.fill = CharSetSlotStart(kCharSetEncodeSlot);
    CharSetAreaBytes = e.fill;
    ++e.fileNumber;
    if (e.fileNumber > 99) e.error = true;
}

void ZeiViewMove(double x, double y) { GlyphViewServices.moveTo(f32(x), f32(y)); }
void ZeiViewLine(double x, double y) { GlyphViewServices.lineTo(f32(x), f32(y)); }

void ZeiEncodeRecord(TZeiExport& e, const TVectorRecord& r) {
    const double x = r.x, y = r.y, v = r.value;
    switch (r.kind) {
    case 10:
        if (!ZeiFinite(x) || !ZeiFinite(y)) return;
        ZeiOpPoint(e, true, x, y);
        e.x = x;
        e.y = y;
        e.z = e.zBase;
        ZeiViewLine(x, y);
        // The end point is repeated as a move in the new file, so the next line starts where this
        // one ended.
        if (e.fill >= kZeiLineLimit) {
            ZeiNextFile(e);
            if (!e.error) ZeiOpPoint(e, false, x, y);
        }
        break;
    case 11:
        if (!ZeiFinite(x) || !ZeiFinite(y)) return;
        if (e.fill > kZeiMoveLimit) ZeiNextFile(e);
        if (e.error) return;
        ZeiOpPoint(e, false, x, y);
        e.x = x;
        e.y = y;
        // DecodeCharSetSlot also returns z to 0 at an absolute move, so the next kind 12 step has
        // to count from there.
        e.z = 0;
        ZeiViewMove(x, y);
        break;
    case 12: {
        if (!ZeiFinite(x) || !ZeiFinite(y) || !ZeiFinite(v)) return;
        const double z = v + e.zOffset;
        // Differences are taken from the sum of the rounded steps, so rounding does not pile up:
        // from 0, targets 0.004, 0.008 and 0.012 give steps 0, 0.01 and 0, ending at 0.01.
        const double dx = ZeiRounded(x - e.x), dy = ZeiRounded(y - e.y), dz = ZeiRounded(z - e.z);
        ZeiOp3D(e, dx, dy, dz);
        e.x += dx;
        e.y += dy;
        e.z += dz;
        ZeiViewLine(x, y);
        if (e.fill >= kZeiLineLimit) {
            ZeiNextFile(e);
            if (e.error) return;
            // The move puts z back to 0, so a second step with dz alone must restore the height
            // before the path goes on.
            ZeiOpPoint(e, false, x, y);
            e.x = x;
            e.y = y;
            e.z = 0;
            const double dz2 = ZeiRounded(z);
            ZeiOp3D(e, 0, 0, dz2);
            e.z = dz2;
        }
        break;
    }
    case 13: {
        if (!ZeiFinite(x) || !ZeiFinite(y) || !ZeiFinite(v)) return;
        ZeiOpArc(e, x, y, v);
        // The arc starts at the pen, so the centre lies one radius back along the start angle.
        // From (10, 0) with radius 5, start 0 and a quarter turn the centre is (5, 0) and the end
        // (5, 5).
        const double cx = e.x - x * std::cos(y), cy = e.y - x * std::sin(y);
        e.x = cx + x * std::cos(y + v);
        e.y = cy + x * std::sin(y + v);
        ZeiViewLine(e.x, e.y);
        break;
    }
    case 17:
        if (!ZeiFinite(x) || !ZeiFinite(y)) return;
        // Kind 17 marks both ends of a curve: the first opens it before its point, the second
        // closes it after its point. Points of kind 18 lie between.
        if (!e.curve) {
            ZeiOpCurveStart(e);
            ZeiOpPoint(e, true, x, y);
            e.curve = true;
        } else {
            ZeiOpPoint(e, true, x, y);
            ZeiOpCurveEnd(e);
            e.curve = false;
        }
        break;
    case 18:
        if (!ZeiFinite(x) || !ZeiFinite(y)) return;
        ZeiOpPoint(e, true, x, y);
        break;
    case 156:
        // Kept for later records: the value shifts the z of kind 12 steps, and y plus that shift
        // is the z assumed after a line.
        e.zOffset = ZeiFinite(v) ? v : 0;
        e.zBase = ZeiFinite(y) ? y + e.zOffset : e.zOffset;
        ZeiOpAttribute(e, x);
        break;
    case 129:
        ZeiOpAttribute(e, x);
        break;
    default:
        break;
    }
}

// ---- decoding ----

struct TZeiPoint {
    double x = 0, y = 0;
};

TZeiPoint ZeiUnit(const TZeiPoint& a, const TZeiPoint& b, double& length) {
    TZeiPoint d{b.x - a.x, b.y - a.y};
    length = std::hypot(d.x, d.y);
    // Two equal points give a zero direction and length 0 instead of a division by zero.
    if (length > 0) {
        d.x /= length;
        d.y /= length;
    }
    return d;
}

double ZeiAkima(double m1, double m2, double m3, double m4) {
    // The slope on the side that bends less weighs more. Slopes 0, 0, 1, 3 give w1 = 2 and w2 = 0,
    // hence 0: the straight run before the node stays straight. With both weights near 0 the mean
    // avoids dividing 0 by 0.
    const double w1 = std::fabs(m4 - m3), w2 = std::fabs(m2 - m1);
    if (w1 + w2 < 0.00001) return (m2 + m3) / 2;
    return (w1 * m2 + w2 * m3) / (w1 + w2);
}

// The chord-length spline through P0, P2 .. Pm-1 with P1 and Pm as the
// handles; every span as n points (the start not included).
template <typename Emit>
void ZeiCurve(const std::vector<TZeiPoint>& p, int n, Emit emit) {
    const int m = int(p.size()) - 1;
    // Fewer than five points emit nothing; five give three nodes and two spans, the smallest case.
    if (m < 4) return;
    if (n < 1) n = 1;
    std::vector<TZeiPoint> node;
    node.push_back(p[0]);
    for (int i = 2; i <= m - 1; ++i) node.push_back(p[std::size_t(i)]);
    const int k = int(node.size()) - 1;
    // Chord directions c[-1] .. c[k], stored from index 0.
    std::vector<TZeiPoint> c(std::size_t(k + 2));
    std::vector<double> len(static_cast<std::size_t>(k));
    double unused = 0;
    // The handles stand in for the chords missing beyond both ends, so that each inner node has
    // two chords on either side. The index is shifted by one to make chord -1 usable.
    c[0] = ZeiUnit(p[0], p[1], unused);
    for (int j = 0; j < k; ++j) c[std::size_t(j + 1)] = ZeiUnit(node[std::size_t(j)], node[std::size_t(j + 1)], len[std::size_t(j)]);
    c[std::size_t(k + 1)] = ZeiUnit(p[std::size_t(m - 1)], p[std::size_t(m)], unused);
    auto chord = [&](int j) { return c[std::size_t(j + 1)]; };
    std::vector<TZeiPoint> t(std::size_t(k + 1));
    t[0] = chord(-1);
    t[std::size_t(k)] = chord(k);
    for (int j = 1; j < k; ++j) {
        const TZeiPoint m1 = chord(j - 2), m2 = chord(j - 1), m3 = chord(j), m4 = chord(j + 1);
        t[std::size_t(j)] = {ZeiAkima(m1.x, m2.x, m3.x, m4.x), ZeiAkima(m1.y, m2.y, m3.y, m4.y)};
    }
    for (int j = 0; j < k; ++j) {
        const TZeiPoint a = node[std::size_t(j)], b = node[std::size_t(j + 1)];
        const TZeiPoint t0 = t[std::size_t(j)], t1 = t[std::size_t(j + 1)];
        const double l = len[std::size_t(j)];
        // Nodes on the same spot leave no chord length to divide by; the point is passed on once.
        if (l <= 0) {
            emit(b.x, b.y);
            continue;
        }
        const double dx = b.x - a.x, dy = b.y - a.y;
        // Coefficients of a cubic in the distance s along the chord that passes through a and b
        // with the slopes t0 and t1. On a straight span with dx = l = 2 and both slopes 1 they
        // come out as 0.
        const double c2x = (3 * dx / l - 2 * t0.x - t1.x) / l, c2y = (3 * dy / l - 2 * t0.y - t1.y) / l;
        const double c3x = (t0.x + t1.x - 2 * dx / l) / (l * l), c3y = (t0.y + t1.y - 2 * dy / l) / (l * l);
        // The start is left to the span before or to the caller; i = n lands on b.
        for (int i = 1; i <= n; ++i) {
            const double s = i * l / n;
            emit(a.x + t0.x * s + c2x * s * s + c3x * s * s * s, a.y + t0.y * s + c2y * s * s + c3y * s * s * s);
        }
    }
}

// Walks the op records of a slot: calls op(record, length) for each one and
// stops when it returns false. False when the slot is damaged (a length
// below 2 or a record past the slot's range or the bytes loaded).
template <typename Op>
bool ZeiWalkSlot(int slot, Op op) {
    // The end comes from the next slot's entry and is checked against the loaded bytes, since the
    // table of a short file can point past them.
    const i32 begin = CharSetSlotStart(slot), end = CharSetSlotStart(slot + 1);
    if (end <= begin) return true;
    if (end > CharSetAreaBytes) return false;
    const u8* area = CharSetBuffer.data() + kCharSetOpArea;
    i32 pos = begin;
    while (pos < end) {
        const int length = area[pos];
        // Two bytes at least let op read the operation code; whether the length suits the
        // operation is for the callback to check. A length of 0 would keep the loop on one spot.
        if (length < 2 || pos + length > end) return false;
        // A callback that stops the walk still gives true, so callers need an error flag of their
        // own.
        if (!op(area + pos, length)) return true;
        pos += length;
    }
    return true;
}

// ---- the drawing import's output ----

struct TZeiOut {
    i32 channel = 0;
    bool draw = false;
    int pending = 0;
    bool any = false;
    // The last record passed on. It outlives a flush, so repeated points are found across one.
    TVectorRecord last{};
    // Transform.
    double pivot = 0, xOff = 0, yOff = 0, scale = 1, widthFactor = 1, slant = 0, shear = 0, rotation = 0;
};

void ZeiFlush(TZeiOut& o) {
    // Without a channel nothing is written, but pending goes back to 0 all the same to keep the
    // buffer index in range.
    if (o.pending > 0 && o.channel != 0) {
        i32 written = 0;
        WriteChannel(o.channel, o.pending, written);
    }
    o.pending = 0;
}

void ZeiPutRecord(TZeiOut& o, const TVectorRecord& r) {
    // A repeated point is dropped. Kind 12 is exempt because a step straight up or down keeps x
    // and y and changes z.
    if (o.any && r.kind != 12 && r.kind == o.last.kind && r.x == o.last.x && r.y == o.last.y) return;
    if (o.any && r.kind == 11 && o.last.kind == 11 && o.pending > 0) {
        // A move after a move replaces it.
        VectorBuf13[o.pending - 1] = r;
        o.last = r;
        if (o.draw) GlyphViewServices.moveTo(r.x, r.y);
        return;
    }
    if (o.pending >= kZeiPendingMax + 1) ZeiFlush(o);
    VectorBuf13[o.pending++] = r;
    o.last = r;
    o.any = true;
    if (o.draw) {
        if (r.kind == 11) GlyphViewServices.moveTo(r.x, r.y);
        else GlyphViewServices.lineTo(r.x, r.y);
    }
    if (o.pending > kZeiPendingMax) ZeiFlush(o);
}

void ZeiPutPoint(TZeiOut& o, u8 kind, double x, double y, double z) {
    // The order matters: slant uses the scaled height, shear the slanted x, and rotation turns the
    // sheared result about the pivot on the base line; offsets come last and unscaled. Point (10,
    // 5) with scale 2, width factor 0.5 and slant 0.1 becomes (11, 10) when pivot, shear, rotation
    // and offsets are 0. z is passed through unchanged.
    double X = x * o.scale * o.widthFactor;
    double Y = y * o.scale;
    X = X + Y * o.slant;
    Y = Y + (X - o.pivot) * o.shear;
    if (o.rotation != 0) {
        const double dx = X - o.pivot, dy = Y;
        const double c = std::cos(o.rotation), s = std::sin(o.rotation);
        X = o.pivot + dx * c - dy * s;
        Y = dx * s + dy * c;
    }
    ZeiPutRecord(o, MakeRecord(kind, f32(X + o.xOff), f32(Y + o.yOff), f32(z)));
}

}  // namespace

// ---- fixed point ----

f64 CharSetSigned(u16 integer, u8 hundredths) {
    // The sign sits in the hundredths byte, as an integer of 0 could not carry it: 0 with 150 is
    // -0.5, 12 with 134 is -12.34.
    if (hundredths < 100) return integer + hundredths / 100.0;
    return -(integer + (hundredths - 100) / 100.0);
}

void CharSetFixed(f64 value, bool unsignedForm, u16& integer, u8& hundredths) {
    if (!std::isfinite(value)) value = 0;
    const bool negative = value < 0 && !unsignedForm;
    double a = std::fabs(value);
    // Halves round away from zero, and values stop at 65535.99, the most a u16 and two digits
    // hold.
    long long cents = std::llround(a * 100.0);
    if (cents > 6553599) cents = 6553599;
    integer = u16(cents / 100);
    u8 h = u8(cents % 100);
    // -0.004 rounds to 0 cents and is stored as plain 0, without the 100 for the sign.
    if (negative && cents != 0) h = u8(h + 100);
    hundredths = h;
}

// ---- the buffer ----

void ResetCharSet() {
    // FreeCharSet leaves an empty vector, so the memory is taken again here. A zeroed table puts
    // the slot starts at 0, which makes the slots empty.
    if (CharSetBuffer.size() != std::size_t(kCharSetBufferSize)) CharSetBuffer.assign(kCharSetBufferSize, 0);
    std::fill(CharSetBuffer.begin(), CharSetBuffer.end(), u8(0));
    CharSetBuffer[0] = 20;
    std::memcpy(CharSetBuffer.data() + 1, kCharSetSignature, 20);
    CharSetAreaBytes = 0;
}

void LoadCharSetFile(std::string_view fileName) {
    // Resetting first means that a missing file leaves an empty set and a short one leaves zeros
    // behind its last byte.
    ResetCharSet();
    TFindEntry search;
    const bool found = FindFirstEntry(fileName, faArchive, search) == 0;
    FindCloseEntry(search);
    if (!found) return;
    const int got = bytefile::ReadAt(fileName, 0, CharSetBuffer.data(), kCharSetLoadLimit);
    if (got <= 0) {
        ResetCharSet();
        return;
    }
    // ZeiWalkSlot compares slot ends with this count. A file that ends before the operation area
    // gives 0, so none of its slots can be decoded.
    CharSetAreaBytes = std::max(0, got - kCharSetOpArea);
}

void FreeCharSet() {
    CharSetBuffer.clear();
    CharSetBuffer.shrink_to_fit();
    CharSetAreaBytes = 0;
}

u16 CharSetSlotStart(int slot) {
    // The index kCharSetSlots is allowed: that entry has no drawing of its own and gives the end
    // of the last slot.
    if (CharSetBuffer.empty() || slot < 0 || slot > kCharSetSlots) return 0;
    return ZeiU16(SlotEntry(slot) + 4);
}

void SetCharSetSlotStart(int slot, u16 start) {
    if (CharSetBuffer.empty() || slot < 0 || slot > kCharSetSlots) return;
    ZeiPutU16(SlotEntry(slot) + 4, start);
}

f64 CharSetSlotWidth(int slot) {
    if (CharSetBuffer.empty() || slot < 0 || slot >= kCharSetSlots) return 0;
    const u8* e = SlotEntry(slot);
    return ZeiU16(e + 2) + e[1] / 100.0;
}

void SetCharSetSlotWidth(int slot, f64 width) {
    if (CharSetBuffer.empty() || slot < 0 || slot >= kCharSetSlots) return;
    u16 i = 0;
    u8 h = 0;
    // The unsigned form keeps the hundredths below 100, as CharSetSlotWidth reads them without a
    // sign.
    CharSetFixed(width, true, i, h);
    u8* e = SlotEntry(slot);
    e[1] = h;
    ZeiPutU16(e + 2, i);
}

bool CharSetHasSlot(int slot) {
    if (CharSetBuffer.empty() || slot < 0 || slot >= kCharSetSlots) return false;
    return CharSetSlotStart(slot + 1) > CharSetSlotStart(slot);
}

// ---- the drawing import ----

bool DecodeCharSetSlot(i32 channel, int slot, bool centre, f32 xOffset, f32 yOffset, f32 scale, f32 widthFactor,
                       f32 slant, f32 shear, f32 rotation, int curvePointsPerSpan, bool draw) {
    if (!CharSetHasSlot(slot)) return true;
    const SharedVectorBufferScope vectorBuffer;
    TZeiOut o;
    o.channel = channel;
    o.draw = draw;
    o.scale = scale;
    o.widthFactor = widthFactor;
    o.slant = slant;
    o.shear = shear;
    o.rotation = rotation;
    o.pivot = centre ? CharSetSlotWidth(slot) / 2 : 0;
    o.xOff = xOffset;
    o.yOff = yOffset;
    if (centre) {
        // Turning about the pivot moves the character's origin; these terms bring it back to the
        // given offset when there is no shear. With width 10 and a quarter turn the pivot is 5,
        // the origin lands at (5, -5) and the offsets gain -5 and 5.
        o.xOff -= o.pivot * (1 - std::cos(double(rotation)));
        o.yOff += o.pivot * std::sin(double(rotation));
    }
    // This is the start for slots that begin with a line; a move as the first operation takes its
    // place in the buffer.
    ZeiPutRecord(o, MakeRecord(11, xOffset, yOffset, 0));

    // The position is kept in the character's own units. ZeiPutPoint transforms points on their
    // way out, so relative steps are not transformed twice.
    double px = 0, py = 0, pz = 0;
    bool inCurve = false;
    bool error = false;
    std::vector<TZeiPoint> curve;
    const bool whole = ZeiWalkSlot(slot, [&](const u8* r, int length) {
        const u8 op = r[1];
        switch (op) {
        case 1:
        case 2: {
            if (length < 10) {
                error = true;
                return false;
            }
            const double a = ZeiNumber(r, 2, 4), b = ZeiNumber(r, 6, 8);
            const bool line = r[5] == 'E';
            const double x = op == 1 ? px + a : a, y = op == 1 ? py + b : b;
            // Inside a curve absolute points are collected for ZeiCurve, which puts them out at
            // operation 27.
            if (op == 2 && inCurve) {
                if (curve.empty() || curve.back().x != x || curve.back().y != y) {
                    if (int(curve.size()) >= kCharSetCurveMax) {
                        error = true;  // more points than a curve holds: the rest is left out
                    } else {
                        curve.push_back({x, y});
                    }
                }
                px = x;
                py = y;
                return true;
            }
            px = x;
            py = y;
            if (!line && op == 2) pz = 0;
            ZeiPutPoint(o, line ? 10 : 11, px, py, pz);
            return true;
        }
        case 3: {
            if (length < 13) {
                error = true;
                return false;
            }
            const double radius = ZeiUnsigned(r, 2, 4);
            const double start = CharSetSigned(ZeiU16(r + 6), r[5]) * kZeiDegToRad;
            const double sweep = ZeiNumber(r, 8, 10) * kZeiDegToRad;
            const double cx = px - radius * std::cos(start), cy = py - radius * std::sin(start);
            // Larger radii get more chords: radius 50 at precision 1 gives 10 per radian, hence
            // 15.7 steps for a quarter turn and 15 points in between. The last of them stays short
            // of the end.
            double perRad = std::fabs(radius) / 5.0 * ArcPrecision;
            perRad = std::clamp(perRad, kZeiMinStepsPerRad, kZeiMaxStepsPerRad);
            const double steps = std::fabs(sweep) * perRad;
            if (steps > 2) {
                const long n = std::lround(steps);
                const double step = (sweep < 0 ? -1.0 : 1.0) / perRad;
                for (long i = 1; i < n; ++i) {
                    const double a = start + double(i) * step;
                    ZeiPutPoint(o, 10, cx + radius * std::cos(a), cy + radius * std::sin(a), pz);
                }
            }
            // The end is worked out from the sweep itself, not from the steps, so the next
            // operation starts without a step error.
            px = cx + radius * std::cos(start + sweep);
            py = cy + radius * std::sin(start + sweep);
            ZeiPutPoint(o, 10, px, py, pz);
            return true;
        }
        case 101: {
            if (length < 12) {
                error = true;
                return false;
            }
            px += ZeiNumber(r, 2, 4);
            py += CharSetSigned(ZeiU16(r + 6), r[5]);
            pz += ZeiNumber(r, 8, 10);
            ZeiPutPoint(o, 12, px, py, pz);
            return true;
        }
        case 26:
            curve.clear();
            curve.push_back({px, py});
            inCurve = true;
            return true;
        case 27:
            if (inCurve && curve.size() >= 5) {
                ZeiCurve(curve, curvePointsPerSpan, [&](double x, double y) { ZeiPutPoint(o, 10, x, y, pz); });
                // The last point is a handle that the curve does not reach, so the pen stays at
                // the one before it.
                px = curve[curve.size() - 2].x;
                py = curve[curve.size() - 2].y;
            }
            curve.clear();
            inCurve = false;
            return true;
        case 4:
        case 24:
            return true;
        default:
            error = true;
            return false;
        }
    });
    if (inCurve && error && curve.size() >= 5) {
        // A curve cut short by damage: draw what it holds.
        ZeiCurve(curve, curvePointsPerSpan, [&](double x, double y) { ZeiPutPoint(o, 10, x, y, pz); });
    }
    ZeiFlush(o);
    return whole && !error;
}

// ---- the export ----

void SaveCharSetFile(const std::string& baseName, int fileNumber, i32 fill, bool& error) {
    if (fileNumber < 1 || fileNumber > 99 || CharSetBuffer.empty()) {
        error = true;
        return;
    }
    fill = std::clamp<i32>(fill, 0, kCharSetBufferSize - kCharSetOpArea - 1);
    // Later slots start at fill, which ends the encoded slot there and leaves the rest empty: with
    // fill 1200 the encoded slot ends at 1200.
    for (int s = kCharSetEncodeSlot + 1; s <= kCharSetSlots; ++s) SetCharSetSlotStart(s, u16(fill));
    char number[8];
    std::snprintf(number, sizeof number, "%02d", fileNumber);
    const std::string name = baseName + number + ".ZEI";
    KernelInfoLine(1, name, 15, 0);
    const i64 size = kCharSetOpArea + 1 + i64(CharSetSlotStart(kCharSetSlots));
    while (DiskFreeBytesAt(name) < size) {
        bool yes = false;
        AskTwoLines(MessageText(i16(kMsgCharSetGoOn), -39), MessageText(i16(kMsgCharSetDiskFull), -39), yes);
        if (!yes) {
            error = true;
            return;
        }
    }
    // Written beside and then put in place: a failed write keeps an earlier
    // set of that name whole.
    const std::vector<u8> image(CharSetBuffer.begin(),
                                CharSetBuffer.begin() + std::ptrdiff_t(std::min<i64>(size, i64(CharSetBuffer.size()))));
    if (!WriteFontFile(name, image)) error = true;
}

void EncodeVectorFileToCharSets(const std::string& vectorFile, const std::string& baseName, int& fileNumber,
                                bool& error) {
    TZeiExport e;
    // Directory and at most six characters of the file's name.
    std::string base = baseName;
    const std::size_t slash = base.find_last_of("\\/:");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (base.size() > nameStart + 6) base.resize(nameStart + 6);
    e.baseName = base;
    e.fileNumber = fileNumber;
    error = false;
    if (fileNumber < 1 || fileNumber > 99) {
        error = true;
        return;
    }
    // The caller's loaded set is put aside and swapped back at the end, together with its byte
    // count. The return above comes before this, so it has nothing to restore.
    std::vector<u8> callerSet;
    const i32 callerArea = CharSetAreaBytes;
    callerSet.swap(CharSetBuffer);
    ResetCharSet();
    e.fill = CharSetSlotStart(kCharSetEncodeSlot);
    GlyphViewServices.setDrawMode(gfx::kRopCopyPen, 12);

    const SharedVectorBufferScope vectorBuffer;
    i32 ch = 0;
    OpenChannel(vectorFile, 1, ch, 0);
    if (ch == 0) {
        error = true;
    } else {
        for (;;) {
            i32 got = 0;
            ReadChannel(ch, kZeiReadBlock, got);
            if (got <= 0) break;
            // The block is copied: writing a file may use the shared buffer.
            std::vector<TVectorRecord> block(VectorBuf13, VectorBuf13 + got);
            for (const TVectorRecord& r : block) {
                if (e.error) break;
                ZeiEncodeRecord(e, r);
            }
            if (e.error) break;
            if (got < kZeiReadBlock) break;
        }
        CloseChannel(ch);
        // A last file without operations is not written.
        if (!e.error && CharSetSlotStart(kCharSetEncodeSlot) < e.fill) SaveCharSetFile(e.baseName, e.fileNumber, e.fill, e.error);
    }
    CharSetBuffer.swap(callerSet);
    CharSetAreaBytes = callerArea;
    fileNumber = std::min(e.fileNumber, 99);
    error = error || e.error;
}

// ---- the font conversion ----

std::vector<TVectorRecord> CharSetSlotGlyphRecords(int slot, bool normalise, bool& damaged) {
    std::vector<TVectorRecord> out;
    if (!CharSetHasSlot(slot)) return out;
    double px = 0, py = 0;
    bool inCurve = false;
    bool firstCurvePoint = false;
    // Drops a record equal to the one before and lets a move replace the move before it. At
    // kCharSetFontRecordsMax a further record is left out and the slot counts as damaged.
    auto put = [&](const TVectorRecord& r) {
        if (!out.empty()) {
            const TVectorRecord& l = out.back();
            if (std::memcmp(&l, &r, sizeof r) == 0) return;
            if (r.kind == 11 && l.kind == 11) {
                out.back() = r;
                return;
            }
        }
        if (int(out.size()) >= kCharSetFontRecordsMax) {
            damaged = true;
            return;
        }
        out.push_back(r);
    };
    auto lastPoint = [&](double& x, double& y) {
        x = px;
        y = py;
        // In an arc record x and y are radius and start angle, so after an arc the position comes
        // from px and py.
        if (!out.empty() && out.back().kind != 13) {
            x = out.back().x;
            y = out.back().y;
        }
    };
    const bool whole = ZeiWalkSlot(slot, [&](const u8* r, int length) {
        if (int(out.size()) >= kCharSetFontRecordsMax && damaged) return false;
        switch (r[1]) {
        case 1:
        case 2: {
            if (length < 10) {
                damaged = true;
                return false;
            }
            const double a = ZeiNumber(r, 2, 4), b = ZeiNumber(r, 6, 8);
            const bool line = r[5] == 'E';
            if (r[1] == 1) {
                px += a;
                py += b;
            } else {
                px = a;
                py = b;
            }
            u8 kind = line ? 10 : 11;
            if (r[1] == 2 && inCurve) {
                // In a curve the first point becomes kind 17 and the others 18; operation 27 turns
                // the last one into 17.
                kind = firstCurvePoint ? 17 : 18;
                firstCurvePoint = false;
            }
            put(MakeRecord(kind, f32(px), f32(py)));
            return true;
        }
        case 3: {
            if (length < 13) {
                damaged = true;
                return false;
            }
            const double radius = ZeiUnsigned(r, 2, 4);
            const double start = CharSetSigned(ZeiU16(r + 6), r[5]) * kZeiDegToRad;
            const double sweep = ZeiNumber(r, 8, 10) * kZeiDegToRad;
            put(MakeRecord(13, f32(radius), f32(start), f32(sweep)));
            const double cx = px - radius * std::cos(start), cy = py - radius * std::sin(start);
            px = cx + radius * std::cos(start + sweep);
            py = cy + radius * std::sin(start + sweep);
            return true;
        }
        case 21: {
            if (length < 5) {
                damaged = true;
                return false;
            }
            // The centre is the last point. For centre (10, 10) and radius 3 the records are a
            // move to (13, 10), a full turn from angle 0 and a move back to the centre.
            const double radius = ZeiUnsigned(r, 2, 4);
            double x = 0, y = 0;
            lastPoint(x, y);
            // The circle always starts with a move to its rightmost point.
            const TVectorRecord start = MakeRecord(11, f32(x + radius), f32(y));
            if (!out.empty() && out.back().kind == 11) out.back() = start;
            else put(start);
            put(MakeRecord(13, f32(radius), 0.0f, kZeiFullTurn));
            put(MakeRecord(11, f32(x), f32(y)));
            px = x;
            py = y;
            return true;
        }
        case 22: {
            if (length < 10) {
                damaged = true;
                return false;
            }
            const double w = ZeiUnsigned(r, 2, 4), h = ZeiUnsigned(r, 6, 8);
            double x = 0, y = 0;
            lastPoint(x, y);
            // The rectangle is centred on the last point: w 4 and h 2 about (10, 10) reach from
            // (8, 9) to (12, 11).
            const double l = x - w / 2, rr = x + w / 2, b = y - h / 2, t = y + h / 2;
            put(MakeRecord(11, f32(l), f32(b)));
            // The letter i goes round clockwise, any other byte counter-clockwise, with y upwards.
            if (r[9] == 'i') {
                put(MakeRecord(10, f32(l), f32(t)));
                put(MakeRecord(10, f32(rr), f32(t)));
                put(MakeRecord(10, f32(rr), f32(b)));
            } else {
                put(MakeRecord(10, f32(rr), f32(b)));
                put(MakeRecord(10, f32(rr), f32(t)));
                put(MakeRecord(10, f32(l), f32(t)));
            }
            put(MakeRecord(10, f32(l), f32(b)));
            put(MakeRecord(11, f32(x), f32(y)));
            px = x;
            py = y;
            return true;
        }
        case 26:
            inCurve = true;
            firstCurvePoint = true;
            return true;
        case 27:
            if (!out.empty() && (out.back().kind == 18 || out.back().kind == 17 || out.back().kind == 10)) out.back().kind = 17;
            inCurve = false;
            return true;
        case 4:
            return true;
        default:
            damaged = true;
            return false;
        }
    });
    if (!whole) damaged = true;
    if (!out.empty() && out.back().kind == 11) out.pop_back();

    if (normalise) {
        // 100 is both the start value and the sign that nothing further left was found; the glyph
        // then stays where it is.
        double minX = 100;
        double cx = 0, cy = 0;  // the position before each record
        for (std::size_t i = 0; i < out.size(); ++i) {
            const TVectorRecord& r = out[i];
            if (r.kind == 10 || r.kind == 18) {
                minX = std::min(minX, double(r.x));
                if (i > 0 && out[i - 1].kind == 11) minX = std::min(minX, double(out[i - 1].x));
            } else if (r.kind == 13) {
                const double radius = r.x, start = r.y, sweep = r.value;
                const double ox = cx - radius * std::cos(start), oy = cy - radius * std::sin(start);
                // The arc is sampled five times per radian, so its leftmost point is met
                // approximately; a sweep of 0.4 or less is sampled at its middle and its end.
                const double n5 = std::fabs(sweep) * 5;
                if (n5 > 2) {
                    const long n = std::lround(n5);
                    const double step = sweep < 0 ? -0.2 : 0.2;
                    for (long k = 1; k < n; ++k) minX = std::min(minX, ox + radius * std::cos(start + double(k) * step));
                } else {
                    minX = std::min(minX, ox + radius * std::cos(start + sweep / 2));
                }
                minX = std::min(minX, ox + radius * std::cos(start + sweep));
                cx = ox + radius * std::cos(start + sweep);
                cy = oy + radius * std::sin(start + sweep);
                continue;
            }
            cx = r.x;
            cy = r.y;
        }
        if (minX != 100) {
            // Arcs hold a radius and angles, which a shift does not change.
            for (TVectorRecord& r : out)
                if (r.kind == 10 || r.kind == 11 || r.kind == 17 || r.kind == 18) r.x = f32(r.x - minX);
        }
    }
    return out;
}

TCharSetFontResult ConvertCharSetToFont(const std::string& charSetName, const std::string& fontFile, bool normalise) {
    TCharSetFontResult result;
    EraseIfExists(fontFile);
    NewFont();
    if (CharSetBuffer.empty()) ResetCharSet();
    std::vector<u8> data;
    KernelProgressBeginPart(95);
    for (int s = 0; s <= 95; ++s) {
        KernelProgressShow(s);
        const int code = kFirstGlyphCode + s;
        // The offset is taken before the glyph's records are added; a slot without records gets
        // the same offset as the next one.
        i32 offset = i32(data.size());
        std::memcpy(&GlyphEntry(FontHeader, code)->offset, &offset, 4);
        const long adv = std::lround(CharSetSlotWidth(s) * 100.0);
        const u16 advance = u16(std::clamp<long>(adv, 0, 65535));
        std::memcpy(&GlyphEntry(FontHeader, code)->advance, &advance, 2);
        bool damaged = false;
        const std::vector<TVectorRecord> records = CharSetSlotGlyphRecords(s, normalise, damaged);
        if (damaged) result.damaged = true;
        for (const TVectorRecord& r : records) {
            if (r.kind == 13) {
                // Arcs go in as the first 13 raw bytes of the record, with unscaled floats; the
                // other kinds take 5 bytes, with x and y in hundredths.
                const u8* b = reinterpret_cast<const u8*>(&r);
                data.insert(data.end(), b, b + 13);
                continue;
            }
            if (r.kind != 10 && r.kind != 11 && r.kind != 17 && r.kind != 18) continue;
            auto scaled = [&](f32 v) {
                double d = std::isfinite(v) ? std::round(double(v) * 100.0) : 0.0;
                // An i16 in hundredths reaches from -327.68 to 327.67: a coordinate of 400 becomes
                // 40000, is held at 32767 and sets outOfRange.
                if (!std::isfinite(v) || d < -32768 || d > 32767) {
                    result.outOfRange = true;
                    d = std::isfinite(v) ? std::clamp(d, -32768.0, 32767.0) : 0.0;
                }
                return i16(d);
            };
            const i16 x = scaled(r.x), y = scaled(r.y);
            const u8 op[5] = {r.kind, u8(u16(x) & 0xFF), u8(u16(x) >> 8), u8(u16(y) & 0xFF), u8(u16(y) >> 8)};
            data.insert(data.end(), op, op + 5);
        }
    }
    const i32 total = i32(data.size());
    for (int code = 128; code <= 256; ++code) std::memcpy(&GlyphEntry(FontHeader, code)->offset, &total, 4);
    std::vector<u8> file(std::size_t(kQzeHeaderSize) + data.size());
    std::memcpy(file.data(), &FontHeader, kQzeHeaderSize);
    if (!data.empty()) std::memcpy(file.data() + kQzeHeaderSize, data.data(), data.size());
    // Beside the font and then in its place: a failed write keeps a font of
    // that name whole.
    const bool written = WriteFontFile(fontFile, file);
    FreeCharSet();
    const std::string box = MessageText(i16(kMsgCharSetCaption), -39) + "\r\n" + charSetName + "\r\n";
    // After damage or a failed write the new file is not made the current font; values out of
    // range just bring a message once it has been taken over.
    if (result.damaged || !written) {
        if (!written) result.damaged = true;
        ShowInfo(box + MessageText(i16(kMsgCharSetDamaged), -39));
    } else {
        SetCurrentFontFile(fontFile);
        ReloadFont();
        if (result.outOfRange) ShowInfo(box + MessageText(i16(kMsgCharSetRange), -39));
    }
    return result;
}

std::vector<TVectorRecord> SmoothCurveRecords(const std::vector<TVectorRecord>& points, int perSpan) {
    // The kinds of the points are ignored. The start point is not among the results, and fewer
    // than five points give an empty list.
    std::vector<TZeiPoint> p;
    p.reserve(points.size());
    for (const TVectorRecord& r : points) p.push_back({r.x, r.y});
    std::vector<TVectorRecord> out;
    ZeiCurve(p, perSpan, [&](double x, double y) { out.push_back(MakeRecord(10, f32(x), f32(y))); });
    return out;
}

void InitCharSets() { FreeCharSet(); }

}  // namespace quor
