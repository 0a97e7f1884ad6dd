/*
 * Turns text lines into vector strokes, drawn on the view or appended to layer files.
 * MeasureTextLine walks the characters for the width, Outline makes a frame of four corners or two
 * arcs from it, and PlaceGlyphs walks the characters again from the frame's first corner, calling
 * DecodeGlyph for each. Both walks must treat switches, kerning and spacing alike, or the strokes
 * no longer fit the frame. They share the one loaded font, and channel traffic goes through the
 * global VectorBuf13, which the outer calls replace with a buffer of their own.
 */
#include "fonts/TextLineLayout.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/Raster.h"

namespace quor {

namespace {

constexpr i16 kFrameColour = 3;
constexpr f32 kMinGlyphPixels = 6.0f;
constexpr int kTextLineLayoutEscEvery = 7;

// Horizontal and vertical parts of the alignment byte.
enum : int { kTextLineLayoutLeft = 12, kTextLineLayoutRight = 18, kCentre = 26 };
enum : int { kTextLineLayoutBaseline = 1, kMiddle = 2, kTextLineLayoutTop = 3 };

// The low six bits hold the horizontal part, the top two the vertical: 140 is 12 + 2 * 64, so left
// and middle.
int Horizontal(u8 alignment) { return alignment & 0x3F; }
int Vertical(u8 alignment) { return alignment >> 6; }

// The text with its length cut to the field.
int TextLength(const TTextLine& line) { return line.text.len > 100 ? 101 : line.text.len; }
u8 TextAt(const TTextLine& line, int i) { return u8(line.text.chars[i - 1]); }

bool TakesNoRoom(u8 c) {
    switch (c) {
    case kSwitchShear: case kSwitchItalic: case kSwitchSpacing: case kSwitchLarge: case kSwitchSmall:
    case kPenForward: case kPenBack: case kSwitchWide: case kSwitchRaise: case kSwitchLower:
        return true;
    default:
        return false;
    }
}

// The character that follows position i for spacing and kerning: the first
// one that is no switch or pen step (any other control code counts); -1
// when none follows.
int NextCode(const TTextLine& line, int i, int length) {
    for (int j = i + 1; j <= length; ++j)
        if (!TakesNoRoom(TextAt(line, j))) return TextAt(line, j);
    return -1;
}

// The test comes before the cast, so -1 for no follower is not taken for code 255; control codes
// give no kerning either.
i16 Kerning(u8 code, int next) { return next < 32 ? i16(0) : KerningValue(code, u8(next)); }

// The text-block values the layout uses, kept in the ranges the start-up
// repair gives them.
TTextBlockHeader LayoutValues(const TTextBlockHeader& header) {
    TTextBlockHeader v = header;
    RepairTextBlockHeader(v);
    return v;
}

// Radius left for the line's baseline arc when it is centred on its
// position; the line's |radius| otherwise.
double ArcRadius(const TTextLine& line) {
    // Radius -20 and height 10 leave 10 for top, 15 for middle and 20 for baseline. The result can
    // be zero or negative, which TextLineArcDegenerate tests for.
    double r = std::fabs(double(line.radius));
    if (line.radius < 0) {
        if (Vertical(line.alignment) == kMiddle) r -= line.height / 2.0;
        else if (Vertical(line.alignment) == kTextLineLayoutTop) r -= line.height;
    }
    return r;
}

struct TTextLineLayoutVec {
    double x, y;
};

TTextLineLayoutVec Turned(TTextLineLayoutVec p, TTextLineLayoutVec about, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = p.x - about.x, dy = p.y - about.y;
    return {about.x + dx * c - dy * s, about.y + dx * s + dy * c};
}

TFramePoint TextLineLayoutPoint(TTextLineLayoutVec v) { return {f32(v.x), f32(v.y)}; }

TTextFrame Outline(const TTextLine& line, double ht, double W) {
    TTextFrame f{};
    const double theta = double(line.angle) * kDegToRad;
    const double st = std::sin(theta), ct = std::cos(theta);
    const bool reversed = line.direction == 'N';
    const int horizontal = Horizontal(line.alignment);
    const int vertical = Vertical(line.alignment);
    double R = std::fabs(double(line.radius));
    TTextLineLayoutVec p0{line.x, line.y};
    // A negative radius makes the line's position the centre of the circle. p0 moves out to the
    // circle, and v below brings it back by what ArcRadius took off, so C lands on the position:
    // radius -20, height 10, top, angle 0 puts p0 20 below, then 10 below, with R = 10.
    if (line.radius < 0) {
        const double d = reversed ? R : double(line.radius);
        R = ArcRadius(line);
        p0 = {line.x - st * d, line.y + ct * d};
    }
    double v = vertical == kMiddle ? ht / 2 : (vertical == kTextLineLayoutTop ? ht : 0.0);
    // A reversed straight line is turned by 180 degrees about p0 below, so its vertical shift has
    // to change sign for the same edge to meet the position.
    if ((R != 0 && !reversed) || (R == 0 && reversed)) v = -v;
    p0 = {p0.x + st * v, p0.y - ct * v};

    if (R == 0) {
        double shift = horizontal == kTextLineLayoutRight ? -W : (horizontal == kCentre ? -W / 2 : 0.0);
        const double lean = std::tan(double(line.slant) * kDegToRad) * ht;
        TTextLineLayoutVec c[4] = {{p0.x + shift, p0.y},
                    {p0.x + shift + W, p0.y},
                    {p0.x + shift + W + lean, p0.y + ht},
                    {p0.x + shift + lean, p0.y + ht}};
        if (theta != 0 || reversed)
            for (TTextLineLayoutVec& p : c) p = Turned(p, p0, theta + (reversed ? kPi : 0.0));
        f.c0 = TextLineLayoutPoint(c[0]);
        f.c1 = TextLineLayoutPoint(c[1]);
        f.c2 = TextLineLayoutPoint(c[2]);
        f.c3 = TextLineLayoutPoint(c[3]);
        return f;
    }
    // The width is laid off as an angle at radius R: 30 at R = 60 sweeps 0.5 rad. Right alignment
    // sets the start back by the whole sweep, centring by half.
    const double D = W / R;
    double K, r1, r2, s1, s2, a1;
    // Reversed text runs clockwise with its baseline on the inner circle; otherwise it runs
    // counter-clockwise with the baseline on the outer one. r1 is the baseline side in both cases,
    // and PlaceGlyphs relies on that.
    if (reversed) {
        K = theta + kPi / 2;
        r1 = R;
        r2 = R + ht;
        s1 = -D;
        s2 = D;
        a1 = horizontal == kTextLineLayoutRight ? K + D : (horizontal == kCentre ? K + D / 2 : K);
    } else {
        K = theta - kPi / 2;
        r1 = R + ht;
        r2 = R;
        s1 = D;
        s2 = -D;
        a1 = horizontal == kTextLineLayoutRight ? K - D : (horizontal == kCentre ? K - D / 2 : K);
    }
    const TTextLineLayoutVec C{p0.x - R * std::cos(K), p0.y - R * std::sin(K)};
    const double a2 = a1 + s1;
    f.r1 = f32(r1);
    f.a1 = f32(a1);
    f.s1 = f32(s1);
    f.r2 = f32(r2);
    f.a2 = f32(a2);
    f.s2 = f32(s2);
    f.c0 = TextLineLayoutPoint({C.x + r1 * std::cos(a1), C.y + r1 * std::sin(a1)});
    f.c1 = TextLineLayoutPoint({C.x + r1 * std::cos(a2), C.y + r1 * std::sin(a2)});
    f.c2 = TextLineLayoutPoint({C.x + r2 * std::cos(a2), C.y + r2 * std::sin(a2)});
    f.c3 = TextLineLayoutPoint({C.x + r2 * std::cos(a1), C.y + r2 * std::sin(a1)});
    f.arcFlag = 1;
    return f;
}

// The shared vector buffer of a run of our own: the caller's is set aside
// and put back.
class OwnVectorBuffer {
public:
    OwnVectorBuffer() : saved_(VectorBuf13), own_(new TVectorRecord[kSharedBufferRecords]()) { VectorBuf13 = own_; }
    ~OwnVectorBuffer() {
        VectorBuf13 = saved_;
        delete[] own_;
    }
    OwnVectorBuffer(const OwnVectorBuffer&) = delete;
    OwnVectorBuffer& operator=(const OwnVectorBuffer&) = delete;

private:
    TVectorRecord* saved_;
    TVectorRecord* own_;
};

// WriteChannel takes no buffer argument, so the records have to be in VectorBuf13 first. This
// overwrites what was there; callers keep data they still need elsewhere.
void TextLineLayoutWriteRecords(i32 channel, const TVectorRecord* records, int n) {
    if (n <= 0) return;
    std::memcpy(static_cast<void*>(VectorBuf13), records, std::size_t(n) * sizeof(TVectorRecord));
    i32 written = 0;
    WriteChannel(channel, n, written);
}

// Reverses every stroke of the records on `from` onto `to`, with a fixed
// buffer filled from its last slot down and whole blocks spilled to
// `spill`.
class StrokeReverser {
public:
    StrokeReverser(i32 to, i32 spill) : to_(to), spill_(spill), buf_(kMirrorBlock) {}

