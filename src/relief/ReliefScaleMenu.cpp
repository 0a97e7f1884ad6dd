// The scale menu and its height-step and doubling entries.
#include "relief/ReliefScaleMenu.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReductionCommands.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRefine.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefSizeDialog.h"
#include "foundation/base/RealText.h"
#include "ui/ParamDialog.h"

namespace quor {

void ReliefScaleMenuList(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgScaleTitle, -39);
    list.PictureName = "ReliefSkalieren";
    list.PictureWidth = 50;
    list.PictureHeight = 40;
    // The list keeps only a pointer to these lines, and RunMenuList uses the list after this
    // function has returned, so the array must outlive the call. It is static for that reason and
    // is refilled on each call.
    static std::array<ShortString<39>, 11> lines;
    lines.fill(ShortString<39>());
    lines[0] = MessageText(kMsgScaleLine1, -39);
    lines[1] = MessageText(kMsgScaleLine2, -39);
    list.TextLines = lines.data();
    const struct {
        i16 text;
        const char* icon;
    } entries[] = {
        {kMsgScalePercent, "SkalierProz"}, {kMsgScaleDistort, "VerzerrenXYZ"}, {kMsgScaleReduce, "Reduzieren"},
        {kMsgReduceStepLine, "Reduzieren"}, {kMsgScaleSteps, "Stufen"},       {kMsgScaleDouble, "AuflVerdopp"},
    };
    // The order of the entries fixes the result numbers: index 0 is case 1 in ReliefScaleMenu,
    // index 5 is case 6. An entry that is moved or inserted here needs the switch changed with it.
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        list.Captions[k] = MessageText(entries[k].text, -39);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = 1;
    }
    list.Result = 1;
}

void ReliefScaleMenu(u8 infoFlag) {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    TMenuList list;
    ReliefScaleMenuList(list);
    RunMenuList(list);
    switch (list.Result) {
        case 1: ReliefSizeCommand(kScaleByPercent, infoFlag); break;
        case 2: ReliefSizeCommand(kScaleToMillimetres, infoFlag); break;
        case 3: ReduceByPercentCommand(); break;
        case 4: ReduceToStepCommand(); break;
        case 5: ReliefStepsCommand(); break;
        case 6: DoubleReliefInPlace(CurrentReliefFile); break;
        default: break;
    }
}

// The top height after quantising is zmin + n - 1. With zmin = -100 the limit is 32868, which puts
// the top at 32767; zmin = -32768 would give 65536 and is held at 65535.
i32 MaxHeightSteps(i32 zmin) { return std::clamp(32768 - zmin, 1, 65535); }

void ReliefStepsCommand() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    const i32 d = i32(h.zmax) - i32(h.zmin);
    std::array<TParamField, kParamOutputRecord> fields{};
    // A flat relief starts the field at 0, below the minimum of 1 given here.
    SetParamField(fields[0], MessageText(kMsgStepsLabel, -39), f32(d), 'S', 1, f32(MaxHeightSteps(h.zmin)), 8, 0);
    const u8 result =
        ParamDialogPlain(MessageText(kMsgStepsTitle, -39) + " " + FormatReal(0, 0, f32(d)), fields, 1);
    if (result == 3) return;
    // The typed value is a real number, so it is rounded first and then held to the same limits as
    // the field; 0 becomes 1.
    const i32 n = std::clamp(Round(fields[0].Value), 1, MaxHeightSteps(h.zmin));
    // The undo level has to come before the quantising, which replaces the relief file.
    PushReliefUndo();
    QuantiseReliefHeights(n);
    Redraw("", kModeReliefSet);
}

bool DoubleReliefInPlace(std::string_view name) {
    if (!ReliefFileUsable(name)) return false;
    TReliefHeader before{};
    // The old header is read while the file still has its name; RegridReliefBase needs it further
    // down, when the file already holds the doubled grid.
    ReadReliefHeaderFile(name, before);
    PushReliefUndo();
    // The backup becomes the source and the freed name the target, so the doubling never reads the
    // file it is writing.
    RenameIfExists(name, kWorkReliefBakFile);
    DoubleReliefResolution(kWorkReliefBakFile, name);
    const bool done = ReliefIoState == 0 && ReliefFileUsable(name);
    if (!done) {
        // The kernel refused or was stopped: the relief comes back.
        const i16 state = ReliefIoState;
        // A partly written result has to go first, so that the name is free for the backup. The
        // state saved above is put back at the end, because the erase and the rename may set their
        // own and the caller would lose the reason for the failure.
        EraseIfExists(name);
        RenameIfExists(kWorkReliefBakFile, name);
        ReliefIoState = state;
    } else if (name == CurrentReliefFile) {
        // The base belongs to the working relief, so a relief of another name skips this. The base
        // goes through the same doubling, which reports its success by ReliefIoState.
        RegridReliefBase(before, [](std::string_view source, std::string_view target) {
            DoubleReliefResolution(source, target);
            return ReliefIoState == 0;
        });
    }
    if (name == CurrentReliefFile) Redraw("", kModeReliefSet);
    return done;
}

}  // namespace quor
