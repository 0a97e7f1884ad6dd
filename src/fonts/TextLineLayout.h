// Text-line layout: a line of the text store with its .QZE font becomes
// vector strokes, straight or along an arc, aligned, slanted, mirrored and
// with the in-text switches; its outline (TTextFrame) is a box or an arc
// band. The strokes go to an open channel and into the view (through
// GlyphViewServices); the two store runs draw every line or convert them
// into the layer files.
#pragma once

#include <cstddef>
#include <type_traits>

#include "fonts/TextStore.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TFramePoint {
    f32 x, y;
};

// The outline of a laid-out line. Straight: arc fields 0, corners
// counter-clockwise from the start of the baseline (c0 baseline start, c1
// baseline end, c2 top end, c3 top start). Arc band: c0/c1 start and end of
// arc 1, c2/c3 start and end of arc 2 (which runs back from c2).
struct TTextFrame {
    f32 r1, a1, s1;  // arc 1: radius, start angle, sweep (radians)
    f32 r2, a2, s2;  // arc 2
    TFramePoint c0, c1, c2, c3;
    u8 arcFlag;
};
#pragma pack(pop)

static_assert(sizeof(TTextFrame) == 57);
static_assert(sizeof(TTextFrame) <= kTextExtraSize);
static_assert(std::is_trivially_copyable_v<TTextFrame>);

// In-text switch codes (each occurrence turns its effect on or off) and the
// half-unit pen steps.
enum : u8 {
    kSwitchShear = 4,
    kSwitchItalic = 15,
    kSwitchSpacing = 19,
    kSwitchLarge = 24,
    kSwitchSmall = 25,
    kPenForward = 26,
    kPenBack = 27,
    kSwitchWide = 29,
    kSwitchRaise = 30,
    kSwitchLower = 31
};

// The spill files of mirrored text.
constexpr const char* kMirrorStrokeFile = "VekAR4.TMP";
constexpr const char* kMirrorSpillFile = "VekAR5.TMP";
// Records per block of the mirrored reversal.
constexpr int kMirrorBlock = 5000;

// Case mapping of case mode 'G' in code page 437; changed is set when the
// code was mapped (the character is then drawn as a small capital).
u8 UpperCase437(u8 code, bool& changed);

// The line's arc is centred on its position and its radius does not reach
// past the vertical reference: no baseline radius is left.
bool TextLineArcDegenerate(const TTextLine& line);
// What the layout refuses: an invalid line (TextLineInvalid), a layer above
// 50 or a degenerate arc.
bool TextLineCannotBeLaidOut(const TTextLine& line);

// Measures the text; may set the line's width factor ('B', 'T') or line
// width ('V'). Height out is the character height.
void MeasureTextLine(const TTextBlockHeader& header, TTextLine& line, f32& heightOut, f32& widthOut);

// Computes the outline into frame; with drawFlag the frame's previous
// content is drawn first and the new one after (erasing in XOR).
void ComputeTextLineFrame(const TTextBlockHeader& header, TTextLine& line, TTextFrame& frame, bool drawFlag,
                          i16 colour, i16 rop);

// Places the glyphs along the frame's baseline or arc 1 onto the channel
// (0: the view only).
void PlaceGlyphs(const TTextBlockHeader& header, const TTextLine& line, const TTextFrame& frame, i32 channel);

// Lays the line out on the channel; a mirrored line (negative width
// factor) comes out with every stroke reversed. The frame must hold the
// line's outline; for width mode 'T' it is recomputed to the drawn text.
// A line the layout refuses gives no strokes. False when a work file of the
// reversal could not be made (its I/O code is left in CamError): nothing
// reached the channel.
bool TextLineToVectors(const TTextBlockHeader& header, const TTextLine& line, TTextFrame& frame, i32 channel);

// A stored line onto a channel in a colour: a fresh outline, then the
// strokes (the service the CAM input calls). As TextLineToVectors.
bool TextLineToChannel(const TTextBlockHeader& header, const TTextLine& line, i32 channel, i16 colour);

// The view side of frames.
void DrawArcInView(f32 sweep, f32 startAngle, f32 radius, TFramePoint start);
// The outline in the current pen.
void DrawTextFrameOutline(const TTextFrame& frame);
// The outline with its pen, when text frames are shown.
void DrawTextFrame(const TTextFrame& frame, i16 rop, i16 colour);
bool TextFrameOutsideView(const TTextFrame& frame);

// Draws every line of the store on the shown layers. A line the layout
// refuses is skipped; the store is never changed.
void DrawAllTextLines();
// One line drawn as DrawAllTextLines draws it (when its layer is shown).
void DrawTextLine(const TTextBlockHeader& header, const TTextLine& line);

// Appends every line of the store to its layer file and refreshes the
// layer's record count. With reset the converted lines leave the store;
// lines not converted (refused, Esc, a layer file that did not open) stay.
// The number of lines converted.
int TextLinesToLayers(bool reset);

}  // namespace quor
