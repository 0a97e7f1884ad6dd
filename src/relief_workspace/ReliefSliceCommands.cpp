/*
 * Cuts the working relief into height bands from the top down and runs the staged milling on one
 * band after another. The settings menu fixes depth, crop and margin; the loop then copies the
 * full relief aside, and from that copy writes each band over the working relief, crops it if
 * wanted, mills it and offers the stage menu. CamError carries the stop signal between these
 * steps: a value above 0 ends the loop. The full relief must be put back before ExitPutBackRelief
 * is cleared, since until then the exit procedure relies on that name.
 */
#include "relief_workspace/ReliefSliceCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "projection/PathView3DDisplay.h"
#include "relief/HeightBands.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefStreams.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/PLayerFiles.h"
#include "shell/ProgramStart.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr u8 kSliceStepperOk = 2;
constexpr i32 kSliceCountMin = 2, kSliceCountMax = 99;
constexpr f32 kSliceMarginMax = 100.0f;

std::string SliceText(i16 n) { return MessageText(n, 39); }

// The finite test comes first because clamp would let a NaN through; an infinite margin becomes 0
// too, not 100.
f32 SliceMarginBounded(f32 m) { return std::isfinite(m) ? std::clamp(m, 0.0f, kSliceMarginMax) : 0.0f; }

// The header lines of the two menus (the list keeps a pointer to them).
std::array<ShortString<39>, 11> SliceLines;

void SliceMenuStart(TMenuList& m, i16 title, i16 line1, i16 line2) {
    InitMenuList(m);
    m.X = MouseX;
    m.Y = i16(MouseY - 32);
    m.Title = SliceText(title);
    // Both menus share these lines, so all are emptied first and no text of the other menu stays
    // behind. Starting a second menu while one is open would change the lines of the first.
    for (ShortString<39>& l : SliceLines) l = std::string();
    SliceLines[0] = SliceText(line1);
    SliceLines[1] = SliceText(line2);
    m.TextLines = SliceLines.data();
}

void SliceEntry(TMenuList& m, int k, const std::string& caption, const char* icon, i16 state) {
    m.Captions[std::size_t(k - 1)] = caption;
    m.Keywords[std::size_t(k - 1)] = icon;
    m.States[std::size_t(k - 1)] = state;
}

// The settings menu; true when the milling is to start.
bool SliceSettingsMenu(TSlicePlan& plan, bool& crop, f32& margin) {
    for (;;) {
        // The list is built anew on each pass, so the captions show the values just changed; a new
        // depth, for instance, also alters the count shown.
        TMenuList m;
        SliceMenuStart(m, kMsgSlicesTitle, kMsgSlicesLine1, kMsgSlicesLine2);
        SliceEntry(m, 1, SliceText(kMsgSliceDepth) + " " + FixedText(plan.depth, 0, 3), "SpanTiefen",
                   plan.byCount ? 2 : 1);
        SliceEntry(m, 2, SliceText(kMsgSliceCount) + " " + std::to_string(plan.count), "SCHICHTZAHL",
                   plan.byCount ? 1 : 2);
        SliceEntry(m, 3, SliceText(kMsgSliceCrop) + " " + SliceText(crop ? kMsgSliceYes : kMsgSliceNo), "Auszug", 1);
        SliceEntry(m, 4, SliceText(kMsgSliceMargin) + " " + FixedText(margin, 0, 3), "GrenzenOffset",
                   crop ? 1 : 3);
        SliceEntry(m, 5, SliceText(kMsgSliceStart), "RelEinzelSch", 1);
        m.Result = 5;
        // Cleared before the menu runs, because case 0 tells the right button from Esc by CamError
        // alone; an old error would look like Esc.
        CamError = 0;
        RunMenuList(m);
        u8 result = 0;
        switch (m.Result) {
            case 0:
                // The right button closes the menu; Esc shows it again.
                if (CamError == 0) return false;
                break;
            case 1: {
                // The stepper works on a copy, so the plan stays as it was unless the dialog ends
                // with OK. For a total of 30 mm the limits are 0.3 and 29.99; staying below the
                // total makes at least two slices.
                f32 d = plan.depth;
                StepperDialog(SliceText(kMsgSliceDepth), 1, d, plan.total / 100.0f, plan.total - 0.01f,
                              plan.total / 5.0f, result);
                if (result == kSliceStepperOk) SetSliceDepth(plan, d);
                break;
            }
            case 2: {
                f32 n = f32(plan.count);
                StepperDialog(SliceText(kMsgSliceCount), 2, n, f32(kSliceCountMin), f32(kSliceCountMax), 1.0f,
                              result);
                if (result == kSliceStepperOk) SetSliceCount(plan, n);
                break;
            }
            case 3:
                crop = !crop;
                break;
            case 4:
                if (crop) {
                    StepperDialog(SliceText(kMsgSliceMargin), 4, margin, 0.0f, kSliceMarginMax, 0.1f, result);
                    margin = SliceMarginBounded(margin);
                }
                break;
            case 5:
                return true;
            default:
                break;
        }
    }
}

