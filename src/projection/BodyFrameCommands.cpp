/*
 * Runs the command loop of a projection body and drives its projections file by file.
 * RunBodyModule hands a projection command to the shape's own project hook or to
 * ProjectBodySources, which asks the tool dialog, lets the body prepare its core, and sends the
 * files through ProjectPathFile, directly or by way of ProjectResultAgain. One TBodyRunState and
 * one TRunFiles travel through the whole run. A false return from ProjectPathFile ends it, and the
 * cleanup then reads TRunFiles.
 */
#include "projection/BodyFrameCommands.h"

#include <algorithm>
#include <vector>

#include "drawing/LayerQueries.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettingsDialog.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/VToolProjection.h"
#include "relief/ProfileMenu.h"
#include "relief/ReliefToolKit.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/PLayerFiles.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "toolpath/CamErrors.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

// A result file holds a header (12 records) and more.
constexpr i64 kResultHeaderBytes = 156;
constexpr f32 kCorrectedStartDepth = 1.0f;
constexpr f32 kVToolAngle = 1.0f;
constexpr TCommandCode kBodyBack = 9900;

std::string BodyMsg(i16 n) {
    // Trailing blanks are cut so that PlungeFeedNotice can put its line break right after the last
    // word.
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void DrawRunPath(u8 kind, f32 x, f32 y) {
    if (kind == 11) ViewMoveTo(x, y);
    else ViewLineTo(x, y);
}

void RunColour(i16 colour) { SetDrawMode(kRopCopy, colour); }

void PlungeFeedNotice() { ShowInfo(BodyMsg(kMsgBodyPlungeFeed) + "\r\n" + BodyMsg(kMsgBodyPlungeFeedSet)); }

// The result files a run has reached, to take back after an abort.
struct TRunFiles {
    u8 mode = 0;
    std::vector<std::string> reached;
    std::string current;  // mode 1: the file whose old content is in VekAR1.TMP
};

// Mode 0 empties the unfinished file along with the finished ones: a stop at layer 3 empties 0 to
// 3 and leaves 4 onwards untouched. Mode 1 restores only the current file, so layers 0 to 2 keep
// their new projection.
void TakeBackPartialResults(const TRunFiles& files) {
    if (files.mode == 0) {
        for (const std::string& f : files.reached) CreateEmptyFile(f);
    } else if (!files.current.empty()) {
        CopyRecordFile(kProjectionExportFile, files.current);
    }
}

// Mode 1 on one result file: its records projected once more from their
// copy in VekAR1.TMP; a file without paths is emptied.
bool ProjectResultAgain(TProjectionSettings& s, const TBodyModule& body, const TBodyCore& core,
                        const std::string& file, f32 start, TBodyRunState& run, TRunFiles& files) {
    // With testBySize a file of exactly 156 bytes still counts as having no paths.
    if (body.testBySize ? FileSizeOf(file) <= kResultHeaderBytes : !FileExistsStr(file)) {
        CreateEmptyFile(file);
        return true;
    }
    // Nothing has been changed yet when the copy fails, so the file stays as it is and the run
    // goes on.
    if (!CopyRecordFile(file, kProjectionExportFile)) return true;
    // Set after the copy and before the emptying: from here on the old records exist only in the
    // export file, and taking them back needs this name.
    files.current = file;
    CreateEmptyFile(file);
    return ProjectPathFile(s, body, core, kProjectionExportFile, file, start, run);
}

}  // namespace

TBodyRunHooks ScreenRunHooks() {
    TBodyRunHooks h;
    h.draw = DrawRunPath;
    h.escPressed = EscPressedKeepClip;
    h.colour = RunColour;
    return h;
}

// True means that the run may go on, not that paths were projected: a tool that fails the check
// shows an error and also gives true.
bool ProjectPathFile(TProjectionSettings& s, const TBodyModule& body, const TBodyCore& core,
                     const std::string& input, const std::string& output, f32 startDepth, TBodyRunState& run) {
    const TBodyRunHooks hooks = ScreenRunHooks();
    if (body.toolStep && s.toolAngle != 0) {
        TToolRecord tool{};
        ReadPathTool(input, tool);
        // Only the graphic source may swap an unusable tool for the one GetTool supplies; other
        // sources are checked with the tool read from their file.
        if (s.source == kSourceGraphic && !ToolUsableForProjection(tool, QuietMode ? nullptr : PlungeFeedNotice))
            GetTool(tool, CurrentLayer);
        if (!CheckToolWithMessage(tool, kProjectionToolMask)) {
            ShowError(BodyMsg(kMsgBodyToolNoStation));
            return true;
        }
        const f32 angle = tool.FWi;
        // With vToolBody 2 an angle of 90 goes to the V-tool core and an angle of 1 to the plain
        // one. The V-tool core is not given startDepth.
        if (angle > kVToolAngle && body.vToolBody != 0)
            return ProjectWithVToolByBody(body.vToolBody, input, output, s, tool, hooks, run);
    }
    return ProjectOntoBody(input, output, startDepth, core, hooks, run);
}

