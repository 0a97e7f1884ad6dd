#include "relief/HeightBands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/base/RealText.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/MenuLists.h"
#include "ui/PromptStrip.h"
#include "ui/ValueInputBox.h"

namespace quor {

namespace {

constexpr i32 kBandMaxWidth = 65535;

// A target that was begun but did not arrive whole is erased; one not yet
// begun is left as it is.
TReliefCheck BandRefused(TFile& in, TFile& out, const std::string& target, TReliefCheck check, i16 state) {
    if (in.IsOpen()) GuardedClose(in);
    if (out.IsOpen()) {
        GuardedClose(out);
        GuardedDeleteFile(target);
    }
    ReliefIoState = state;
    return check;
}

}  // namespace

TReliefCheck FloodReliefFile(const std::string& name, f32 level) {
    const TReliefCheck check = CheckReliefFile(name);
    if (check != TReliefCheck::Ok) {
        ReliefIoState = kReliefIoRefused;
        return check;
    }
    TReliefRaster raster;
    ReadReliefRecord(name, raster);
    if (!raster.rowTable || raster.IsFloat()) {
        ReliefIoState = kReliefIoRefused;
        return check;
    }
    TReliefHeader& h = raster.header;
    const i32 a = std::clamp<i32>(Round(f64(level) / f64(h.dz)), h.zmin, h.zmax);
    const i16 flat = i16(a);
    for (i32 i = 0; i < raster.Rows(); ++i) {
        i16* row = raster.Row(i);
        for (i32 k = 0; k < raster.Columns(); ++k)
            if (row[k] <= flat) row[k] = flat;
    }
    h.zmin = flat;
    h.zminMm = f32(a) * h.dz;
    h.z0 = -f32(h.zmax) * h.dz;
    WriteReliefRecord(raster, name, false);
    return check;
}

TReliefCheck CopyHeightBand(const std::string& sourceName, const std::string& targetName, i32 low, i32 high,
                            bool unsetBelow) {
    TFile in, out;
    const TReliefCheck check = CheckReliefFile(sourceName);
    if (check != TReliefCheck::Ok) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    i64 w = i64(high) - i64(low);
    if (w <= 0 || w > kBandMaxWidth) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(sourceName, h)) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    const bool halve = w > 32767;
    i64 base = low;
    if (halve) {
        w /= 2;
        base = i64(low) / 2;
        h.dz *= 2.0f;
    }
    h.zmin = unsetBelow ? -1 : 0;
    h.zmax = i16(w);
    GuardedReset(in, sourceName, 2, 0);
    if (!in.IsOpen()) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    GuardedRewrite(out, targetName, 2);
    if (!out.IsOpen()) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    i32 done = 0;
    GuardedBlockWrite(out, bytes, kReliefHeaderRecords, done);
    if (done != kReliefHeaderRecords) return BandRefused(in, out, targetName, check, kReliefIoRefused);
    sys::Seek(in, kReliefHeaderRecords);
    (void)IOResult();
    const i32 columns = h.columns, rows = h.rows;
    std::vector<i16> row(static_cast<std::size_t>(columns));
    ReliefProgressBegin(std::max(rows - 1, 1));
    for (i32 j = 0; j < rows; ++j) {
        GuardedBlockRead(in, row.data(), columns, done);
        if (done != columns) return BandRefused(in, out, targetName, check, kReliefIoRefused);
        for (i16& value : row) {
            i64 v = value;
            if (halve) v /= 2;
            v -= base;
            v = std::clamp<i64>(v, 0, w);
            if (unsetBelow && v <= 0) v = -1;
            value = i16(v);
        }
        GuardedBlockWrite(out, row.data(), columns, done);
        if (done != columns) return BandRefused(in, out, targetName, check, kReliefIoRefused);
        ReliefProgressShow(j);
        if (ReliefEscPressed()) return BandRefused(in, out, targetName, check, kReliefIoAborted);
    }
    GuardedClose(in);
    GuardedClose(out);
    return check;
}

bool AskFloodLevel(bool percent, f32& level) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    TExtent3D extent{};
    WorkReliefExtent(extent, false);
    const f32 range = extent.max.value - extent.min.value;
    const std::string caption = MessageText(kMsgFloodBox, -39), label = MessageText(kMsgLevelCaption, -39);
    f32 value = percent ? 100.0f : range;
    u8 result = 0;
    do {
        if (percent) {
            ValueInputBox(caption, "Max.: 100%", label, result, 5.0f, 100.0f, 0, value, 6);
        } else {
            ValueInputBox(caption, "Max.: " + FormatReal(0, 3, range) + "mm", label, result, 0.1f, range, 0, value,
                          6);
            if (result == 9) {
                // A picked point gives its height above the lowest point,
                // whether heights are shown absolute or not.
                f32 x = 0, y = 0;
                i32 column = 0, row = 0, v = 0;
                if (PickReliefPointPlain(x, y, column, row, v)) value = f32(f64(v - h.zmin) * f64(h.dz));
            }
        }
    } while (result > 3 && result != 8);
    if (result == 3) return false;
    level = (percent ? value / 100.0f * range : value) + extent.min.value;
    return true;
}

void ReliefFlood(bool percent) {
    f32 level = 0;
    if (AskFloodLevel(percent, level)) {
        PushReliefUndo();
        if (FloodReliefFile(CurrentReliefFile, level) == TReliefCheck::Ok) RescanReliefRange(CurrentReliefFile);
        ReliefIoState = 0;
        DrawRelief();
    }
    RestoreToolBar();
}

void ReliefFloodCommand() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefUnusable);
        return;
    }
    TMenuList menu;
    InitMenuList(menu);
    menu.X = MouseX;
    menu.Y = i16(MouseY - 80);
    menu.Title = MessageText(kMsgFloodTitle, -39);
    menu.Captions[0] = MessageText(kMsgFloodLevel, -39) + " mm";
    menu.Captions[1] = MessageText(kMsgFloodLevel, -39) + " %";
    menu.Result = 1;
    RunMenuList(menu);
    if (menu.Result == 1) ReliefFlood(false);
    else if (menu.Result == 2) ReliefFlood(true);
}

}  // namespace quor