// Step 5 of a band: the staged milling, again after a failure unless the
// user stops. False when the slicing ends after this band.
bool SliceMillBand() {
    for (;;) {
        ReliefStagedMilling();
        if (CamError == 0) return true;
        if (AskQuestion(SliceText(kMsgSliceStop))) {
            // The slice loop goes on while CamError is 0 or less, so a negative error is turned
            // into 1 to make the stop take effect.
            if (CamError <= 0) CamError = 1;
            return false;
        }
    }
}

// Step 3 of a band: the band cropped to its material and the margin.
// False when the band holds no material.
bool SliceCropBand(f32 margin) {
    TReliefDataBox box;
    FindReliefDataBox(CurrentReliefFile, box);
    // Must be tested before the box grows: an empty box has its first column at the column count
    // and its last at 0, and a wide margin could make these cross. With 100 columns and 60 cells
    // of margin it would become 40..60 and look filled.
    if (box.Empty()) return false;
    TReliefHeader h{};
    ReadReliefHeaderFile(CurrentReliefFile, h);
    GrowReliefDataBox(box, h, margin);
    // The rename turns the uncropped band into the source of the crop, so the box and the header
    // are read from the working relief before it. If the crop fails, the whole band is copied back
    // and milled uncropped.
    RenameReliefToBak();
    // The crop takes the last column and row exclusive.
    const TRasterWindow window{box.firstColumn, box.firstRow, box.lastColumn + 1, box.lastRow + 1};
    if (!CropReliefFile(kSliceUncroppedBand, CurrentReliefFile, window, 0, true))
        CopyReliefFile(kSliceUncroppedBand, CurrentReliefFile);
    return true;
}

// Round(margin / step) within 0..65535 (a step that is no positive number
// adds nothing).
i32 SliceMarginCells(f32 margin, f32 step) {
    // The negated comparisons also catch NaN. A margin of 2.5 with a step of 0.1 gives 25 cells;
    // the cap at 65535 keeps a tiny step from overflowing the integer and the sums made with it.
    if (!(step > 0.0f) || !(margin > 0.0f)) return 0;
    return i32(std::lround(std::min(f64(margin) / f64(step), 65535.0)));
}

void SliceRedraw() { RedrawView(std::string(), CurrentViewWindow(), kModeReliefSet); }

}  // namespace

TSlicePlan InitialSlicePlan(f32 total) {
    TSlicePlan p;
    p.total = total;
    p.depth = total / 3.0f;
    p.count = 3;
    p.byCount = false;
    return p;
}

void SetSliceDepth(TSlicePlan& plan, f32 depth) {
    if (!(depth > 0.0f) || !std::isfinite(depth)) return;
    plan.depth = depth;
    const f64 q = f64(plan.total) / f64(depth);
    // The quotient is capped at 9900 before the conversion, so a tiny depth cannot overflow the
    // integer. A total of 10 with depth 3 gives 3, and as 3 x 3 is less than 10 the count becomes
    // 4; the last slice is then thinner. The limit of 99 holds for a typed count, not here.
    i32 n = q < kSliceCountMax * 100.0 ? i32(q) : kSliceCountMax * 100;
    if (f64(n) * f64(depth) < f64(plan.total)) ++n;
    plan.count = std::max(n, 1);
    plan.byCount = false;
}

void SetSliceCount(TSlicePlan& plan, f32 n) {
    if (!std::isfinite(n)) return;
    // The count is bounded before the division, so the depth always matches the count shown: 4
    // slices of a total of 10 are 2.5 each.
    plan.count = std::clamp(i32(std::lround(n)), kSliceCountMin, kSliceCountMax);
    plan.depth = plan.total / f32(plan.count);
    plan.byCount = true;
}

