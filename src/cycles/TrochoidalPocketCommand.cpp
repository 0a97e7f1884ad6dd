/*
 * Lets the user pick a pocket cycle from a menu, set its parameters and run it into a layer.
 * TrochoidalPocketCommand checks the selection, shows the menu and, for a chosen cycle, calls
 * TrochoidalCycleDialog and then RunTrochoidalCycle. The dialog hands over nothing directly: it
 * stores the settings, and the run reads them again, so it must have been accepted first. The
 * entry number is the common key: it picks the table row, decides which fields appear and becomes
 * the TTrochoidCycle value.
 */
#include "cycles/TrochoidalPocketCommand.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "clearing/TrochoidMillingCommand.h"
#include "clearing/TrochoidSettings.h"
#include "cycles/LayerPathBlocks.h"
#include "cycles/TrochoidalCycles.h"
#include "drawing/ClosedAreas.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/CamErrors.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr i16 kMsgTrochPocketTitle = 4126, kMsgTrochPocketLine1 = 2203, kMsgTrochPocketLine2 = 4127;
constexpr i16 kMsgTrochPocketLines = 529, kMsgTrochPocketLines2 = 2897, kMsgTrochPocketOffset = 530;
constexpr i16 kMsgTrochPocketNone = 531;
constexpr u8 kTrochPocketAccepted = 8, kTrochPocketCancelled = 3;
constexpr i16 kTrochPocketPlacement = 5;
constexpr u8 kTrochPocketToolMask = 31;
constexpr u8 kTrochPocketSelectionMode = 0x10;
constexpr const char* kTrochPocketPicture = "WirbelTeil.gif";
constexpr i16 kTrochPocketPictureWidth = 102, kTrochPocketPictureHeight = 111;

struct TTrochPocketEntry {
    i16 caption;
    const char* keyword;
};
// The order is binding: row k is menu entry k + 1, and the first five must match the values of
// TTrochoidCycle. The settings row has to stay last because its number equals
// kTrochoidalPocketEntries.
constexpr std::array<TTrochPocketEntry, kTrochoidalPocketEntries> kTrochPocketEntries = {{
    {kMsgTrochTrack, "_WIRBELFRAESEN"},
    {kMsgTrochBreakOut, "AusbrIn"},
    {kMsgTrochContour, "AusbrAu"},
    {kMsgTrochPocket, "Tasche"},
    {kMsgTrochSpiralPocket, "_Spiraltasche"},
    {kMsgTrochSettings, "Parameter"},
}};

// Title of a dialog: the caption and "Settings", indented.
std::string TrochPocketTitle(i16 caption) {
    return MessageText(caption, -29) + "  " + MessageText(kMsgTrochTitle, -29);
}

// Both records travel together because the settings are read and written as a pair.
struct TTrochPocketState {
    TCamCycleParams cycle{};
    TCycleExtraSettings extra{};
};

TTrochPocketState TrochPocketRead() {
    TTrochPocketState s;
    ReadTrochoidSettings(s.cycle, s.extra);
    // This menu offers the clearing methods 1-4 only.
    s.cycle.areaClearing = i16(std::clamp<i32>(s.cycle.areaClearing, 1, 4));
    return s;
}

// Turns a dialog value into a whole number within lo..hi: 2.6 becomes 3, and NaN or infinity
// becomes lo, since rounding those has no defined result.
i16 TrochPocketWhole(f32 v, i32 lo, i32 hi) {
    return i16(std::clamp<i32>(i32(std::lround(std::isfinite(v) ? v : f32(lo))), lo, hi));
}

}  // namespace

std::array<i16, kTrochoidalPocketEntries> TrochoidalPocketStates(i32 flags, i32 single) {
    // The loop menu of the swirl milling has the same two conditions: a
    // closed or open contour (its entry 1) and one closed contour (entry 3).
    const std::array<i16, kTrochoidMenuEntries> s = TrochoidMenuStates(flags, single);
    // Entry 1 takes the first condition, entries 2 to 5 share the one for a single closed contour,
    // and the settings entry does not depend on the selection.
    return {s[0], s[2], s[2], s[2], s[2], 1};
}

