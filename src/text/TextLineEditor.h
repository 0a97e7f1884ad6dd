// The keyboard side of the text workspace: typing into the current line
// with a live layout, the edit cursor bar at the end of the typed text, the
// line menu, and Enter, Backspace and Del across lines (split, join and
// re-flow of blocks), the block edited as plain text, deleting and
// resetting a line.
#pragma once

#include "fonts/TextLineLayout.h"
#include "platform/Pascal.h"
#include "text/TextLineKeys.h"

namespace quor {

// The editor buffer of the current line (text, cursor column, result).
extern TLineEditBuffer TextEditBuffer;

// The editing loop of one workspace pass: runs until Esc, a right click or
// a left mouse button held down.
void EditCurrentTextLine();
// One editing run on the current line; the result code.
i16 TextLineEditor();
// The editor's context menu (F2, middle button).
void TextLineMenu(TLineEditBuffer& b);

// The copy of a line whose frame ends where the typed text ends: its text
// cut at the cursor, alignment 'L', placed at the start of the full line's
// frame (arc lines keep their arc).
TTextLine EditCursorLine(const TTextBlockHeader& header, const TTextLine& line, int cursor);
// The segment c1-c2 of that copy's frame: where the edit cursor stands.
void EditCursorSegment(const TTextBlockHeader& header, const TTextLine& line, int cursor, f32 bar[4]);
// Draws the edit cursor bar of the current line at a cursor column (the
// old one erased first) and erases it.
void PlaceEditCursorBar(int cursor);
void EraseEditCursorBar();
// The I-shaped cursor of a segment in XOR: the segment, doubled one pixel
// beside it, and a cross stroke 4 pixels to either side at each end.
void DrawEditCursorShape(const f32 bar[4]);

void SplitTextLine();
void JoinNextTextLine();
void JoinPreviousTextLine();
void RemoveTextLineAndReflow(int n, int first, int last);
void EditBlockInEditor();
void DeleteTextLine();
void ResetTextLine();
// Where ResetTextLine puts a line: the middle of the limits, its top the
// top margin below the limits' top.
void ResetTextLinePosition(TTextLine& line);

void InitTextLineEditor();

}  // namespace quor
