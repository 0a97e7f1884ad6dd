/*
 * Runs the menu of aids offered for a job before its export, repeating it until the menu returns 0
 * or less. One TExportAidsState lives as long as the menu and carries the job name, the command it
 * was opened under, whether the job is on the screen and whether its corners were already
 * smoothed. RunExportAidsEntry maps the chosen entry to a handler; most handlers work on
 * kAidsJobFile, while the first three get the job name passed in. Entries that may disturb the
 * picture clear the drawn flag, and the next entry that needs the job on the screen draws it
 * again.
 */
#include "exchange/ExportAidsMenu.h"

#include <array>
#include <cstring>
#include <span>

#include "drawing/CornerSmoothing.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/PrintCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "platform/FileReplace.h"
#include "shell/HelpWindow.h"
#include "shell/MainLoop.h"
#include "toolpath/ToolLibraryCommands.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr i16 kMsgAidsTitle = 1709, kMsgCornersDone = 3102, kMsgPointTitle = 3103, kMsgPointLabel = 3104,
              kMsgCornerTitle = 2617, kMsgCornerLabel = 643;
// A job without path headers: what it lacks and what to do.
constexpr i16 kMsgJobNoPaths = 32014, kMsgJobMakePaths = 32015;
// Captions, keywords and the cases of RunExportAidsEntry go by the same order: index 4 here is
// entry 5 there. A new entry has to be added to all three, and to the loop bound in
// BuildExportAidsMenu.
constexpr i16 kAidsCaptions[14] = {1710, 3341, 2622, 854, 2438, 3103, 2617, 756, 1713, 1671, 1672, 1055, 3342, 1251};
constexpr const char* kAidsKeywords[14] = {"Werkzeug",     "Parameter",   "Werkzeug",       "AbPosition",
                                           "WERKZEUGOBJ",  "BAHNGLAE",    "BAHNGLAE",       "Printer16",
                                           "ObjektInspektor", "ProjNormZoom", "ProjNZoom", "ProjVolumen",
                                           "EXPGRAFI",     "HilfeText"};
constexpr TCommandCode kAidsPrintCommand = 3232, kAidsInspectorCommand = 5, kAidsView3DCommand = 1201,
                       kAidsView3DZoomCommand = 1202, kAidsVolumeCommand = 1203, kAidsWorkFrameCommand = 1002;
constexpr f32 kSmoothValueMin = 0.001f, kSmoothValueMax = 10.0f;

std::array<u8, kAidsSmoothingRecordSize> ReadSmoothingRecord() {
    std::array<u8, kAidsSmoothingRecordSize> r{};
    ReadParamRecord(kSmoothingRecord, r.data(), kAidsSmoothingRecordSize);
    return r;
}

// The argument is a byte offset into the smoothing record, and the value is copied bytewise so
// that the offset need not be aligned.
f32 SmoothingValue(int at) {
    const auto r = ReadSmoothingRecord();
    f32 v;
    std::memcpy(&v, r.data() + at, 4);
    return v;
}

// Reads the record afresh and changes four bytes, so the other settings in it survive.
void StoreSmoothingValue(int at, f32 v) {
    auto r = ReadSmoothingRecord();
    std::memcpy(r.data() + at, &v, 4);
    WriteParamRecord(kSmoothingRecord, r.data(), kAidsSmoothingRecordSize);
}

// A one-field dialog (decimal, width 8, 3 decimals, 0.001..10); false on Esc.
bool AskSmoothingValue(i16 title, i16 label, f32& value) {
    std::array<TParamField, kParamOutputRecord> f{};
    // A stored value outside the range, a zero or a NaN would not suit the field, so the dialog
    // then starts at 0.001. On Esc the caller's value stays untouched.
    const f32 start = (value >= kSmoothValueMin && value <= kSmoothValueMax) ? value : kSmoothValueMin;
    SetParamField(f[0], MessageText(label, -kMessageTextLength), start, 'R', kSmoothValueMin, kSmoothValueMax, 8, 3);
    if (ParamDialogPlain(MessageText(title, -kMessageTextLength), f, 1) == 3) return false;
    value = f[0].Value;
    return true;
}

// Does nothing while the job is still on the screen, so handlers can call it freely; clearing
// st.drawn is what forces a new drawing.
void DrawAidsJob(TExportAidsState& st) {
    if (st.drawn) return;
    RedrawView(kAidsJobFile, LayoutLimits, 127);
    DrawVectorFile(kAidsJobFile, kRopCopy, CurrentLayerColor(), 65);
    st.drawn = true;
}

// Runs a handler with CurrentCommand set to code for its duration.
template <typename F>
void WithAidsCommand(TExportAidsState& st, TCommandCode code, F run) {
    CurrentCommand = code;
    run();
    // Goes back to the code the menu was opened under, not to whatever was set just before the
    // call.
    CurrentCommand = st.command;
}

}  // namespace

void BuildExportAidsMenu(TMenuList& m) {
    InitMenuList(m);
    // Since the menu is built anew for each round, it takes the mouse height of that moment.
    m.X = RightColumnLeft;
    m.Y = MouseY;
    m.PictureName = "Exporthilfe";
    m.PictureWidth = 50;
    m.PictureHeight = 40;
    m.Title = MessageText(kMsgAidsTitle, -20);
    for (int k = 0; k < 14; ++k) {
        m.Captions[std::size_t(k)] = MessageText(kAidsCaptions[k], k == 3 ? -17 : -kMessageTextLength);
        m.Keywords[std::size_t(k)] = kAidsKeywords[k];
    }
    m.Result = 1;
}