void BuildTrochoidalPocketMenu(TMenuList& list, std::array<ShortString<39>, 11>& lines, i32 flags, i32 single) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = MessageText(kMsgTrochPocketTitle, -29);
    lines = {};
    lines[0] = MessageText(kMsgTrochPocketLine1, -39);
    lines[1] = MessageText(kMsgTrochPocketLine2, -39);
    // The list only points at the caller's lines, so that array must live as long as the list is
    // in use.
    list.TextLines = lines.data();
    const std::array<i16, kTrochoidalPocketEntries> states = TrochoidalPocketStates(flags, single);
    for (std::size_t k = 0; k < kTrochPocketEntries.size(); ++k) {
        list.Captions[k] = MessageText(kTrochPocketEntries[k].caption, -29);
        list.Keywords[k] = kTrochPocketEntries[k].keyword;
        list.States[k] = states[k];
    }
    list.Result = 1;
}

// Returns true only after the input was accepted and stored. The number of fields follows the
// entry: three for entry 1, four for 2, 3 and 5, and five for 4.
bool TrochoidalCycleDialog(int entry) {
    if (entry < 1 || entry > 5) return false;
    for (;;) {
        // Read anew on each round, so input from a dialog that was neither accepted nor cancelled
        // is dropped.
        TTrochPocketState s = TrochPocketRead();
        std::array<TParamField, kParamOutputRecord> f{};
        TrochoidToolAndLayerFields(f, s.cycle.toolSlot, s.cycle.targetLayer, "CAM_Werkzeug.GIF", 200, 120);
        // Slots 0 and 1 are taken by the tool and the layer. Later fields get the next free index,
        // and -1 marks a field this entry does not show.
        int n = 2;
        const int helix = n++;
        TrochoidYesNoField(f[std::size_t(helix)], MessageText(kMsgTrochStartHelix, -39), s.extra.startHelix,
                           "CAM_StartSpirale.GIF", 280, 142);
        const int outline = entry >= 2 ? n++ : -1;
        if (outline >= 0)
            TrochoidYesNoField(f[std::size_t(outline)], MessageText(kMsgTrochContourPass, -39), s.extra.contourPass,
                               "CAM_KontOffs.GIF", 159, 142);
        const int method = entry == 4 ? n++ : -1;
        if (method >= 0)
            TrochoidListField(f[std::size_t(method)], MessageText(kMsgTrochStrategy, -39), s.cycle.areaClearing,
                              {MessageText(kMsgTrochPocketLines, -8), MessageText(kMsgTrochPocketLines2, -8),
                               MessageText(kMsgTrochPocketOffset, -8), MessageText(kMsgTrochPocketNone, -8)},
                              "CAM_Abraeumverf1.GIF", 200, 142);
        u8 result = 0;
        ParamDialog(TrochPocketTitle(kTrochPocketEntries[std::size_t(entry - 1)].caption), f, n,
                    kTrochPocketPlacement, 0, result);
        if (result == kTrochPocketCancelled) return false;
        // Any result other than accept or cancel shows the dialog again.
        if (result != kTrochPocketAccepted) continue;
        s.cycle.toolSlot = TrochPocketWhole(f[0].Value, 0, 199);
        s.cycle.targetLayer = TrochPocketWhole(f[1].Value, 0, LayerCount);
        s.extra.startHelix = TrochoidYesNo(f[std::size_t(helix)].Value);
        // A field that was not shown leaves its stored setting as it was.
        if (outline >= 0) s.extra.contourPass = TrochoidYesNo(f[std::size_t(outline)].Value);
        // The list position is the method number itself, 1 to 4, so the order of the captions
        // above must not change.
        if (method >= 0) s.cycle.areaClearing = TrochPocketWhole(f[std::size_t(method)].Value, 1, 4);
        WriteTrochoidSettings(s.cycle, s.extra);
        return true;
    }
}

