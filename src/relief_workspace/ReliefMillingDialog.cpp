/*
 * Shows the window in which tool, strategy, side, step-over, pre-pass and layers of the milling
 * stages are set, together with its menus and its options box. The window keeps one selected cell,
 * a stage and a row; each turn of its loop edits that cell, turns the field's end code or a click
 * into a move, a menu or an end, and then repaints. The columns point at stage records the caller
 * owns, so edits land there at once, and a cancel is only reported, by the result and CamError 1,
 * not undone. Strategy letters depend on whether a boundary exists, so they are normalised before
 * the window opens and after each strategy or side menu. Drawing and click tests share the
 * rectangles of one layout function.
 */
#include "relief_workspace/ReliefMillingDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "shell/HelpWindow.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/HelpPictures.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/ParamDialog.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

// strchr also finds the closing zero of the set, so a zero letter has to be ruled out first.
bool InString(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

// Trailing blanks go first so that the colon follows the text directly. The cut at 38 leaves room
// for it within 39 characters.
std::string Caption(i16 n, const std::string& prefix) {
    std::string s = prefix + MessageText(n, 39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() > 38) s.resize(38);
    return s + ":";
}

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Cut(std::string s, std::size_t width) {
    if (s.size() > width) s.resize(width);
    return s;
}

// The side letter 'I' goes with the outside text and any other letter with the inside text, the
// same pairing as in RunSideMenu.
std::string SideCaption(char side) { return Trimmed(MessageText(side == 'I' ? kMsgSideOutside : kMsgSideInside, 39)); }

// The menus answer Esc with CamError 1; inside the dialog Esc only closes
// the menu.
struct TKeepCamError {
    // The value is taken when the guard is created, so the guard must stand before the call that
    // may change CamError. It is put back on each way out of the scope.
    i32 was = CamError;
    ~TKeepCamError() { CamError = was; }
};

// The first entry is preselected here; a caller that knows the current choice sets Result
// afterwards, before it runs the menu.
void InitStageMenu(TMenuList& list, i16 title) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = Trimmed(MessageText(title, 39));
    list.Result = 1;
}

// Around each dialog: the relief's grid data beside it.
struct TRasterInfoAround {
    TRasterInfoAround() { ShowReliefRasterInfo(false); }
    ~TRasterInfoAround() { CloseReliefRasterInfo(); }
};

// A float of a parameter record.
f32 OptionFloat(i16 record, i32 at) {
    // The size is held at 0 or above before it becomes a vector length. A float at byte 95 needs a
    // record of at least 99 bytes; a shorter record, like a stored value that is not finite, reads
    // as 0.
    std::vector<u8> bytes(std::size_t(std::max(0, ParamRecordSize(record))), 0);
    if (i32(bytes.size()) < at + 4) return 0;
    ReadParamRecord(record, bytes.data(), i32(bytes.size()));
    f32 v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return std::isfinite(v) ? v : 0.0f;
}

// The whole record is read, four bytes are replaced and the whole is written back, so the
// neighbouring settings survive. A record too short for the value is left alone.
void StoreOptionFloat(i16 record, i32 at, f32 value) {
    std::vector<u8> bytes(std::size_t(std::max(0, ParamRecordSize(record))), 0);
    if (i32(bytes.size()) < at + 4) return;
    ReadParamRecord(record, bytes.data(), i32(bytes.size()));
    std::memcpy(bytes.data() + at, &value, 4);
    WriteParamRecord(record, bytes.data(), i32(bytes.size()));
}

}  // namespace

// The numbers go straight into the parameter records, while the three switches only change the
// stages passed in, so the caller has to save those. After a cancel neither is touched.
bool ReliefMillingOptions(TReliefStages& stages) {
    std::array<TParamField, kParamOutputRecord> f{};
    auto label = [](i16 n) { return Caption(n, std::string()); };
    SetParamField(f[0], label(kMsgOptRamp), OptionFloat(0, 67), 'R', 5, 90, 8, 3);
    SetParamField(f[1], label(kMsgOptAllowance), OptionFloat(0, 95), 'R', 0, 10, 8, 3);
    SetParamField(f[2], label(kMsgOptSpiral), OptionFloat(5, 82), 'R', 0, 30, 8, 3);
    SetParamField(f[3], label(kMsgOptSmooth), stages.stage[1].switch27 ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[4], label(kMsgOptFinishing), stages.stage[2].switch27 ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[5], label(kMsgOptReduce), stages.stage[0].reduce ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[6], label(kMsgOptFirstDepth), OptionFloat(0, 99), 'R', 0, 0.1f, 8, 4);
    const u8 result = ParamDialogPlain(MessageText(kMsgOptionsTitle, 39), f, 7);
    if (result != kStageDialogConfirmed && result != 2) return false;
    // Guards the stored values whatever the dialog returns: for limits 0 and 10, 12 becomes 10, -3
    // becomes 0, and a value that is not finite becomes the lower limit.
    auto bounded = [&](int k, f32 lo, f32 hi) {
        const f32 v = f[std::size_t(k)].Value;
        return std::isfinite(v) ? std::fmin(hi, std::fmax(lo, v)) : lo;
    };
    StoreOptionFloat(0, 67, bounded(0, 5, 90));
    StoreOptionFloat(0, 95, bounded(1, 0, 10));
    StoreOptionFloat(5, 82, bounded(2, 0, 30));
    StoreOptionFloat(0, 99, bounded(6, 0, 0.1f));
    // The three switches live in different blocks: smoothing in stage 2, the finishing switch in
    // stage 3 and the reduced copy in stage 1.
    stages.stage[1].switch27 = f[3].Value != 0 ? 1 : 0;
    stages.stage[2].switch27 = f[4].Value != 0 ? 1 : 0;
    stages.stage[0].reduce = f[5].Value != 0 ? 1 : 0;
    stages.stage[0].switch27 = 0;
    return true;
}

