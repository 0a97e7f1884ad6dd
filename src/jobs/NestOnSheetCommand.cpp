/*
 * Arranges the current layer's contours as parts on the plate given by LayoutLimits and writes the
 * result to an empty target layer. NestOnSheetCommand prepares and checks the input, takes the
 * settings through NestSettingsDialog, groups the contours into parts and then nests once or lets
 * FitSheetSize look for a better plate size first. The settings travel between dialog and command
 * through a parameter record. CamError reports the outcome of a run, so it is cleared before each
 * run and again when the command ends.
 */
#include "jobs/NestOnSheetCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "jobs/ContourGrouping.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFormat.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr const char* kNestInputFile = "VekAR1.TMP";
constexpr const char* kNestGroupFile = "VekAR2.TMP";
constexpr i16 kMsgNestNotUsable = 58, kMsgNestDamaged = 1234, kMsgNestTool = 2155, kMsgNestLayer = 1423,
              kMsgNestOffset = 1478;
// Accuracy texts and grid errors are found by adding to kMsgNestAccuracyList and
// kMsgNestGridError, so the message numbers behind these two must stay consecutive.
constexpr i16 kMsgNestToolShape = 4175, kMsgNestMargin = 4176, kMsgNestTurning = 4177, kMsgNestAccuracy = 4178,
              kMsgNestLayerUsed = 4179, kMsgNestPlateMode = 4180, kMsgNestAccuracyList = 4181,
              kMsgNestGridError = 4185, kMsgNestTrial = 4189, kMsgNestFinal = 4190, kMsgNestDone = 4191,
              kMsgNestPartOrder = 4192;
constexpr i16 kMsgNestTooManyParts = 24141, kMsgNestPlateTooSmall = 24142, kMsgNestBadCoordinates = 24143;
constexpr i16 kNestDrawColour = 2, kNestFrameColour = 7, kNestStripBack = 261, kNestStripText = 12;
// Coordinates beyond this are taken as damaged data.
constexpr f32 kNestCoordinateLimit = 1.0e7f;

