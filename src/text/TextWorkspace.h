// The text workspace: the loop in which the lines of the text store are
// chosen, placed and zoomed to with a live view, its menu values, the three
// XOR items over the drawing (block frame, position mark, edit cursor bar),
// and the text commands of the drawing workspace that lead into it.
#pragma once

#include "fonts/TextLineLayout.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "shell/MainLoop.h"

namespace quor {

constexpr i16 kTextMenuSet = 20;
constexpr const char* kTextWorkspacePicture = "M1-Schild.gif";

// Menu entries of set 20 that DisplayValues fills.
enum : int {
    kTextEntryTitle = 0,
    kTextEntryLine = 1,
    kTextEntryFont = 3,
    kTextEntryCase = 4,
    kTextEntryHeight = 5,
    kTextEntryWidthFactor = 6,
    kTextEntryLineWidth = 7,
    kTextEntrySlant = 8,
    kTextEntrySpacing = 9,
    kTextEntryAlignment = 10,
    kTextEntryRadius = 11,
    kTextEntryAngle = 12,
    kTextEntryDirection = 13,
    kTextEntryLineGap = 14
};

// The XOR items and their drawn bytes.
struct TTextWorkspaceMarks {
    TExtent2D blockExtent{};  // frame of a block of several lines
    TTextFrame lineFrame{};   // frame of a single line
    u8 frameKind = 0;         // 0 none, 1 the extent, 2 the line frame
    u8 frameDrawn = 0;
    f32 markX = 0, markY = 0;
    u8 markDrawn = 0;
    f32 bar[4] = {};          // edit cursor bar: two world points
    u8 barDrawn = 0;
};
extern TTextWorkspaceMarks TextMarks;

// Handlers of the workspace's own command table; other subsystems register
// theirs (a registered handler replaces the workspace's own).
void RegisterTextWorkspaceCommand(TCommandCode first, TCommandCode last, TCommandHandler handler);
// The per-pass line editor (runs until Esc, a left click or its exit) and
// the move of a line (mode 3 relative drag, 7 absolute placing).
using TTextLineMover = void (*)(u8 mode);
void RegisterTextLineEditor(TCommandHandler editor);
void RegisterTextLineMover(TTextLineMover mover);
// Forgets every registration (the wiring starts from none).
void ClearTextWorkspaceCommands();
// What the table runs for a code: a registered handler, the workspace's
// own, CommandNotAvailable for commands still to come, or null.
TCommandHandler TextWorkspaceHandlerOf(TCommandCode code);

// Entry 0 normal, 2 from TextIntoGraphicBox (no first-line repair).
void TextWorkspace(u8 entry);
void EnterTextWorkspace();
void RunTextWorkspaceFromMenu();

void DisplayValues();
void SetBlockMode(bool on);
// Text of a value as Pascal's Str(v:width:decimals).
std::string TextValueField(f64 value, int width, int decimals);

void DrawBlockFrame();
void DrawPositionMark();
void EraseTextMarks();
// The XOR items one by one: an item is erased only when drawn and drawn
// only when not; the frame as the cache holds it, the mark at a point.
void EraseBlockFrame();
void ErasePositionMark();
void DrawCachedFrame();
void DrawPositionMarkAt(f32 x, f32 y);
// Drawn bytes cleared, frame and mark drawn anew.
void RedrawTextMarks();
void ApplyLineProperty(int n, const TTextLine& record, u8 code);
// A line laid out in a colour (the background erases it), and the stored
// lines first..last in their layer colours or erased.
void DrawTextLineIn(const TTextLine& line, i16 colour);
void DrawTextBlockLines(int first, int last, bool erase);

void TextViewCommand(TCommandCode code);
// The view centred on the current line (its strokes, or its frame when it
// lays out none).
void ZoomToTextLine();
// The view window ZoomToTextLine uses for an extent and a height.
TExtent2D TextZoomWindow(const TExtent2D& extent, f32 height);
void PickOrPlaceTextLine();

// Drawing workspace: 41 and 42, 45, 1383 and the path of 9920.
void SelectOrEditText(u8 mode);
bool EditTextAtCursor(u8 layer);
void TextIntoGraphicBox();
// The sign tools of the main loop and the guided sign job (1319, 1381,
// 1382, 1384, 9912, 9920): false for any other code, which runs nothing.
// 9920 enters the text workspace after an undo level of the text store.
bool SignToolsDispatch();
// Fills the row of a code (false for a code the table has no row for).
bool SetSignToolRow(TCommandCode code, TCommandHandler handler);
bool SignToolRowFilled(TCommandCode code);

void InitTextWorkspace();

}  // namespace quor