// Maps any stored letter to one that can be used with or without a boundary. 72 and 86 are 'H' and
// 'V', which count as 'B'. With a boundary 'K' lies between 'C' and 'X' but not in the exceptions,
// so it becomes 'A'. A zero letter is found in neither list and ends as 'A' with a boundary and
// 'B' without.
char NormaliseStageLetter(char c, bool boundary, bool blockY) {
    if (c == 72 || c == 86) c = 'B';
    if (boundary) {
        if (c >= 'C' && c <= 'X' && !InString("DEFGQSU", c)) c = 'A';
        // 'y' gets through here only where the caller allows it and a boundary exists.
        if (blockY && c == 'y') return c;
        return InString(kLettersWithBoundary, c) ? c : 'A';
    }
    // Letters that belong to boundary strategies turn into 'R' before the list is asked; other
    // unknown letters fall through to 'B'.
    if (InString("ADZaz", c)) c = 'R';
    return InString(kLettersWithoutBoundary, c) ? c : 'B';
}

// The position in this list is the menu's result, so RunStrategyMenu must index the same list it
// showed. A letter added here also has to pass NormaliseStageLetter, or the choice is replaced
// right after the menu closes.
std::vector<TStrategyMenuEntry> StrategyMenuEntries(bool boundary, bool lastStage, bool blockY) {
    if (boundary) {
        std::vector<TStrategyMenuEntry> e = {
            {2052, "_ABRINNENMITR", 'A', kAskPathAngle}, {12005, "_ABRINNENOHNER", 'a', kAskPathAngle},
            {2053, "_ZEILENMITR", 'Z', kAskPathAngle},   {12006, "_ZEILENOHNER", 'z', kAskPathAngle},
            {2054, "_FrParAbr", 'D', kAskNothing},       {2756, "_KombiAbraeum", 'E', kAskPathAngle},
            {2757, "_KombiZeilen", 'F', kAskPathAngle},  {3766, "_ABRIMBLOCKZ", 'G', kAskNothing},
            {3767, "_ABRIMBLOCKR", 'Q', kAskNothing},    {3768, "_ABRIMBLOCKK", 'q', kAskNothing},
            {3769, "_ABRIMBLOCKK", 'U', kAskNothing}};
        // Appended last, so the places of the other entries do not depend on blockY.
        if (blockY) e.push_back({4254, "_ABRIMBLOCKK", 'y', kAskNothing});
        return e;
    }
    // The last stage has another caption and icon for its first entry, but the letter is 'R' in
    // both cases.
    return {{i16(lastStage ? 3765 : 1830), lastStage ? "_FRZEILABR" : "_FrParAbr", 'R', kAskNothing},
            {1831, "_FAbrKreise", 'K', kAskNothing},
            {1832, "_FAbrKrEck", 'L', kAskNothing},
            {12002, "_AbraemWink", 'B', kAskPathAngle},
            {2151, "_SCHRINNEN", 'b', kAskPathAngle},
            {1837, "_AbrVerbRadial", 'M', kAskNothing},
            {1838, "_ABRAEMRADIAL", 'N', kAskNothing},
            {1839, "_AbrRadRecht", 'O', kAskNothing},
            {1840, "_ZeilRadRecht", 'P', kAskNothing},
            {2479, "_ReSpirRund", 'T', kAskDistance},
            {2606, "_ReSpirRund", 'C', kAskNothing}};
}

std::string StrategyCaption(char letter, bool lastStage) {
    struct TRowCaption {
        char letter;
        i16 text;
    };
    static constexpr TRowCaption kCaptions[] = {
        {'K', 3774}, {'L', 3775}, {'B', 3776}, {'b', 3777}, {'Y', 3777}, {'M', 3778}, {'N', 3779}, {'O', 3780},
        {'P', 3781}, {'T', 3782}, {'C', 3783}, {'A', 3784}, {'a', 3785}, {'Z', 3786}, {'z', 3787}, {'D', 3788},
        {'E', 3789}, {'F', 3790}, {'G', 3791}, {'Q', 3792}, {'q', 3793}, {'U', 3794}};
    // 'y' and 'R' are settled before the table because neither is in it; the text for 'R' depends
    // on the stage. A letter found nowhere gives an empty caption.
    if (letter == 'y') return Trimmed(MessageText(kMsgLayerPathsCaption, 39));
    if (letter == 'R') return Trimmed(MessageText(lastStage ? 3772 : 3773, 39));
    if (letter == 72 || letter == 86) letter = 'B';
    for (const TRowCaption& c : kCaptions)
        if (c.letter == letter) return Trimmed(MessageText(c.text, 39));
    return std::string();
}

std::string StrategyMenuCaption(const TStrategyMenuEntry& e, const TReliefStage& s) {
    std::string c = Trimmed(MessageText(e.caption, 39));
    // Copied into locals because the fields of the packed record may lie unaligned, and a
    // reference to such a field must not be handed on. The other local copies of stage fields here
    // serve the same end.
    const f32 angle = s.pathAngle, distance = s.spiralDistance;
    if (e.input == kAskPathAngle) c += ": " + StrReal(angle, 0, 3) + "\xB0";
    if (e.input == kAskDistance) c += ": " + StrReal(distance, 0, 3) + "mm";
    return c;
}

