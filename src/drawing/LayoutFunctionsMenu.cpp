#include "drawing/LayoutFunctionsMenu.h"

#include "drawing/LayoutFittingCommands.h"
#include "drawing/LayoutLimits.h"
#include "drawing/LayoutTransformCommands.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "shell/DialogFields.h"
#include "shell/MainLoop.h"
#include "shell/ShellToolServices.h"
#include "shell/WorkFrame.h"

namespace quor {

namespace {

// The menu's title; the number the panel uses for its group label is taken.
constexpr i16 kMsgLayoutFunctionsTitle = 23200, kMsgLine1 = 2397, kMsgLine2 = 2398;
constexpr i16 kMsgLayoutFunctionsCurrentLayer = 748, kMsgLayoutFunctionsAllLayers = 749,
              kMsgLayoutFunctionsChooserCaption = 245;
constexpr i16 kStateCurrentLayer = 17, kStateAllLayers = 65;
// The row of copies repeats the drawing layers with their text lines.
constexpr u8 kRowOfDrawingWithTexts = 4;

enum class Kind { Toggle, Mirror, Size, Percent, DistortXYZ, Move, ReferencePoint, Row, Rotate };

struct TLayoutFunctionsEntry {
    i16 message;
    const char* keyword;
    Kind kind;
    u8 codeAll, codeCurrent;  // of the size, move and rotate routines
    bool log;                 // logged under the menu's caption afterwards
};

// Entries 1..16 at [0..15]; entry 1's caption and keyword follow the mode.
constexpr TLayoutFunctionsEntry kLayoutFunctionsEntries[kLayoutFunctionEntries] = {
    {0, "", Kind::Toggle, 0, 0, true},
    {2400, "Spiegeln", Kind::Mirror, 0, 0, true},
    {2401, "MassX", Kind::Size, 9, 1, false},
    {2402, "MassY", Kind::Size, 10, 2, false},
    {2403, "SkalierProz", Kind::Percent, 0, 0, false},
    {2404, "VerzerrX", Kind::Size, 12, 4, false},
    {2405, "VerzerrY", Kind::Size, 13, 5, false},
    {2406, "VerzerrProz", Kind::Size, 14, 6, false},
    {2407, "VerzerrXYZ", Kind::DistortXYZ, 0, 0, false},
    {112, "SchiebeXY", Kind::Move, 9, 1, false},
    {2408, "BezugsPosXY", Kind::Move, 10, 2, false},
    {2488, "BEZUGPRAST", Kind::ReferencePoint, 0, 0, false},
    {2409, "Reihe", Kind::Row, 0, 0, true},
    {2410, "Drehen", Kind::Rotate, 25, 9, false},
    {2003, "DreheWagger", Kind::Rotate, 22, 6, true},
    {2004, "DreheSenkr", Kind::Rotate, 23, 7, true},
};

// The menu's functions that also stand in the menus as commands of their
// own: the command code and the entry it runs.
constexpr struct {
    TCommandCode code;
    int entry;
} kLayoutFunctionCommands[] = {{25, 2},  {28, 4},  {29, 13}, {30, 6}, {31, 7},
                               {32, 8},  {33, 10}, {34, 11}, {35, 14}};

bool AllLayers() { return AllLayersMode == 1; }

// The selection merged back and one undo level of what the function changes.
void PrepareTransform() {
    MergeSelection();
    SaveUndoState(AllLayers() ? TUndoParts(kUndoAllLayers | kUndoTextStore)
                              : TUndoParts(kUndoCurrentLayer | kUndoTextStore));
}

}  // namespace

std::array<ShortString<39>, 11> LayoutFunctionsTextLines() {
    std::array<ShortString<39>, 11> lines{};
    lines[0] = MsgCut(kMsgLine1, 39);
    lines[1] = MsgCut(kMsgLine2, 39);
    return lines;
}

std::string LayoutFunctionCaption(int entry) {
    if (entry == 1)
        return AllLayers() ? MsgCut(kMsgLayoutFunctionsAllLayers, 20) : MsgCut(kMsgLayoutFunctionsCurrentLayer, 20) + " #" + std::to_string(CurrentLayer);
    const TLayoutFunctionsEntry& e = kLayoutFunctionsEntries[entry - 1];
    return MsgCut(e.message, e.message == 112 ? 19 : 20);
}

void FillLayoutFunctionsList(TMenuList& m, const ShortString<39>* lines) {
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - 32);
    m.PictureName = "LayoutFu";
    m.PictureWidth = 80;
    m.PictureHeight = 64;
    m.TextLines = lines;
    m.Title = MsgCut(kMsgLayoutFunctionsTitle, 29);
    // One colour for every entry shows the mode at a glance.
    const i16 state = AllLayers() ? kStateAllLayers : kStateCurrentLayer;
    for (int k = 1; k <= kLayoutFunctionEntries; ++k) {
        const std::size_t i = std::size_t(k - 1);
        m.Captions[i] = LayoutFunctionCaption(k);
        m.Keywords[i] = k == 1 ? (AllLayers() ? "LayerNummer" : "AktLayerNr") : kLayoutFunctionsEntries[i].keyword;
        m.States[i] = state;
    }
}

