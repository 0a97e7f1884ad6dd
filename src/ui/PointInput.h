// Points and rectangles asked of the user: a click in the graphic view (the
// cross-hair, already snapped by the view's tracking) or coordinates typed
// into the prompt strip's input line, read by the coordinates parser
// (arithmetic inside a number allowed). A rectangle is a first corner and
// a rubber band, driven by click-move-click or by press-drag-release.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// A point as a 9-byte contour record. Its kind tells how the input ended:
// 10 a point, 0 cancelled (right button, Esc or N), 255 the pointer went
// into the menus (continuous mode); InputPointOrKey also gives 8 (F1),
// 10 (F3), 11 (F4) and the button code 1 (middle).
using TPointInput = TQ2RRecord;

#pragma pack(push, 1)
// Three points; the first kind byte holds the number of values read (0-6),
// the values in the order x1, y1, x2, y2, x3, y3.
struct TParsedPoints {
    TQ2RRecord p[3];
};
#pragma pack(pop)
static_assert(sizeof(TParsedPoints) == 27);
static_assert(offsetof(TParsedPoints, p[1]) == 9);

// Reads up to six numbers. count is the number of the last slot whose
// evaluation succeeded, 0 when the last one failed ("5 ** 3" gives 3 with
// 5, 0, 3). With expected > 0 and a different non-zero count the user is
// asked whether to see the help on typed input (command 7802).
void ParseCoordinates(std::string_view text, TParsedPoints& points, i16 expected, i16& count);

// Whether text typed for a point must be refused: anything but two finite
// numbers within +-1,000,000 mm (nothing typed is no refusal: the pointer
// counts). A refusal has told the user why (a box, or the question on the
// help for typed input when the count of numbers was wrong).
bool TypedPointRefused(const ShortStr& text);
// The same for typed numbers: refused when none parses, one is not finite or
// beyond +-1,000,000, or the count is not in acceptedCounts (bit n for n
// numbers; 0 takes any count from 1 to 6). A refusal has shown its box.
bool TypedNumbersRefused(const ShortStr& text, u8 acceptedCounts);
// For the input loops of the commands: after the line ended, whether the
// typed text is refused (only an Enter with text typed is checked: as a
// point when acceptedCounts is kTypedPointCounts, else as numbers). A
// refusal has shown its box, emptied the line, shown the prompt anew (an
// empty prompt keeps the caller's and only blanks the typed text) and reset
// the button: the loop goes on reading.
constexpr u8 kTypedPointCounts = 0x80;
bool TypedEntryRefused(ShortStr& text, const std::string& prompt, u8 acceptedCounts = kTypedPointCounts);
// The second half of a refusal, for a caller with a rule of its own (its box
// already shown): the line emptied, the prompt shown anew (or, with an empty
// prompt, only the typed text blanked) and the button reset.
void RestartTypedEntry(ShortStr& text, const std::string& prompt);

// One point, typed or clicked; the point is filled in every case. Entering
// with kind 255 asks for continuous mode: the input also ends (kind 255)
// when the pointer moves into the menus of the right column.
void InputPoint(const std::string& prompt, TPointInput& point);
// As InputPoint (kind 10 or 0), with a figure that follows the cursor:
// track draws it in XOR at a world point (a second call there erases it);
// it is erased before the input ends.
using TPointTrackProc = void (*)(f32 x, f32 y);
void InputPointTracked(const std::string& prompt, TPointInput& point, TPointTrackProc track);
// As InputPoint, and F1, F3 and F4 end it at the cross-hair. idle, when
// given, runs at every step of the wait (a readout that follows the cursor,
// a wheel notch taken by the caller).
void InputPointOrKey(const std::string& prompt, TPointInput& point, void (*idle)() = nullptr);
// A rectangle, corners sorted (minimum first); ok and the first kind byte
// 255 for a rectangle of at least 0.001 mm each way, which then stays drawn
// in XOR for the caller. Otherwise the view is as it was.
void InputRectangle(TExtent2D& rect, bool& ok);
// The same with the first corner and the cross-hair passed through snap
// (a point in, the snapped point out) before they are used.
using TPointSnapProc = void (*)(TQ2RRecord& point);
void InputRectangleSnapping(TExtent2D& rect, bool& ok, TPointSnapProc snap);

}  // namespace quor
