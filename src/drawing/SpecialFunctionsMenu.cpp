/*
 * Shows a popup list of fourteen drawing functions and runs the chosen one. The functions that
 * edit a drawing ask for their values first, read a layer file whole, push an undo level before
 * the file changes, let a kernel work on the records in memory, and then write the file back and
 * redraw. The text file functions work on a file the user picks and rename it to a backup before
 * new contents take its name. Dialog values that should survive the session go through the
 * parameter records, and the z shift shows its layers in a projected preview before it asks for
 * the amount.
 */
#include "drawing/SpecialFunctionsMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "drawing/ContourOrder.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/DepthPointCommands.h"
#include "drawing/LayerCommands.h"
#include "drawing/LayerDistortionCommands.h"
#include "drawing/RandomDotTextureCommand.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "drawing/VectorRepair.h"
#include "exchange/ClipCommands.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/VectorListingCommand.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "shell/DialogFields.h"
#include "shell/PictureStore.h"
#include "toolpath/CamInput.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/Pictures.h"
#include "ui/PopupLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

std::string SpecialText(u16 n) { return MessageText(i16(n), i16(-kMessageTextLength)); }

using TSpecialFields = std::array<TParamField, kParamOutputRecord>;

// The count comes before the redraw, because spike removal can leave the layer file with fewer
// records than the stored count says.
void SpecialRedrawLayer() {
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

// Pads to eight characters so that the numbers in the dimension rows line up: 12.5 gives two
// blanks and "12.500". A longer number widens its column and is not cut.
std::string SpecialReal(f64 v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", v);
    return buf;
}

}  // namespace

// The place in the table is the number of the function: entry i comes back from the list as Result
// i + 1, so "Stern" at index 13 is case 14 of SpecialFunctionsMenu. An entry put in the middle
// moves every case after it, and the array size has to grow with it.
void FillSpecialFunctionsMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = CursorPosY;
    list.Title = SpecialText(kMsgSpecialTitle);
    const std::array<std::pair<u16, const char*>, 14> entries = {{
        {kMsgSpecialShiftZ, "VerschiebeZ"},
        {kMsgSpecialAxes, "Achsentausch"},
        {kMsgSpecialPrint, "Printer16"},
        {kMsgSpecialDots, "RelSand"},
        {kMsgSpecialLineEnds, "UNIXCHG"},
        {kMsgSpecialUnicode, "UniCode"},
        {kMsgSpecialClip, "DateiClippeXY"},
        {kMsgSpecialDepths, "W3Knicklinie"},
        {kMsgSpecialEffects, "Effekte2D"},
        {kMsgSpecialSpikes, "_CLRAUSSPITZ"},
        {kMsgSpecialDiameter, "_RUNDGRAVIERDM"},
        {kMsgSpecialJoin, "POSITA"},
        {kMsgSpecialInner, "SortInnAuss"},
        {kMsgSpecialRays, "Stern"},
    }};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        list.Captions[i] = SpecialText(entries[i].first);
        list.Keywords[i] = entries[i].second;
    }
}

void SpecialFunctionsMenu() {
    TMenuList list;
    FillSpecialFunctionsMenu(list);
    RunMenuList(list);
    switch (list.Result) {
        case 1: ShiftLayersZ(); break;
        case 2: ExchangeAxes(CurrentLayerFile()); break;
        case 3:
            // Printing reads the layer file, so the selection is merged before the file is handed
            // over.
            MergeSelection();
            PrintLayerFile(CurrentLayerFile());
            break;
        case 4: RandomDotTexture(); break;
        case 5: ConvertLineEnds(); break;
        case 6: StripToAscii(); break;
        case 7: ClipMenu(); break;
        case 8: DepthList(); break;
        case 9: DistortionMenu(); break;
        case 10: RemoveSpikesDialog(); break;
        case 11: RoundEngravingDiameterDialog(); break;
        case 12: JoinNearbyContours(CurrentLayerFile()); break;
        case 13: MoveInnerContoursToLayer(); break;
        case 14: RadialShiftOfSelection(); break;
        default: break;
    }
}