bool FindReliefDataBox(const std::string& reliefFile, TReliefDataBox& box) {
    box = TReliefDataBox{};
    if (CheckReliefFile(reliefFile) != TReliefCheck::Ok) return false;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(reliefFile, h)) return false;
    const i32 rows = h.rows, columns = h.columns;
    // The box starts inside out, first beyond the grid and last at 0, so the first cell found sets
    // all four sides and a relief without material leaves first > last, which Empty reports.
    box = TReliefDataBox{columns, rows, 0, 0};
    TReliefInStream in(reliefFile, 1 << 18);
    if (!in.Ok() || !in.Skip(kReliefHeaderSize)) {
        box = TReliefDataBox{};
        return false;
    }
    std::vector<i16> row(static_cast<std::size_t>(columns));
    ReliefProgressBegin(rows);
    for (i32 r = 0; r < rows; ++r) {
        if (!in.Bytes(row.data(), 2 * i64(columns))) {
            box = TReliefDataBox{};
            return false;
        }
        for (i32 k = 0; k < columns; ++k)
            if (row[std::size_t(k)] > h.zmin) {
                box.firstColumn = std::min(box.firstColumn, k);
                box.lastColumn = std::max(box.lastColumn, k);
                box.firstRow = std::min(box.firstRow, r);
                box.lastRow = std::max(box.lastRow, r);
            }
        ReliefProgressShow(r + 1);
        if (ReliefEscPressed()) break;
    }
    return true;
}

void GrowReliefDataBox(TReliefDataBox& box, const TReliefHeader& header, f32 margin) {
    const i32 gx = SliceMarginCells(margin, header.dx), gy = SliceMarginCells(margin, header.dy);
    box.firstColumn = std::max(box.firstColumn - gx, 0);
    box.firstRow = std::max(box.firstRow - gy, 0);
    // The last column and row are inclusive here, hence the count - 1; the crop adds the one it
    // needs itself.
    box.lastColumn = std::min(box.lastColumn + gx, i32(header.columns) - 1);
    box.lastRow = std::min(box.lastRow + gy, i32(header.rows) - 1);
}

void SliceBandLimits(const TReliefHeader& header, f32 bottom, f32 top, i32& lower, i32& upper) {
    // Raw height is (mm - z0) / dz, so dz must not be 0. With z0 0 and dz 0.001 the slice 2..5 mm
    // gives 2000..5000, and a zmax of 4500 lowers the upper limit to 4500. A slice outside the
    // header's range comes back with upper <= lower, which the slice loop tests.
    lower = i32(std::lround((bottom - header.z0) / header.dz));
    upper = i32(std::lround((top - header.z0) / header.dz));
    lower = std::max(lower, i32(header.zmin));
    upper = std::min(upper, i32(header.zmax));
}

f32 LoadSliceMargin() {
    std::array<u8, kSliceMarginOffset + 4> r{};
    const i32 size = std::min<i32>(i32(r.size()), ParamRecordSize(kSliceMarginRecord));
    // A record too short to hold the four bytes at the offset has no margin, so 0 is returned
    // without reading it.
    if (size < i32(r.size())) return 0.0f;
    ReadParamRecord(kSliceMarginRecord, r.data(), size);
    f32 m = 0;
    // Copied bytewise because the offset 19 is not aligned for a float.
    std::memcpy(&m, r.data() + kSliceMarginOffset, 4);
    return SliceMarginBounded(m);
}

void SaveSliceMargin(f32 margin) {
    std::array<u8, kSliceMarginOffset + 4> r{};
    const i32 size = std::min<i32>(i32(r.size()), ParamRecordSize(kSliceMarginRecord));
    if (size < i32(r.size())) return;
    // The record is read first so that the bytes before the margin, which belong to other
    // settings, are written back unchanged.
    ReadParamRecord(kSliceMarginRecord, r.data(), size);
    const f32 m = SliceMarginBounded(margin);
    std::memcpy(r.data() + kSliceMarginOffset, &m, 4);
    WriteParamRecord(kSliceMarginRecord, r.data(), size);
}