    // The start of a stroke is stored as a plain 10, because it ends up last; Flush marks the last
    // arrival as the new start. 11 A, 10 B, 10 C leaves as 11 C, 10 B, 10 A. Other kinds are
    // dropped.
    void Take(TVectorRecord r) {
        if (r.kind == 10 || r.kind == 12) {
            r.value = 0.0f;
            Store(r);
        } else if (r.kind == 11) {
            if (seenMove_) Flush();
            seenMove_ = true;
            r.kind = 10;
            r.value = 0.0f;
            Store(r);
        }
    }

    void Flush() {
        // Blocks are spilled only when a further record comes, so a spilled
        // stroke always has its latest records in the buffer.
        if (fill_ == kMirrorBlock) return;
        buf_[std::size_t(fill_)].kind = 11;
        TextLineLayoutWriteRecords(to_, buf_.data() + fill_, kMirrorBlock - fill_);
        // The buffer holds the latest records and goes out first, then the spilled blocks from
        // newest to oldest: with two spilled, buffer, block 1, block 0.
        for (int b = spilled_ - 1; b >= 0; --b) {
            SeekChannel(spill_, b * kMirrorBlock);
            i32 got = 0;
            ReadChannel(spill_, kMirrorBlock, got);
            i32 written = 0;
            if (got > 0) WriteChannel(to_, got, written);
        }
        SeekChannel(spill_, 0);
        spilled_ = 0;
        fill_ = kMirrorBlock;
    }

private:
    void Store(const TVectorRecord& r) {
        if (fill_ == 0) {
            SeekChannel(spill_, spilled_ * kMirrorBlock);
            TextLineLayoutWriteRecords(spill_, buf_.data(), kMirrorBlock);
            ++spilled_;
            fill_ = kMirrorBlock;
        }
        // Filling downwards puts the records in reversed order, so a spilled block or the rest can
        // be written front to back.
        buf_[std::size_t(--fill_)] = r;
    }