// ---- Axes and depth ---------------------------------------------------------

void ExchangeAxes(const std::string& file) {
    // The three text fields start as the identity +X, +Y, +Z, so a user changes only the axes that
    // differ. Entering +Y, +X, +Z swaps x and y and leaves the depth as it is.
    TSpecialFields f{};
    const std::array<u16, 3> labels = {kMsgAxisX, kMsgAxisY, kMsgAxisZ};
    const std::array<const char*, 3> start = {"+X", "+Y", "+Z"};
    for (std::size_t i = 0; i < 3; ++i) {
        SetParamField(f[i], SpecialText(labels[i]), 0.0f, 'T', 0.0f, 0.0f, 2, 0);
        f[i].Text = start[i];
    }
    // Result 3 is the cancel of the dialogs here; every other result goes on with the entered
    // values.
    if (ParamDialogPlain(SpecialText(kMsgSpecialAxes), f, 3) == 3) return;
    std::array<std::string, 3> texts;
    for (std::size_t i = 0; i < 3; ++i) texts[i] = f[i].Text.Str();
    std::array<TAxisCode, 3> codes{};
    // The codes are checked before the file is read, so a wrong entry costs neither an undo level
    // nor a write. Error 1 is the sign; the other message serves both a wrong letter and an axis
    // named twice.
    const int error = ParseAxisCodes(texts, codes);
    if (error != 0) {
        ShowErrorNumber(error == 1 ? kMsgAxisSign : kMsgAxisLetter);
        return;
    }
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return;
    // Pushed after the read succeeded, so that a file that cannot be read leaves no level behind,
    // and before the write, so that the level holds the old records.
    SaveUndoState(kUndoCurrentLayer);
    ExchangeAxesRecords(recs, codes);
    WriteRecordsAside(file, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), false);
    Redraw(file, 2);
}