// Returns true once a strategy was chosen, even if the angle or distance asked for next is
// cancelled: the new letter then stands with the old number. A menu left without a choice changes
// nothing.
bool RunStrategyMenu(TReliefStage& s, bool boundary, bool lastStage, bool blockY) {
    const TKeepCamError keep;
    const std::vector<TStrategyMenuEntry> entries = StrategyMenuEntries(boundary, lastStage, blockY);
    TMenuList list;
    InitStageMenu(list, kMsgRowStrategy);
    for (std::size_t k = 0; k < entries.size() && k < std::size_t(kMenuListEntries); ++k) {
        list.Captions[k] = StrategyMenuCaption(entries[k], s);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = 129;
        // Preselects the strategy in force; if its letter is not on offer, the first entry stays
        // selected.
        if (entries[k].letter == s.letter) list.Result = i16(k + 1);
    }
    RunMenuListEx(list, 22, 1, 0, 4);
    if (list.Result < 1 || list.Result > i16(entries.size())) return false;
    const TStrategyMenuEntry& e = entries[std::size_t(list.Result - 1)];
    s.letter = e.letter;
    if (e.input == kAskNothing) return true;
    // Pixels to text cells of 8 by 16, so the number field opens where the menu stood.
    const i16 column = i16(list.X / 8), row = i16(list.Y / 16);
    u8 result = 0;
    if (e.input == kAskPathAngle) {
        // A stored angle that is not finite starts the field at 0, a distance at 5 mm. An input
        // ended with 3 leaves the stage's number as it was.
        f32 angle = std::isfinite(f32(s.pathAngle)) ? f32(s.pathAngle) : 0.0f;
        StepperInput(Trimmed(MessageText(kMsgPathAngleTitle, 39)), column, row, 1, angle, -359.999f, 359.999f, 1, 3,
                     result);
        if (result != 3 && std::isfinite(angle)) s.pathAngle = std::fmin(359.999f, std::fmax(-359.999f, angle));
    } else {
        f32 distance = std::isfinite(f32(s.spiralDistance)) ? f32(s.spiralDistance) : 5.0f;
        StepperInput(Trimmed(MessageText(kMsgDistanceTitle, 39)), column, row, 1, distance, 0.1f, 1000, 1, 3, result);
        if (result != 3 && std::isfinite(distance)) s.spiralDistance = std::fmin(1000.0f, std::fmax(0.1f, distance));
    }
    return true;
}

bool RunSideMenu(TReliefStage& s) {
    const TKeepCamError keep;
    TMenuList list;
    InitStageMenu(list, kMsgRowSide);
    list.Captions[0] = Trimmed(MessageText(kMsgSideMenuInside, 39));
    list.Keywords[0] = "_FRKORRINNEN";
    list.Captions[1] = Trimmed(MessageText(kMsgSideMenuOutside, 39));
    list.Keywords[1] = "_FrKorrAussen";
    list.States[0] = list.States[1] = 129;
    // Entry 1 stands for 'A' and entry 2 for 'I', both here and when the result is read back. Any
    // other stored letter shows as entry 1.
    list.Result = s.side == 'I' ? 2 : 1;
    RunMenuListEx(list, 22, 1, 0, 4);
    if (list.Result != 1 && list.Result != 2) return false;
    s.side = list.Result == 2 ? 'I' : 'A';
    return true;
}

// Tells whether a row has an effect for this strategy; the window uses it for colour. Rows 4, 5
// and 6 are side, step-over and pre-pass. Without a boundary, 'B' with side 'A' uses the pre-pass
// but not the side, while 'K' with side 'A' uses both. With a boundary the pre-pass does not
// apply.
bool StageRowApplies(int row, char letter, char side, bool boundary, bool lastStage) {
    if (letter == 'y') return row != 4 && row != 5 && row != 6;
    switch (row) {
        case 4:
            return letter == 'C' || (letter >= 'K' && letter <= 'P') || letter == 'T' || (letter == 'R' && !lastStage);
        case 6:
            if (boundary) return false;
            return side == 'A' && (InString("BCRTY", letter) || (letter >= 'K' && letter <= 'P'));
        default: return true;
    }
}

// The size to which the step-over percentage refers. A sum that is not finite counts as 0, which
// the confirmation checks refuse for an active stage.
f32 StageToolSize(const TToolRecord& tool) {
    const f32 s = tool.FrS + tool.FrK;
    return std::isfinite(s) ? s : 0.0f;
}

// Decides whether the set of active stages and the order of their tool sizes may be milled. Sizes
// 10, 6 and 3 pass with all three stages on; 6, 10 and 3 fail, because the second roughing tool
// would be larger than the first.
bool CheckStageTools(const TReliefStages& st, const std::array<TToolRecord, 3>& tools) {
    int set = 0;
    for (int k = 0; k < 3; ++k)
        if (st.stage[std::size_t(k)].tool >= 0) {
            set |= 1 << k;
            // Every active stage cuts: a tool without size gives the
            // drivers a step-over of 0, which they refuse.
            if (!(StageToolSize(tools[std::size_t(k)]) > 0)) return false;
        }
    const f32 a = StageToolSize(tools[0]), b = StageToolSize(tools[1]), c = StageToolSize(tools[2]);
    // Bit 0 stands for stage 1, bit 1 for stage 2 and bit 2 for stage 3. Stage 1 alone (1), stage
    // 3 alone (4), both (5) and all three (7) are allowed. No stage at all, or stage 2 without
    // both of its neighbours, is refused.
    switch (set) {
        case 1: case 4: return true;
        case 5: return c <= a;
        case 7: return b <= a && c <= b;
        default: return false;
    }
}

// ---- The stage window ------------------------------------------------------------

namespace {

// Text rows of the window (16 pixels each): the stage headings, the tool
// row, the profile box, the strategy to layer rows, the "Parameter" button.
constexpr i16 kHeadingRow = 12;
// Indexed by the row numbers below, which start at 1, so entry 0 is a filler. The profile begins
// at 14 and takes kProfileRows = 6 rows, which is why the strategy row stands at 20.
constexpr std::array<i16, 8> kStageRowCells = {0, 13, 14, 20, 21, 22, 23, 24};
constexpr i16 kProfileRows = 6;
constexpr i16 kStageColumnWidth = 16, kStageLabelColumn = 1, kStageFieldWidth = 4;
// The stage captions' font: the small font's glyph height, and the narrowest
// glyph width a caption is drawn in before it is cut.
constexpr i16 kStageCaptionNarrowest = 4, kStageCaptionHeight = 14;
constexpr i16 kRightLabelWidth = 12;
constexpr i16 kColourActive = 261, kColourNotApplying = 260, kColourInactive = 7;
// The order is the order in which the keys walk the rows. EditRow takes everything from kRowStep
// on as a number row, and StageRowApplies uses these numbers as literals.
constexpr int kRowTool = 1, kRowProfile = 2, kRowStrategy = 3, kRowSide = 4, kRowStep = 5, kRowPrePass = 6,
              kRowLayers = 7;

// The help picture of a number row: name, size and captions (title above,
// subtitle below; 0 none).
struct TRowPicture {
    const char* name;
    i16 width, height, title, subtitle;
};
// Indexed by row minus kRowStep, so the order must stay step-over, pre-pass, layers.
constexpr TRowPicture kRowPictures[3] = {{"AKFraesgrafik_o.GIF", 276, 138, 0, kMsgRowStep},
                                         {"AKBahn1_o.GIF", 360, 96, kMsgPrePassPicture, kMsgRowPrePass},
                                         {"AKFraesschichten_o.GIF", 373, 120, kMsgLayersPicture, kMsgRowLayers}};

// The height range of the working relief in mm (0 without one).
f32 WorkReliefRange() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return 0;
    const i16 lo = h.zmin, hi = h.zmax;
    const f32 dz = h.dz;
    // The difference is formed in 32 bits, as it may not fit in 16: from -20000 to 20000 is 40000
    // steps, which at a dz of 0.001 make 40 mm.
    const f32 r = f32(i32(hi) - i32(lo)) * dz;
    return std::isfinite(r) && r > 0 ? r : 0.0f;
}

