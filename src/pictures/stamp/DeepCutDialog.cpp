/*
 * Lets the user edit the deep-cut settings in a menu and starts the cut, either after that dialog
 * or directly from the stored record. DeepCutDialog loops: it rebuilds the menu from the working
 * settings, runs it and acts on the chosen entry until OK or cancel. Value changes go through the
 * DeepCutTake functions, so dependent values follow. DeepCutCommand and DeepCutAuto then call
 * DeepCutRun and, if CamError shows no error, FinishStampPaths.
 */
#include "pictures/stamp/DeepCutDialog.h"

#include <algorithm>
#include <array>
#include <string>

#include "drawing/ClosedAreas.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "pictures/stamp/DeepCut.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampRunCommand.h"
#include "pictures/stamp/StampSource.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr u16 kMsgDeepTool = 16905, kMsgDeepHeight = 3230, kMsgDeepAngle = 3231, kMsgDeepTip = 3232,
              kMsgDeepExtra = 3222, kMsgDeepExtraLabel = 3219, kMsgDeepStep = 3223, kMsgDeepStepLabel = 3224,
              kMsgDeepCount = 2591, kMsgDeepCountLabel = 3226, kMsgDeepRamp = 3225, kMsgDeepRampTitle = 2849,
              kMsgDeepMethod = kMsgDeepCutMethodTitle, kMsgDeepShapes = 3233, kMsgDeepRaised = 16906,
              kMsgDeepRecessed = 16907,
              kMsgDeepOk = 2594, kMsgDeepTipInfo1 = 3234, kMsgDeepTipInfo2 = 3235, kMsgDeepHeightLabel = 3216,
              kMsgDeepAngleLabel = 3217, kMsgDeepHeightTitle = 3218, kMsgDeepEvery = 3227, kMsgDeepLast = 3228;
constexpr std::array<u16, 5> kDeepMethodTexts{1545, 1477, 1546, 1548, 1547};
// Runs parallel to kDeepMethodTexts: the same index gives a method's letter and its text, so both
// arrays must change together.
constexpr std::array<char, 5> kDeepMethodLetters{'Z', 'Y', 'C', 'D', 'K'};

std::string DeepMsg(u16 n) { return MessageText(i16(n), -39); }
std::string DeepNum(f32 v) { return FormatReal(0, 3, v); }

// Entry numbers count from 1, as the menu's Result does, while the lists count from 0.
void DeepEntry(TMenuList& list, int n, const std::string& caption, const char* keyword, i16 state) {
    list.Captions[std::size_t(n - 1)] = caption;
    list.Keywords[std::size_t(n - 1)] = keyword;
    list.States[std::size_t(n - 1)] = state;
}

std::string DeepMethodName(char m) {
    for (std::size_t i = 0; i < kDeepMethodLetters.size(); ++i)
        if (kDeepMethodLetters[i] == m) return DeepMsg(kDeepMethodTexts[i]);
    // A letter outside the table is shown as itself, so the menu still has a caption.
    return std::string(1, m);
}

// One real through the parameter dialog; false when cancelled.
bool DeepAskOne(const std::string& title, const std::string& label, f32& value, f32 lo, f32 hi, u8 decimals) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], label, value, 'R', lo, hi, 8, decimals);
    // Result 3 is cancel; the caller's value is written only after it is ruled out.
    if (ParamDialogPlain(title, f, 1) == 3) return false;
    value = f[0].Value;
    return true;
}

// Height and angle are asked together and handed over in one call, so the step or count is derived
// once from the new pair.
bool DeepAskHeight(TDeepCutSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], DeepMsg(kMsgDeepHeightLabel), s.height, 'R', 0.001f, 999.999f, 8, 3);
    SetParamField(f[1], DeepMsg(kMsgDeepAngleLabel), s.angle, 'R', 0.0f, 79.999f, 8, 3);
    if (ParamDialogPlain(DeepMsg(kMsgDeepHeightTitle), f, 2) == 3) return false;
    DeepCutTakeHeight(s, f[0].Value, f[1].Value);
    return true;
}

}  // namespace