void ProjectBodySources(TProjectionSettings& s, u8 mode, const TBodyModule& body, TBodyRunState* figures) {
    if (!ProjectionSourceExists(mode, s.source)) {
        ShowErrorNumber(kMsgBodyNoSource);
        return;
    }
    // Starts as stop, so a dialog that leaves the result alone ends the command.
    u8 result = kToolDialogStop;
    if (mode == 1 && QuietMode) return;
    ProjectionToolDialog(mode, s, 3, body.offerToolAngle, result);
    if (result != kToolDialogGo) return;
    ApplyDepthOffset(s, mode);
    // Mode 0 starts a fresh maximum; mode 1 keeps the former one for the comparison after the run.
    if (mode == 0) s.zMax = 0;
    TBodyCore core;
    if (body.prepare == nullptr || !body.prepare(s, s.source == kSourceGraphic, core)) return;
    s.runMark = 0;
    const f32 graphicStart = body.graphicStart ? body.graphicStart(s) : f32(s.depth);
    TBodyRunState run;
    TRunFiles files;
    files.mode = mode;
    CamError = 0;
    bool going = true;
    if (s.source == kSourceGraphic) {
        const std::string result0 = PLayerTmpName(0);
        files.reached.push_back(result0);
        if (mode == 1) {
            going = ProjectResultAgain(s, body, core, result0, graphicStart, run, files);
        } else {
            // A source without a tool header gets one written into the result before the
            // projection, taken from the current layer and the record.
            if (HasToolHeader(kGraphicSourceFile)) CreateEmptyFile(result0);
            else WriteProjectionHeader(CurrentLayer, true, result0, body.bodyCode, s.depth, s.value46, s.cornerRadius);
            going = ProjectPathFile(s, body, core, kGraphicSourceFile, result0, graphicStart, run);
        }
        DeletePLayerFiles(1);
    } else {
        for (int n = 0; n <= kLastProjectionLayer && going; ++n) {
            const std::string result = PLayerTmpName(n);
            // Entered before the file is emptied or written, so a stop inside this very file is
            // covered too.
            files.reached.push_back(result);
            if (mode == 1) {
                going = ProjectResultAgain(s, body, core, result, kCorrectedStartDepth, run, files);
                continue;
            }
            // Emptied before the source is tested, so a layer without a source keeps no paths from
            // an earlier run.
            CreateEmptyFile(result);
            const std::string source = WLayerTmpName(n);
            if (body.testBySize ? FileSizeOf(source) > kResultHeaderBytes : FileExistsStr(source))
                going = ProjectPathFile(s, body, core, source, result, kCorrectedStartDepth, run);
        }
    }
    if (run.aborted || run.nonFinite) {
        TakeBackPartialResults(files);
        if (run.nonFinite) ShowError(BodyMsg(kMsgBodyNonFinite));
    } else {
        // A second projection can only raise the maximum: 3 before and 2 now stays 3. A stopped
        // run does not get here.
        const f32 before = s.zMax;
        s.zMax = std::max(before, run.zMax);
    }
    ShowZMax(s.zMax);
    if (!run.aborted && !run.nonFinite && body.finished) body.finished(s, run);
    // Filled after a stopped run as well, but left untouched by the early returns above.
    if (figures) *figures = run;
}

// The shape must supply setupView, shade, command, menuValues and picture, which are called
// without a null test; only project may be null. The first pass runs the command that is current
// on entry, before anything is read.
void RunBodyModule(TProjectionSettings& s, const TBodyModuleShape& shape) {
    shape.setupView(s);
    // Bounded only by the user: every pass waits in ReadCommand.
    while (u16(CurrentCommand) < u16(kLeaveWorkspace) && CurrentCommand != kBodyBack) {
        // A copy, so the test for 8799 below still sees the command of this pass if a handler
        // changes CurrentCommand.
        const TCommandCode code = CurrentCommand;
        switch (code) {
        case 1092: ColourSettingsMenu(); break;
        case 1101:
        case 1105:
        case 1106:
        case 1107: shape.setupView(s); break;
        case 8717:
        case 8726:
            shape.shade(s);
            DrawProjectionSource(s.source);
            break;
        case 8719:
            if (shape.project) shape.project(s, 1);
            else ProjectBodySources(s, 1, shape.body);
            break;
        case 8725:
            if (shape.project) shape.project(s, 0);
            else ProjectBodySources(s, 0, shape.body);
            break;
        case 8799: ShowResultIn3DCorner(s); break;
        default: shape.command(s, code); break;
        }
        ReportCamError();
        CamError = 0;
        shape.menuValues(s);
        PLayerDataPresent = AnyLayerHasData(kFamilyPLayers) ? 1 : 0;
        DrawPLayerLamp();
        if (code != 8799) DrawBodyPicture(shape.picture(s));
        WaitMouseRelease();
        ReadCommand();
        // A redraw drops the command just read; the next pass hands code 0 to the shape's command
        // hook.
        if (RedrawRequest) {
            RedrawRequest = 0;
            shape.setupView(s);
            CurrentCommand = 0;
        }
    }
    StoreProjectionSettings(s);
    // Back goes to the workspace's menu, whose loop then carries on.
    if (CurrentCommand == kBodyBack) CurrentCommand = 0;
}

// An empty choice gives false at once, whatever profileFile holds.
bool LoadProfileFile(const std::string& profileFile) {
    constexpr std::size_t kMostProfilePoints = 2000;
    std::string chosen;
    ChooseProjectProfile(profileFile, chosen, 255);
    if (chosen.empty()) return false;
    std::vector<TVectorRecord> records;
    ReadRecordFile(profileFile, records);
    // The file is cut along with the list, so later readers see the same 2000 records.
    if (records.size() > kMostProfilePoints) {
        records.resize(kMostProfilePoints);
        WriteRecordFile(profileFile, records.data(), i32(records.size()));
    }
    return records.size() > 1;
}

}  // namespace quor