// Draws in three layers of paint: the box as a wire frame, the paths over it, then the edges at
// the lower corner, the labels and the origin mark on top. The view stays zoomed to the preview
// box afterwards, and layers must point to kMaxLayers flags indexed by layer number.
void Preview3D(const TExtent3D& extent, bool& aborted, const u8* layers) {
    aborted = false;
    TPreviewProjection p;
    p.cx = (f64(extent.min.x) + extent.max.x) / 2.0;
    p.cy = (f64(extent.min.y) + extent.max.y) / 2.0;
    // Both sides count as at least one pixel, so a collapsed view cannot divide by zero. A view of
    // 1200 by 800 pixels gives 1.5, and the box is widened to that shape before the zoom.
    const f64 aspect = f64(std::max(1, ViewRight - ViewLeft)) / f64(std::max(1, ViewBottom - ViewTop));
    const TExtent2D box = PreviewBox(extent, p, aspect);
    ZoomToBox(box);
    FillWorldRect(box.min.x, box.min.y, box.max.x, box.max.y, ViewBackColor);
    auto toScreen = [&](f64 x, f64 y, f64 z, i32& sx, i32& sy) {
        f64 px = 0, py = 0;
        p.Project(x, y, z, px, py);
        WorldToScreen32(f32(px), f32(py), sx, sy);
    };
    auto line3 = [&](f64 x1, f64 y1, f64 z1, f64 x2, f64 y2, f64 z2) {
        i32 a = 0, b = 0, c = 0, d = 0;
        toScreen(x1, y1, z1, a, b);
        toScreen(x2, y2, z2, c, d);
        GdiLine(a, b, c, d);
    };
    const f64 x0 = extent.min.x, x1 = extent.max.x, y0 = extent.min.y, y1 = extent.max.y;
    const f64 z0 = extent.min.value, z1 = extent.max.value;
    SetDrawMode(kRopCopy, 13);
    // Four edges at the lowest z and four at the highest; the loop after it adds the four
    // uprights, which makes the twelve edges of the box.
    for (f64 z : {z0, z1}) {
        line3(x0, y0, z, x1, y0, z);
        line3(x1, y0, z, x1, y1, z);
        line3(x1, y1, z, x0, y1, z);
        line3(x0, y1, z, x0, y0, z);
    }
    for (f64 x : {x0, x1})
        for (f64 y : {y0, y1}) line3(x, y, z0, x, y, z1);
    SetDrawMode(kRopCopy, LayerColor(0));
    // The test of aborted in the loop head keeps an Esc in one layer from going on with the next.
    for (int layer = 0; layer < kMaxLayers && !aborted; ++layer) {
        if (!layers[layer]) continue;
        std::vector<TVectorRecord> recs;
        if (!ReadWholeFile(LayerTmpName(u8(layer)), recs)) continue;
        // A start record is only remembered. It is projected when the first line after it arrives,
        // so a start without lines draws nothing and costs no projection.
        TVectorRecord start{};
        bool atStart = false;
        i32 lastX = 0, lastY = 0;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            const TVectorRecord& r = recs[i];
            if (r.kind == 11) {
                start = r;
                atStart = true;
            } else if (r.kind == 10 || r.kind == 12) {
                if (atStart) {
                    toScreen(start.x, start.y, start.value, lastX, lastY);
                    atStart = false;
                }
                i32 sx = 0, sy = 0;
                // Only kind 12 brings its own depth to the line end; kind 10 is drawn at z 0
                // whatever its value field holds.
                toScreen(r.x, r.y, r.kind == 12 ? r.value : 0.0, sx, sy);
                GdiLine(lastX, lastY, sx, sy);
                lastX = sx, lastY = sy;
            }
            // Esc is polled after every 5000th record of a layer, so that the poll does not slow
            // the drawing. A layer with fewer records is drawn to its end without a poll.
            if ((i + 1) % 5000 == 0 && EscPressed()) {
                aborted = true;
                break;
            }
        }
    }
    // The three edges that meet at the corner of smallest x, y and z are drawn again, because the
    // paths may have covered them. This also happens after an abort.
    SetDrawMode(kRopCopy, 13);
    line3(x0, y1, z0, x0, y0, z0);
    line3(x0, y0, z0, x1, y0, z0);
    line3(x0, y0, z0, x0, y0, z1);
    f64 px = 0, py = 0;
    // The two labels mark the same corners that ShiftLayersZ lists as numbers: "lu" at the
    // smallest x and y with the largest z, "ro" at the largest x and y with the smallest z.
    p.Project(x0, y0, z1, px, py);
    DrawLabelAt("lu", 12, false, f32(px), f32(py));
    p.Project(x1, y1, z0, px, py);
    DrawLabelAt("ro", 12, false, f32(px), f32(py));
    i32 ox = 0, oy = 0;
    toScreen(0, 0, 0, ox, oy);
    // The origin can lie far outside the view when the drawing does. Without the clamp the
    // narrowing to 16 bits would wrap, and a pixel position of 50000 would come out as -15536
    // instead of stopping at 32000.
    DrawCrossMark(i16(std::clamp(ox, -32000, 32000)), i16(std::clamp(oy, -32000, 32000)), 14);
}

