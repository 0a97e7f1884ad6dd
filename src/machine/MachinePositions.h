// Small machine helpers around positions that surface digitising, the
// probing cycles and the jog dialog share: a drawing point mapped to machine
// coordinates (axis letters, zero point, tool length), the last known
// position in the setup, rapid moves, probing at a point, closing with the
// report and the ZRK reconnect. All moves are rapid MachineMoveTo calls.
#pragma once

#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Machine axis k (letters at setup 365..367) takes the drawing coordinate
// its letter names, negated for a lower-case letter; any other letter
// leaves that variable as it was. Then the current zero point is added,
// and from z the length of the tool in the current station (0 for none).
void DrawingToMachine(const TMachineSetup& setup, f32& x, f32& y, f32& z);
// Setup 336 and 340: the machine X and Y of the drawing point (x, y, 0).
void StoreLastPosition(TMachineSetup& setup, f32 x, f32 y);
void MachineRapidTo(TMachineSetup& setup, f32 x, f32 y, f32 depth);
// Clears MachineErrorState, goes to (x, y) at depth 0 and then to the park
// position at depth 0.
void MachineVisitThenPark(TMachineSetup& setup, f32 x, f32 y);
f32 MachineProbeAtPoint(TMachineSetup& setup, f32 x, f32 y, f32 depth);
void MachineCloseAndReport(TMachineSetup& setup);
bool IsZrkMachine(const TMachineSetup& setup);
// MachineOpen for the ZRK type only.
void ReconnectZrk(TMachineSetup& setup);

}  // namespace quor
