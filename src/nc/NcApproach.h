// The blocks between cuts: the retract to the path's retract height before
// every positioning, the approach of a contour start with the plunge to
// the cutting depth, and the rapid of a rotary axis. Each dialect's form
// is a column of the traits table.
#pragma once

#include "nc/NcContext.h"

namespace quor {

// Lifts the tool to minus RetractHeight (written only when the written
// depth differs), in the dialect's form; MoveTarget's depth follows the
// written one in any case.
void RetractToSafeHeight(TNcExportContext& ctx);

// The pending positioning to MoveTarget (retract first, with the
// compensation words the dialect writes) or, after a point run, the
// continuation from the last point; then the plunge to depth t, at
// PlungeFeed below ZOffset and at Feed otherwise. Clears PendingMove and
// PointRun; PointPlungeZ becomes ZOffset.
void ApproachAndPlunge(f32 t, TNcExportContext& ctx);

// The rapid of the rotary axis to the angle record.x. Nothing with
// rotary output (the job is wrapped) or without a rotary letter; dialect
// 55's cylinder blocks take record.y as WrapYOffset either way.
void WriteRotaryRapid(const TVectorRecord& record, TNcExportContext& ctx);

}  // namespace quor
