#include "relief_workspace/ReliefMillingDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "platform/Pascal.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr int kRowsPerStage = 6;
// Field offsets in a stage column.
constexpr int kFieldTool = 0, kFieldStrategy = 1, kFieldSide = 2;
// The strategy and side rows show the letter, a blank and the caption.
constexpr u8 kCaptionFieldWidth = 16;

bool InString(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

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

std::string LetterText(char letter, const std::string& caption) {
    std::string s = std::string(1, letter) + " " + caption;
    if (s.size() > kCaptionFieldWidth) s.resize(kCaptionFieldWidth);
    return s;
}

std::string SideCaption(char side) { return Trimmed(MessageText(side == 'I' ? kMsgSideOutside : kMsgSideInside, 39)); }

// The fields of one stage column from field index at. The stage whose tool
// is previewed has a tool field (its profile above the fields, F2 or a
// click on the profile opens the tool table).
void StageFields(std::span<TParamField> f, int at, const TReliefStage& s, const std::string& prefix, bool boundary,
                 bool lastStage, bool preview) {
    TParamField& tool = f[std::size_t(at + kFieldTool)];
    SetParamField(tool, Caption(kMsgRowTool, prefix), f32(s.tool), preview && s.tool >= 0 ? 'W' : 'I', -1,
                  kStageToolMax, 4, 0);
    tool.ToolFlags = tool.Kind == 'W' ? u8(1 | (s.toolKind << 4)) : 0;
    // The profile stands beside the tool picture of the milling dialogs,
    // which gives the dialog its picture area.
    if (tool.Kind == 'W') {
        tool.PictureName = "CAM_Werkzeug.GIF";
        tool.PictureWidth = 200;
        tool.PictureHeight = 120;
    }
    SetParamField(f[std::size_t(at + kFieldStrategy)], Caption(kMsgRowStrategy, prefix), 0, 'T', 0, 0,
                  kCaptionFieldWidth, 0);
    f[std::size_t(at + kFieldStrategy)].Text = LetterText(s.letter, StrategyCaption(s.letter, lastStage));
    SetParamField(f[std::size_t(at + kFieldSide)], Caption(kMsgRowSide, prefix), 0, 'T', 0, 0, kCaptionFieldWidth,
                  0);
    f[std::size_t(at + kFieldSide)].Text = LetterText(s.side, SideCaption(s.side));
    SetParamField(f[std::size_t(at + 3)], Caption(kMsgRowStep, prefix), f32(s.stepPercent), 'I', kStepPercentMin,
                  kStepPercentMax, 4, 0);
    SetParamField(f[std::size_t(at + 4)], Caption(kMsgRowPrePass, prefix), f32(s.prePass), 'I', 0, kPrePassMax, 4, 0);
    SetParamField(f[std::size_t(at + 5)], Caption(kMsgRowLayers, prefix), f32(s.layers), 'I', kStageLayersMin,
                  kStageLayersMax, 4, 0);
    // Rows that do not apply to the strategy are shown, not edited.
    for (int row = 4; row <= 6; ++row)
        if (!StageRowApplies(row, s.letter, s.side, boundary, lastStage)) {
            TParamField& g = f[std::size_t(at + row - 2)];
            if (g.Kind == 'I') g.Text = std::to_string(i32(g.Value));
            g.Kind = 'F';
        }
    // A stage without a tool shows blanks: only its tool row is edited.
    if (s.tool < 0)
        for (int k = kFieldStrategy; k < kRowsPerStage; ++k) {
            TParamField& g = f[std::size_t(at + k)];
            g.Kind = 'F';
            g.Text = "";
        }
}

// The first letter of a strategy or side row: what the user typed there or
// the letter it was shown with.
char RowLetter(const TParamField& g) {
    for (const char c : g.Text.Str())
        if (c != ' ') return c;
    return 0;
}

// The values back from the fields into the stage.
void TakeStageFields(std::span<const TParamField> f, int at, TReliefStage& s, bool boundary, bool blockY) {
    auto number = [&](int k, i16 lo, i16 hi) -> i16 {
        const TParamField& g = f[std::size_t(at + k)];
        if (g.Kind == 'F') return i16(-32768);
        const f32 v = std::isfinite(g.Value) ? g.Value : f32(lo);
        return i16(std::lround(std::fmin(f32(hi), std::fmax(f32(lo), v))));
    };
    const i16 tool = number(kFieldTool, -1, kStageToolMax);
    s.tool = tool;
    if (const char letter = RowLetter(f[std::size_t(at + kFieldStrategy)]))
        s.letter = NormaliseStageLetter(letter, boundary, blockY);
    if (const char side = RowLetter(f[std::size_t(at + kFieldSide)]))
        s.side = (side == 'I' || side == 'i') ? 'I' : 'A';
    if (const i16 v = number(3, kStepPercentMin, kStepPercentMax); v != -32768) s.stepPercent = v;
    if (const i16 v = number(4, 0, kPrePassMax); v != -32768) s.prePass = v;
    if (const i16 v = number(5, kStageLayersMin, kStageLayersMax); v != -32768) s.layers = v;
    s.toolKind = 2;
}

// The "Parameter" row below the stage columns: answered yes it opens the
// options.
void ParameterField(TParamField& f) { SetParamField(f, Caption(kMsgParameterRow, std::string()), 0, 'D', 0, 1, 5, 0); }

// The tool table on a stage's tool (F2 on a tool row that shows no
// profile): the stage takes the tool it ended on.
void ChooseStageTool(TReliefStage& s) {
    i16 tool = s.tool < 0 ? i16(0) : s.tool;
    ToolChoiceHook(tool, s.toolKind);
    if (tool >= 0 && tool <= kStageToolMax) s.tool = tool;
}

// F2 on a row of a stage (row 0 tool, 1 strategy, 2 side, else options).
// False when the options are wanted.
bool StageRowKey(int row, TReliefStage& s, bool boundary, bool lastStage, bool blockY) {
    switch (row) {
        case kFieldTool: ChooseStageTool(s); return true;
        case kFieldStrategy: RunStrategyMenu(s, boundary, lastStage, blockY); return true;
        case kFieldSide: RunSideMenu(s); return true;
        default: return false;
    }
}

// The menus answer Esc with CamError 1; inside the dialog Esc only closes
// the menu.
struct TKeepCamError {
    i32 was = CamError;
    ~TKeepCamError() { CamError = was; }
};

void InitStageMenu(TMenuList& list, i16 title) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = Trimmed(MessageText(title, 39));
    list.Result = 1;
}