// Read from the tool table on each call, so a change made in the table shows at the next repaint.
// A stage that is off gets an empty record, whose size is 0.
TToolRecord StageTool(const TReliefStage& s) {
    TToolRecord t{};
    const i16 slot = s.tool;
    if (slot >= 0 && slot <= kStageToolMax) GetTool(t, slot);
    return t;
}

// The tool table on a stage's tool: the stage takes the tool it ended on.
// Leaving the table with Esc does not stop the milling.
void ChooseStageTool(TReliefStage& s) {
    const TKeepCamError keep;
    const i16 was = s.tool;
    // A stage that is off opens the table on slot 0, and a valid slot coming back switches it on.
    // A result outside 0 to 199 leaves the stage as it was.
    i16 tool = was < 0 ? i16(0) : was;
    ToolChoiceHook(tool, s.toolKind);
    if (tool >= 0 && tool <= kStageToolMax) s.tool = tool;
}

// The help of the dialog; the command runs on.
void ShowStageHelp(i16 topic) {
    const TKeepCamError keep;
    const TCommandCode command = CurrentCommand;
    ShowHelpResetRequest(topic);
    CurrentCommand = command;
}

// One stage window: the three-stage dialog (three columns over record 25)
// or the single-stage dialog (one column over the work stage).
struct TStageWindow {
    TReliefStages& record;
    // In the three-stage window these point into record; in the single-stage window all of them
    // point at the one work stage, so each index is valid. The stages must outlive the window.
    std::array<TReliefStage*, 3> column{};
    int stages = 3;
    bool boundary = false, blockY = false, singleLast = false;
    i16 title = kMsgStagesTitle, helpTopic = 1757;
    f32 range = 0;
    TStageDialogLayout lay{};
    TScreenWindow w{};
    TScreenWindow picture{};
    int stage = 0, row = kRowTool;

    explicit TStageWindow(TReliefStages& r) : record(r) {}

    bool LastStage(int k) const { return stages == 1 ? singleLast : k == 2; }
    TReliefStage& Stage(int k) { return *column[std::size_t(k)]; }
    bool Active(int k) const { return column[std::size_t(k)]->tool >= 0; }

    void DrawRightColumn() {
        const i16 c = lay.rightColumn, top = kStageRowCells[kRowTool];
        // The figures belong to the selected stage, so the column has to be redrawn whenever the
        // selection or a value changes; Run does so each turn.
        const std::array<f32, 3> v = StageColumnFigures(Stage(stage), StageTool(Stage(stage)), range);
        const i16 labels[3] = {kMsgLayerDepthMm, kMsgLayerDepthPercent, kMsgStepMm};
        for (int k = 0; k < 3; ++k) {
            std::string label = Cut(Trimmed(MessageText(labels[k], 39)), std::size_t(kRightLabelWidth));
            // Padded to the full width so that a shorter label covers what stood there before.
            label.resize(std::size_t(kRightLabelWidth), ' ');
            CellTextPlain(c, top + 2 + k, label, kFace, kBlack);
            CellText(c + kRightLabelWidth, top + 2 + k, FormatReal(8, 3, v[std::size_t(k)]), kWhite, kBlack, false);
        }
    }

    // The text of a row of a stage column (the tool row's number is the
    // field's own).
    std::string RowText(int k, int r) {
        const TReliefStage& s = Stage(k);
        const i16 tool = s.tool, step = s.stepPercent, pre = s.prePass, layers = s.layers;
        switch (r) {
            case kRowTool: return IntToText(tool, kStageFieldWidth);
            case kRowStrategy: return StrategyCaption(s.letter, LastStage(k));
            case kRowSide: return SideCaption(s.side);
            case kRowStep: return IntToText(step, kStageFieldWidth);
            case kRowPrePass: return IntToText(pre, kStageFieldWidth);
            case kRowLayers: return IntToText(layers, kStageFieldWidth);
            default: return std::string();
        }
    }

    // Colour alone: a row shown as not applying can still be selected and edited unless SkipsRow
    // also names it.
    i16 RowColour(int k, int r) {
        const TReliefStage& s = Stage(k);
        if (r == kRowStep && stages == 1 && s.letter == 'y') return kColourNotApplying;
        if (r == kRowSide || r == kRowPrePass)
            return StageRowApplies(r, s.letter, s.side, boundary, LastStage(k)) ? kColourActive : kColourNotApplying;
        return kColourActive;
    }

    void DrawProfile(int k) {
        const TButtonRec& b = lay.profile[std::size_t(k)];
        GdiFillRect(b.left, b.top, b.right, b.bottom, ColorCodeToRgb(kFace));
        if (Active(k)) {
            const TToolRecord t = StageTool(Stage(k));
            DrawToolProfile(b.left + 2, b.top + 2, b.right - 2, 3, t, b.bottom - 2);
        } else {
            // No tool: an empty box.
            DrawSunkenBox(b.left + 2, b.top + 2, b.right - 2, 0, b.bottom - 2);
        }
        // The stage worked on has its profile framed.
        SetDrawColor(k == stage ? kBlack : kFace);
        GdiFrameRect(b.left, b.top, b.right, b.bottom);
    }

