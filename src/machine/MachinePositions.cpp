/*
 * Maps drawing points to machine coordinates and wraps the machine's move, probe, open and close
 * calls. The mapping assigns axes by the setup's letters, then adds the current zero point and
 * takes off the tool length. StoreLastPosition goes through that mapping, while the move and probe
 * wrappers pass their points on as given.
 */
#include "machine/MachinePositions.h"

#include "machine/MachineOps.h"
#include "machine/MachineReport.h"

namespace quor {

namespace {

// The drawing coordinate an axis letter names; false for another letter.
bool AxisLetterValue(char letter, f32 x, f32 y, f32 z, f32& value) {
    switch (letter) {
    case 'X': value = x; return true;
    case 'Y': value = y; return true;
    case 'Z': value = z; return true;
    case 'x': value = -x; return true;
    case 'y': value = -y; return true;
    case 'z': value = -z; return true;
    default: return false;
    }
}

}  // namespace

void DrawingToMachine(const TMachineSetup& setup, f32& x, f32& y, f32& z) {
    // The inputs are copied because x, y and z are overwritten in turn. With letters y, X, Z the
    // point (10, 20, 5) becomes (-20, 10, 5) before the zero point is added; the second axis still
    // needs the old x.
    const f32 dx = x, dy = y, dz = z;
    f32* axes[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k) {
        f32 v = 0;
        if (AxisLetterValue(setup.AxisAssign[k], dx, dy, dz, v)) *axes[k] = v;
    }
    const TZeroPoint& zp = CurrentZeroPoint(setup);
    x += zp.X;
    y += zp.Y;
    z += zp.Z - CurrentToolLength(setup);
}

void StoreLastPosition(TMachineSetup& setup, f32 x, f32 y) {
    f32 z = 0;
    DrawingToMachine(setup, x, y, z);
    setup.LastX = x;
    setup.LastY = y;
}

void MachineRapidTo(TMachineSetup& setup, f32 x, f32 y, f32 depth) { MachineMoveTo(setup, true, x, y, depth); }

void MachineVisitThenPark(TMachineSetup& setup, f32 x, f32 y) {
    MachineErrorState = 0;
    MachineRapidTo(setup, x, y, 0);
    MachineRapidTo(setup, setup.ParkX, setup.ParkY, 0);
}

f32 MachineProbeAtPoint(TMachineSetup& setup, f32 x, f32 y, f32 depth) { return MachineProbeAt(setup, x, y, depth); }

void MachineCloseAndReport(TMachineSetup& setup) {
    MachineCloseDefault(setup);
    ReportMachineError();
}

bool IsZrkMachine(const TMachineSetup& setup) { return EffectiveMachineType(setup) == kMachineZrk; }

void ReconnectZrk(TMachineSetup& setup) {
    if (IsZrkMachine(setup)) MachineOpen(setup);
}

}  // namespace quor
