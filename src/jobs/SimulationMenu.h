// Command 1003, the milling simulation: the mode menu, the option menus,
// the 2D player on the screen (PlayPathFile), the virtual 3D milling on the
// screen (Run3DSimulation) with its statistics panel, and the relief views
// a frame is drawn with (grey, or shaded from the light point).
//
// Every run keeps the user's working relief and relief backup safe
// (TSimulationReliefGuard): afterwards both are what they were before,
// whatever ended the run.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base/StandIns.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The lit picture of the working relief (the relief views fill it); its
// stand-in makes the simulation over the milled form say that the light
// option is not available and end as on Esc.
struct TSimulationServices {
    QUOR_SEAM(SimulationServices, renderLitRelief, bool (*)(f32 lightX, f32 lightY, f32 lightZ));
};
extern TSimulationServices SimulationServices;

// Called at the end of a 3D run with the milled relief's file name, before
// the user's relief is put back (for callers that keep the milled form;
// tests save it). Null: nothing.
using SimulationMilledProc = void (*)(const std::string& reliefFile);
extern SimulationMilledProc SimulationMilledHook;

// Texts of the simulation.
constexpr i16 kMsgSimFeedFactor = 3353, kMsgSimTrackOff = 3354, kMsgSimTrackOn = 3355, kMsgSimRapidOff = 3356,
              kMsgSimRapidOn = 3357, kMsgSimTitle = 3360, kMsgSimOnForm = 4256, kMsgSimVirtual3D = 4257,
              kMsgSimGrid = 1901, kMsgSimLight = 1037, kMsgSimPalette = 1087, kMsgSimRelief = 697,
              kMsgSimOk = 2040, kMsgSimNoTool = 508, kMsgSimToolCaption = 1782, kMsgSimNoToolCaption = 1257,
              kMsgSimAbort = 29, kMsgSimToggleOn = 100, kMsgSimToggleOff = 101, kMsgSimCalcRelief = 27190,
              kMsgSimFactorShort = 27191;

// Command 1003.
void SimulationCommand();
void Simulation2DMenu();
void SimulationOnFormMenu();
// The 2D player's option menu for a path file of the caller's (the CAM
// sort's preview).
void SimulatePathFileMenu(const std::string& pathFile);
void Virtual3DMenu();

// Plays one path file in 2D (see PathPlayer.h); failures and Esc leave
// CamError. With relief the milled form is computed first and the marker
// moves over it; with light it is shown lit.
void PlayPathFile(const std::string& fileName, i16 colour, bool track, f32 factor, bool relief, i16 gridOption,
                  bool light, bool rapid);
// Mills the path file frame by frame into a scratch relief while the user
// watches (see VirtualMilling.h); the menu passes a period of 80 ms.
void Run3DSimulation(const std::string& fileName, i16 gridOption, bool light, f32 factor, i32 periodMs,
                     i16 stepOption);

// Waits for the frame's worker, then draws what it changed (shaded with
// light, else grey).
void RunSimulationToEnd(bool light);
// The shaded view of the working relief: only the screen rows of the
// extent while the shade's scale has not grown, else the whole view.
void DrawShadedRelief(const TExtent2D& extent);
void DrawShadedReliefFull();

// The lengths of the last 3D run as its panel showed them (mm).
void LastSimulationLengths(f64& total, f64& processed);

}  // namespace quor
