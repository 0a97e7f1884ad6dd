// The filter menu, its dialogs and the two composite filters.
#include "relief/ReliefFilterMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/settings/ToolRecord.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRefine.h"
#include "relief/ReliefReshapeCommands.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefStreams.h"
#include "relief/ReliefTransforms.h"
#include "relief/ToolEnvelope.h"
#include "shell/HelpWindow.h"
#include "ui/ParamDialog.h"
#include "ui/Slider.h"
#include "ui/Steppers.h"

namespace quor {

TCorrectionFilterSettings ReadCorrectionFilterSettings() {
    TCorrectionFilterSettings s;
    // The raw record stays in s.bytes beside the decoded fields, so that writing the settings back
    // can return the bytes this code does not interpret.
    ReadParamRecord(kCorrectionRecord, s.bytes, kCorrectionRecordSize);
    i16 kind = 0;
    f32 radius = 0;
    // The values are copied out with memcpy because they lie at fixed offsets in a plain byte
    // array, where a typed pointer would have no guaranteed alignment.
    std::memcpy(&kind, s.bytes + 10, 2);
    std::memcpy(&radius, s.bytes + 16, 4);
    const u8 side = s.bytes[20];
    s.toolKind = kind == 2 || kind == 3 ? kind : i16(2);
    // The finite test comes first, so NaN and infinity take the default just as 0 or 50 would. A
    // stored radius of 2.5 passes unchanged.
    s.radius = std::isfinite(radius) && radius >= 0.01f && radius <= 10.0f ? radius : 1.0f;
    s.side = side <= 1 ? side : u8(0);
    return s;
}

void WriteCorrectionFilterSettings(const TCorrectionFilterSettings& s) {
    // Only bytes 10 to 11, 16 to 19 and 20 of the copy are overwritten. A caller should therefore
    // start from the settings it read, because a fresh struct would write zeros into all the other
    // bytes of the record.
    TCorrectionFilterSettings w = s;
    std::memcpy(w.bytes + 10, &w.toolKind, 2);
    std::memcpy(w.bytes + 16, &w.radius, 4);
    w.bytes[20] = w.side;
    WriteParamRecord(kCorrectionRecord, w.bytes, kCorrectionRecordSize);
}

void ReliefFilterMenuList(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgFilterTitle, -39);
    // Static because the list receives a bare pointer to these lines, and the caller runs the menu
    // after this function has returned. Each call refills them, so two lists built here share the
    // same text.
    static std::array<ShortString<39>, 11> lines;
    lines.fill(ShortString<39>());
    lines[0] = MessageText(kMsgFilterLine1, -39);
    lines[1] = MessageText(kMsgFilterLine2, -39);
    lines[2] = MessageText(kMsgFilterLine3, -39);
    list.TextLines = lines.data();
    const std::string smooth = MessageText(kMsgFilterSmooth, -39);
    const std::string tool = MessageText(kMsgFilterTool, -39);
    const struct {
        std::string caption;
        const char* icon;
    } entries[] = {
        {MessageText(kMsgFilterSpike, -39), "BAHNGLAE"},
        {MessageText(kMsgFilterMedian, -39), "BAHNGLAE"},
        {smooth, "RelFiltern"},
        {smooth + " " + MessageText(kMsgFilterStrong, -39), "RelFiltern"},
        {MessageText(kMsgFilterRefine, -39), "RelFiltern"},
        {MessageText(kMsgFilterBall, -39), "RelFiltern"},
        {tool + " 1", "RelFiltern"},
        {tool + " 2", "STL3DSystems"},
        {"emboss", "BAHNGLAE"},
        {MessageText(kMsgMenuHelp, -39), "HILFE_W"},
    };
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        // Captions are cut to 49 characters; the combined caption of the stronger smoothing joins
        // two message texts and is the likeliest to grow long in a translation.
        list.Captions[k] = entries[k].caption.substr(0, 49);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = k + 1 == std::size(entries) ? 34 : 18;
    }
    list.Result = 1;
}