    // The strategy and side rows: the letter in the row's first cell (where
    // its field takes keys), then the caption whole: in the cell font when
    // it fits the column, else in the narrow font (the long strategy
    // captions), cut only where even that would leave the column.
    void DrawCaptionRow(int k, int r) {
        const TReliefStage& s = Stage(k);
        const i16 c = lay.column[std::size_t(k)], cell = kStageRowCells[std::size_t(r)];
        const std::string caption = RowText(k, r);
        std::string text = std::string(1, r == kRowStrategy ? s.letter : s.side) + " ";
        // The letter and a blank take 2 of the 16 cells, leaving 14 characters for the caption in
        // the cell font. A longer one gets 8 * 14 - 2 = 110 pixels in the narrow font.
        const std::size_t room = std::size_t(kStageColumnWidth) - text.size();
        if (caption.size() <= room) {
            text += caption;
            text.resize(std::size_t(kStageColumnWidth), ' ');
            CellText(c, cell, text, RowColour(k, r), kBlack, false);
            return;
        }
        // The row is cleared with the letter and blanks first, because the narrow text is drawn
        // without a background of its own.
        text.resize(std::size_t(kStageColumnWidth), ' ');
        CellText(c, cell, text, RowColour(k, r), kBlack, false);
        const i32 x = 8 * (c + 2), width = 8 * i32(room) - 2;
        std::string shown = caption;
        while (shown.size() > 1 && TextWidthNarrow(shown) > width) shown.pop_back();
        SetTextJustify(0, 2);
        SetBkOpaque(false);
        SetDrawColor(kBlack);
        TextOutNarrow(x, 16 * cell + 4, shown);
        CopyPenMode();
    }

    void DrawColumn(int k) {
        const i16 c = lay.column[std::size_t(k)];
        const bool active = Active(k);
        CellText(c, kStageRowCells[kRowTool], RowText(k, kRowTool), kColourActive, kBlack, false);
        DrawProfile(k);
        for (int r = kRowStrategy; r <= kRowLayers; ++r) {
            const std::string blank(std::size_t(r == kRowStrategy || r == kRowSide ? kStageColumnWidth : kStageFieldWidth),
                                    ' ');
            if (active && (r == kRowStrategy || r == kRowSide)) {
                DrawCaptionRow(k, r);
            } else if (active) {
                std::string text = RowText(k, r);
                text.resize(blank.size(), ' ');
                CellText(c, kStageRowCells[std::size_t(r)], text, RowColour(k, r), kBlack, false);
            } else {
                // Blanks in colour 7 over the face: nothing to edit.
                CellText(c, kStageRowCells[std::size_t(r)], blank, kFace, kColourInactive, false);
            }
        }
    }

    void DrawAll() {
        for (int k = 0; k < stages; ++k) DrawColumn(k);
        DrawRightColumn();
    }

    void Open() {
        lay = StageDialogLayout(stages);
        w.left = lay.window.left;
        w.top = lay.window.top;
        w.right = lay.window.right;
        w.bottom = lay.window.bottom;
        w.rows = RowsForHeight(w.bottom - w.top + 1);
        // Cursor, dim and window come in this order so that the window is saved over the dimmed
        // picture; Rebuild has to repeat the same order.
        HideMouseCursor();
        DimBackground(80);
        OpenScreenWindow(w);
        Paint();
    }

    // The window's face, labels, buttons and every row with the values as
    // they stand.
    void Paint() {
        // The button places returned here are not kept. Clicks are tested against lay.cancel and
        // lay.ok, so StageDialogLayout has to agree with where the frame puts them.
        TButtonRec cancel{}, ok{};
        DrawDialogFrame(w, Trimmed(MessageText(title, 39)), false, cancel, ok);
        TButtonRec help{};
        help.visible = 1;
        PlaceIconButton(help, lay.help.left, lay.help.top, "KHilfe");
        DrawButton(Trimmed(MessageText(kMsgParameterRow, 39)), "Parameter", lay.parameter, 0, kBlack, 0);
        // A zero marks a place without a label: the unused entry 0 and the profile row.
        const i16 labels[8] = {0, kMsgRowTool, 0, kMsgRowStrategy, kMsgRowSide, kMsgRowStep, kMsgRowPrePass,
                               kMsgRowLayers};
        for (int r = kRowTool; r <= kRowLayers; ++r)
            if (labels[r] != 0)
                CellTextPlain(kStageLabelColumn, kStageRowCells[std::size_t(r)],
                              Cut(Trimmed(MessageText(labels[r], 39)), std::size_t(kStageColumnWidth)), kFace, kBlack);
        // Over each stage column its tool size and caption.
        static constexpr const char* kPictures[3] = {"WerkzeugF5", "WerkzeugF2", "WerkzeugF0"};
        for (int k = 0; k < stages; ++k) {
            const i16 c = lay.column[std::size_t(k)];
            DrawNamedBitmap(8 * c, 16 * kHeadingRow, 16, 16, stages == 1 ? "WerkzeugF0" : kPictures[k], kSrcCopy);
            if (stages == 3) {
                SetTextJustify(0, 2);
                SetBkOpaque(false);
                SetDrawColor(kBlack);
                const TStageCaptionFit heading = StageCaptionFit(k);
                TextOutSmallSized(8 * c + 20, 16 * kHeadingRow + 2, heading.text, heading.width, kStageCaptionHeight);
                CopyPenMode();
            }
        }
        CellTextPlain(lay.rightColumn, kStageRowCells[kRowTool],
                      Cut(Trimmed(MessageText(boundary ? kMsgWithBoundary : kMsgWithoutBoundary, 39)),
                          std::size_t(kRightLabelWidth + 8)),
                      kFace, kBlack);
        DrawAll();
    }

