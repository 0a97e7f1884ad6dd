// The frame of every drawing command 90-399: one call of GeometryInput
// performs one input (a point, a line, a figure) into a target vector file
// (the current layer, or a work file of another workspace). The frame merges
// the selection, pushes an undo level, reads the tail of the target (last
// point, start of the last contour), runs the routine of the code and, when
// the input ended with the right button or Esc, moves the contour just
// drawn into the selection.
//
// Around it the point-input machinery the routines share: the prompted
// point with typed coordinates ("10-2.5 20" is the point (7.5, 20)), the
// rubber line from the last point, the catch of the contour start, the snap
// menu on the middle button, and the writer that appends records to the
// target and flashes a contour that it closes.
//
// Side effects: GeometryState holds the state of the call in progress; the
// routines read and move LastPoint, ContourStart and InputState there.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kGeometryPointBuffer = 1001;
// Catch radius of the contour start in pixels when the setting is smaller.
constexpr u8 kMinCatchPixels = 8;
// The contour flash: colour and how long it stays.
constexpr i16 kFlashColour = 12;
constexpr i32 kFlashMs = 250;

// Button states that end a point input.
enum TInputState : u8 { kInputNone = 0, kInputSnapMenu = 1, kInputAccepted = 2, kInputCancelled = 4 };

struct TGeometryInputState {
    ShortString<80> target;
    TChannelMode mode = 0;  // 1: 13-byte records, 3: 9-byte records
    i16 command = 0;
    i32 startCount = 0;     // records of the target at the start
    i32 count = 0;          // records of the target now
    TQ2RRecord LastPoint{};
    TQ2RRecord ContourStart{};  // kind 0: the target holds no move-to
    i32 contourStartIndex = -1;
    u8 LastContourClosed = 0;
    u8 StartCaught = 0;
    u8 InputState = kInputNone;
    u8 leftView = 0;  // the last input was cancelled by leaving the view
    ShortStr inputLine;
    u8 catchRadius = 0;
    f32 ArcPreviewFactor = 0;
    i16 layerColour = 0;
    std::array<TQ2RRecord, kGeometryPointBuffer> points{};
    i16 pointCount = 0;
};
extern TGeometryInputState GeometryState;

void InitGeometryInput();

// One input of command code into target; the MouseButtons state at the end.
u16 GeometryInput(const std::string& target, i16 code);
// The handler of the codes 90-399: GeometryInput on the current layer.
void GeometryInputCommand();

// Whether a code may run on an empty target.
bool WorksOnEmptyTarget(i16 code);
// A routine of the command table; none for codes that run the frame only.
using TGeometryRoutine = void (*)();
TGeometryRoutine GeometryRoutineOf(i16 code);

// LastPoint, ContourStart, its index and LastContourClosed from the target.
void ReadTargetTail();

// A point clicked or typed (exactly two numbers) after the prompt; the
// state that ended it is in GeometryState.InputState.
void InputPointAt(const std::string& prompt, TQ2RRecord& point);
// The same with an XOR rubber line from LastPoint to the cursor, left drawn
// to the final point (the caller overdraws or erases it).
void InputPointRubber(const std::string& prompt, TQ2RRecord& point);

// What a point loop does beside the common steps.
struct TPointLoop {
    bool rubber = false;
    // Typed numbers are read by the caller (the point is the cursor's).
    bool callerParses = false;
    // With callerParses: the counts of typed numbers the caller takes (bit n
    // for n numbers; 0 any count). Other typed text is refused.
    u8 typedCounts = 0;
    // Called in every pass with the rubber end (after the catch); may move
    // it. Returns true to end the input at once (state 2).
    bool (*pass)(TQ2RRecord& end) = nullptr;
    // The cursor is caught on the contour start (else only the help lines
    // take it, when the catch radius is 0).
    bool catchStart = true;
    // An accepted point gets its marker.
    bool mark = true;
};
void RunPointLoop(const std::string& prompt, TQ2RRecord& point, const TPointLoop& loop);

// One step of the input line; the middle button opens the snap menu.
void PollInputLine();
// CursorRec onto the help lines (catch radius 0) and onto ContourStart when
// within the catch radius.
void CatchContourStart();
// The cursor point snapped with the snap settings, or ContourStart within
// the catch radius.
void TakeCursorPoint(TQ2RRecord& point);
// The catch radius in millimetres.
f32 CatchRadiusMm();

// Appends one record at the end of the target after the contour-start
// catch; a record that closes the contour flashes it. LastPoint follows.
void WritePoint(const TQ2RRecord& point);
void WriteRecordValue(u8 kind, f32 value, f32 x, f32 y);
// Appends without the catch.
void AppendPointRecord(const TQ2RRecord& point);
// InputPointAt, then the point written with kind unless cancelled; the
// point becomes LastPoint.
void InputAndWritePoint(const std::string& prompt, u8 kind, TQ2RRecord& point);
void WriteAndDrawPoint(const TQ2RRecord& point, i16 colour);
void MarkInputPoint(const TQ2RRecord& point);
// Writes a line-to (drawn in the layer colour) or a move-to (dotted, and it
// becomes ContourStart) from LastPoint; nothing when it repeats LastPoint.
void WriteRubberPoint(const TQ2RRecord& point, u8 kind);

// Rubber line from LastPoint to end in XOR; erased in the background colour.
void DrawRubber(const TQ2RRecord& end);
void EraseRubber(const TQ2RRecord& end);
// A segment from LastPoint in a colour (copy mode).
void DrawSegmentFromLast(const TQ2RRecord& to, i16 colour);

// The records of the last contour drawn in a colour (up to 5000).
void DrawLastContour(i16 colour);
// The last contour in colour 12, the acoustic signal, after 250 ms in the
// layer colour again. Nothing when the target holds no move-to.
void FlashContour();
// The last contour (from its move-to) moved into VekAR1.TMP as the
// selection, drawn in colour 12. Nothing when the target holds no move-to.
void SelectLastContour();

// The target's record size (13 or 9), records appended at its end (false
// when a write falls short) and the target cut after n records.
i32 TargetRecordSize();
bool AppendTargetRecords(const std::vector<TVectorRecord>& records);
void CutTargetAt(i32 n);

// A message cut to 19 characters, trailing blanks removed (one kept).
std::string MenuCaptionText(i16 n);

}  // namespace quor