void ReliefFilterMenu() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowInfo(MessageText(kMsgNoWorkRelief, -39));
        return;
    }
    TMenuList list;
    ReliefFilterMenuList(list);
    RunMenuList(list);
    const i16 entry = list.Result;
    // The entry number is the position in the caption table plus one, so the table, this range and
    // the switch must change together. The undo step is taken before the command runs, because the
    // filters move the working relief away at once. Help, entry 10, changes no relief and takes no
    // undo step.
    if (entry >= 1 && entry <= 9) PushReliefUndo();
    switch (entry) {
        case 1: ReliefSpikeFilterCommand(); break;
        case 2: ReliefMedianFilterCommand(); break;
        case 3: ReliefSmoothCommand(5); break;
        case 4: ReliefSmoothCommand(7); break;
        case 5: ReliefRefineCommand(); break;
        case 6: ReliefBallFilterCommand(); break;
        case 7: ReliefToolFilterCommand(); break;
        case 8: ReliefCorrectionFilterCommand(); break;
        case 9: ReliefEmbossCommand(); break;
        case 10:
            HideMouseCursor();
            CursorMode = 4;
            ShowHelpNumber(kReliefFilterMenuCommand);
            break;
        default: break;
    }
}

namespace {

// The working relief to "RELAR0.BAK", the kernel from there into the
// working relief; a kernel that refused, failed or was stopped leaves no
// whole result, and the relief comes back. True when filtered.
bool RfmFromBak(const std::function<void()>& kernel) {
    // The working relief is renamed and not copied, so until the kernel has written its target
    // there is no file under the working name.
    MoveReliefToBak();
    ReliefIoState = 0;
    kernel();
    // Both tests are needed: the state catches a kernel that reported a failure, and the file
    // check catches one that left no target or an incomplete one without reporting it.
    if (ReliefIoState == 0 && CheckReliefFile(CurrentReliefFile) == TReliefCheck::Ok) return true;
    // The kernel's state is kept across the restore, so the caller learns why the filter failed
    // and not how the restore went.
    const i16 state = ReliefIoState;
    RestoreReliefFromBak();
    ReliefIoState = state;
    return false;
}

}  // namespace

void ShowFilterCount(i32 count) {
    CellText(1, 2, std::to_string(count) + " " + MessageText(kMsgFilterCount, -39), 261, 0, false);
    Delay(500);
}

void ReliefSpikeFilterCommand() {
    f32 value = 0.1f, unused = 0;
    u8 result = 0;
    AskFourReals(MessageText(kMsgSpikeTitle, -39), MessageText(kMsgSpikeLabel, -39), value, "", unused, "", unused,
                 "", unused, 1, result);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    // Nothing has been moved yet, so the relief is untouched on this path.
    if (result == 3 || !(value >= 0.01f && value <= 10.0f)) return;
    i32 changed = 0;
    if (RfmFromBak([&] { SpikeFilterFile(kWorkReliefBakFile, CurrentReliefFile, changed, value); })) {
        // The streaming filter writes the source's header ahead of the rows, so the stored height
        // range still describes the unfiltered relief. Removing the highest spike, for example,
        // lowers the true maximum, which only this rescan brings into the header.
        RescanReliefRange(CurrentReliefFile);
        ShowFilterCount(changed);
    }
    Redraw("", kModeReliefSet);
}

void ReliefMedianFilterCommand() {
    i32 changed = 0;
    if (RfmFromBak([&] { MedianFilterFile(kWorkReliefBakFile, CurrentReliefFile, changed); })) {
        RescanReliefRange(CurrentReliefFile);
        ShowFilterCount(changed);
    }
    Redraw("", kModeReliefSet);
}

void ReliefSmoothCommand(u8 size) {
    // Any size other than 7 smooths with 5. The result needs no test here, because a failed run
    // has already put the relief back and the redraw suits both cases.
    RfmFromBak([&] { SmoothReliefFile(kWorkReliefBakFile, CurrentReliefFile, size == 7 ? 7 : 5); });
    Redraw("", kModeReliefSet);
}

