// The Roland printer export (code 3119): a job sent to a Roland engraver
// that is installed as a printer. A small menu chooses the printer, edits
// the Roland output parameters (park position, safe height, step size) and
// starts the output: the job in the Roland 3D dialect into the plot file,
// which goes unchanged into the printer's queue.
#pragma once

#include <string>

#include "exchange/PlotterDialects.h"
#include "exchange/PlotterSettings.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kRolandExportCommand = 3119;
constexpr TPlotterDialect kRolandDialect = 8;
constexpr i16 kMsgRolandPrinter = 3883, kMsgRolandParameter = 1456, kMsgRolandOutput = 193, kMsgRolandHelp = 1154;
constexpr i16 kMsgRolandParkX = 220, kMsgRolandParkY = 221, kMsgRolandSafeZ = 227, kMsgRolandStep = 144;
constexpr const char* kRolandParamsTitle = "Roland Export - Parameter";

// Separator ',' and the printer route 'D' stored in the plotter settings.
void SetPrinterRoute();
// The parameter dialog; confirmed values and the separator ',' are stored
// (true), Esc changes nothing (false).
bool RolandExportParamsDialog();
// The menu of the command as RolandPrinterMenu shows it.
void BuildRolandMenu(TMenuList& m, const TPlotterSettings& s);
// The menu until the output entry (its result) or Esc (false).
bool RolandPrinterMenu(const std::string& jobFile);

}  // namespace quor
