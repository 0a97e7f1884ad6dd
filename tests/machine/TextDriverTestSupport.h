// Shared by the tests of the text-protocol drivers (vhf, Kuhlmann): a setup
// of the type on port 3 (9600 8N1, no handshake); the arc tolerance comes
// from support/ArcTolerance.h.
#pragma once

#include <cstring>

#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineSetupRecord.h"
#include "support/ArcTolerance.h"
#include "support/PtyPeer.h"
#include "support/TextControllerSims.h"

namespace quor::test {

inline TMachineSetup TextDriverSetup(u8 type) {
    NewParamBlock();
    DefaultMachineSetupParams();
    TMachineSetup s = ReadMachineSetup();
    s.MachineType = type;
    s.Com = TComSettings{u8(kPeerPort), 9600, 'N', 1, 8, 255, 0};
    for (int a = 0; a < 4; ++a) s.MmPerStep[a] = 0.01f;
    s.MinimumMove = 0.005f;
    s.RapidSpeedText = 6.0f;       // vhf: "VS-100000"
    s.RapidSpeedKuhlPcNc = 5.0f;   // Kuhlmann: "V 5"
    s.ZeroAtConnect = 'N';
    s.SprayAtOpen = 'N';
    s.SuctionAtOpen = 'N';
    s.KeepPortOpen = 'N';
    s.KuhlStopAtClose = 'N';
    s.ToolChangerPresent = 'N';
    s.KuhlPauseWaitsForInput = 'N';
    s.Travel[0] = 300;
    s.Travel[1] = 200;
    s.Travel[2] = 80;
    s.Travel[3] = 0;
    s.KuhlReference = "111111111111111";
    s.ProbeValue397 = 50;
    s.ProbingSpeed = 1;
    s.SensorX = 100;
    s.SensorY = 50;
    s.SensorDepth = 10;
    s.SpindleRampTime = 0;
    s.ToolClampWaitMs = 500;
    return s;
}

}  // namespace quor::test