// Smooths the job's corners at most once while the menu is open, since a second run would work on
// corners already rounded. With askRadius false the stored length is used without a dialog. The
// radius is stored before the run and is kept even if the smoothing fails.
void SmoothJobCorners(TExportAidsState& st, bool askRadius) {
    if (st.cornersSmoothed) {
        ShowInfo(MessageText(kMsgCornersDone, -kMessageTextLength));
        return;
    }
    f32 radius = StoredSmoothingLength();
    if (askRadius && !AskSmoothingValue(kMsgCornerTitle, kMsgCornerLabel, radius)) return;
    StoreSmoothingLength(radius);
    CreateEmptyFile(kAidsSmoothedFile);
    // An error left from an earlier action would otherwise make a good result look failed, and it
    // would be erased.
    CamError = 0;
    SmoothCorners(kAidsJobFile, kAidsSmoothedFile, 0, radius);
    // Only a complete result replaces the job; a failed or cancelled run
    // leaves it as it was and may be tried again.
    if (CamError > 0) {
        EraseIfExists(kAidsSmoothedFile);
        return;
    }
    RenameIfExists(kAidsSmoothedFile, kAidsJobFile);
    st.cornersSmoothed = true;
}

// Shows the volume view on the job under another file name. During the call kAidsJobFile does not
// exist under its own name, so the second rename has to follow, or later entries would find no
// job.
void JobVolumeView() {
    if (!HasSpecialRecords(kAidsJobFile)) {
        ShowInfo(MessageText(kMsgJobNoPaths, -kMessageTextLength) + "\r\n" +
                 MessageText(kMsgJobMakePaths, -kMessageTextLength));
        return;
    }
    RenameIfExists(kAidsJobFile, kAidsVolumeFile);
    ExportAidsServices.volumeView(kAidsVolumeFile);
    RenameIfExists(kAidsVolumeFile, kAidsJobFile);
}

void RunExportAidsEntry(TExportAidsState& st, int entry) {
    switch (entry) {
        case 1: EditPathFileTools(st.jobFile); break;
        case 2: ExportAidsServices.layerStatisticsListing(st.jobFile); break;
        case 3: ExportAidsServices.jobToolList(st.jobFile); break;
        case 4:
            DrawAidsJob(st);
            ExportAidsServices.editStartPosition(kAidsJobFile);
            break;
        case 5:
            DrawAidsJob(st);
            ExportAidsServices.editToolObjects(kAidsJobFile);
            break;
        case 6: {
            DrawAidsJob(st);
            f32 tolerance = SmoothingValue(kPointToleranceByte);
            // After Esc neither the path nor the stored tolerance changes.
            if (AskSmoothingValue(kMsgPointTitle, kMsgPointLabel, tolerance)) {
                ExportAidsServices.smoothPathPoints(kAidsJobFile, tolerance);
                StoreSmoothingValue(kPointToleranceByte, tolerance);
            }
            break;
        }
        case 7:
            DrawAidsJob(st);
            SmoothJobCorners(st);
            break;
        case 8:
            DrawAidsJob(st);
            WithAidsCommand(st, kAidsPrintCommand, [] { PrintDrawing(); });
            break;
        case 9:
            DrawAidsJob(st);
            WithAidsCommand(st, kAidsInspectorCommand, [] { ExportAidsServices.objectInspector(kAidsJobFile); });
            RedrawScreen(2);
            break;
        // The two 3D views start without drawing the job first, unlike the other entries from 4 to
        // 13.
        case 10: WithAidsCommand(st, kAidsView3DCommand, [] { ExportAidsServices.view3DPaths(1); }); break;
        case 11: WithAidsCommand(st, kAidsView3DZoomCommand, [] { ExportAidsServices.view3DPaths(2); }); break;
        case 12:
            DrawAidsJob(st);
            WithAidsCommand(st, kAidsVolumeCommand, [] { JobVolumeView(); });
            break;
        case 13:
            DrawAidsJob(st);
            // The work frame menu is a command of its own: the table runs it,
            // or says that it is not there yet.
            WithAidsCommand(st, kAidsWorkFrameCommand, [] {
                if (TCommandHandler h = CommandHandlerOf(kAidsWorkFrameCommand)) h();
            });
            break;
        case 14: ShowCommandHelp(); break;
        default: return;
    }
    // Entries 1 to 3 and the help leave the flag alone, so the job is not drawn again after them.
    // An unknown entry has already returned.
    if (entry >= 4 && entry <= 13) st.drawn = false;
}

void ExportAidsMenu(const std::string& jobFile) {
    TExportAidsState st;
    st.jobFile = jobFile;
    // Remembered because handlers run under command codes of their own; it is restored after each
    // of them and once more when the menu ends.
    st.command = CurrentCommand;
    DrawAidsJob(st);
    HideMouseCursor();
    CursorMode = 4;
    // Declared outside the loop because the menu keeps only a pointer to these lines. Three are
    // filled, from messages 2192 to 2194, and the rest stay empty.
    std::array<ShortString<39>, 11> lines{};
    for (int k = 0; k < 3; ++k) lines[std::size_t(k)] = MessageText(i16(2192 + k), -20);
    for (;;) {
        TMenuList m;
        BuildExportAidsMenu(m);
        m.TextLines = lines.data();
        RunMenuList(m);
        if (m.Result <= 0) break;
        RunExportAidsEntry(st, m.Result);
    }
    CurrentCommand = st.command;
}

}  // namespace quor