std::string StagePrefix(int k) { return std::to_string(k + 1) + " "; }

// The fields of the three-stage dialog; the profile shows stage shown's tool.
constexpr int kParameter = 3 * kRowsPerStage;
int FirstActiveStage(const TReliefStages& stages) {
    int k = 0;
    while (k < 2 && stages.stage[std::size_t(k)].tool < 0) ++k;
    return k;
}
void StagesFields(std::span<TParamField> f, const TReliefStages& stages, u8 boundary, int shown) {
    for (int k = 0; k < 3; ++k)
        StageFields(f, k * kRowsPerStage, stages.stage[std::size_t(k)], StagePrefix(k), boundary != 0, k == 2,
                    k == shown);
    ParameterField(f[std::size_t(kParameter)]);
}

// Around each dialog: the relief's grid data beside it.
struct TRasterInfoAround {
    TRasterInfoAround() { ShowReliefRasterInfo(false); }
    ~TRasterInfoAround() { CloseReliefRasterInfo(); }
};

// A float of a parameter record.
f32 OptionFloat(i16 record, i32 at) {
    std::vector<u8> bytes(std::size_t(std::max(0, ParamRecordSize(record))), 0);
    if (i32(bytes.size()) < at + 4) return 0;
    ReadParamRecord(record, bytes.data(), i32(bytes.size()));
    f32 v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return std::isfinite(v) ? v : 0.0f;
}

void StoreOptionFloat(i16 record, i32 at, f32 value) {
    std::vector<u8> bytes(std::size_t(std::max(0, ParamRecordSize(record))), 0);
    if (i32(bytes.size()) < at + 4) return;
    ReadParamRecord(record, bytes.data(), i32(bytes.size()));
    std::memcpy(bytes.data() + at, &value, 4);
    WriteParamRecord(record, bytes.data(), i32(bytes.size()));
}

}  // namespace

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
    auto bounded = [&](int k, f32 lo, f32 hi) {
        const f32 v = f[std::size_t(k)].Value;
        return std::isfinite(v) ? std::fmin(hi, std::fmax(lo, v)) : lo;
    };
    StoreOptionFloat(0, 67, bounded(0, 5, 90));
    StoreOptionFloat(0, 95, bounded(1, 0, 10));
    StoreOptionFloat(5, 82, bounded(2, 0, 30));
    StoreOptionFloat(0, 99, bounded(6, 0, 0.1f));
    stages.stage[1].switch27 = f[3].Value != 0 ? 1 : 0;
    stages.stage[2].switch27 = f[4].Value != 0 ? 1 : 0;
    stages.stage[0].reduce = f[5].Value != 0 ? 1 : 0;
    stages.stage[0].switch27 = 0;
    return true;
}