void ReliefRefineCommand() {
    // The header must be read before the filter runs: afterwards the working file holds the
    // refined grid, and the base needs the former one to be matched to it.
    TReliefHeader before{};
    ReadWorkReliefHeader(before);
    // The base is regridded only after the relief itself was refined, with the same kernel and
    // size, so the two do not drift apart when the refinement fails.
    if (RfmFromBak([&] { RefineReliefFile(kWorkReliefBakFile, CurrentReliefFile, 7); }))
        RegridReliefBase(before, [](std::string_view source, std::string_view target) {
            RefineReliefFile(source, target, 7);
            return ReliefIoState == 0;
        });
    Redraw("", kModeReliefSet);
}

// With p 25 and dx 0.1 this gives (250 + 2) * 0.05 = 12.6. BallFilterFile squares the value, so
// the ball then has a radius of 158.76 mm.
f32 BallFilterSize(f32 p, f32 dx) { return (p * 10.0f + 2.0f) * (dx / 2.0f); }
// With p 10 and dx 0.1 this gives 12 * 0.05 = 0.6, used directly as a radius and not squared.
f32 ToolFilterRadius(f32 p, f32 dx) { return (p + 2.0f) * (dx / 2.0f); }

void ReliefBallFilterCommand() {
    TReliefHeader h{};
    // The header is read for its column step dx, which turns the percentage into a size in mm.
    if (!ReadWorkReliefHeader(h)) return;
    f32 p = 25;
    u8 result = 0;
    StepperDialog("1%..100%", 6, p, 1, 100, 2, result);
    if (result == 3) return;
    ReliefBallFilter(BallFilterSize(p, h.dx));
    Redraw("", kModeReliefSet);
}

bool ReliefBallFilter(f32 size) {
    // On success "RELAR0.BAK" still holds the unfiltered relief. The emboss command relies on that
    // for its subtraction.
    if (!RfmFromBak([&] { BallFilterFile(kWorkReliefBakFile, CurrentReliefFile, size); })) return false;
    RescanReliefRange(CurrentReliefFile);
    return true;
}

void ReliefToolFilterCommand() {
    TReliefHeader h{};
    if (!ReliefFileUsable(CurrentReliefFile) || !ReadWorkReliefHeader(h)) {
        ShowInfo(MessageText(kMsgNoWorkRelief, -39));
        return;
    }
    f32 p = 10;
    u8 result = 0;
    StepperDialog("1%..100%", 6, p, 1, 100, 2, result);
    if (result == 3) return;
    ReliefToolEnvelopeFilter(2, ToolFilterRadius(p, h.dx));
    Redraw("", kModeReliefSet);
}

void ReliefToolEnvelopeFilter(i16 toolKind, f32 radius) {
    TToolRecord tool{};
    InitToolRecord(tool, 12);
    tool.FEt = tool.FrK = tool.SnR = radius;
    MoveWorkReliefToBak();
    // Cleared first, so that the result taken below belongs to this run and not to an earlier one.
    ReliefIoState = 0;
    ToolEnvelopeRelief(kWorkReliefBakFile, CurrentReliefFile, TEnvelopeKind(toolKind), 0, 0, tool.FrK, tool.SnR);
    if (TakeReliefResult() != 0 || !ReliefFileUsable(CurrentReliefFile)) {
        // A partial target is erased before the rename, because the backup has to take over its
        // name.
        EraseIfExists(CurrentReliefFile);
        RenameIfExists(kWorkReliefBakFile, CurrentReliefFile);
        return;
    }
    RescanReliefRange(CurrentReliefFile);
}