// The trailing blanks are cut so that texts can be joined into one line; a text of blanks alone
// becomes empty.
std::string NestText(i16 n) {
    std::string s = MessageText(n, 39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string NestMm(f64 v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

// The longer side counts, so a plate of 600 by 400 gives 600.
f32 NestPlateSide() {
    return std::max(LayoutLimits.max.x - LayoutLimits.min.x, LayoutLimits.max.y - LayoutLimits.min.y);
}

// Only the size shrinks, while the lower corner stays: limits of 0 to 600 with margin 10 give 0 to
// 580, whereas DrawSheetFrame shows the same span as 10 to 590.
TExtent2D NestSheetArea(f32 margin) {
    TExtent2D s = LayoutLimits;
    s.max.x -= 2.0f * margin;
    s.max.y -= 2.0f * margin;
    return s;
}

void DrawSheetFrame(f32 margin) {
    SetDrawMode(kRopCopy, kNestFrameColour);
    const f32 x1 = LayoutLimits.min.x + margin, y1 = LayoutLimits.min.y + margin;
    const f32 x2 = LayoutLimits.max.x - margin, y2 = LayoutLimits.max.y - margin;
    ViewMoveTo(x1, y1);
    ViewLineTo(x2, y1);
    ViewLineTo(x2, y2);
    ViewLineTo(x1, y2);
    ViewLineTo(x1, y1);
    CopyPenMode();
}

void DrawPlacedPart(const std::vector<TVectorRecord>& recs, i16 colour) {
    // The parts carry record kinds of their own, which are turned into the ordinary 10 and 11 for
    // drawing. This happens in a copy, so the run's records keep their kinds.
    std::vector<TVectorRecord> shown(recs);
    for (TVectorRecord& r : shown) {
        if (r.kind == kNestPartLine) r.kind = 10;
        else if (r.kind == kNestPartMove) r.kind = 11;
    }
    DrawRecordArray(shown.data(), i32(shown.size()), kRopCopy, colour);
}

void ShowPlateLine(i16 text, f64 height) {
    const f64 w = f64(LayoutLimits.max.x) - LayoutLimits.min.x;
    ShowInfoLine(0, NestText(text) + " " + NestMm(w) + "mm x " + NestMm(height) + "mm", kNestStripBack,
                 kNestStripText);
}

// The background comes first because it would wipe out the two frames.
void RedrawPlate(f32 margin) {
    DrawViewBackground();
    DrawWorkAreaFrame();
    DrawSheetFrame(margin);
}

void EmptyFile(const std::string& name) { WriteRecordsAside(name, 13, nullptr, 0, false); }

// The dialog's eight fields; true on OK.
bool EditNestSettings(TNestSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    auto picture = [&](int k, const char* name) {
        f[std::size_t(k)].PictureName = name;
        f[std::size_t(k)].PictureWidth = 200;
        f[std::size_t(k)].PictureHeight = 120;
    };
    auto list = [&](int k, std::initializer_list<std::string> entries) {
        NewPopupList(f[std::size_t(k)].List);
        std::size_t i = 0;
        for (const std::string& e : entries) f[std::size_t(k)].List->Entries[i++] = e;
    };
    SetParamField(f[0], MessageText(kMsgNestTool, 39), f32(s.toolSlot), 'W', 0, 199, 8, 0);
    picture(0, "CAM_Werkzeug.GIF");
    SetParamField(f[1], MessageText(kMsgNestLayer, 39), f32(s.targetLayer), 'L', 0, f32(LayerCount), 8, 0);
    picture(1, "CAM_LayerauswKl.GIF");
    SetParamField(f[2], MessageText(kMsgNestOffset, 39), s.contourOffset, 'S', -99.999f, 99.999f, 8, 3);
    picture(2, "CAM_KontOffs.GIF");
    SetParamField(f[3], MessageText(kMsgNestMargin, 39), s.margin, 'S', 0, 100, 8, 3);
    picture(3, "Nesting_1.GIF");
    // List fields hold the number of the entry, counted from 1, and not the value shown: turning 3
    // is the third entry, 90 degrees. A new entry in the middle would change the meaning of stored
    // settings.
    SetParamField(f[4], MessageText(kMsgNestTurning, 39), f32(s.turning), 'A', 1, 7, 8, 0);
    picture(4, "Nesting_3.GIF");
    list(4, {"-no-   0", "    180\xB0", "     90\xB0", "     45\xB0", "     30\xB0", "     20\xB0", "     10\xB0"});
    SetParamField(f[5], MessageText(kMsgNestAccuracy, 39), f32(s.accuracy), 'A', 1, 4, 8, 0);
    picture(5, "Nesting_2.GIF");
    list(5, {NestText(kMsgNestAccuracyList), NestText(kMsgNestAccuracyList + 1), NestText(kMsgNestAccuracyList + 2),
             NestText(kMsgNestAccuracyList + 3)});
    SetParamField(f[6], MessageText(kMsgNestPartOrder, 39), f32(s.partOrder), 'A', 1, 5, 8, 0);
    picture(6, "Nesting_2.GIF");
    list(6, {"       1", "       2", "       3"});
    SetParamField(f[7], MessageText(kMsgNestPlateMode, 39), f32(s.plateMode), 'A', 1, 4, 8, 0);
    picture(7, "Nesting_2.GIF");
    list(7, {"   " + NestText(kMsgNo), " <-> x+y", "   <-> x", "   <-> y"});
    const std::string title = "Drovask  " + NestText(kMsgSettings);
    u8 result = 0;
    ParamDialog(title, f, 8, 1, 0, result);
    // Both results leave s as it was; the fields are copied back only after this test.
    if (result == 3 || result == 0) return false;
    // The dialog keeps whole numbers as floats. Rounding turns 2.9999 into 3, where cutting would
    // give 2.
    auto whole = [&](int k) { return i32(std::lround(f[std::size_t(k)].Value)); };
    s.toolSlot = whole(0);
    s.targetLayer = whole(1);
    s.contourOffset = f[2].Value;
    s.margin = f[3].Value;
    s.turning = whole(4);
    s.accuracy = whole(5);
    s.partOrder = whole(6);
    s.plateMode = whole(7);
    ClampNestSettings(s, LayerCount);
    return true;
}

bool NestRecordsFinite(const std::vector<TVectorRecord>& recs) {
    for (const TVectorRecord& r : recs) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        // A NaN makes both limit comparisons false and would pass, so isfinite has to be asked as
        // well.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || std::fabs(r.x) > kNestCoordinateLimit ||
            std::fabs(r.y) > kNestCoordinateLimit)
            return false;
    }
    return true;
}

}  // namespace