char NormaliseStageLetter(char c, bool boundary, bool blockY) {
    if (c == 72 || c == 86) c = 'B';
    if (boundary) {
        if (c >= 'C' && c <= 'X' && !InString("DEFGQSU", c)) c = 'A';
        if (blockY && c == 'y') return c;
        return InString(kLettersWithBoundary, c) ? c : 'A';
    }
    if (InString("ADZaz", c)) c = 'R';
    return InString(kLettersWithoutBoundary, c) ? c : 'B';
}

std::vector<TStrategyMenuEntry> StrategyMenuEntries(bool boundary, bool lastStage, bool blockY) {
    if (boundary) {
        std::vector<TStrategyMenuEntry> e = {
            {2052, "_ABRINNENMITR", 'A', kAskPathAngle}, {12005, "_ABRINNENOHNER", 'a', kAskPathAngle},
            {2053, "_ZEILENMITR", 'Z', kAskPathAngle},   {12006, "_ZEILENOHNER", 'z', kAskPathAngle},
            {2054, "_FrParAbr", 'D', kAskNothing},       {2756, "_KombiAbraeum", 'E', kAskPathAngle},
            {2757, "_KombiZeilen", 'F', kAskPathAngle},  {3766, "_ABRIMBLOCKZ", 'G', kAskNothing},
            {3767, "_ABRIMBLOCKR", 'Q', kAskNothing},    {3768, "_ABRIMBLOCKK", 'q', kAskNothing},
            {3769, "_ABRIMBLOCKK", 'U', kAskNothing}};
        if (blockY) e.push_back({4254, "_ABRIMBLOCKK", 'y', kAskNothing});
        return e;
    }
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
    if (letter == 'y') return "Wege ArbZwi ";
    if (letter == 'R') return Trimmed(MessageText(lastStage ? 3772 : 3773, 39));
    if (letter == 72 || letter == 86) letter = 'B';
    for (const TRowCaption& c : kCaptions)
        if (c.letter == letter) return Trimmed(MessageText(c.text, 39));
    return std::string();
}

std::string StrategyMenuCaption(const TStrategyMenuEntry& e, const TReliefStage& s) {
    std::string c = Trimmed(MessageText(e.caption, 39));
    const f32 angle = s.pathAngle, distance = s.spiralDistance;
    if (e.input == kAskPathAngle) c += ": " + StrReal(angle, 0, 3) + "\xB0";
    if (e.input == kAskDistance) c += ": " + StrReal(distance, 0, 3) + "mm";
    return c;
}

bool RunStrategyMenu(TReliefStage& s, bool boundary, bool lastStage, bool blockY) {
    const TKeepCamError keep;
    const std::vector<TStrategyMenuEntry> entries = StrategyMenuEntries(boundary, lastStage, blockY);
    TMenuList list;
    InitStageMenu(list, kMsgRowStrategy);
    for (std::size_t k = 0; k < entries.size() && k < std::size_t(kMenuListEntries); ++k) {
        list.Captions[k] = StrategyMenuCaption(entries[k], s);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = 129;
        if (entries[k].letter == s.letter) list.Result = i16(k + 1);
    }
    RunMenuListEx(list, 22, 1, 0, 4);
    if (list.Result < 1 || list.Result > i16(entries.size())) return false;
    const TStrategyMenuEntry& e = entries[std::size_t(list.Result - 1)];
    s.letter = e.letter;
    if (e.input == kAskNothing) return true;
    const i16 column = i16(list.X / 8), row = i16(list.Y / 16);
    u8 result = 0;
    if (e.input == kAskPathAngle) {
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
    list.Result = s.side == 'I' ? 2 : 1;
    RunMenuListEx(list, 22, 1, 0, 4);
    if (list.Result != 1 && list.Result != 2) return false;
    s.side = list.Result == 2 ? 'I' : 'A';
    return true;
}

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

f32 StageToolSize(const TToolRecord& tool) {
    const f32 s = tool.FrS + tool.FrK;
    return std::isfinite(s) ? s : 0.0f;
}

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
    switch (set) {
        case 1: case 4: return true;
        case 5: return c <= a;
        case 7: return b <= a && c <= b;
        default: return false;
    }
}