bool CorrectionFilterDialog(f32& radius, i16& toolKind, u8& side) {
    std::array<TParamField, kParamOutputRecord> f{};
    // The three fields are filled and read back by position: radius, side, tool. The two lists
    // count from 1, so side 0 shows as entry 1, and tool kinds 2 and 3 show as entries 1 and 2.
    SetParamField(f[0], MessageText(kMsgCorrRadius, -39), radius, 'S', 0.01f, 10, 8, 3);
    SetParamField(f[1], MessageText(kMsgCorrSide, -39), f32(side + 1), 'A', 1, 2, 8, 0);
    NewPopupList(f[1].List);
    f[1].List->Entries[0] = MessageText(kMsgCorrSideOutside, 20);
    f[1].List->Entries[1] = MessageText(kMsgCorrSideInside, 20);
    SetParamField(f[2], MessageText(kMsgCorrTool, -39), toolKind == 3 ? 2.0f : 1.0f, 'A', 1, 2, 8, 0);
    NewPopupList(f[2].List);
    f[2].List->Entries[0] = MessageText(kMsgCorrToolBall, 20);
    f[2].List->Entries[1] = MessageText(kMsgCorrToolFlat, 20);
    const u8 r = ParamDialogHelp(MessageText(kMsgFilterTool, -39) + " 2", f, 3, "RelKorrFilter", 180, 80);
    // Leaving here keeps all three arguments as the caller passed them, since they are assigned
    // only below.
    if (r == 3) return false;
    // A value that is not finite keeps the former radius; any other is brought into 0.01 to 10,
    // the range the record reader accepts.
    if (std::isfinite(f[0].Value)) radius = std::clamp(f[0].Value, 0.01f, 10.0f);
    side = u8(std::clamp(Round(f[1].Value) - 1, 0, 1));
    // Entry 2 means kind 3, and every other value falls back to kind 2, so the result is always a
    // kind the record reader accepts.
    toolKind = Round(f[2].Value) == 2 ? 3 : 2;
    return true;
}

void RunToolEnvelope(i16 toolKind, u8 side, std::string_view input, std::string_view output, f32 radius) {
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    tool.FrS = side == 0 ? radius : 0.0f;
    tool.FrK = side == 0 ? 0.0f : radius;
    tool.FWi = 0;
    tool.SnR = radius;
    // An old state left standing here could be taken for a failure of this envelope.
    ReliefIoState = 0;
    ToolEnvelopeRelief(input, output, TEnvelopeKind(toolKind), tool.FrS, tool.FWi, tool.FrK, tool.SnR);
    const u8 result = TakeReliefResult();
    if (result != 0) {
        ReportReliefResult(result);
        // CamError carries the failure on to ReliefCorrectionFilter, which tests it after each
        // step.
        CamError = 10;
    }
}