void ShiftLayersZ() {
    // The extents and the shift both work on the layer files, so the selection has to be back in
    // them before either starts.
    MergeSelection();
    std::array<u8, kMaxLayers> chosen{};
    ReadParamRecord(TParamRecord(kSpecialShiftLayersRecord), chosen.data(), kMaxLayers);
    if (!ChooseLayer(11, chosen.data())) return;
    // The choice is stored as soon as it is confirmed, so it is offered again next time even if
    // the preview is aborted or the shift stays 0.
    WriteParamRecord(TParamRecord(kSpecialShiftLayersRecord), chosen.data(), kMaxLayers);
    TExtent3D extent{};
    bool any = false;
    for (int layer = 0; layer < kMaxLayers; ++layer) {
        // A stored choice may still name layers the drawing no longer has; those above LayerCount
        // are passed over. LayerCount itself is a valid layer number.
        if (!chosen[std::size_t(layer)] || layer > LayerCount) continue;
        TExtent3D e{};
        FileExtentFull(LayerTmpName(u8(layer)), e);
        // The first extent is copied, since the starting value was not measured from a layer and
        // must not widen the box.
        if (any) UnionExtent3D(extent, e, extent);
        else extent = e;
        any = true;
    }
    if (!any) return;
    bool aborted = false;
    Preview3D(extent, aborted, chosen.data());
    // Esc may leave a half-drawn preview in the changed view, so the normal screen is restored
    // before leaving.
    if (aborted) {
        RedrawScreen(2);
        return;
    }
    TScreenWindow w;
    w.left = i16(ViewLeft + 8);
    w.top = i16(ViewTop + 8);
    w.right = i16(w.left + 440);
    w.bottom = i16(w.top + 95);
    w.rows = RowsForHeight(96);
    OpenScreenWindow(w);
    DrawScreenWindowFrame(w, SpecialText(kMsgDimTitle));
    const std::array<const char*, 3> pictures = {"AbmessungXY", "ABRechtsOben", "ABLinksUnten"};
    const std::array<std::string, 3> rows = {
        SpecialText(kMsgDimSize) + " x=" + SpecialReal(f64(extent.max.x) - extent.min.x) +
            " y=" + SpecialReal(f64(extent.max.y) - extent.min.y) + " z=" +
            SpecialReal(f64(extent.max.value) - extent.min.value),
        SpecialText(kMsgDimUpperRight) + " " + SpecialReal(extent.max.x) + " " + SpecialReal(extent.max.y) + " " +
            SpecialReal(extent.min.value),
        SpecialText(kMsgDimLowerLeft) + " " + SpecialReal(extent.min.x) + " " + SpecialReal(extent.min.y) + " " +
            SpecialReal(extent.max.value),
    };
    SetDrawColor(kBlack);
    for (std::size_t i = 0; i < 3; ++i) {
        const i32 y = w.top + 30 + i32(i) * 20;
        DrawPictureByName(pictures[i], w.left + 8, y - 2, 16, 16, 0);
        TextOutDos(w.left + 30, y, rows[i]);
    }
    TSpecialFields f{};
    SetParamField(f[0], SpecialText(kMsgShiftLabel), 0.0f, 'S', -9999.0f, 9999.0f, 8, 3);
    // A cancelled dialog counts as a shift of 0. Both cases close the window, change no layer,
    // push no undo level and still reach the redraw that removes the preview.
    f32 dz = ParamDialogHelp(SpecialText(kMsgShiftTitle), f, 1, "", 0, 0) == 3 ? 0.0f : f32(f[0].Value);
    CloseScreenWindow(w);
    if (dz != 0.0f) {
        // Every chosen layer changes: the level holds them all.
        SaveUndoState(kUndoAllLayers);
        // The entered amount is passed on with its sign turned: 1.5 reaches ShiftPathDepths as
        // -1.5.
        for (int layer = 0; layer <= LayerCount && layer < kMaxLayers; ++layer)
            if (chosen[std::size_t(layer)]) ShiftPathDepths(LayerTmpName(u8(layer)), u8(layer), -dz);
        CountAllLayerRecords();
    }
    RedrawScreen(2);
}

// ---- Text files --------------------------------------------------------------

