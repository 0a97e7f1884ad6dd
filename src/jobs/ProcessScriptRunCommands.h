// The process-script interpreter: a .TMA script run against the drawing.
// Lines, arcs, circles, ellipses, rectangles, drill holes and smoothed
// curves become vector records of the output layer (drawn as they are
// written), texts are laid out with the vector fonts, part files and other
// layers are loaded scaled and turned, and machine attributes (A-axis turns,
// outputs, inputs) are written as records of their own.
#pragma once

#include <string>
#include <vector>

#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CubicSmoothing.h"
#include "jobs/ProcessScripts.h"
#include "platform/Pascal.h"

namespace quor {

// Message texts of the interpreter.
constexpr i16 kMsgScriptFontMissing = 415, kMsgScriptIsMissing = 1809, kMsgScriptBadFileType = 1810;
constexpr i16 kMsgScriptLayerRange = 806, kMsgScriptLayerIsOutput = 1921, kMsgScriptAngleError = 2986;

// The interpreter's state for one run (the called scripts share it).
struct TScriptContext {
    std::string line;
    std::string keyword;
    i32 channel = 0;             // the output layer's file
    TTextLine text{};            // its position is the current point
    f32 originX = 0, originY = 0;
    char defaultTextMode = 'L', textMode = 'L';
    f32 plunge = 0;
    f32 radius = 0;              // cutter radius R
    f32 z = 0;
    bool splineOn = false;
    i16 outputLayer = 0;
    TSmoothState spline{};       // window W0..W4
    i16 splineSteps = 10;
    i16 splineCounter = 0;
    std::string path;
    bool continuation = false;
    f32 mirror = 0;              // M = 2 d; 0 off
    bool abort = false;
    std::string scriptName, calledName;
    f32 cylinder = 0;
    std::vector<TVectorRecord> pending;  // records not yet on the channel
};

void ResetScriptContext(TScriptContext& ctx);

// Appends a record to the output (mirrored in x while mirroring is on, for
// records that hold a point) and draws moves and lines in the view.
void EmitScriptRecord(TScriptContext& ctx, u8 kind, f32 x, f32 y, f32 value);
// Writes the records held back to the output channel.
void FlushScriptRecords(TScriptContext& ctx);
// One point of a smoothed curve (the five-point window slides on).
void SplinePoint(TScriptContext& ctx, f32 x, f32 y, f32 z);
// Emits the curve's last piece and switches the spline off.
void EndScriptSpline(TScriptContext& ctx);
// Lays the context's text out; the end point of the laid-out line.
TFramePoint LayOutScriptText(TScriptContext& ctx);
// Loads a part file scaled, turned about (0, 0) and moved to the current
// point into the output.
void LoadVectorPart(TScriptContext& ctx, const std::string& file, f64 sx, f64 sy, f64 angle);
// Turns a point about (0, 0) by a radians.
void RotateAboutOrigin(f64& x, f64& y, f64 a);
void SwitchOutputLayer(TScriptContext& ctx, int k);
bool FontInList(const std::string& name);
void ShowScriptLine(const TScriptContext& ctx);

// Runs one script (called scripts nest one level deep).
void ExecuteScript(TScriptContext& ctx, const std::string& name);
// Executes one line.
void ExecuteScriptLine(TScriptContext& ctx, std::string_view raw);

// The run on a chosen file: undo level, output on the current layer, the
// run, the layers recounted. RunScriptFile asks for the file.
void RunScriptOn(const std::string& name);
void RunScriptFile();

}  // namespace quor
