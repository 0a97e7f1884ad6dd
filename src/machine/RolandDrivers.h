// The drivers of machine types 9 (Roland 3D: three-axis "Z" moves) and 10
// (Roland 2D: pen-up and pen-down moves in X and Y, the depth never sent)
// for Roland engraving and milling machines. Both send like the Gravograph
// driver (machine/GravographDriver: GravoSend, commands without terminator,
// nothing read back, whole motor steps) and write the command file
// MKontr_Roland.DAT with serial port 0.
//
// Beyond the commands of each operation: the pause stops the spindle and
// the resume starts it again when it ran; the 3D close switches the
// spindle off before the Z lift; after a failure the close still sends the
// lift and the spindle off while the line works.
#pragma once

#include "machine/GravographDriver.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kRolandCommandFile = "MKontr_Roland.DAT";
// The 2D initialisation: the plotter mode, the pen up.
constexpr const char* kRoland2DInit = "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;";

struct RolandState {
    bool twoD = false;
    f32 lastSpeedSent = 0;   // mm/s
    f32 requestedSpeed = 0;  // mm/s for the next feed move
    u8 lastMoveKind = 0;     // 0 none, 10 pen-down (2D), 11 rapid, 12 feed (3D)
    f32 lastX = kGravoUndefined, lastY = kGravoUndefined, lastDepth = kGravoUndefined;
    bool referenceSent = false;
    bool spindleOn = false;
    bool spindleOnAtPause = false;
    TGravoLink link;
};

RolandState* RolandCurrentState();
void RolandFreeState();
void InitRolandDrivers();

void Roland2DMoveTo(const TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth);
void Roland3DMoveTo(const TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth);
// The spindle speed kept between the setup's lowest (287) and highest (283).
f64 RolandSpindleSpeed(const TMachineSetup& setup, f64 rpm);

const TMachineDriver& Roland2DDriver();
const TMachineDriver& Roland3DDriver();

}  // namespace quor