    void Close() {
        // The reverse of Open: the window gives back the dimmed picture before the dim itself is
        // lifted.
        CloseScreenWindow(w);
        RestoreBackground();
    }

    // The view was redrawn while the dialog stood (a paint of the window,
    // the texts switched in the help): the new picture covers the raster
    // info, the dim and the dialog, and what they saved is stale. All three
    // are built again over it, with the values, the stage and the row as
    // they stand.
    void Rebuild() {
        // Cleared first, because Run goes round again without handling any input for as long as a
        // request stands. The layers are then rebuilt from the bottom up, each saving what lies
        // beneath it.
        RedrawRequest = 0;
        DiscardBackground();
        if (ReliefRasterInfoWindow) {
            ResaveScreenWindow(ReliefRasterInfoWindow->window);
            PaintReliefRasterInfo();
        }
        HideMouseCursor();
        DimBackground(80);
        ResaveScreenWindow(w);
        Paint();
    }

    // The help picture of a number row below the window while it is edited.
    void ShowRowPicture(int r) {
        if (r < kRowStep || r > kRowLayers) return;
        const TRowPicture& p = kRowPictures[r - kRowStep];
        const i32 width = p.width + 28;
        // Starts under the selected column and moves left if it would pass the screen edge. For
        // the layers picture in the third column, 416 + 401 = 817 exceeds a screen of 800, so it
        // starts at 399.
        i32 x = 8 * lay.column[std::size_t(stage)];
        if (x + width > ScreenWidth) x = std::max(0, ScreenWidth - width);
        DrawPictureWindow(x, w.bottom + 4, p.name, picture, p.subtitle ? Trimmed(MessageText(p.subtitle, 39)) : "",
                          p.title ? Trimmed(MessageText(p.title, 39)) : "", p.height, p.width);
    }

    // The tool number: "/" switches the stage off; Tab takes the number
    // typed and opens the tool table on it (the stage takes the tool the
    // table ended on).
    TFieldResult EditTool() {
        TReliefStage& s = Stage(stage);
        const i16 c = lay.column[std::size_t(stage)], r = kStageRowCells[kRowTool];
        TFieldResult res = 0;
        // Asks again until the text is a number from -1 to 199 or holds "/". An end code of 3
        // leaves at once: text that is no number then keeps the old tool, and a number is clamped,
        // 500 to 199.
        for (;;) {
            const i16 was = s.tool;
            ShortStr text(IntToText(was, kStageFieldWidth));
            EditTextField(c, r, kStageFieldWidth, 2, text, kWhite, kBlack, res);
            const bool tab = TextFieldEndedByTab;
            const std::string t = text.Str();
            i16 v = was;
            if (t.find('/') != std::string::npos) {
                v = -1;
            } else {
                i32 err = 0;
                std::string digits = Trimmed(t);
                // Text of blanks alone gives npos here; the minimum turns that into erasing the
                // whole string.
                digits.erase(0, std::min(digits.size(), digits.find_first_not_of(' ')));
                const i32 n = ValInt(digits, err);
                if (err != 0 && res != 3) continue;
                if (err == 0) {
                    if (res != 3 && (n < -1 || n > kStageToolMax)) {
                        BeepBySetting();
                        continue;
                    }
                    v = i16(std::clamp<i32>(n, -1, kStageToolMax));
                }
            }
            s.tool = v;
            if (tab) {
                ChooseStageTool(s);
                DrawAll();
                // 0 moves nothing in Run, so the selection stays on the tool row after the table
                // closes.
                return 0;
            }
            return res;
        }
    }

    // A number row (5 to 7) within its limits, its help picture below.
    TFieldResult EditNumber(int r) {
        TReliefStage& s = Stage(stage);
        // Edited in a local and written back, since the packed fields lie at odd offsets and
        // cannot be passed by reference.
        i16 v = r == kRowStep ? s.stepPercent : r == kRowPrePass ? s.prePass : s.layers;
        const i16 lo = r == kRowStep ? kStepPercentMin : r == kRowPrePass ? i16(0) : kStageLayersMin;
        const i16 hi = r == kRowStep ? kStepPercentMax : r == kRowPrePass ? kPrePassMax : kStageLayersMax;
        ShowRowPicture(r);
        TFieldResult res = 0;
        InputIntField(v, hi, lo, kStageFieldWidth, lay.column[std::size_t(stage)], kStageRowCells[std::size_t(r)], res);
        CloseScreenWindow(picture);
        // Holds the limits however the field ended. A stored layer count above 99, which a load
        // accepts, comes down to 99 once this row has been edited or merely passed through.
        v = std::clamp(v, lo, hi);
        if (r == kRowStep) s.stepPercent = v;
        else if (r == kRowPrePass) s.prePass = v;
        else s.layers = v;
        return res;
    }

    // The profile row and the menu rows wait for a key on the row's first
    // cell; Enter, a click on the row or F2 opens the menu of a menu row.
    TFieldResult EditRow() {
        // Run reads the click flag after every kind of row, including those that do not set it, so
        // a value left by an earlier field would pass for a new click.
        TextFieldEndedByClick = false;
        TextFieldEndedByTab = false;
        if (row == kRowTool) return EditTool();
        if (row >= kRowStep) return EditNumber(row);
        TReliefStage& s = Stage(stage);
        const i16 c = lay.column[std::size_t(stage)], r = kStageRowCells[std::size_t(row)];
        const char mark = row == kRowStrategy ? s.letter : row == kRowSide ? s.side : ' ';
        TFieldResult res = 0;
        WaitOnMarkField(mark, c, r, res);
        // Code 2 stands for both Enter and a mouse click, and ButtonCode tells them apart. A click
        // goes back to Run, whose Click finds out what was hit; Enter or code 9 opens the menu
        // here.
        const bool clicked = res == 2 && ButtonCode == 2;
        if (row == kRowProfile || (res != 9 && (res != 2 || clicked))) return res;
        if (row == kRowStrategy) RunStrategyMenu(s, boundary, LastStage(stage), blockY);
        else RunSideMenu(s);
        s.letter = NormaliseStageLetter(s.letter, boundary, blockY);
        // Reported as 2 whether or not something was chosen, so Run steps to the next row unless
        // it sees a click.
        return 2;
    }