bool SliceStageMenu() {
    for (;;) {
        TMenuList m;
        SliceMenuStart(m, kMsgSliceMenuTitle, kMsgSliceReadyLine1, kMsgSliceReadyLine2);
        SliceEntry(m, 1, SliceText(kMsgSliceView), "ProjNormZoom", 1);
        SliceEntry(m, 2, SliceText(kMsgSliceViewZoomed), "ProjNZoom", 1);
        SliceEntry(m, 3, SliceText(kMsgSliceOutput), "ExportFr", 1);
        SliceEntry(m, 4, SliceText(kMsgSliceDelete), "KopAusLayer", 1);
        SliceEntry(m, 5, SliceText(kMsgSliceNext), "RelEinzelSch", 1);
        m.Result = 5;
        // Cleared on each pass, so an error left by viewing or output is not taken for Esc in case
        // 0.
        CamError = 0;
        RunMenuList(m);
        switch (m.Result) {
            case 0:
                if (CamError == 0 && AskQuestion(SliceText(kMsgSliceStop))) return false;
                break;
            case 1:
                View3DPaths(kView3DPLayers);
                break;
            case 2:
                View3DPaths(kView3DPLayers | kView3DZoom);
                break;
            case 3:
                ReliefPathOutput();
                break;
            case 4:
                DeletePLayerFiles(0);
                // The flag goes with the files; left set, it would still claim stage paths after
                // they were deleted.
                StagePathsPresent = 0;
                break;
            default:
                if (m.Result >= 5) {
                    // Cleared so that the slice loop, which stops on a positive CamError, goes on
                    // to the next band.
                    CamError = 0;
                    return true;
                }
                break;
        }
    }
}

void MillReliefSlices(const TExtent3D& extent, bool crop, f32 margin, f32 depth) {
    CamError = 0;
    TReliefHeader h{};
    // The header is read once, before the first band overwrites the working relief; the limits of
    // all bands are taken from the full relief's range and steps.
    ReadWorkReliefHeader(h);
    // The full relief is copied aside, never moved: the working relief is
    // not missing at any moment, and the exit procedure puts the full
    // relief back when the program quits during a band.
    if (CopyReliefFile(CurrentReliefFile, kSliceFullRelief)) return;
    // Set only after the copy has succeeded, so the exit procedure is not pointed at a copy that
    // failed.
    ExitPutBackRelief = kSliceFullRelief;
    const f32 lowest = extent.min.value;
    f32 top = extent.max.value;
    // An extent of 0..10 with depth 4 gives the slices 6..10, 2..6 and -2..2, the last cut off at
    // the lowest raw height. A rest thinner than 0.02 mm, as rounding of the depth can leave, gets
    // no band of its own.
    do {
        const f32 bottom = top - depth;
        i32 lower = 0, upper = 0;
        SliceBandLimits(h, bottom, top, lower, upper);
        if (upper <= lower) break;
        // Each band is cut from the full copy, not from the working relief, which by now may hold
        // the previous band, cropped.
        if (CopyHeightBand(kSliceFullRelief, CurrentReliefFile, lower, upper, false) != TReliefCheck::Ok ||
            ReliefIoState != 0) {
            ShowError(MessageText(kMsgDamagedRelief, 39) + " " + kSliceFullRelief);
            CamError = 1;
            break;
        }
        const bool material = !crop || SliceCropBand(margin);
        SliceRedraw();
        if (!material) {
            // The band lies wholly below the material: nothing to mill.
            ShowError(SliceText(kMsgSliceEmpty));
        } else if (SliceMillBand()) {
            if (StagePathsFromRelief()) {
                View3DPaths(kView3DFixed | kView3DPLayers);
                // A stop in the menu is passed to the loop condition as CamError 1.
                if (!SliceStageMenu()) CamError = 1;
            } else {
                ShowErrorNumber(u16(kMsgPathsNotFromRelief));
            }
        }
        top = bottom;
    } while (top - lowest >= 0.02f && top > lowest && CamError <= 0);
    // The breaks out of the loop arrive here as well, so the full relief goes back after a failure
    // too; CamError served as the stop signal and must not reach the caller as an error.
    CamError = 0;
    ReplaceFile(kSliceFullRelief, CurrentReliefFile);
    ExitPutBackRelief.clear();
    SliceRedraw();
}

void ReliefMillBySlices() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(u16(kMsgNothingThere));
        return;
    }
    TExtent3D extent{};
    WorkReliefExtent(extent, true);
    TSlicePlan plan = InitialSlicePlan(extent.max.value - extent.min.value);
    bool crop = true;
    f32 margin = LoadSliceMargin();
    if (!SliceSettingsMenu(plan, crop, margin)) return;
    // The margin is stored only once the milling is started; leaving the menu by the right button
    // keeps the stored one. The loop gets the depth alone, the count serves the menu.
    SaveSliceMargin(margin);
    MillReliefSlices(extent, crop, margin, plan.depth);
}

}  // namespace quor