// The entry numbers here are the case labels in DeepCutDialog, so moving an entry means changing
// both. Captions carry the current values, which is why the list is rebuilt on each pass of the
// dialog loop.
void BuildDeepCutMenu(TMenuList& list, const TDeepCutSettings& s) {
    const std::string method = DeepMethodName(s.method);
    InitMenuList(list);
    list.X = ScreenWidth;
    list.Y = i16(MouseY - 32);
    list.Title = DeepMsg(kMsgDeepCutTitle);
    list.PictureName = "_SPEZTIEFESCHN";
    list.PictureWidth = 80;
    list.PictureHeight = 80;
    DeepEntry(list, 1, DeepMsg(kMsgDeepTool) + " #:" + PadLeft(std::to_string(s.slot), 3), "Werkzeug", 17);
    DeepEntry(list, 2, DeepMsg(kMsgDeepHeight) + DeepNum(s.height), "_SPEZSCHNEIDHOEH", 17);
    DeepEntry(list, 3, DeepMsg(kMsgDeepAngle) + DeepNum(s.angle), "_SPEZSCHNEIDWI", 17);
    DeepEntry(list, 4, DeepMsg(kMsgDeepTip) + DeepNum(s.tipOffset), "_SPEZSPITZVERS", 18);
    DeepEntry(list, 5, DeepMsg(kMsgDeepExtra) + ":" + DeepNum(s.extraTip), "_SPITZENOFFSET", 49);
    DeepEntry(list, 6, DeepMsg(kMsgDeepStep) + ":" + DeepNum(s.zStep), "SpanTiefen", 49);
    DeepEntry(list, 7, DeepMsg(kMsgDeepCount) + ":" + PadLeft(std::to_string(s.count), 3), "SpanTiefen", 49);
    DeepEntry(list, 8, DeepMsg(kMsgDeepRamp) + DeepNum(s.rampAngle), "SpanEintWi", 49);
    DeepEntry(list, 9, DeepMsg(kMsgDeepMethod) + ":" + method, "_SpezAbraeum", 49);
    DeepEntry(list, 10, DeepMsg(kMsgDeepShapes) + DeepMsg(s.raised == 'E' ? kMsgDeepRaised : kMsgDeepRecessed),
              "_SPEZERHVERT", 49);
    DeepEntry(list, 11, DeepMsg(kMsgDeepOk), "OK", 33);
}

// Works on the record's bytes directly, not on TDeepCutSettings. Entry 1 switches between clearing
// every level and the last one only, then opens the menu again with the new caption. A method
// entry or any other result closes it.
void DeepCutMethodMenu(TPathParams& record) {
    for (;;) {
        TMenuList list;
        InitMenuList(list);
        list.X = ScreenWidth;
        list.Y = i16(MouseY - 32);
        list.Title = DeepMsg(kMsgDeepCutMethodTitle);
        DeepEntry(list, 1, DeepMsg(record.byte104 == 1 ? kMsgDeepEvery : kMsgDeepLast), "SpanTiefen", 1);
        for (std::size_t i = 0; i < kDeepMethodTexts.size(); ++i)
            DeepEntry(list, int(i) + 2, DeepMsg(kDeepMethodTexts[i]), "_SpezAbraeum", 1);
        RunMenuList(list);
        CamError = 0;
        if (list.Result == 1) {
            record.byte104 = record.byte104 == 1 ? 2 : 1;
            continue;
        }
        // Entries 2 to 6 map to letters 0 to 4, so Result 4 picks index 2, 'C'. Other results
        // leave the method as it was.
        if (list.Result >= 2 && list.Result <= 6) record.byte103 = u8(kDeepMethodLetters[std::size_t(list.Result - 2)]);
        return;
    }
}