void RunTrochoidalCycle(int entry) {
    if (entry < 1 || entry > 5) return;
    // Picks up what TrochoidalCycleDialog has just stored.
    const TTrochPocketState s = TrochPocketRead();
    TToolRecord tool{};
    GetTool(tool, s.cycle.toolSlot);
    // Leaves before the undo state is saved, so a rejected tool changes nothing.
    if (!CheckToolWithMessage(tool, kTrochPocketToolMask)) return;
    // Has to come before the path block, which is the first step to change a layer.
    SaveUndoState(kUndoSelection | kUndoAllLayers | kUndoTextStore);
    const i16 layer = s.cycle.targetLayer;
    const TTrochoidCycleValues v = TrochoidCycleValues(tool, s.extra);
    const std::string frame = FrameFileName(ViewOptions);
    // The callback receives the file to write into and returns the extent through its second
    // argument.
    WriteLayerPathBlock(layer, tool, s.cycle.storeWithTool == 'J', kPathKindMilling,
                        [&](const std::string& file, TExtent2D& extent) {
                            // Needed for entry 1 above all: its path never reaches
                            // PrepareTrochoidOffsets, which clears CamError for the others.
                            CamError = 0;
                            // The cast relies on the entries 1 to 5 having the same numbers as the
                            // enum.
                            RunTrochoidCycle(TTrochoidCycle(entry), s.cycle, v, file, i16(LayerColor(layer)), frame,
                                             extent);
                        });
    // Reported once the block is finished, then cleared so that the error does not reach the next
    // command.
    if (CamError > 0) {
        ReportCamError();
        CamError = 0;
    }
    // Entries 2 to 5 pass a preview colour to the offset steps; entry 1 draws nothing but its own
    // loops.
    if (entry != 1) RedrawScreen(2);
}

void TrochoidalPocketCommand() {
    if (!EnsureSelection()) return;
    // Scanned once ahead of the loop, since neither the settings nor a cancelled dialog changes
    // the selection.
    const i32 flags = ScanContourKinds(kSelectionFile, 0).flags;
    const i32 single = SingleContourCheck(kSelectionFile);
    const std::string picture = WorkDir + "_BildDat1.gif";
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kTrochPocketPicture, picture);
    bool reselect = false;
    for (;;) {
        // List and lines are made anew for each round and share one scope, which keeps the list's
        // pointer to the lines valid.
        TMenuList list;
        std::array<ShortString<39>, 11> lines{};
        BuildTrochoidalPocketMenu(list, lines, flags, single);
        // With fewer than 50 bytes extracted, the menu simply appears without its picture.
        if (FileSizeOf(picture) >= 50)
            SetMenuListPicture(picture, kTrochPocketPictureWidth, kTrochPocketPictureHeight, list);
        RunMenuList(list);
        const i16 entry = list.Result;
        if (entry == 0) {
            // Esc and N leave CamError 1; the right button asks for a new
            // selection.
            if (CamError == 1) CamError = 0;
            else reselect = true;
            break;
        }
        // Changing the settings leads back to the menu; the command goes on until a cycle is run
        // or the menu is left.
        if (entry == kTrochoidalPocketEntries) {
            RunTrochoidSettingsDialog(TrochPocketTitle(kMsgTrochSettings), false);
            continue;
        }
        if (entry < 1 || entry > 5) break;
        // A cancelled dialog brings the menu back.
        if (!TrochoidalCycleDialog(entry)) continue;
        RunTrochoidalCycle(entry);
        break;
    }
    // Each way out of the loop passes through here. Only the one mode bit is added; the other view
    // options stay.
    ViewOptions = u8(ViewOptions | kTrochPocketSelectionMode);
    CurrentCommand = 0;
    EraseIfExists(picture);
    // Asked last, so that the request for a new selection stands when the
    // command has ended.
    if (reselect) RequestSelectCommand();
}

}  // namespace quor