namespace {

// The chosen text file and its backup name; false when nothing usable was
// chosen or the backup cannot be written (the file then stays untouched).
bool SpecialChooseTextFile(std::string& name, std::string& backup) {
    // The folder is kept in its record as the raw bytes of the short string, so reading and
    // writing must use the same type and size.
    ShortString<255> folder;
    ReadParamRecord(TParamRecord(kSpecialTextFolderRecord), &folder, i32(sizeof folder));
    // Cleared before the call, so that a name still empty afterwards means that nothing was
    // picked.
    name.clear();
    SelectFileHook(folder.Str(), ".*", 10, 0, name);
    if (name.empty()) return false;
    // Only this copy is put in upper case, so that "notes.bak" is refused like "NOTES.BAK" while
    // the name itself keeps its spelling. The unsigned char matters, because toupper is not
    // defined for negative values.
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".BAK") == 0) {
        ShowErrorNumber(kMsgBakChosen);
        return false;
    }
    const std::size_t slash = name.find_last_of("/\\");
    // The folder keeps its closing slash: "data/list.txt" stores "data/", and a bare file name
    // stores an empty folder.
    folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    WriteParamRecord(TParamRecord(kSpecialTextFolderRecord), &folder, i32(sizeof folder));
    BackupFileName(name, backup);
    if (FileCreateFails(backup)) {
        ShowInfo(SpecialText(kMsgBackupFails1) + "\n" + SpecialText(kMsgBackupFails2) + "\n" +
                 SpecialText(kMsgBackupFails3));
        return false;
    }
    return true;
}

// The file renamed to its backup and the new contents written under its
// name; on a failed write the backup takes its place again.
void SpecialReplaceText(const std::string& name, const std::string& backup, const std::string& text) {
    // The backup name has to be free before the rename, so whatever stands there is removed first.
    EraseIfExists(backup);
    RenameIfExists(name, backup);
    if (!WriteRecordsAside(name, 1, text.data(), i64(text.size()), false)) {
        // A partly written file would block the name, so it goes before the backup is renamed
        // back.
        EraseIfExists(name);
        RenameIfExists(backup, name);
        ShowErrorNumber(u16(kMsgWriteError));
    }
}