void ReliefCorrectionFilter(i16 toolKind, u8 side, bool redraw, f32 radius) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) {
        CamError = 10;
        return;
    }
    TExtent3D e;
    // The extent is taken from the unfiltered header, before the border enlarges the grid. It
    // supplies the border's height now and the crop box at the end.
    ReliefHeaderExtent(h, e, ZSignMode != 0);
    RenameReliefToBak();
    // The closing keeps the grid; the base stays (a base the crop back
    // leaves behind makes the next rebuild ask).
    DeleteRoTmrFilesKeepBase();
    // The steps report in two ways, some through ReliefIoState and the envelope through CamError.
    // Both are folded into CamError, the one value the caller looks at, and an error already set
    // is not overwritten.
    auto failed = [] {
        if (ReliefIoState != 0 && CamError == 0) CamError = 10;
        return CamError > 0;
    };
    // Removes only the two intermediate envelopes. The relief from before the filter stays in the
    // backup, from which the command restores it.
    auto clean = [] {
        EraseIfExists(kSecondReliefFile);
        EraseIfExists(kSecondReliefBakFile);
    };
    // The lowered border gives the cutter shape room beyond the relief's edge; without it the
    // outermost cells would be treated differently from the inner ones. The crop below takes it
    // off again.
    ReliefAddBorderFile(kBorderLevel, kWorkReliefBakFile, CurrentReliefFile, radius, e.min.value);
    if (failed()) return clean();
    RunToolEnvelope(toolKind, side, CurrentReliefFile, kSecondReliefFile, radius);
    if (failed()) return clean();
    // The envelope of the inverted envelope, turned back: the relief closed
    // by the cutter shape.
    TransformReliefRows(kSecondReliefFile, kSecondReliefBakFile, 3);
    if (failed()) return clean();
    // The second envelope overwrites the first one's file, which is no longer needed once its
    // inverted copy exists.
    RunToolEnvelope(toolKind, side, kSecondReliefBakFile, kSecondReliefFile, radius);
    if (failed()) return clean();
    TransformReliefRows(kSecondReliefFile, kSecondReliefBakFile, 3);
    if (failed()) return clean();
    RescanReliefRange(kSecondReliefBakFile);
    TExtent2D box{};
    box.min.x = e.min.x;
    box.min.y = e.min.y;
    // The extent ends at the last grid point, so one step is added to cover the last column as
    // well. With x0 0, dx 0.5 and 101 columns the extent ends at 50 and the box at 50.5.
    box.max.x = e.max.x + h.dx;
    box.max.y = e.max.y + h.dy;
    i32 cells[4] = {};
    ReliefAreaToGrid(kSecondReliefBakFile, box, cells);
    if (CropReliefFile(kSecondReliefBakFile, CurrentReliefFile, TRasterWindow{cells[0], cells[1], cells[2], cells[3]},
                       0, true)) {
        // Redrawn here only on success; after a failure the command first restores the relief and
        // then redraws it.
        if (redraw) Redraw("", kModeReliefSet);
    } else {
        CamError = 10;
    }
    clean();
}

void ReliefCorrectionFilterCommand() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowInfo(MessageText(kMsgNoWorkRelief, -39));
        return;
    }
    // ReliefCorrectionFilter does not clear CamError itself, so an error left from earlier work
    // would end it after its first step.
    CamError = 0;
    TCorrectionFilterSettings s = ReadCorrectionFilterSettings();
    if (!CorrectionFilterDialog(s.radius, s.toolKind, s.side)) return;
    // Stored before the filter runs, so the chosen values are offered again even when the filter
    // fails.
    WriteCorrectionFilterSettings(s);
    ReliefCorrectionFilter(s.toolKind, s.side, true, s.radius);
    if (CamError > 0) {
        // The relief before the filter comes back.
        CopyReliefFile(kWorkReliefBakFile, CurrentReliefFile);
        Redraw("", kModeReliefSet);
    }
}

f32 EmbossHeightStep(f32 dz, f32 before, f32 after) {
    // The negated comparison also catches a NaN difference. Beyond that, dz 0.001 with a range of
    // 10 mm before and 4 mm after becomes 0.001 * 10 / 4 = 0.0025.
    if (!(std::fabs(after - before) >= 0.0005f) || after == 0 || !std::isfinite(after)) return dz;
    return dz * before / after;
}

void ReliefEmbossCommand() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    // The former range is measured in mm from the header's counts, because the background filter
    // and the subtraction both replace the heights it describes.
    const f32 before = f32(i32(h.zmax) - i32(h.zmin)) * h.dz;
    f32 s = 50;
    SliderDialog(6, "emboss", s, 50, 500);
    // The slider value counts grid steps: 50 at dx 0.1 gives size 5, which the ball filter squares
    // to a radius of 25 mm. Afterwards the backup holds the original and the working file the
    // background, the pair SubtractReliefFiles expects.
    if (!ReliefBallFilter(h.dx * s)) {
        Redraw("", kModeReliefSet);
        return;
    }
    SubtractReliefFiles();
    if (ReliefIoState != 0) {
        // The subtraction refused: the relief before the filter returns.
        RestoreReliefFromBak();
        // Cleared because the restored relief is a valid one again. Its range then equals the
        // former range, so the scaling below leaves dz alone.
        ReliefIoState = 0;
    }
    TReliefHeader a{};
    if (ReadWorkReliefHeader(a)) {
        const f32 after = f32(i32(a.zmax) - i32(a.zmin)) * a.dz;
        const f32 dz = EmbossHeightStep(a.dz, before, after);
        if (dz != a.dz) {
            // The cells keep their counts; only the step and the mm range derived from it change,
            // so rewriting the header is enough.
            a.dz = dz;
            a.zminMm = f32(a.zmin) * dz;
            a.zmaxMm = f32(a.zmax) * dz;
            WriteReliefHeaderFile(CurrentReliefFile, a);
        }
    }
    Redraw("", kModeReliefSet);
}

