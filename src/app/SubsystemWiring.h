// The wiring of each subsystem, called by WireProgram in a fixed order after
// every seam is back at its stand-in. Each subsystem's file registers that
// subsystem's commands, operation rows and the services it provides to the
// others; a new command of a subsystem is registered in its own file only.
#pragma once

namespace quor {

void WireUi();         // UiWiring.cpp
void WireShell();      // ShellWiring.cpp
void WireFonts();      // FontsWiring.cpp
void WireDrawing();    // DrawingWiring.cpp
void WireCommands();   // CommandsWiring.cpp
void WireText();       // TextWiring.cpp
void WireToolpath();   // ToolpathWiring.cpp
void WireNc();         // NcWiring.cpp
void WireCycles();     // CyclesWiring.cpp
void WireClearing();   // ClearingWiring.cpp
void WireJobs();       // JobsWiring.cpp
void WireMachine();    // MachineWiring.cpp
void WireExchange();   // ExchangeWiring.cpp
void WireRelief();     // ReliefWiring.cpp
void WirePictures();   // PicturesWiring.cpp
void WireStamp();      // StampWiring.cpp
void WireRasterPhoto();  // RasterPhotoWiring.cpp
void WireReliefWorkspace();  // ReliefWorkspaceWiring.cpp
void WireDental();     // DentalWiring.cpp
void WireUtilities();  // UtilitiesWiring.cpp
void WireReliefTools();      // ReliefToolsWiring.cpp
void WireReliefForms();      // ReliefFormsWiring.cpp
void WireProjection();       // ProjectionWiring.cpp

}  // namespace quor