bool SpecialReadText(const std::string& name, std::string& text) {
    std::vector<u8> bytes;
    if (!ReadWholeFile(name, 1, bytes)) return false;
    // Copied by length and not as a C string, so zero bytes inside the file do not end the text
    // early.
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The lines of the file pass in a rolling block of eight rows (rows 3 to
// 10 of the window) while the bar runs over them.
void SpecialShowLinesPassing(const TScreenWindow& w, const std::string& text) {
    const std::vector<std::string> lines = FirstLines(text, std::numeric_limits<int>::max());
    // FirstLines cuts each line to 30 characters, so the bar counts lines.
    ProgressStart(i32(std::min<std::size_t>(lines.size(), 0x7fffffff)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The ninth line (i = 8) falls on the first of the eight rows again. The white fill clears
        // all 30 character cells, so a short line leaves no rest of the longer one before it.
        const i32 y = w.top + 38 + i32(i % 8) * 16;
        GdiFillRect(w.left + 8, y, w.left + 8 + 30 * 8, y + 15, ColorCodeToRgb(kWhite));
        SetDrawColor(kBlack);
        TextOutDos(w.left + 8, y, lines[i]);
        ProgressBar(i32(std::min<std::size_t>(i + 1, 0x7fffffff)));
    }
    ClearProgressBox();
}

}  // namespace

void ConvertLineEnds() {
    std::string name, backup;
    if (!SpecialChooseTextFile(name, backup)) return;
    std::string text, converted;
    if (!SpecialReadText(name, text) || text.empty()) return;
    // The conversion runs in memory before the question is asked; its result tells whether there
    // is anything to ask, and the file is replaced only after a yes.
    const bool changed = ConvertLineEndsText(text, converted);
    TScreenWindow w;
    w.left = i16(ViewLeft + 40);
    w.top = i16(ViewTop + 40);
    // 32 cells of 8 pixels are 256: the 30 characters of a line take 240 and leave 8 on each side.
    w.right = i16(w.left + 32 * 8);
    w.rows = 12;
    w.bottom = i16(w.top + w.rows * 16 - 1);
    OpenScreenWindow(w);
    DrawScreenWindowFrame(w, SpecialText(kMsgLineEndsTitle));
    SetDrawColor(kBlack);
    const std::vector<std::string> first = FirstLines(text, 6);
    for (std::size_t i = 0; i < first.size(); ++i) {
        std::string row = first[i];
        row.resize(30, ' ');
        TextOutDos(w.left + 8, w.top + 38 + i32(i) * 16, row);
    }
    if (!changed) {
        ShowErrorNumber(kMsgLineEndsInOrder);
    } else {
        bool yes = false;
        // The answer counts only if the message itself reports success; otherwise the file keeps
        // its contents.
        if (AskMessage(i16(kMsgLineEndsAsk), yes) && yes) {
            SpecialShowLinesPassing(w, text);
            SpecialReplaceText(name, backup, converted);
        }
    }
    CloseScreenWindow(w);
}

void StripToAscii() {
    std::string name, backup;
    if (!SpecialChooseTextFile(name, backup)) return;
    std::string text;
    if (!SpecialReadText(name, text)) return;
    // The new contents go in without a further question, and the backup keeps the bytes as they
    // were. Bytes outside the range are dropped, not replaced, so the text can get shorter.
    SpecialReplaceText(name, backup, StripToAsciiText(text));
}

// ---- Spikes ----------------------------------------------------------------

void RemoveSpikesDialog() {
    TSpecialFields f{};
    SetParamField(f[0], SpecialText(kMsgSpikeLength), ParamGet<f32>(kSpecialSpikeRecord, kSpecialSpikeLengthAt), 'S', 0.0f,
                  99.999f, 8, 3);
    // The mode is 1 for repeated passes and 2 for a single one, matching the yes and no entries of
    // the list. A stored value outside that is pulled in, so 0 opens as 1.
    const i16 mode = std::clamp<i16>(ParamGet<i16>(kSpecialSpikeRecord, kSpecialSpikeModeAt), 1, 2);
    SetParamField(f[1], SpecialText(kMsgSpikeMode), f32(mode), 'A', 1.0f, 2.0f, 8, 0);
    NewPopupList(f[1].List);
    f[1].List->Entries[0] = "   " + SpecialText(u16(kMsgYes));
    f[1].List->Entries[1] = "   " + SpecialText(u16(kMsgNo));
    if (ParamDialogHelp(SpecialText(kMsgSpecialSpikes), f, 2, "", 0, 0) == 3) return;
    const f32 d = std::clamp(f32(f[0].Value), 0.0f, 99.999f);
    const i16 chosen = std::clamp<i16>(i16(std::lround(f[1].Value)), 1, 2);
    ParamPut<f32>(kSpecialSpikeRecord, kSpecialSpikeLengthAt, d);
    ParamPut<i16>(kSpecialSpikeRecord, kSpecialSpikeModeAt, chosen);
    RemoveSpikes(CurrentLayerFile(), chosen == 1, d);
}

void RemoveSpikes(const std::string& file, bool repeat, f32 d) {
    // The level comes first, so that undo restores the selection too.
    SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    MergeSelectionInto(file);
    std::vector<TVectorRecord> recs;
    // A spike needs at least a start, a tip and a way back, so fewer than three records have
    // nothing to remove. The redraw is still due, because the merge may already have changed the
    // layer.
    if (!ReadWholeFile(file, recs) || recs.size() < 3) {
        SpecialRedrawLayer();
        return;
    }
    const std::vector<TVectorRecord> out = RemoveSpikesRecords(recs, repeat, d);
    WriteRecordsAside(file, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), false);
    SpecialRedrawLayer();
}

// ---- Small functions -------------------------------------------------------

void RoundEngravingDiameterDialog() {
    TSpecialFields f{};
    SetParamField(f[0], SpecialText(kMsgSpecialDiameter), ParamGet<f32>(kSpecialDiameterRecord, kSpecialDiameterAt), 'S',
                  -9999.0f, 9999.0f, 8, 3);
    if (ParamDialogHelp(SpecialText(kMsgSpecialDiameter), f, 1, "", 0, 0) == 3) return;
    // The value in use and the stored one are set together, so the dialog, which opens with the
    // stored one, shows what is in force.
    RoundEngravingDiameter = f[0].Value;
    ParamPut<f32>(kSpecialDiameterRecord, kSpecialDiameterAt, RoundEngravingDiameter);
}

// The gap is offered as 0.5 each time and is not remembered. With 0.5 a contour starting 0.3 from
// the end of the one before is joined, while one at exactly 0.5 stays separate.
void JoinNearbyContours(const std::string& file) {
    TSpecialFields f{};
    SetParamField(f[0], SpecialText(kMsgJoinLabel), 0.5f, 'S', 0.0f, 9999.999f, 8, 3);
    if (ParamDialogPlain(SpecialText(kMsgSpecialJoin), f, 1) == 3) return;
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return;
    SaveUndoState(kUndoCurrentLayer);
    // With nothing joined the file is not rewritten.
    if (JoinNearbyRecords(recs, f[0].Value) > 0)
        WriteRecordsAside(file, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), false);
    Redraw(file, 2);
}