    // A stage that is off leaves only its tool and profile rows open, enough to switch it on
    // again. In the single-stage window the strategy 'y' also closes side, step-over and pre-pass.
    bool SkipsRow(int r) {
        if (!Active(stage)) return r >= kRowStrategy && r <= kRowLayers;
        return stages == 1 && Stage(stage).letter == 'y' && r >= kRowSide && r <= kRowPrePass;
    }

    // A row that may not be edited sends the selection back one row.
    void SettleRow() {
        while (row > kRowTool && SkipsRow(row)) --row;
    }

    void NextRow() {
        // From the last row the selection moves to the tool row of the next stage; on the last
        // stage it stays where it is.
        if (row < kRowLayers) ++row;
        else if (stage < stages - 1) {
            ++stage;
            row = kRowTool;
        }
    }

    void PreviousRow() {
        if (row > kRowTool) --row;
        else if (stage > 0) {
            --stage;
            row = kRowPrePass;
        }
    }

    void MoveStage(int by) {
        const int next = stage + by;
        // Keeps the row. The new stage may not allow it, which SettleRow puts right afterwards in
        // Run.
        if (next >= 0 && next < stages) stage = next;
    }

    // The confirmation check; true when the dialog may end.
    bool Confirmed(std::array<TToolRecord, 3>& tools) {
        // Worked out in a copy, so a refused confirmation leaves the caller's tools alone. Stages
        // that are off keep the records they came with.
        std::array<TToolRecord, 3> chosen = tools;
        bool ok = true;
        if (stages == 3) {
            for (int k = 0; k < 3; ++k)
                if (Active(k)) chosen[std::size_t(k)] = StageTool(Stage(k));
            // A single stage that is off passes with ok still true, whereas CheckStageTools
            // refuses three stages that are all off.
            ok = CheckStageTools(record, chosen);
        } else if (Active(0)) {
            // The stage cuts: its tool needs a size, as in the three-stage
            // dialog.
            chosen[0] = StageTool(Stage(0));
            ok = StageToolSize(chosen[0]) > 0;
        }
        if (!ok) {
            ShowError(MessageText(kMsgStageSizes, 39));
            return false;
        }
        tools = chosen;
        return true;
    }

    void Options() {
        const TKeepCamError keep;
        if (ReliefMillingOptions(record) && stages == 1) Stage(0).switch27 = record.stage[2].switch27;
    }

    // A click: the buttons, a stage's profile or a row of a stage column.
    // Returns 3 or 8 to end, 0 to go on.
    u8 Click() {
        // Taken before waiting for the release, so the place where the button went down counts
        // even if the mouse moves on.
        const i32 x = MouseX, y = MouseY;
        WaitMouseRelease();
        if (PointInRect(lay.cancel, x, y)) return kStageDialogCancelled;
        if (PointInRect(lay.ok, x, y)) return kStageDialogConfirmed;
        if (PointInRect(lay.help, x, y)) {
            ShowStageHelp(helpTopic);
            return 0;
        }
        if (PointInRect(lay.parameter, x, y)) {
            Options();
            return 0;
        }
        for (int k = 0; k < stages; ++k) {
            if (PointInRect(lay.profile[std::size_t(k)], x, y)) {
                stage = k;
                row = kRowProfile;
                ChooseStageTool(Stage(k));
                return 0;
            }
            for (int r = kRowTool; r <= kRowLayers; ++r)
                if (r != kRowProfile && PointInRect(StageRowRect(lay, k, r), x, y)) {
                    // The first click on a strategy or side row only selects it; a click on the
                    // row already selected opens its menu. The later test of row against r keeps
                    // the menu shut if SettleRow moved the selection away.
                    const bool again = k == stage && r == row && (r == kRowStrategy || r == kRowSide);
                    stage = k;
                    row = r;
                    SettleRow();
                    if (again && row == r) {
                        TReliefStage& s = Stage(k);
                        if (r == kRowStrategy) RunStrategyMenu(s, boundary, LastStage(k), blockY);
                        else RunSideMenu(s);
                        s.letter = NormaliseStageLetter(s.letter, boundary, blockY);
                    }
                    return 0;
                }
        }
        return 0;
    }

    u8 Run(std::array<TToolRecord, 3>& tools) {
        // Read once per dialog; the layer depths in the right column are computed from it.
        range = WorkReliefRange();
        Open();
        // The first row of the first active stage.
        stage = 0;
        while (stage < stages - 1 && !Active(stage)) ++stage;
        row = kRowTool;
        u8 result = 0;
        while (result == 0) {
            // Compared at the end of the turn to notice repaints whose request flag something else
            // has already taken.
            const u32 paints = ViewPaints;
            const TFieldResult res = EditRow();
            // A redraw ends the field with 3: no cancel, the dialog again.
            if (RedrawRequest != 0) {
                SettleRow();
                Rebuild();
                continue;
            }
            // Either sign of a click counts, since the text fields and the wait on a mark report
            // it differently. It is tested before the moves below, or a click would also step to
            // the next row.
            const bool clicked = res == 2 && (TextFieldEndedByClick || ButtonCode == 2);
            u8 end = 0;
            if (res == 3) end = kStageDialogCancelled;
            else if (res == 8) end = kStageDialogConfirmed;
            else if (clicked) end = Click();
            else if (res == 2 || res == 5) NextRow();
            else if (res == 4) PreviousRow();
            else if (res == 6 && stages == 3) MoveStage(1);
            else if (res == 7 && stages == 3) MoveStage(-1);
            SettleRow();
            for (int k = 0; k < stages; ++k) Stage(k).toolKind = 2;
            DrawAll();
            // A refused confirmation leaves result at 0, so the dialog stays open with the values
            // as entered.
            if (end == kStageDialogCancelled) result = end;
            else if (end == kStageDialogConfirmed && Confirmed(tools)) result = end;
            // The view drawn anew while a menu, the tool table, the help or
            // the options stood over the dialog (they take the redraw flag).
            if (result == 0 && ViewPaints != paints) Rebuild();
        }
        Close();
        return result;
    }
};

}  // namespace