bool DeepCutDialog(TPathParams& record) {
    // Whatever the caller passed in is replaced by the stored record, so the later write of the
    // whole record keeps the settings this dialog does not touch.
    record = ReadPathParams();
    TDeepCutSettings s = DeepCutSettingsOf(record);
    ClampDeepCutSettings(s);
    TToolRecord tool;
    GetTool(tool, s.slot);
    // The tip offset follows from the tool, so the stored one is replaced here and again after the
    // tool table was open. The floor of 0.01 matches the limit in DeepCutRefusal.
    s.tipOffset = std::max(DeepCutTipOffset(tool), 0.01f);
    for (;;) {
        TMenuList list;
        BuildDeepCutMenu(list, s);
        RunMenuList(list);
        CamError = 0;
        switch (list.Result) {
        case 1: {
            i16 slot = s.slot;
            // The slot is taken over only when the table was accepted and the number lies within
            // it. The tool is read again in either case.
            if (EditToolTable(slot, 199, 0) && slot >= 0 && slot < kToolSlots) s.slot = slot;
            GetTool(tool, s.slot);
            s.tipOffset = std::max(DeepCutTipOffset(tool), 0.01f);
            break;
        }
        case 2:
        case 3: DeepAskHeight(s); break;
        // The tip offset cannot be edited because it is derived from the tool; the entry just
        // shows an explanation.
        case 4: ShowInfo(DeepMsg(kMsgDeepTipInfo1) + "\r\n" + DeepMsg(kMsgDeepTipInfo2)); break;
        case 5: {
            f32 v = s.extraTip;
            if (DeepAskOne(DeepMsg(kMsgDeepExtra), DeepMsg(kMsgDeepExtraLabel), v, -(s.tipOffset - 0.01f), 99.999f, 3))
                s.extraTip = v;
            break;
        }
        case 6: {
            f32 v = s.zStep;
            if (DeepAskOne(DeepMsg(kMsgDeepStep), DeepMsg(kMsgDeepStepLabel), v, 0.01f, 99.999f, 3))
                DeepCutTakeZStep(s, v);
            break;
        }
        case 7: {
            // The count passes through the real-number field with no decimals; DeepCutTakeCount
            // rounds it back to a whole number.
            f32 v = s.count;
            if (DeepAskOne(DeepMsg(kMsgDeepCount), DeepMsg(kMsgDeepCountLabel), v, 2.0f, 99.0f, 0))
                DeepCutTakeCount(s, v);
            break;
        }
        case 8: {
            f32 v = s.rampAngle;
            if (DeepAskOne(DeepMsg(kMsgDeepRampTitle), DeepMsg(kMsgDeepRamp), v, 10.0f, 90.0f, 3)) s.rampAngle = v;
            break;
        }
        case 9: {
            // The method menu edits the record, so the working settings go in first and come back
            // afterwards. Without the first step the read-back would drop changes made since the
            // dialog opened; without the second, OK would overwrite the chosen method.
            PutDeepCutSettings(record, s);
            DeepCutMethodMenu(record);
            s = DeepCutSettingsOf(record);
            break;
        }
        case 10: s.raised = s.raised == 'E' ? 'V' : 'E'; break;
        case 11: {
            // A refusal shows its message and stays in the loop, so the user can correct the
            // value. Only an accepted set is written to the parameter store.
            const u16 refusal = DeepCutRefusal(s, tool);
            if (refusal != 0) {
                ShowInfo(DeepMsg(refusal));
                break;
            }
            PutDeepCutSettings(record, s);
            WriteParamRecord(kPathParamsRecord, &record, i32(sizeof record));
            return true;
        }
        // Any other result cancels. The caller's record may already hold changes from the method
        // entry, but nothing has been stored.
        default: return false;
        }
    }
}

// The extent is measured from the existing source file; a cancelled dialog returns before anything
// is cut.
void DeepCutCommand() {
    TPathParams record{};
    if (!DeepCutDialog(record)) return;
    TExtent2D extent;
    FileExtentBusy(kStampSourceFile, true, extent);
    StartStopwatch();
    DeepCutRun(record, extent, FrameFileName(ViewOptions));
    if (CamError <= 0) FinishStampPaths();
}

// Loads the source itself and cuts with the stored record, without asking. The tip offset is
// therefore the stored one, not derived anew from the tool. The result is true even after an
// error, so callers have to look at CamError.
bool DeepCutAuto() {
    CamError = 0;
    TExtent2D extent;
    LoadStampSource(extent);
    if (CamError != 0) return true;
    DeepCutRun(ReadPathParams(), extent, FrameFileName(ViewOptions));
    if (CamError <= 0) FinishStampPaths();
    return true;
}

}  // namespace quor