bool NestSettingsDialog() {
    TNestSettings s;
    ReadParamRecord(kNestSettingsRecord, &s, i32(sizeof s));
    ClampNestSettings(s, LayerCount);
    bool confirmed = false;
    // A refused entry opens the dialog again with the values just confirmed, so only the wrong one
    // needs changing.
    while (EditNestSettings(s)) {
        TToolRecord tool{};
        GetTool(tool, s.toolSlot);
        // Only a tool whose FWi and FrK are both 0 or less is accepted.
        if (tool.FWi > 0.0f || tool.FrK > 0.0f) {
            ShowError(NestText(kMsgNestNotUsable) + "\r\n" + NestText(kMsgNestToolShape));
            continue;
        }
        // The target has to be empty because nesting clears it before writing, and clears it again
        // after a failed run.
        if (FileRecordCount(LayerTmpName(s.targetLayer)) > 0) {
            ShowError(NestText(kMsgNestNotUsable) + "\r\n" + NestText(kMsgNestLayerUsed));
            continue;
        }
        confirmed = true;
        break;
    }
    // The stride is derived before the write because the command reads its settings back from this
    // record. The write happens on cancel too, so values that were confirmed but refused are
    // offered again next time.
    s.stride = NestStrideOfAccuracy(s.accuracy);
    WriteParamRecord(kNestSettingsRecord, &s, i32(sizeof s));
    return confirmed;
}

void FitSheetSize(const TNestSettings& settings, f32 toolRadius, std::vector<TVectorRecord>& recs,
                  std::vector<TNestPart>& parts, i32 lastPart, const std::string& target, f32& usedHeight) {
    TNestSettings trial = settings;
    // The trials use accuracy 1 and stride 3 whatever the user chose; the chosen settings serve
    // for the final run alone.
    trial.accuracy = 1;
    trial.stride = 3;
    // Lives outside the loop because it carries the count of adjustments that limits the trials.
    TPlateStep plate;
    bool changed = false;
    f32 u = 100.0f;
    TExtent2D sheet{};
    TExtent2D triedPlate = LayoutLimits;
    // Goes on while the used share lies outside 90 to 100 percent, the last step changed the plate
    // and fewer than 4 adjustments are counted. A share of 95 ends the search at once; 60 leads to
    // another trial if AdjustPlateSize gave a new size.
    do {
        // The parts still hold the outcome of the previous run, so they are reset before each new
        // one.
        ResetNestParts(parts, lastPart);
        RedrawPlate(settings.margin);
        sheet = NestSheetArea(settings.margin);
        triedPlate = LayoutLimits;
        ShowPlateLine(kMsgNestTrial, f64(LayoutLimits.max.y) - LayoutLimits.min.y);
        CamError = 0;
        NestingRun(trial, toolRadius, recs, parts, "", kNestDrawColour, u, sheet, lastPart, NestPlateSide(),
                   TNestRunIo{DrawPlacedPart, nullptr});
        const f32 w = LayoutLimits.max.x - LayoutLimits.min.x, h = LayoutLimits.max.y - LayoutLimits.min.y;
        plate.width = w;
        plate.height = h;
        plate.used = u;
        AdjustPlateSize(settings.plateMode, CamError == kNestNoPlace, plate);
        u = plate.used;
        const f32 nw = plate.width, nh = plate.height;
        changed = false;
        // A changed plate gives a failed trial another chance, so its error is cleared. If the
        // size stays the same, the error remains in CamError and the function ends before the
        // target is touched.
        if (nw != w || nh != h) {
            LayoutLimits.max.x = LayoutLimits.min.x + nw;
            LayoutLimits.max.y = LayoutLimits.min.y + nh;
            changed = true;
            CamError = 0;
            ZoomToBox(LayoutLimits);
        }
        if (CamError > 0) return;
    } while ((u < 90.0f || u > 100.0f) && changed && plate.adjustments < 4);
    // The final run goes over the area the last trial filled; the plate
    // keeps that trial's size, so no part can end outside it.
    LayoutLimits = triedPlate;
    ResetNestParts(parts, lastPart);
    RedrawPlate(settings.margin);
    EmptyFile(target);
    ShowPlateLine(kMsgNestFinal, f64(LayoutLimits.max.y) - LayoutLimits.min.y);
    CamError = 0;
    // The area in sheet still fits here: it was set in the same pass as triedPlate, which
    // LayoutLimits has just been given again.
    NestingRun(settings, toolRadius, recs, parts, target, kNestDrawColour, usedHeight, sheet, lastPart,
               NestPlateSide(), TNestRunIo{DrawPlacedPart, nullptr});
}