// With a relief range of 12 mm, 4 layers, a tool size of 6 and a step-over of 40 per cent this
// gives a layer depth of 3 mm, which is 50 per cent of the tool, and a step of 2.4 mm. A stage
// that is off has size 0, so the last two are 0 and nothing is divided by it.
std::array<f32, 3> StageColumnFigures(const TReliefStage& s, const TToolRecord& tool, f32 reliefRange) {
    const i16 layers = s.layers, step = s.stepPercent;
    const f32 size = s.tool >= 0 ? StageToolSize(tool) : 0.0f;
    const f32 depth = layers > 0 && std::isfinite(reliefRange) ? reliefRange / f32(layers) : 0.0f;
    return {depth, size > 0 ? depth / size * 100.0f : 0.0f, f32(step) * size / 100.0f};
}

TStageCaptionFit StageCaptionFit(int stage) {
    TStageCaptionFit f;
    f.text = Trimmed(MessageText(kMsgStageCaption[std::size_t(std::clamp(stage, 0, 2))], 39));
    // The pitch of a column is 17 cells, or 136 pixels, of which 22 go to the tool picture and its
    // gaps, leaving 114. The glyphs are narrowed first, and letters are dropped from the end only
    // at the narrowest width.
    const i32 room = 8 * (kStageColumnWidth + 1) - 22;
    while (f.width > kStageCaptionNarrowest && TextWidthSmallSized(f.text, f.width, kStageCaptionHeight) > room)
        --f.width;
    while (f.text.size() > 1 && TextWidthSmallSized(f.text, f.width, kStageCaptionHeight) > room) f.text.pop_back();
    return f;
}

TStageDialogLayout StageDialogLayout(int stages) {
    TStageDialogLayout l;
    // Any count other than 1 is laid out as three stages.
    l.stages = stages == 1 ? 1 : 3;
    const i16 right = l.stages == 3 ? 720 : 496;
    l.window = ButtonRec(1, 0, 160, right, 447);
    l.cancel = ButtonRec(1, right - 26, 164, right - 4, 186);
    l.ok = ButtonRec(1, right - 48, 164, right - 26, 186);
    l.help = ButtonRec(1, right - 70, 164, right - 48, 186);
    l.parameter = ButtonRec(1, 8 * kStageLabelColumn, 412, 8 * kStageLabelColumn + 127, 436);
    for (int k = 0; k < l.stages; ++k) {
        // Columns of 16 cells with one cell between them start at cells 18, 35 and 52. The third
        // ends at cell 68, so the right column stands at 70; a single column ends at 34, with the
        // right column at 36.
        const i16 c = i16(18 + 17 * k);
        l.column[std::size_t(k)] = c;
        l.profile[std::size_t(k)] = ButtonRec(1, 8 * c, 16 * kStageRowCells[kRowProfile], 8 * (c + kStageColumnWidth) - 4,
                                              16 * (kStageRowCells[kRowProfile] + kProfileRows) - 2);
    }
    l.rightColumn = l.stages == 3 ? 70 : 36;
    return l;
}

// The clickable area of a row, as wide as what is drawn there. The strategy row of the first stage
// covers x 144 to 271 and y 320 to 335. A stage or row out of range gives an empty record instead
// of reading past the arrays.
TButtonRec StageRowRect(const TStageDialogLayout& l, int stage, int row) {
    if (stage < 0 || stage >= l.stages || row < 1 || row > 7) return TButtonRec{};
    if (row == kRowProfile) return l.profile[std::size_t(stage)];
    const i16 c = l.column[std::size_t(stage)], r = kStageRowCells[std::size_t(row)];
    const i16 width = row == kRowStrategy || row == kRowSide ? kStageColumnWidth : kStageFieldWidth;
    return ButtonRec(1, 8 * c, 16 * r, 8 * (c + width) - 1, 16 * r + 15);
}

u8 ReliefStagesDialog(TReliefStages& stages, std::array<TToolRecord, 3>& tools, u8 boundary) {
    for (TReliefStage& s : stages.stage) {
        // Done in the caller's stages before the window opens, so normalised letters and the kind
        // stay there even after a cancel. The strategy 'y' is not offered in this dialog.
        s.letter = NormaliseStageLetter(s.letter, boundary != 0, false);
        s.toolKind = 2;
    }
    // Created before the window runs and destroyed when the function returns, so the raster info
    // is still up while the dialog is closed over it.
    TRasterInfoAround info;
    TStageWindow win(stages);
    for (int k = 0; k < 3; ++k) win.column[std::size_t(k)] = &stages.stage[std::size_t(k)];
    win.boundary = boundary != 0;
    const u8 result = win.Run(tools);
    if (result != kStageDialogConfirmed) {
        CamError = 1;
        return kStageDialogCancelled;
    }
    return kStageDialogConfirmed;
}

u8 ReliefStageDialog(TReliefStages& stages, TReliefStage& work, TToolRecord& tool, u8 boundary, u8 lastStage,
                     i16 title, i16 command, u8 blockY) {
    work.letter = NormaliseStageLetter(work.letter, boundary != 0, blockY != 0);
    work.toolKind = 2;
    TRasterInfoAround info;
    // Two sets of settings take part: the rows edit work, while the options box changes stages.
    TStageWindow win(stages);
    win.stages = 1;
    win.column.fill(&work);
    win.boundary = boundary != 0;
    win.blockY = blockY != 0;
    win.singleLast = lastStage != 0;
    win.title = title;
    win.helpTopic = command;
    std::array<TToolRecord, 3> tools{};
    tools[0] = tool;
    const u8 result = win.Run(tools);
    if (result != kStageDialogConfirmed) {
        CamError = 1;
        return kStageDialogCancelled;
    }
    // Handed back only for a stage that cuts; with the stage off the caller's tool record stays as
    // it was.
    if (work.tool >= 0) tool = tools[0];
    return kStageDialogConfirmed;
}

}  // namespace quor
