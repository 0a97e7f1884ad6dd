#include "relief_workspace/ReliefMillingDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr int kRowsPerStage = 6;

bool InString(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

std::string Caption(i16 n, const std::string& prefix) {
    std::string s = prefix + MessageText(n, 39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() > 38) s.resize(38);
    return s + ":";
}

// The fields of one stage column from field index at.
void StageFields(std::span<TParamField> f, int at, const TReliefStage& s, const std::string& prefix, bool boundary,
                 bool lastStage) {
    SetParamField(f[std::size_t(at)], Caption(kMsgRowTool, prefix), f32(s.tool), 'I', -1, kStageToolMax, 4, 0);
    SetParamField(f[std::size_t(at + 1)], Caption(kMsgRowStrategy, prefix), 0, 'T', 0, 0, 1, 0);
    f[std::size_t(at + 1)].Text = std::string(1, s.letter);
    SetParamField(f[std::size_t(at + 2)], Caption(kMsgRowSide, prefix), 0, 'T', 0, 0, 1, 0);
    f[std::size_t(at + 2)].Text = std::string(1, s.side);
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
}

// The values back from the fields into the stage.
void TakeStageFields(std::span<const TParamField> f, int at, TReliefStage& s, bool boundary, bool blockY) {
    auto number = [&](int k, i16 lo, i16 hi) -> i16 {
        const TParamField& g = f[std::size_t(at + k)];
        if (g.Kind == 'F') return i16(-32768);
        const f32 v = std::isfinite(g.Value) ? g.Value : f32(lo);
        return i16(std::lround(std::fmin(f32(hi), std::fmax(f32(lo), v))));
    };
    const i16 tool = number(0, -1, kStageToolMax);
    s.tool = tool;
    const std::string letter = f[std::size_t(at + 1)].Text.Str();
    if (!letter.empty()) s.letter = NormaliseStageLetter(letter[0], boundary, blockY);
    const std::string side = f[std::size_t(at + 2)].Text.Str();
    if (!side.empty()) s.side = (side[0] == 'I' || side[0] == 'i') ? 'I' : 'A';
    if (const i16 v = number(3, kStepPercentMin, kStepPercentMax); v != -32768) s.stepPercent = v;
    if (const i16 v = number(4, 0, kPrePassMax); v != -32768) s.prePass = v;
    if (const i16 v = number(5, kStageLayersMin, kStageLayersMax); v != -32768) s.layers = v;
    s.toolKind = 2;
}

std::string StagePrefix(int k) { return std::to_string(k + 1) + " "; }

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

u8 ReliefStagesDialog(TReliefStages& stages, std::array<TToolRecord, 3>& tools, u8 boundary) {
    for (TReliefStage& s : stages.stage) {
        s.letter = NormaliseStageLetter(s.letter, boundary != 0, false);
        s.toolKind = 2;
    }
    TRasterInfoAround info;
    for (;;) {
        std::array<TParamField, kParamOutputRecord> f{};
        for (int k = 0; k < 3; ++k)
            StageFields(f, k * kRowsPerStage, stages.stage[std::size_t(k)], StagePrefix(k), boundary != 0, k == 2);
        const u8 result = ParamDialogPlain(MessageText(kMsgStagesTitle, 39), f, 3 * kRowsPerStage);
        if (result == kStageDialogOptions) {
            for (int k = 0; k < 3; ++k)
                TakeStageFields(f, k * kRowsPerStage, stages.stage[std::size_t(k)], boundary != 0, false);
            ReliefMillingOptions(stages);
            continue;
        }
        if (result != kStageDialogConfirmed && result != 2) {
            CamError = 1;
            return kStageDialogCancelled;
        }
        TReliefStages edited = stages;
        for (int k = 0; k < 3; ++k)
            TakeStageFields(f, k * kRowsPerStage, edited.stage[std::size_t(k)], boundary != 0, false);
        std::array<TToolRecord, 3> chosen = tools;
        for (int k = 0; k < 3; ++k)
            if (edited.stage[std::size_t(k)].tool >= 0) GetTool(chosen[std::size_t(k)], edited.stage[std::size_t(k)].tool);
        stages = edited;
        if (CheckStageTools(edited, chosen)) {
            tools = chosen;
            return kStageDialogConfirmed;
        }
        ShowErrorNumber(u16(kMsgStageSizes));
    }
}

u8 ReliefStageDialog(TReliefStages& stages, TReliefStage& work, TToolRecord& tool, u8 boundary, u8 lastStage,
                     i16 title, i16 command, u8 blockY) {
    (void)command;
    work.letter = NormaliseStageLetter(work.letter, boundary != 0, blockY != 0);
    work.toolKind = 2;
    TRasterInfoAround info;
    for (;;) {
        std::array<TParamField, kParamOutputRecord> f{};
        StageFields(f, 0, work, std::string(), boundary != 0, lastStage != 0);
        const u8 result = ParamDialogPlain(MessageText(title, 39), f, kRowsPerStage);
        if (result == kStageDialogOptions) {
            TakeStageFields(f, 0, work, boundary != 0, blockY != 0);
            // The options change the stored record's switches; the work
            // stage takes the finishing switch over.
            if (ReliefMillingOptions(stages)) work.switch27 = stages.stage[2].switch27;
            continue;
        }
        if (result != kStageDialogConfirmed && result != 2) {
            CamError = 1;
            return kStageDialogCancelled;
        }
        TakeStageFields(f, 0, work, boundary != 0, blockY != 0);
        if (work.tool < 0) return kStageDialogConfirmed;
        TToolRecord chosen{};
        GetTool(chosen, work.tool);
        // The stage cuts: its tool needs a size, as in the three-stage
        // dialog.
        if (StageToolSize(chosen) > 0) {
            tool = chosen;
            return kStageDialogConfirmed;
        }
        ShowErrorNumber(u16(kMsgStageSizes));
    }
}

}  // namespace quor
