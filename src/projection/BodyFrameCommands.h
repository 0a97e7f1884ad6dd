// The frame every body module of the projection workspace shares: the
// module's command loop over its own menu set, the driver that projects
// the sources (or the results once more) file by file into PLayer0..15,
// the choice per file between the V-tool core and the plain core, and the
// screen hooks of a run (the path drawn, Esc asked every 20 records). A
// body supplies its depth and constants (prepare), its sketch and picture,
// its own parameter commands and its menu values.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// Message texts of the frame.
constexpr i16 kMsgBodyNoSource = 42, kMsgBodyToolNoStation = 508, kMsgBodyPlungeFeed = 13801,
              kMsgBodyPlungeFeedSet = 3279;
// "A point is not a number: stopped."
constexpr i16 kMsgBodyNonFinite = 13800;

struct TBodyModule {
    f32 bodyCode = 23;
    bool offerToolAngle = false;
    // The V-tool core for V-shaped tools (1 radius, 2 saddle; 0 none).
    i16 vToolBody = 0;
    // The body's constants for a run (correct: the graphic source's tool
    // radius correction): the core's description. False stops the run; the
    // body has said why.
    bool (*prepare)(TProjectionSettings& s, bool correct, TBodyCore& core) = nullptr;
    // The tool of every file checked when the record's tool-angle flag is
    // set (false: the core runs for every file).
    bool toolStep = true;
    // Files taken by their size (a result or W-layer of more than a path
    // header), or (false) whenever they exist.
    bool testBySize = true;
    // The start depth of the graphic source when not the record's depth
    // (a plane's slope correction); called after prepare.
    f32 (*graphicStart)(const TProjectionSettings& s) = nullptr;
    // After a run that was not stopped: the body's own notices.
    void (*finished)(const TProjectionSettings& s, const TBodyRunState& run) = nullptr;
};

// The screen's part of a run: the projected paths drawn in the view, Esc
// asked with the clip kept.
TBodyRunHooks ScreenRunHooks();

// One file: the tool checked when the tool-angle flag is set (a V-shaped
// tool goes to the V-tool core), else the projection core. False when the
// run stopped (Esc, a point that is not a number).
bool ProjectPathFile(TProjectionSettings& s, const TBodyModule& body, const TBodyCore& core,
                     const std::string& input, const std::string& output, f32 startDepth, TBodyRunState& run);

// Mode 0 projects the sources (PProjektion), mode 1 the results once more
// (PMultProj). A confirmed Esc leaves no part of a result: mode 0 empties
// the result files of the run, mode 1 puts the file being projected back.
// The run's figures for the caller (a benchmark, a test) when given.
void ProjectBodySources(TProjectionSettings& s, u8 mode, const TBodyModule& body, TBodyRunState* figures = nullptr);

// The module's loop: the view laid out with its panels and sketch, then
// commands until one at 9998 or more or the menu's Back (9900, which goes
// back to the workspace's menu); the record stored at the end.
struct TBodyModuleShape {
    TBodyModule body;
    // Lays the view out and draws the sketch with its cross-sections.
    void (*setupView)(TProjectionSettings& s) = nullptr;
    // The shaded preview of the body over the work area.
    void (*shade)(TProjectionSettings& s) = nullptr;
    // The body's own commands; false for a code it does not run.
    bool (*command)(TProjectionSettings& s, TCommandCode code) = nullptr;
    // The values shown in the menu's entries.
    void (*menuValues)(const TProjectionSettings& s) = nullptr;
    const char* (*picture)(const TProjectionSettings& s) = nullptr;
    // The projection commands (mode 0 the sources, 1 the results again)
    // when the body checks before the driver; null: ProjectBodySources.
    void (*project)(TProjectionSettings& s, u8 mode) = nullptr;
};
void RunBodyModule(TProjectionSettings& s, const TBodyModuleShape& shape);

// 8761, 8781, 8611, 8612: the user chooses a contour file of the project
// folder, whose points (at most 2000, header records dropped) become the
// profile file; a point stepping back in x by 0.001 or more is marked with
// message 300. True when the file holds a profile afterwards.
bool LoadProfileFile(const std::string& profileFile);

}  // namespace quor