namespace {

// The difference written beside the working relief (sys::BesideName);
// false with ReliefIoState set. The readers are closed on return.
bool RfmDifference() {
    TReliefHeader ha{}, hb{};
    // Both files stay open for reading while the result is written. That works because the output
    // goes to a separate file beside the working relief.
    TReliefInStream a(kWorkReliefBakFile, 1 << 18), b(CurrentReliefFile, 1 << 18);
    // Only rows and columns are compared. Steps, origin and names of the result come from the
    // first file's header.
    if (!a.Ok() || !b.Ok() || !a.Bytes(&ha, kReliefHeaderSize) || !b.Bytes(&hb, kReliefHeaderSize) ||
        ha.rows != hb.rows || ha.columns != hb.columns) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    ValidateReliefHeader(ha);
    std::memset(ha.rowTable, 0, sizeof ha.rowTable);
    // The result is exactly a header and its rows, and for this kind CheckReliefFile demands that
    // exact size.
    ha.kind = kReliefKindI16;
    TReliefOutStream out(CurrentReliefFile, 1 << 18);
    if (!out.Ok()) {
        ReliefIoState = kReliefIoRewrite;
        return false;
    }
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(ha, head);
    out.Put(head, kReliefHeaderSize);
    const std::size_t n = ha.columns;
    std::vector<i16> ra(n), rb(n), d(n);
    for (i32 r = 0; r < ha.rows; ++r) {
        if (!a.Bytes(ra.data(), 2 * i64(n)) || !b.Bytes(rb.data(), 2 * i64(n))) {
            // The unfinished output is thrown away, so the working relief remains as it was.
            out.Drop();
            ReliefIoState = kReliefIoRefused;
            return false;
        }
        for (std::size_t k = 0; k < n; ++k) {
            // A hole in either file makes a hole in the difference, since one height alone gives
            // no difference.
            if (ra[k] < kReliefUnsetBelow || rb[k] < kReliefUnsetBelow) d[k] = kReliefUnset;
            else d[k] = i16(std::clamp(i32(ra[k]) - i32(rb[k]), -32766, 32767));
        }
        out.Put(d.data(), 2 * i64(n));
    }
    // The output is only completed here, not put in place. The caller must first move the
    // background away from the working name.
    if (!out.Finish()) {
        ReliefIoState = kReliefIoRewrite;
        return false;
    }
    return true;
}

}  // namespace

void SubtractReliefFiles() {
    ReliefIoState = ReliefSourceState(kWorkReliefBakFile);
    if (ReliefIoState == 0) ReliefIoState = ReliefSourceState(CurrentReliefFile);
    if (ReliefIoState != 0) return;
    if (!RfmDifference()) return;
    // The background stays beside the result.
    EraseIfExists(kEmbossBackgroundFile);
    // This frees the working name for the difference, and must come after RfmDifference, which
    // still reads the background under that name.
    RenameIfExists(CurrentReliefFile, kEmbossBackgroundFile);
    CamError = 0;
    if (!PlaceBeside(CurrentReliefFile, true, false)) {
        ReliefIoState = kReliefIoRename;
        // With the difference not in place, the background returns to the working name, so that a
        // working relief exists for the caller to deal with.
        RenameIfExists(kEmbossBackgroundFile, CurrentReliefFile);
        return;
    }
    // The header was copied from the original relief, so its height range does not fit the
    // difference until the cells are scanned.
    RescanReliefRange(CurrentReliefFile);
}

}  // namespace quor