void NestOnSheetCommand() {
    CamError = 0;
    MergeSelectionInto(CurrentLayerFile());
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        RedrawScreen(2);
        return;
    }
    if (!ConfirmDataCleanup(kNestInputFile, 12, 7)) {
        CamError = 0;
        return;
    }
    // Crossing contours (shown by the check) or a check cut short end here.
    if (CheckPathCrossings(kNestInputFile, false, true, false)) {
        CamError = 0;
        return;
    }
    // Counted after the cleanup, which may alter the file, so that the comparison with the
    // finished layer holds.
    const i32 inputCount = FileRecordCount(kNestInputFile);
    if (!NestSettingsDialog()) {
        CamError = 0;
        return;
    }
    TNestSettings s;
    ReadParamRecord(kNestSettingsRecord, &s, i32(sizeof s));
    ClampNestSettings(s, LayerCount);
    const std::string target = LayerTmpName(s.targetLayer);
    // Refused before any grid is made: damaged coordinates and a plate too
    // small for the accuracy (its grid step would round to nothing).
    std::vector<TVectorRecord> input;
    ReadWholeFile(kNestInputFile, input);
    if (!NestRecordsFinite(input)) {
        ShowError(NestText(kMsgNestBadCoordinates));
        return;
    }
    // Accuracy 1 is tested along with the chosen one because FitSheetSize runs its trials with it.
    if (NestGridStep(NestPlateSide(), s.accuracy) <= 0.0f || NestGridStep(NestPlateSide(), 1) <= 0.0f) {
        ShowError(NestText(kMsgNestGridError) + "\r\n" + NestText(kMsgNestPlateTooSmall));
        return;
    }
    // Saved once the settings and coordinates are accepted and before the first write to the
    // target, so a refused job leaves the undo store alone.
    SaveUndoLayer(u8(s.targetLayer));
    EmptyFile(kNestGroupFile);
    std::vector<TVectorRecord> recs;
    std::vector<TNestPart> parts;
    if (!EmitContourGroups(kNestInputFile, kNestGroupFile, false, TGroupHeader{}) ||
        !ReadWholeFile(kNestGroupFile, recs)) {
        CamError = 0;
        return;
    }
    const i32 last = BuildNestParts(recs, parts);
    if (last == -2) {
        ShowError(NestText(kMsgNestTooManyParts));
        return;
    }
    StartStopwatch();
    TToolRecord tool{};
    GetTool(tool, s.toolSlot);
    f32 used = 100.0f;
    // Mode 1 nests once on the plate as it is. The other modes may change LayoutLimits, and the
    // new size stays in force after the command.
    if (s.plateMode == 1) {
        RedrawPlate(s.margin);
        EmptyFile(target);
        CamError = 0;
        NestingRun(s, tool.FrS, recs, parts, target, kNestDrawColour, used, NestSheetArea(s.margin), last,
                   NestPlateSide(), TNestRunIo{DrawPlacedPart, nullptr});
    } else {
        FitSheetSize(s, tool.FrS, recs, parts, last, target, used);
    }
    // The run wrote to the layer's file, so the count is refreshed before it is compared below.
    CountLayerRecordsOf(s.targetLayer);
    // Error codes and messages run in step: kNestGridTooLarge gives text 4185, the next code 4186.
    if (CamError >= kNestGridTooLarge && CamError <= kNestGapTooWide)
        ShowError(NestText(i16(kMsgNestGridError + (CamError - kNestGridTooLarge))));
    if (CamError < 1) {
        // A differing count means that records were lost or added on the way. It is reported, but
        // the result stays in the layer.
        if (LayerRecordCounts[s.targetLayer] != inputCount) ShowError(NestText(kMsgNestDamaged));
        // The used share is a percentage of the plate's height: 400 with 75 percent is shown as
        // 300.
        const f64 h = (f64(LayoutLimits.max.y) - LayoutLimits.min.y) * used / 100.0;
        const f64 w = f64(LayoutLimits.max.x) - LayoutLimits.min.x;
        ShowInfoLine(0, NestText(kMsgNestDone) + " = " + NestMm(w) + "mm x " + NestMm(h) + "mm", kNestStripBack,
                     kNestStripText);
    } else {
        // A failed nesting leaves no partial result.
        EmptyFile(target);
        CountLayerRecordsOf(s.targetLayer);
    }
    CamError = 0;
}

}  // namespace quor
