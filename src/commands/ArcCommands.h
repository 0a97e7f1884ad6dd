// The arc, circle and ellipse routines of the drawing commands, and the
// point buffer operations that the figure routines share: arcs through
// three points, tangent to the last segment, between two points with a
// radius, semicircles, typed arcs; full circles and axis-parallel ellipses.
// Each runs inside one GeometryInput call, shows its figure in XOR while
// the cursor moves (again after a view redraw) and writes it as line
// records into the target; a cancelled input erases the preview and writes
// nothing. Arcs continue the contour at LastPoint; circles and ellipses
// start a new one.
#pragma once

#include <string>
#include <vector>

#include "commands/FigureGeometry.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// ---- The point buffer (GeometryState.points, point 0 the start) ------------------------------------

// Fills the buffer behind point 0 with the preview points of the arc
// (write 0), or writes the line records of the arc (write 1: they continue
// the contour, the last one caught on its start) and keeps them there.
void BuildArcPoints(u8 write, double density, const TArc& arc, const TQ2RRecord* end = nullptr);
// The buffer as a polyline in the current mode / in XOR (twice erases).
void DrawPointBuffer();
void XorPointBuffer();
// Writes the arc when the input was accepted and both radii are not 0,
// drawn in the layer colour; otherwise the XOR preview is erased.
void FinishArc(const TArc& arc, const TQ2RRecord* end = nullptr);
// The same for a full circle or ellipse around (cx, cy): a new contour, its
// move-to at angle 0. Nothing is written when a radius is 0.
void FinishFullEllipse(double cx, double cy, double rx, double ry);

// What a preview loop shows: the XOR buffer follows the cursor.
using TPreviewUpdate = void (*)(const TQ2RRecord& cursor);
// Runs a point input whose every cursor move calls update (which fills the
// buffer and the readout); the buffer is drawn in XOR and drawn again after
// a view redraw. The typed numbers are left in the input line for the
// caller; the final point (cursor) is in `point`. catchStart: the cursor is
// caught on the contour start (arcs), else only on help lines.
void RunPreviewLoop(const std::string& prompt, TPreviewUpdate update, bool catchStart, TQ2RRecord& point,
                    u8 typedCounts = 0);
// Erases the XOR preview when it is shown.
void ErasePreview();
// The numbers typed into the input line: count and the first six.
i16 TypedNumbers(double (&v)[6]);
// Polls the emptied input line after the prompt until Enter, Esc or a button.
void WaitForTypedNumbers(const std::string& prompt);
// The buffer from the points (the first one is point 0).
void SetPointBuffer(const std::vector<TQ2RRecord>& points);
// A closed figure appended as a contour of its own and drawn in the layer
// colour; false (with the error sound for coordinates out of range) when
// nothing was written.
bool WriteClosedFigure(const std::vector<TQ2RRecord>& points);

// ---- Arcs ---------------------------------------------------------------------------------------
void InputThreePointArc();  // 98, 219
void InputTangentArc();     // 99, 220
void ArcByPointsMenu();     // 134
void InputArcByPoints(i16 variant);
void InputSemicircle(i16 direction);
void TypedArc(i16 kind);
void TypedArcMenu();        // 133
void TypedArcKind1();       // 130
void TypedArcKind2();       // 222
void TypedArcKind3();       // 223
// Typed-arc menu entry 3: radius and height in the arc dialog.
void ArcByRadiusHeightDialog();
void BuildArcByPointsMenu(TMenuList& list);
void BuildTypedArcMenu(TMenuList& list);

// ---- Circles and ellipses ----------------------------------------------------------------------
void InputCircleCentreRadius();  // 100, 227
void InputCircleDiameter();      // 101, 228
void InputEllipseCentre();       // 96, 234
void InputEllipseBox();          // 97, 235

}  // namespace quor
