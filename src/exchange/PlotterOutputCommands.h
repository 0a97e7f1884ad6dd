// The plotter output: a prepared job file written as one of the plotter
// dialects to a file, the serial port or a printer queue, drawn into the
// view while it goes out. The dialect list and the direct export of the
// stored dialect (export code 3109), the settings check, the option dialogs
// of some dialects and the user start and end files.
#pragma once

#include <string>

#include "exchange/PlotterDialects.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kPlotterHelpEntry = 3109;
constexpr const char* kPlotterStartFile = "ErgaenzStart.plt";
constexpr const char* kPlotterEndFile = "ErgaenzEnde.plt";
constexpr const char* kPlotterPrinterFile = "PlthDat.prn";
constexpr const char* kPlotterFittedJob = "VekAR2.TMP";
constexpr const char* kPlotterRotatedJob = "VekAR3.TMP";

// Writes the job in the dialect. An empty output name lets the route choose
// (the save dialog for the file route, PlthDat.prn for the printer route).
// False when nothing went out whole (cancelled, failed, aborted).
bool WritePlotterJob(const std::string& jobFile, const std::string& outputName, TPlotterDialect dialect);
// Always into the named file, whatever route is stored (the hand-off to a
// control program, which reads that file); replaced only by a whole job.
bool WritePlotterJobToFile(const std::string& jobFile, const std::string& outputName, TPlotterDialect dialect);
// The dialect list (command 3109).
bool ChoosePlotterDialect(const std::string& jobFile);
// The dialect list as ChoosePlotterDialect shows it (lines: its four
// text lines, kept by the caller).
void BuildPlotterDialectList(TMenuList& m, const ShortString<39>* lines);
// The stored dialect again without the list; the list when none is stored.
bool RunStoredPlotterDialect(const std::string& jobFile);
// Warns about separator, step and line settings the dialect cannot use.
void CheckPlotterSettings(TPlotterDialect dialect);

// The output name of the route; false when the user chose none.
bool ChoosePlotterOutputName(TPlotterJobState& st, const std::string& given);
// Opens the route and writes the start sequence; false (abort flag set)
// when the serial port is not ready or the file cannot be made.
bool OpenPlotterRoute(TPlotterJobState& st);

// The option dialogs; false when cancelled. Confirmed values are saved.
bool PortatecOptionsDialog(TPlotterSettings& s);
bool MultiCamOptionsDialog(TPlotterSettings& s);
bool ZuendLineOptionsDialog(TPlotterSettings& s);
bool Zuend2DOptionsDialog(TPlotterSettings& s);
bool VhfOptionsDialog(TPlotterSettings& s);

// Esc during the walk (confirmed); replaceable by tests.
extern bool (*PlotterEscPressed)();
// The option dialog of the dialects that have one (true without one);
// replaceable by tests.
bool RunPlotterOptions(TPlotterDialect dialect, TPlotterSettings& s);
extern bool (*PlotterOptionsHook)(TPlotterDialect dialect, TPlotterSettings& s);

// Records of the job that were skipped for values that are no numbers in
// the last output.
i32 LastPlotterSkippedRecords();

}  // namespace quor
