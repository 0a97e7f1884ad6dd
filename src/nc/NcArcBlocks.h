// The arc block of every dialect: one circular move of the job (a kind-19
// arc record with centre and direction, then the end point) from the
// position written last. The dialects differ in the motion word, the
// centre words (absolute or relative, their number form and place) and a
// few whole syntaxes; every difference is a column of the traits table.
#pragma once

#include <string>

#include "nc/NcContext.h"

namespace quor {

// Size of the square the view draws at an arc's end.
constexpr i16 kNcArcEndMark = 2;

// Writes the arc from LastWritten to end about the centre of arc (x, y;
// value non-zero counter-clockwise) with feed (m/min): the blocks of the
// dialect, the feed word when the feed changed, the cut length; then the
// view marks the end (not for dialect 55's cylinder blocks), the view pen
// goes there, and the tool life is checked.
void WriteArcBlock(const TVectorRecord& arc, const TVectorRecord& end, f32 feed, TNcExportContext& ctx);

// The length of the arc from LastWritten to end about centre: the radius
// is the centre's distance to end; an end equal to the start is a full
// circle.
double ArcLength(bool ccw, const TVectorRecord& end, const TVectorRecord& centre, const TNcExportContext& ctx);

// The point half way along that arc.
void ArcMidpoint(bool ccw, const TVectorRecord& end, const TVectorRecord& centre, const TNcExportContext& ctx,
                 f32& x, f32& y);

// Rounds an arc coordinate in place to the dialect's arc resolution (1/1000
// or 1/10000 mm, ties to even).
void RoundArcCoordinate(f32& value, const TNcExportContext& ctx);

// Appends the end point's X and Y words to text: each only when its
// rounded value differs from LastWritten (always in the dialects that
// repeat them), which takes it.
void AppendArcEndWords(std::string& text, const TVectorRecord& end, TNcExportContext& ctx);

}  // namespace quor