void MoveInnerContoursToLayer() {
    i16 target = i16(CurrentLayer);
    if (!PickLayer(target)) return;
    // Source and target must be different files, so the current layer, which is also what the
    // choice starts with, is refused.
    if (target == CurrentLayer) {
        ShowInfo(SpecialText(kMsgInnerSameLayer));
        return;
    }
    // Two layer files change, so a level of the current layer alone could not bring both back.
    SaveUndoState(kUndoAllLayers);
    OrderByNesting(CurrentLayerFile(), LayerTmpName(u8(target)), 2);
    // The target need not be the current layer, so its count is worked out here from the file
    // size; the source has lost contours and is counted again in the next step.
    LayerRecordCounts[target] = FileSizeOf(LayerTmpName(u8(target))) / i64(sizeof(TVectorRecord));
    CountCurrentLayerRecords();
    Redraw(CurrentLayerFile(), 2);
}

void RadialShiftOfSelection() {
    const bool marked = SelectionPresent != 0;
    std::string file = CurrentLayerFile();
    if (marked) {
        // The error is cleared first, so that one left by an earlier command is not taken for a
        // failure of this preparation.
        CamError = 0;
        PrepareCamInput();
        if (CamError != 0) return;
        file = kSelectionFile;
    }
    if (!ConfirmDataCleanup(file, 12, 5)) return;
    TSpecialFields f{};
    SetParamField(f[0], SpecialText(kMsgRayLabel), ParamGet<f32>(kSpecialRayRecord, kSpecialRayAt), 'S', -999.999f, 999.999f, 8,
                  3);
    if (ParamDialogHelp(SpecialText(kMsgRayTitle), f, 1, "", 0, 0) == 3) return;
    const f32 r = f[0].Value;
    ParamPut<f32>(kSpecialRayRecord, kSpecialRayAt, r);
    SaveUndoState(kUndoSelection | kUndoAllLayers | kUndoTextStore);
    std::vector<TVectorRecord> recs;
    if (ReadWholeFile(file, recs)) {
        // With r = 5 the point (30, 40), at distance 50, is multiplied by 55 / 50 and goes to (33,
        // 44). The origin of the drawing is the centre, not the middle of the selection.
        RadialShiftRecords(recs, r);
        WriteRecordsAside(file, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), false);
    }
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

}  // namespace quor