    i32 to_, spill_;
    std::vector<TVectorRecord> buf_;
    int fill_ = kMirrorBlock;  // lowest slot in use
    int spilled_ = 0;
    bool seenMove_ = false;
};

// Opens a new work file on a channel; a failure leaves the I/O code of the
// create in CamError.
i32 NewWorkFile(const char* name) {
    i32 ch = 0;
    OpenChannel(name, 2, ch, 2);
    if (ch == 0) CamError = kErrRewrite;
    return ch;
}

// Places the glyphs on a work file first, then passes that file through StrokeReverser to the real
// channel. On false a work file could not be opened and nothing has been written to channel.
bool LayOutMirrored(const TTextBlockHeader& header, const TTextLine& line, const TTextFrame& frame, i32 channel) {
    const i32 strokes = NewWorkFile(kMirrorStrokeFile);
    if (strokes == 0) return false;
    PlaceGlyphs(header, line, frame, strokes);
    const i32 spill = NewWorkFile(kMirrorSpillFile);
    if (spill == 0) {
        CloseChannel(strokes);
        return false;
    }
    SeekChannel(strokes, 0);
    StrokeReverser reverser(channel, spill);
    std::vector<TVectorRecord> block(kMirrorBlock);
    for (;;) {
        i32 got = 0;
        ReadChannel(strokes, kMirrorBlock, got);
        if (got <= 0) break;
        // The block is copied out because Take may write, and each write overwrites VectorBuf13.
        std::memcpy(static_cast<void*>(block.data()), VectorBuf13, std::size_t(got) * sizeof(TVectorRecord));
        for (i32 i = 0; i < got; ++i) reverser.Take(block[std::size_t(i)]);
        if (got < kMirrorBlock) break;
    }
    // No further 11 follows the last stroke, so it has to be pushed out here.
    reverser.Flush();
    CloseChannel(spill);
    CloseChannel(strokes);
    return true;
}

bool LayerShown(int layer) { return GlyphViewServices.layerShown(layer); }

}  // namespace

// Uses code page 437, so 0x81 (u umlaut) becomes 0x9A. changed makes the caller set the capital at
// the small size; letters without an entry, such as sharp s, keep code and size.
u8 UpperCase437(u8 code, bool& changed) {
    changed = true;
    if (code >= 'a' && code <= 'z') return u8(code - 32);
    switch (code) {
    case 0x81: return 0x9A;
    case 0x82: return 0x90;
    case 0x84: return 0x8E;
    case 0x86: return 0x8F;
    case 0x91: return 0x92;
    case 0x94: return 0x99;
    default: changed = false; return code;
    }
}

bool TextLineArcDegenerate(const TTextLine& line) { return line.radius < 0 && !(ArcRadius(line) > 0); }

bool TextLineCannotBeLaidOut(const TTextLine& line) {
    return TextLineInvalid(line) || line.layer > 50 || TextLineArcDegenerate(line);
}

// Sums the advances, then settles width and factor by widthMode: B and T adjust line.widthFactor,
// other modes set line.lineWidth. The line is changed, so callers with a const line pass a copy.
void MeasureTextLine(const TTextBlockHeader& header, TTextLine& line, f32& heightOut, f32& widthOut) {
    const TTextBlockHeader hv = LayoutValues(header);
    // Mode B works out the factor from the natural width, so the factor of an earlier call must
    // not enter.
    const double f = line.widthMode == 'B' ? 1.0 : double(line.widthFactor);
    double W = 0;
    const int length = TextLength(line);
    if (length >= 1 && length <= 100) LoadFont(TextLineFontName(line));
    // A font that could not be loaded measures nothing.
    if (length >= 1 && length <= 100 && GlyphDataSize(FontHeader) > 0) {
        // s is the current size per font unit, g the size of the last character and t the gap
        // after it. Before the first character g is the plain line size.
        double s = line.height / 10.0, p = line.spacing, w = f, g = line.height / 10.0, t = 0;
        bool spacing = false, large = false, small = false, wide = false;
        for (int i = 1; i <= length; ++i) {
            u8 c = TextAt(line, i);
            switch (c) {
            case kSwitchShear: case kSwitchItalic: case kSwitchRaise: case kSwitchLower:
                continue;
            case kSwitchSpacing:
                spacing = !spacing;
                p = spacing ? line.spacing * hv.Ve / 100.0 : double(line.spacing);
                continue;
            case kSwitchLarge:
                large = !large;
                // Switching off divides by the same factor instead of restoring a saved size, so
                // large and small may overlap: with 150 and 50 percent, 1 goes to 1.5, 0.75 and,
                // large off, 0.5.
                s = large ? s * hv.Gr / 100.0 : s / (hv.Gr / 100.0);
                continue;
            case kSwitchSmall:
                small = !small;
                s = small ? s * hv.Kl / 100.0 : s / (hv.Kl / 100.0);
                continue;
            case kSwitchWide:
                wide = !wide;
                w = wide ? f * hv.Ve / 100.0 : f;
                continue;
            // A pen step is half a font unit at the size of the last character, not at a size
            // switched on since; PlaceGlyphs gets the same from place.scale.
            case kPenForward: W += g * 0.5 * w; continue;
            case kPenBack: W -= g * 0.5 * w; continue;
            default: break;
            }
            bool mapped = false;
            if (line.caseMode == 'G') c = UpperCase437(c, mapped);
            if (c < 32) continue;
            g = mapped ? s * hv.Kl / 100.0 : s;
            double a = GlyphAdvance(c) * g * w;
            if (c == ' ') a *= hv.Wa;
            const int next = NextCode(line, i, length);
            // Kerning is in tenths of a font unit, spacing in whole ones: kerning -5 and spacing 1
            // at height 20 and factor 1 give (-0.5 + 1) * 2 = 1.
            t = next >= 0 ? (Kerning(c, next) / 10.0 + p) * g * w : 0.0;
            W += a + t;
        }
        // NextCode also counts control codes that draw nothing, so a gap may have been added
        // behind the last drawn character; it is taken off again.
        W -= t;
    }
    heightOut = line.height;
    // Keeps the width away from zero, since PlaceGlyphs skips a line of width 0 and divides by the
    // width on arcs.
    if (std::fabs(W) < 0.01) W = 0.01;
    const f32 width = f32(W);
    switch (line.widthMode) {
    case 'B':
        // Natural width 40 in a field of 60 gives the factor 1.5. A negative sum, possible through
        // pen steps back, gives 1.
        line.widthFactor = width > 0 ? line.lineWidth / width : 1.0f;
        widthOut = line.lineWidth;
        break;
    case 'T':
        // Mode T only narrows: a text of 80 in a field of 60 at factor 1 gets 0.75, while a
        // shorter one keeps its factor.
        if (width > line.lineWidth) line.widthFactor = line.widthFactor * line.lineWidth / width;
        widthOut = line.lineWidth;
        break;
    default:
        line.lineWidth = width;
        widthOut = width;
        break;
    }
}

void ComputeTextLineFrame(const TTextBlockHeader& header, TTextLine& line, TTextFrame& frame, bool drawFlag,
                          i16 colour, i16 rop) {
    // With an inverting raster operation this removes the old frame from the view before the new
    // one is drawn below, so frame must still hold what was last drawn.
    if (drawFlag) DrawTextFrame(frame, rop, colour);
    f32 ht = 0, W = 0;
    MeasureTextLine(header, line, ht, W);
    frame = TextLineArcDegenerate(line) ? TTextFrame{} : Outline(line, ht, W);
    if (drawFlag) DrawTextFrame(frame, rop, colour);
}

// Expects the frame computed from this same line: it starts at c0 and on arcs scales by s1 and
// lineWidth, so a stale frame would shift or stretch the text.
void PlaceGlyphs(const TTextBlockHeader& header, const TTextLine& line, const TTextFrame& frame, i32 channel) {
    const int length = TextLength(line);
    if (length < 1 || length > 100 || line.lineWidth == 0 || TextLineArcDegenerate(line)) return;
    const TTextBlockHeader hv = LayoutValues(header);
    const bool reversed = line.direction == 'N';
    const bool arc = frame.arcFlag != 0;
    const double ht = line.height;
    const double lineSlant = line.slant;
    const double lineFactor = line.widthFactor;

    TGlyphPlacement place{};
    place.channel = u16(channel);
    place.x = frame.c0.x;
    place.y = frame.c0.y;
    double s = ht / 10.0;
    place.scale = f32(s);
    double w = lineFactor;
    place.widthFactor = f32(w);
    place.slant = f32(std::tan(lineSlant * kDegToRad));
    place.shear = 0;
    const double baseRotation = double(line.angle) * kDegToRad + (reversed ? kPi : 0.0);
    place.rotation = f32(baseRotation);
    place.arcFlag = frame.arcFlag;
    place.drawFlag = 1;
    double p = line.spacing;
    // Angle per unit of width, signed like the sweep: s1 = -0.5 over a width of 50 gives -0.01.
    const double k = arc ? frame.s1 / double(line.lineWidth) : 0.0;
    double L = 0, o = 0;
    TTextLineLayoutVec pen{frame.c0.x, frame.c0.y};
    const TTextLineLayoutVec along{std::cos(baseRotation), std::sin(baseRotation)};
    const TTextLineLayoutVec up{-along.y, along.x};
    // On an arc the upward direction differs from glyph to glyph, so the offset is only collected
    // here and applied at each glyph; on a straight line the pen itself moves.
    auto raise = [&](double amount) {
        if (arc) o += amount;
        else pen = {pen.x + up.x * amount, pen.y + up.y * amount};
    };
    auto advance = [&](double d) {
        if (arc) L += d;
        else pen = {pen.x + along.x * d, pen.y + along.y * d};
    };

    LoadFont(TextLineFontName(line));
    bool shear = false, italic = false, spacing = false, large = false, small = false, wide = false;
    bool raised = false, lowered = false;
    for (int i = 1; i <= length; ++i) {
        u8 c = TextAt(line, i);
        switch (c) {
        case kSwitchShear:
            shear = !shear;
            place.shear = shear ? f32(std::tan(double(hv.Sv) * kDegToRad)) : 0.0f;
            continue;
        case kSwitchItalic:
            italic = !italic;
            // The angles are added before taking the tangent: slant 10 plus 15 gives tan 25, not
            // tan 10 + tan 15.
            place.slant = f32(std::tan((lineSlant + (italic ? double(hv.Ne) : 0.0)) * kDegToRad));
            continue;
        case kSwitchSpacing:
            spacing = !spacing;
            p = spacing ? line.spacing * hv.Ve / 100.0 : double(line.spacing);
            continue;
        case kSwitchLarge:
            large = !large;
            s = large ? s * hv.Gr / 100.0 : s / (hv.Gr / 100.0);
            continue;
        case kSwitchSmall:
            small = !small;
            s = small ? s * hv.Kl / 100.0 : s / (hv.Kl / 100.0);
            continue;
        case kSwitchWide:
            wide = !wide;
            w = wide ? lineFactor * hv.Ve / 100.0 : lineFactor;
            place.widthFactor = f32(w);
            continue;
        case kSwitchRaise:
            raised = !raised;
            // The step is a percentage of the line height, whatever size is switched on, so the
            // second switch returns to the same level.
            raise((raised ? 1 : -1) * ht * hv.Ho / 100.0);
            continue;
        case kSwitchLower:
            lowered = !lowered;
            raise((lowered ? -1 : 1) * ht * hv.Ti / 100.0);
            continue;
        case kPenForward: advance(place.scale * 0.5 * w); continue;
        case kPenBack: advance(-place.scale * 0.5 * w); continue;
        default: break;
        }
        bool mapped = false;
        if (line.caseMode == 'G') c = UpperCase437(c, mapped);
        if (c < 32) continue;
        const double scale = mapped ? s * hv.Kl / 100.0 : s;
        place.code = c;
        place.scale = f32(scale);
        double a = GlyphAdvance(c) * scale * w;
        if (c == ' ') a *= hv.Wa;
        if (arc) {
            // E is the angle at the middle of the glyph, so the glyph touches the arc at half its
            // advance and leans equally to both sides.
            const double E = (a / 2 + L) * k + frame.a1;
            const double rotation = reversed ? E - kPi / 2 : E + kPi / 2;
            const TTextLineLayoutVec M{frame.c0.x + frame.r1 * (std::cos(E) - std::cos(double(frame.a1))),
                        frame.c0.y + frame.r1 * (std::sin(E) - std::sin(double(frame.a1)))};
            // The origin starts half an advance left of M, is turned about M into the tangent, and
            // is then lifted by the collected offset at right angles to it.
            TTextLineLayoutVec origin = Turned({M.x - a / 2, M.y}, M, rotation);
            origin = {origin.x - std::sin(rotation) * o, origin.y + std::cos(rotation) * o};
            place.rotation = f32(rotation);
            place.x = f32(origin.x);
            place.y = f32(origin.y);
        } else {
            place.x = f32(pen.x);
            place.y = f32(pen.y);
        }
        DecodeGlyph(place);
        const int next = NextCode(line, i, length);
        const double gap = next >= 0 ? (Kerning(c, next) / 10.0 + p) * scale * w : 0.0;
        advance(a + gap);
    }
}

// True also covers a line that is skipped as unusable; false comes only from LayOutMirrored
// failing to open its work files.
bool TextLineToVectors(const TTextBlockHeader& header, const TTextLine& line, TTextFrame& frame, i32 channel) {
    if (TextLineCannotBeLaidOut(line)) return true;
    std::optional<OwnVectorBuffer> own;
    if (VectorBuf13 == nullptr) own.emplace();
    TTextLine work = line;
    // Mode T keeps the field width in lineWidth, but placing needs the real one. Mode V sets
    // lineWidth to the measured width, and the caller's frame is replaced to match.
    if (work.widthMode == 'T') {
        work.widthMode = 'V';
        ComputeTextLineFrame(header, work, frame, false, 0, gfx::kRopCopyPen);
    }
    // Only a mirrored text that goes to a channel has its strokes reversed; with channel 0 a
    // negative factor is placed directly.
    if (work.widthFactor >= 0 || channel == 0) {
        PlaceGlyphs(header, work, frame, channel);
        return true;
    }
    return LayOutMirrored(header, work, frame, channel);
}

bool TextLineToChannel(const TTextBlockHeader& header, const TTextLine& line, i32 channel, i16 colour) {
    if (TextLineCannotBeLaidOut(line)) return true;
    TTextLine work = line;
    TTextFrame frame{};
    ComputeTextLineFrame(header, work, frame, false, 0, gfx::kRopCopyPen);
    GlyphViewServices.setDrawMode(gfx::kRopCopyPen, colour);
    return TextLineToVectors(header, work, frame, channel);
}

void DrawArcInView(f32 sweep, f32 startAngle, f32 radius, TFramePoint start) {
    const double r = radius, a = startAngle, sw = sweep;
    const TTextLineLayoutVec centre{start.x - r * std::cos(a), start.y - r * std::sin(a)};
    // Steps per radian grow with the radius in pixels: radius 30 at 10 pixels per mm gives 10
    // before the limits apply. The negated test also turns a NaN into the minimum.
    double n = r * double(GlyphViewServices.pixelsPerMm()) / 30.0;
    if (!(n >= ArcMinStepsPerRad)) n = ArcMinStepsPerRad;
    if (n > ArcMaxStepsPerRad) n = ArcMaxStepsPerRad;
    auto at = [&](double angle) {
        GlyphViewServices.lineTo(f32(centre.x + r * std::cos(angle)), f32(centre.y + r * std::sin(angle)));
    };
    GlyphViewServices.moveTo(start.x, start.y);
    const double steps = std::fabs(sw) * n;
    // A sweep of 0.5 at 10 steps per radian gives 5 segments; the end point is set after the
    // branch at the exact end angle. Shorter arcs get just a middle point.
    if (steps > 2) {
        const int m = int(std::lround(steps));
        for (int i = 1; i < m; ++i) at(a + sw * i / m);
    } else {
        at(a + sw / 2);
    }
    at(a + sw);
}

void DrawTextFrameOutline(const TTextFrame& f) {
    GlyphViewServices.moveTo(f.c0.x, f.c0.y);
    if (f.arcFlag) {
        DrawArcInView(f.s1, f.a1, f.r1, f.c0);
        GlyphViewServices.lineTo(f.c2.x, f.c2.y);
        DrawArcInView(f.s2, f.a2, f.r2, f.c2);
        GlyphViewServices.lineTo(f.c0.x, f.c0.y);
        return;
    }
    // An empty frame, as before the first calculation or for a degenerate arc, draws nothing.
    if (f.c0.x == f.c1.x && f.c0.y == f.c1.y) return;
    GlyphViewServices.lineTo(f.c1.x, f.c1.y);
    GlyphViewServices.lineTo(f.c2.x, f.c2.y);
    GlyphViewServices.lineTo(f.c3.x, f.c3.y);
    GlyphViewServices.lineTo(f.c0.x, f.c0.y);
}

void DrawTextFrame(const TTextFrame& frame, i16 rop, i16 colour) {
    if (!GlyphViewServices.textFramesShown()) return;
    GlyphViewServices.setDrawMode(rop, colour);
    DrawTextFrameOutline(frame);
}

bool TextFrameOutsideView(const TTextFrame& f) {
    f32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    GlyphViewServices.viewWindow(minX, minY, maxX, maxY);
    const f32 xs[4] = {f.c0.x, f.c1.x, f.c2.x, f.c3.x};
    const f32 ys[4] = {f.c0.y, f.c1.y, f.c2.y, f.c3.y};
    f32 lo = xs[0], hi = xs[0], bottom = ys[0], top = ys[0];
    for (int i = 1; i < 4; ++i) {
        lo = std::fmin(lo, xs[i]);
        hi = std::fmax(hi, xs[i]);
        bottom = std::fmin(bottom, ys[i]);
        top = std::fmax(top, ys[i]);
    }
    // Tests the upright box around the four corners; touching the edge of the view still counts as
    // visible.
    return hi < minX || lo > maxX || top < minY || bottom > maxY;
}

namespace {

// One line in its layer's colour, with its frame; skipped while frames are
// shown when it is too small to read or lies outside the view.
void DrawTextLineOnView(const TTextBlockHeader& header, TTextLine& line, bool framesShown, f32 scale) {
    TTextFrame frame{};
    ComputeTextLineFrame(header, line, frame, true, kFrameColour, gfx::kRopCopyPen);
    // Height 2 at 3 pixels per mm is exactly 6 and is still drawn. A line left out here already
    // has its frame on the view.
    if (!framesShown || (line.height * scale >= kMinGlyphPixels && !TextFrameOutsideView(frame))) {
        GlyphViewServices.setDrawMode(gfx::kRopCopyPen, i16(LayerColor(i16(line.layer))));
        TextLineToVectors(header, line, frame, 0);
    }
}

}  // namespace

void DrawAllTextLines() {
    TTextBlockHeader header{};
    ReadTextBlockHeader(header);
    OwnVectorBuffer own;
    const bool framesShown = GlyphViewServices.textFramesShown();
    const f32 scale = GlyphViewServices.pixelsPerMm();
    const int count = header.lineCount < 0 ? 0 : header.lineCount;
    for (int n = 1; n <= count && n <= kMaxTextLines; ++n) {
        TTextLine line;
        if (ReadStoredTextLine(kTextStoreName, n, line) < kTextLineSize) break;
        if (!TextLineCannotBeLaidOut(line) && LayerShown(line.layer))
            DrawTextLineOnView(header, line, framesShown, scale);
        if (n % kTextLineLayoutEscEvery == 0 && KernelEscPressed()) break;
    }
}

void DrawTextLine(const TTextBlockHeader& header, const TTextLine& line) {
    TTextLine copy = line;
    if (TextLineCannotBeLaidOut(copy) || !LayerShown(copy.layer)) return;
    OwnVectorBuffer own;
    DrawTextLineOnView(header, copy, GlyphViewServices.textFramesShown(), GlyphViewServices.pixelsPerMm());
}

int TextLinesToLayers(bool reset) {
    TTextBlockHeader header{};
    ReadTextBlockHeader(header);
    OwnVectorBuffer own;
    const int count = header.lineCount < 0 ? 0 : (header.lineCount > kMaxTextLines ? kMaxTextLines : header.lineCount);
    // Stays 0 for lines that were skipped, failed or not reached after Esc, so that these remain
    // in the store.
    std::vector<u8> converted(std::size_t(count), 0);
    int done = 0;
    for (int n = 1; n <= count; ++n) {
        TTextLine line;
        if (ReadStoredTextLine(kTextStoreName, n, line) < kTextLineSize) break;
        if (!TextLineCannotBeLaidOut(line)) {
            const std::string file = LayerTmpName(line.layer);
            i32 ch = 0;
            if (FileExistsWild(file)) {
                // An existing layer file is kept and extended, so the position has to go to its
                // end before writing.
                OpenChannel(file, 1, ch, 2);
                if (ch != 0) SeekChannelEnd(ch);
            } else {
                OpenChannel(file, 2, ch, 2);
            }
            if (ch != 0) {
                const bool ok = TextLineToChannel(header, line, ch, i16(LayerColor(i16(line.layer))));
                CloseChannel(ch);
                // Counted after closing, so that the records just written are included, and also
                // when the line failed.
                LayerRecordCounts[line.layer] = FileRecordCount(file);
                if (ok) {
                    converted[std::size_t(n - 1)] = 1;
                    ++done;
                }
            }
        }
        if (n % kTextLineLayoutEscEvery == 0 && KernelEscPressed()) break;
    }
    // Only the converted lines leave the store; an empty store is reset.
    if (reset && (done > 0 || count == 0) && RemoveStoredTextLines(converted) == 0) ResetTextStore();
    return done;
}

}  // namespace quor
