/*
 * A menu loop runs the command behind the chosen entry and then offers the menu again. Each
 * command is framed by two updates of the progress record: before it the stage moves to the one
 * the entry belongs to, after it the done bits may push the stage on. Both updates are copied to
 * GuidedJobStage, so the next run resumes there, while the done bits start at 0 in each run. A
 * guard object holds the relief display in mode 1 meanwhile, and an exit procedure does the same
 * restore if the program ends inside the loop.
 */
#include "text/GuidedSignJobCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cycles/HelpLineCommands.h"
#include "drawing/LayerCommands.h"
#include "drawing/LayoutLimitsDialog.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "exchange/TextPathExportCommands.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/MillingTrackCommands.h"
#include "relief/ReliefGrid.h"
#include "shell/BackgroundPicture.h"
#include "shell/HelpWindow.h"
#include "shell/ShellServices.h"
#include "text/TextWorkspace.h"
#include "toolpath/ToolDialog.h"

namespace quor {

u8 GuidedJobStage = 0;

namespace {

constexpr i16 kMsgGuidedTitle = 3893, kMsgGuidedLimitsAsk = 3892;
constexpr int kGuidedCaptionLength = 29;
constexpr i16 kGuidedCaptions[kGuidedJobEntries] = {3894, 89, 3895, 3896, 3897, 3898, 3899, 1154, 1687};
constexpr const char* kGuidedKeywords[kGuidedJobEntries] = {"HGRLADEN", "GRENZEN", "Werkzeug", "HIZEIGEN", "TEXT",
                                                            "FRSpur",   "EXPORTFR", "HILFE_W",  "EndNavig"};
constexpr u16 kGuidedDoneBackground = 1, kGuidedDoneTool = 2;
constexpr TCommandCode kGuidedTextWorkspace = 9920;
constexpr i16 kGuidedHelpLineMode = 256;  // the menu without a redraw of its own
constexpr u8 kGuidedTextExport = 7;

// The relief display mode the job replaces while it runs: put back by
// the job's end, by an unwinding step and by the exit procedure when the
// program ends inside the job.
u8 gGuidedSavedDisplay = 0;
// True while the saved mode still has to be put back; it makes the restore happen once, whichever
// way out comes first.
bool gGuidedDisplaySet = false;
ExitProcedure gGuidedPreviousExit = nullptr;

void GuidedPutDisplayBack() {
    if (!gGuidedDisplaySet) return;
    gGuidedDisplaySet = false;
    SetReliefDisplayMode(gGuidedSavedDisplay);
}

// The stored procedure is taken out and the global cleared before the call, so a repeated call
// does not run it again.
void GuidedJobExit() {
    GuidedPutDisplayBack();
    ExitProcedure previous = gGuidedPreviousExit;
    gGuidedPreviousExit = nullptr;
    if (previous) previous();
}

// Grey relief display for the run of the job; every way out restores it.
struct TGuidedDisplayGuard {
    // The old mode must be read before mode 1 is set, or the restore would bring back mode 1.
    TGuidedDisplayGuard() {
        gGuidedSavedDisplay = ReliefDisplayMode();
        gGuidedDisplaySet = true;
        SetReliefDisplayMode(1);
        gGuidedPreviousExit = GetExitProcedure();
        SetExitProcedure(GuidedJobExit);
    }
    ~TGuidedDisplayGuard() {
        GuidedPutDisplayBack();
        // Unhooks only while GuidedJobExit is still the installed procedure, so one installed
        // later is not overwritten.
        if (GetExitProcedure() == GuidedJobExit) SetExitProcedure(gGuidedPreviousExit);
        gGuidedPreviousExit = nullptr;
    }
    // The saved state lives in globals, so the destructor of a copy would end the grey display too
    // early.
    TGuidedDisplayGuard(const TGuidedDisplayGuard&) = delete;
    TGuidedDisplayGuard& operator=(const TGuidedDisplayGuard&) = delete;
};

}  // namespace

// An entry of another stage pulls the job there: entry 3 chosen in stage 2 sets stage 0. Entries 1
// and 8 leave the stage alone.
void GuidedJobBeforeStep(TGuidedJobProgress& p, int entry) {
    switch (entry) {
    case 2:
    case 3: p.stage = 0; break;
    case 4:
    case 5: p.stage = 1; break;
    case 6:
    case 7: p.stage = 2; break;
    case 9: p.stage = 0; break;
    default: break;
    }
}

void GuidedJobAfterStep(TGuidedJobProgress& p, int entry, bool loaded) {
    switch (entry) {
    case 1:
        // A picture loaded after the preparation moves the job on at once.
        if (loaded && p.stage > 0) {
            // Sets both bits so that the test at the end fires: from stage 2 this gives done 3 and
            // stage 0, then at once done 0 and stage 1.
            p.done = kGuidedDoneBackground | kGuidedDoneTool;
            p.stage = 0;
        }
        p.done |= kGuidedDoneBackground;
        break;
    case 2: p.done |= kGuidedDoneBackground; break;
    case 3: p.done |= kGuidedDoneTool; break;
    case 5:
        p.done = 0;
        p.stage = 2;
        return;
    default: return;
    }
    // The steps may come in either order. The bits are cleared on the move, so a later return to
    // stage 0 needs both again.
    if (p.done == (kGuidedDoneBackground | kGuidedDoneTool)) {
        p.done = 0;
        p.stage = 1;
    }
}

// Stage 1, for example, marks entries 4 and 5 as current, 8 and 9 as constant and the rest as
// later. A stage above 1 counts as 2.
std::array<i16, kGuidedJobEntries> GuidedJobEntryStates(u8 stage) {
    std::array<i16, kGuidedJobEntries> s;
    s.fill(kGuidedStepLater);
    const int first = stage == 0 ? 1 : stage == 1 ? 4 : 6;
    const int last = stage == 0 ? 3 : stage == 1 ? 5 : 7;
    for (int e = first; e <= last; ++e) s[std::size_t(e - 1)] = kGuidedStepNow;
    s[7] = s[8] = kGuidedStepAlways;
    return s;
}

TMenuList GuidedJobMenuList(u8 stage) {
    TMenuList m;
    InitMenuList(m);
    m.FrameStyle = 3;
    m.X = ViewRight;
    m.Y = i16(ViewTop + 128);
    m.Title = MessageText(kMsgGuidedTitle, -kMessageTextLength);
    SetMenuListStates(m, kGuidedStepLater);
    const std::array<i16, kGuidedJobEntries> states = GuidedJobEntryStates(stage);
    for (int k = 0; k < kGuidedJobEntries; ++k) {
        m.Captions[std::size_t(k)] = MessageText(kGuidedCaptions[k], -kMessageTextLength).substr(0, kGuidedCaptionLength);
        m.Keywords[std::size_t(k)] = kGuidedKeywords[k];
        m.States[std::size_t(k)] = states[std::size_t(k)];
    }
    return m;
}

// limits is written only after every check has passed, so a false result leaves the caller's value
// untouched.
bool BackgroundExtentForLimits(TExtent2D& limits) {
    // A damaged grid offers nothing: it is neither repaired nor announced
    // here (the header is read as it stands once the file's structure is
    // whole).
    if (CheckReliefFile(kBackgroundFile) != TReliefCheck::Ok) return false;
    TReliefHeader header{};
    if (!ReadFileHead(kBackgroundFile, &header, i32(sizeof header))) return false;
    if (!std::isfinite(header.x0) || !std::isfinite(header.y0)) return false;
    TExtent3D e{};
    ReliefHeaderExtent(header, e, false);
    const f32 w = e.max.x - e.min.x, h = e.max.y - e.min.y;
    if (!std::isfinite(e.min.x) || !std::isfinite(e.min.y) || !std::isfinite(w) || !std::isfinite(h)) return false;
    if (!(w > 1.0f && h > 1.0f)) return false;
    limits = LayoutLimits;
    limits.min.x = e.min.x;
    limits.min.y = e.min.y;
    limits.max.x = e.max.x;
    limits.max.y = e.max.y;
    return true;
}

// Without a usable extent no question is asked, and LayoutLimits changes only after a yes.
bool TakeBackgroundAsLimits() {
    TExtent2D limits{};
    if (!BackgroundExtentForLimits(limits)) return false;
    if (!AskQuestion(MessageText(kMsgGuidedLimitsAsk, -kMessageTextLength))) return false;
    LayoutLimits = limits;
    return true;
}

bool LoadBackgroundForJob() {
    if (!LoadBackgroundPicture()) return false;
    // Clears the relief and scan bits and sets the picture bit; the other background flags keep
    // their values.
    BackgroundFlags = u8((BackgroundFlags & ~(kShowRelief | kShowScan)) | kShowPicture);
    if (BackgroundRampDialog()) {
        // The brightness goes into record 3 at byte 11.
        const i32 size = ParamRecordSize(3);
        std::string rec(std::size_t(size), '\0');
        ReadParamRecord(3, rec.data(), size);
        // Replaces bytes 11 and 12 inside the full record just read, so the other settings in it
        // survive the write.
        std::memcpy(&rec[11], &BackgroundPaletteLevel, 2);
        WriteParamRecord(3, rec.data(), size);
    }
    TakeBackgroundAsLimits();
    // Must follow the limits question, so that the redraw uses the extent if it was accepted and
    // the old limits otherwise.
    ShellServices.redrawWithView(LayoutLimits, 2);
    return true;
}

void GuidedSignJob() {
    TGuidedDisplayGuard display;
    RedrawScreen(2);
    CurrentCommand = kGuidedJobCommand;
    TGuidedJobProgress p{GuidedJobStage, 0};
    for (;;) {
        TMenuList m = GuidedJobMenuList(p.stage);
        RunMenuList(m);
        const int entry = m.Result;
        if (entry == 0) break;  // right click: the stage stays for the next run
        if (entry < 1 || entry > kGuidedJobEntries) continue;
        GuidedJobBeforeStep(p, entry);
        // Stored before the command as well, so a step that never returns still leaves its stage
        // for the next run.
        GuidedJobStage = p.stage;
        bool loaded = false;
        switch (entry) {
        case 1: loaded = LoadBackgroundForJob(); break;
        case 2: LayoutLimitsCommand(); break;
        case 3:
            ChangeCurrentLayer(true);
            // CurrentLayer is read after the layer choice, so the tool table opens on the layer
            // that choice leaves.
            ToolTableCommand(CurrentLayer, 2);
            break;
        case 4: HelpLineCommand(kGuidedHelpLineMode); break;
        case 5:
            CurrentCommand = kGuidedTextWorkspace;
            SignToolsDispatch();
            CurrentCommand = kGuidedJobCommand;
            break;
        case 6: DrawMillingTracks(); break;
        case 7:
            SetOutputMode(1);
            ExportTextPaths(kGuidedTextExport);
            break;
        case 8:
            HideMouseCursor();
            CursorMode = 4;
            ShowHelpNumber(kGuidedJobCommand);
            break;
        default: break;
        }
        GuidedJobAfterStep(p, entry, loaded);
        GuidedJobStage = p.stage;
        // GuidedJobBeforeStep has already set stage 0 for this entry, so the next run starts at
        // the preparation.
        if (entry == 9) break;
    }
    GuidedJobStage = p.stage;
    // Done by hand because the guard's destructor runs only after the last redraw, which would
    // still show mode 1.
    GuidedPutDisplayBack();
    RedrawScreen(2);
}

}  // namespace quor