void ReferencePointMove() {
    const TReferencePoint current = ZeroPointCodeOfLimits();
    const TReferencePoint choice =
        ShellToolServices.chooseAlignmentAtCursor(current, MsgCut(kMsgLayoutFunctionsChooserCaption, 8));
    MoveReferencePointToOrigin(choice, current, AllLayers());
}

void RunLayoutFunction(int entry) {
    if (entry < 1 || entry > kLayoutFunctionEntries) return;
    const TLayoutFunctionsEntry& e = kLayoutFunctionsEntries[entry - 1];
    const u8 code = AllLayers() ? e.codeAll : e.codeCurrent;
    switch (e.kind) {
    case Kind::Toggle: break;  // the menu toggled the mode
    case Kind::Mirror: MirrorCommand(); break;
    case Kind::Percent: ScalePercentEntry(); break;
    case Kind::DistortXYZ: ScaleXYZEntry(); break;
    case Kind::ReferencePoint: ReferencePointMove(); break;
    case Kind::Size:
        PrepareTransform();
        ScaleToSize(code);
        break;
    case Kind::Move:
        PrepareTransform();
        MoveDrawing(code);
        break;
    case Kind::Rotate:
        PrepareTransform();
        RotateDrawing(code);
        break;
    case Kind::Row:
        // The row of copies belongs to the construction commands; until they
        // fill the entry it says that it is not there.
        if (!ShellToolServices.layerArrayList(kRowOfDrawingWithTexts)) {
            ShowNotAvailable(TCommandCode(TransformLogNumber), TransformLogText);
            return;
        }
        CountAllLayerRecords();
        break;
    }
    if (e.log) LogCommand(u16(TransformLogNumber), TransformLogText);
}

int LayoutFunctionEntryOf(TCommandCode code) {
    for (const auto& c : kLayoutFunctionCommands)
        if (c.code == code) return c.entry;
    return 0;
}

void LayoutFunctionCommand() {
    const int entry = LayoutFunctionEntryOf(CurrentCommand);
    if (entry == 0) return;
    // Logged as from the menu, under the command's own number.
    TransformLogNumber = i16(CurrentCommand);
    TransformLogText = LayoutFunctionCaption(entry);
    RunLayoutFunction(entry);
    TransformLogText.clear();
}

void CentreInLayoutCommand() {
    PrepareTransform();
    CentreDrawingInLayout(AllLayers());
}

void LayoutFunctionsMenu() {
    TransformLogNumber = i16(CurrentCommand);
    TransformLogText.clear();
    const std::array<ShortString<39>, 11> lines = LayoutFunctionsTextLines();
    for (;;) {
        // The click that chose an entry must not choose again.
        WaitMouseRelease();
        TMenuList m;
        FillLayoutFunctionsList(m, lines.data());
        RunMenuList(m);
        const int entry = m.Result;
        if (entry < 1 || entry > kLayoutFunctionEntries) break;
        if (entry == 1) AllLayersMode = AllLayers() ? 0 : 1;
        TransformLogText = LayoutFunctionCaption(entry);
        RunLayoutFunction(entry);
    }
    TransformLogText.clear();
}

}  // namespace quor