TParamDialogLayout ReliefStagesDialogLayout(const TReliefStages& stages, u8 boundary) {
    std::array<TParamField, kParamOutputRecord> f{};
    StagesFields(f, stages, boundary, FirstActiveStage(stages));
    return ParamDialogLayout(MessageText(kMsgStagesTitle, 39), f, kParameter + 1, 5);
}

u8 ReliefStagesDialog(TReliefStages& stages, std::array<TToolRecord, 3>& tools, u8 boundary) {
    for (TReliefStage& s : stages.stage) {
        s.letter = NormaliseStageLetter(s.letter, boundary != 0, false);
        s.toolKind = 2;
    }
    // The profile shows the tool of the first active stage, later of the
    // stage last worked on.
    int shown = FirstActiveStage(stages);
    TRasterInfoAround info;
    for (;;) {
        std::array<TParamField, kParamOutputRecord> f{};
        StagesFields(f, stages, boundary, shown);
        u8 result = 3;
        ParamDialog(MessageText(kMsgStagesTitle, 39), f, kParameter + 1, 5, 0, result);
        const int focus = int(ParamOutput(f).Min) - 1;
        if (result != 3)
            for (int k = 0; k < 3; ++k)
                TakeStageFields(f, k * kRowsPerStage, stages.stage[std::size_t(k)], boundary != 0, false);
        if (f[std::size_t(kParameter)].Value != 0 && result != 3) {
            ReliefMillingOptions(stages);
            continue;
        }
        if (result == kStageDialogOptions) {
            const int k = std::clamp(focus / kRowsPerStage, 0, 2);
            TReliefStage& s = stages.stage[std::size_t(k)];
            if (focus >= kParameter || !StageRowKey(focus % kRowsPerStage, s, boundary != 0, k == 2, false))
                ReliefMillingOptions(stages);
            else
                shown = k;
            s.letter = NormaliseStageLetter(s.letter, boundary != 0, false);
            continue;
        }
        if (result != kStageDialogConfirmed && result != 2) {
            CamError = 1;
            return kStageDialogCancelled;
        }
        std::array<TToolRecord, 3> chosen = tools;
        for (int k = 0; k < 3; ++k)
            if (stages.stage[std::size_t(k)].tool >= 0)
                GetTool(chosen[std::size_t(k)], stages.stage[std::size_t(k)].tool);
        if (CheckStageTools(stages, chosen)) {
            tools = chosen;
            return kStageDialogConfirmed;
        }
        ShowError(MessageText(kMsgStageSizes, 39));
    }
}

u8 ReliefStageDialog(TReliefStages& stages, TReliefStage& work, TToolRecord& tool, u8 boundary, u8 lastStage,
                     i16 title, i16 command, u8 blockY) {
    (void)command;
    work.letter = NormaliseStageLetter(work.letter, boundary != 0, blockY != 0);
    work.toolKind = 2;
    constexpr int kSingleParameter = kRowsPerStage;
    TRasterInfoAround info;
    for (;;) {
        std::array<TParamField, kParamOutputRecord> f{};
        StageFields(f, 0, work, std::string(), boundary != 0, lastStage != 0, true);
        ParameterField(f[std::size_t(kSingleParameter)]);
        u8 result = 3;
        ParamDialog(MessageText(title, 39), f, kSingleParameter + 1, 5, 0, result);
        const int focus = int(ParamOutput(f).Min) - 1;
        if (result != 3) TakeStageFields(f, 0, work, boundary != 0, blockY != 0);
        const bool options = result != 3 && (f[std::size_t(kSingleParameter)].Value != 0 ||
                                             (result == kStageDialogOptions &&
                                              (focus >= kSingleParameter ||
                                               !StageRowKey(focus, work, boundary != 0, lastStage != 0, blockY != 0))));
        if (options) {
            // The options change the stored record's switches; the work
            // stage takes the finishing switch over.
            if (ReliefMillingOptions(stages)) work.switch27 = stages.stage[2].switch27;
            continue;
        }
        if (result == kStageDialogOptions) {
            work.letter = NormaliseStageLetter(work.letter, boundary != 0, blockY != 0);
            continue;
        }
        if (result != kStageDialogConfirmed && result != 2) {
            CamError = 1;
            return kStageDialogCancelled;
        }
        if (work.tool < 0) return kStageDialogConfirmed;
        TToolRecord chosen{};
        GetTool(chosen, work.tool);
        // The stage cuts: its tool needs a size, as in the three-stage
        // dialog.
        if (StageToolSize(chosen) > 0) {
            tool = chosen;
            return kStageDialogConfirmed;
        }
        ShowError(MessageText(kMsgStageSizes, 39));
    }
}

}  // namespace quor
