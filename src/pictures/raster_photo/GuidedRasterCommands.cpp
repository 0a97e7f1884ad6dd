/*
 * Leads the user from a picture to a milling export, either step by step or in one go. The guided
 * form repeats one menu in which GuidedStep decides which working entry may run; GuidedEntry
 * carries out the choice, moves the step and falls back when the relief or the layers it needs are
 * gone. The one-step form takes the picture, size and options from the stored record, converts the
 * picture to the working relief, scales it, cuts it and exports. Both go through the working
 * relief, the layer files and the export job file.
 */
#include "pictures/raster_photo/GuidedRasterCommands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <string>

#include "drawing/LayerQueries.h"
#include "drawing/RedrawCommands.h"
#include "drawing/ViewCommands.h"
#include "exchange/FormatMenus.h"
#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/ProductName.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "nc/DinIsoExportCommands.h"
#include "pictures/raster_photo/HatchEngraveCommand.h"
#include "pictures/raster_photo/PhotoCutCommand.h"
#include "pictures/raster_photo/RasterCut.h"
#include "pictures/raster_photo/RasterCutDialog.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "pictures/raster_photo/RasterPhotoWorkspace.h"
#include "relief/PicturesToRelief.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReduction.h"
#include "relief/ReliefReshapeCommands.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefSizeDialog.h"
#include "shell/HelpWindow.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ScreenLayout.h"
#include "toolpath/CamInput.h"
#include "ui/ParamDialog.h"

namespace quor {

// Shared by the raster and the hatch sequence. Leaving the menu keeps it, so the next call goes on
// at the same step; the end entry and a finished export set it back to the start.
u8 GuidedStep = 0;

namespace {

constexpr f32 kGuidedDepth = 20.0f;
constexpr i16 kGuidedMenuDown = 128;
constexpr i16 kGuidedPictureWidth = 86, kGuidedPictureHeight = 111;
constexpr TParamRecord kGuidedFlagsRecord = 0;
// Record 0: the byte whose bit value 4 is the flag the session log shows
// as "FS=".
constexpr i32 kGuidedFsByte = 114;
constexpr u8 kGuidedFsBit = 4;
constexpr u8 kGuidedReliefRedraw = 7;
constexpr i16 kOneStepFilterWindow = 7;

std::string GrMsg(u16 n, i16 length) { return MessageText(i16(n), i16(-length)); }
std::string GrMenuText(TCommandCode code) { return MenuTextByNumber(i16(code)); }

std::string GuidedHelpFile() { return WorkDir + kGuidedHelpFile; }

void ExtractGuidedHelp() {
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kGuidedHelpPicture, GuidedHelpFile());
}

// Reads and writes back just the first 115 bytes of the record, enough to reach byte 114. The
// other bits are kept, and nothing is written when the flag is already set.
void SetGuidedFlag() {
    u8 r[kGuidedFsByte + 1] = {};
    ReadParamRecord(kGuidedFlagsRecord, r, kGuidedFsByte + 1);
    if (r[kGuidedFsByte] & kGuidedFsBit) return;
    r[kGuidedFsByte] = u8(r[kGuidedFsByte] | kGuidedFsBit);
    WriteParamRecord(kGuidedFlagsRecord, r, kGuidedFsByte + 1);
}

void GuidedExport() {
    CurrentCommand = kRasterOutputCommand;
    // Export needs both a relief and a used layer file. Without them the sequence goes back to the
    // compute step, whose own check goes on to the load step if the relief is the part that is
    // gone.
    if (!RasterReliefUsable() || !AnyLayerFileUsed(1)) {
        GuidedStep = kGuidedCompute;
        return;
    }
    // Remembered before the export menu runs, so that the same menu set can be selected again
    // afterwards.
    const i16 set = CurrentMenuSet;
    WriteLayersToFile(kExportJobFile, 1);
    ExportMenu(kExportJobFile);
    SelectMenuWithPicture(set, kRasterPhotoPicture);
    CurrentCommand = 0;
    RedrawView(std::string(), LayoutLimits, kGuidedReliefRedraw);
    GuidedStep = kGuidedLoad;
}

i16 GuidedSequence(i16 display, i16 palette, bool hatch) {
    // The depth lives outside the loop, so a value changed by one engraving command is still there
    // when the menu comes round again.
    f32 depth = kGuidedDepth;
    i16 resultKind = kResultNone;
    HideMouseCursor();
    CursorMode = 4;
    CurrentCommand = hatch ? kGuidedHatchCommand : kGuidedRasterCommand;
    SetGuidedFlag();
    ExtractGuidedHelp();
    // A step beyond the last one starts over, since the value is also used as a menu index.
    if (GuidedStep > kGuidedExport) GuidedStep = kGuidedLoad;
    // Bounded by the user: the menu returns 0 when it is left.
    for (;;) {
        // The commands run from the menu may take a long time; if the help picture is no longer
        // there in full, it is extracted again before the menu is built.
        if (FileSizeOf(GuidedHelpFile()) < kGuidedHelpMinBytes) ExtractGuidedHelp();
        TMenuList m;
        BuildGuidedMenu(m, hatch);
        CurrentCommand = kGuidedRasterCommand;
        RunMenuList(m);
        // Leaving with 0 does not touch GuidedStep, unlike the end entry, which resets it.
        if (m.Result == 0) break;
        if (!GuidedEntry(m.Result, hatch, depth, resultKind, display, palette)) break;
    }
    EraseIfExists(GuidedHelpFile());
    return resultKind;
}

}  // namespace

void InitGuidedRaster() { GuidedStep = kGuidedLoad; }

void BuildGuidedMenu(TMenuList& m, bool hatch) {
    InitMenuList(m);
    m.X = ViewRight;
    m.Y = i16(ViewTop + kGuidedMenuDown);
    m.Title = hatch ? GrMenuText(kGuidedHatchCommand) : EditionProductName();
    // The menu is also usable without its picture: when the file is too small, the picture fields
    // stay as InitMenuList set them.
    if (FileSizeOf(GuidedHelpFile()) >= kGuidedHelpMinBytes) {
        m.PictureName = GuidedHelpFile();
        m.PictureWidth = kGuidedPictureWidth;
        m.PictureHeight = kGuidedPictureHeight;
    }
    m.Captions[0] = GrMenuText(1755);
    m.Keywords[0] = "IMPORT";
    m.Captions[1] = GrMenuText(1741);
    m.Keywords[1] = "RelFiltern";
    m.Captions[2] = GrMenuText(1738);
    m.Keywords[2] = "Spiegeln";
    if (hatch) {
        m.Captions[3] = GrMsg(kMsgGuidedHatch, 19);
        m.Keywords[3] = "_KREUZSCHRAFFUR";
    } else {
        m.Captions[3] = GrMenuText(kRasterPhotoWorkspaceCommand);
        m.Keywords[3] = "RasterCut";
    }
    m.Captions[4] = GrMenuText(kRasterOutputCommand);
    m.Keywords[4] = "ExportFr";
    m.Captions[5] = GrMsg(kMsgGuidedNext, 10);
    m.Keywords[5] = "weiterv";
    m.Captions[6] = GrMsg(kMsgGuidedBack, 10);
    m.Keywords[6] = "zurueckv";
    m.Captions[7] = GrMsg(kMsgGuidedHelp, 39);
    m.Keywords[7] = "HILFE_W";
    m.Captions[8] = hatch ? GrMsg(kMsgGuidedHatchEnd, 29) : GrMsg(kMsgGuidedEnd, 20);
    m.Keywords[8] = "EndNavig";
    // The order matters: first everything is switched off, then the entries from the sixth on get
    // their own state, and last the entry of the current step is marked. GuidedStep serves
    // directly as the index of that entry.
    for (i16 i = 0; i < kGuidedEntries; ++i) m.States[std::size_t(i)] = kGuidedStateOff;
    for (i16 i = 5; i < kGuidedEntries; ++i) m.States[std::size_t(i)] = kGuidedStateOther;
    m.States[std::size_t(std::min<u8>(GuidedStep, kGuidedExport))] = kGuidedStateCurrent;
    m.Result = 1;
}

// Entries 1 to 5 act only when their own step is the current one; otherwise the choice does
// nothing and the menu appears again. The answer is false only for the end entry, which stops the
// caller's loop.
bool GuidedEntry(i16 entry, bool hatch, f32& depth, i16& resultKind, i16 display, i16 palette) {
    const u8 step = GuidedStep;
    switch (entry) {
        case 1:
            if (step != kGuidedLoad) break;
            CurrentCommand = 1755;
            (void)ImportPictureRelief(1);
            // The import's own answer is dropped; what counts is whether a usable relief exists
            // afterwards. An aborted import therefore still moves on if an earlier relief is
            // there.
            if (RasterReliefUsable()) GuidedStep = kGuidedFilter;
            break;
        case 2:
            if (step != kGuidedFilter) break;
            // The user can reach this step with the next entry without having imported anything,
            // so the relief is checked again and its absence leads back to loading. The mirror and
            // compute steps do the same.
            if (!RasterReliefUsable()) {
                GuidedStep = kGuidedLoad;
                break;
            }
            CurrentCommand = 1741;
            ReliefFilterMenu();
            // The step moves on however the filter menu was left, which makes filtering optional.
            // Mirroring works alike.
            GuidedStep = kGuidedMirror;
            break;
        case 3:
            if (step != kGuidedMirror) break;
            if (!RasterReliefUsable()) {
                GuidedStep = kGuidedLoad;
                break;
            }
            CurrentCommand = 1738;
            ReliefRotateMirrorMenu();
            GuidedStep = kGuidedCompute;
            break;
        case 4:
            if (step != kGuidedCompute) break;
            if (!RasterReliefUsable()) {
                GuidedStep = kGuidedLoad;
                break;
            }
            // As the workspace's own engraving commands do: the tool slot of
            // record 27 made usable first.
            CheckRasterToolSlot();
            if (hatch) {
                CurrentCommand = kRasterHatchCommand;
                // The result kind is set only on success; after a cancelled run it keeps the kind
                // of the last successful one, which the sequence finally returns.
                if (HatchEngraveCommand(depth, 0)) resultKind = kResultLines;
            } else {
                CurrentCommand = 1763;
                RasterMethodMenu(depth, resultKind);
            }
            // Used layer files decide here, not the answer of the engraving command.
            if (AnyLayerFileUsed(1)) GuidedStep = kGuidedExport;
            ShowRasterResult(display, palette, depth);
            break;
        case 5:
            if (step != kGuidedExport) break;
            GuidedExport();
            break;
        case 6:
            // Next and back change only the step and run nothing, so a step can be skipped or
            // repeated. At either end there is a sound instead.
            if (step < kGuidedExport) ++GuidedStep;
            else ErrorSound();
            break;
        case 7:
            if (step > kGuidedLoad) --GuidedStep;
            else ErrorSound();
            break;
        case 8: {
            const TCommandCode help = hatch ? kGuidedHatchCommand : kGuidedRasterCommand;
            CurrentCommand = help;
            ShowHelpNumber(i16(help));
            // The help may have covered the drawing, so the view is drawn again before the menu
            // returns.
            RedrawCurrentView();
            break;
        }
        case 9:
            GuidedStep = kGuidedLoad;
            return false;
        default: break;
    }
    return true;
}

i16 GuidedRasterCut(i16 display, i16 palette) { return GuidedSequence(display, palette, false); }

i16 GuidedHatchCut(i16 display, i16 palette) { return GuidedSequence(display, palette, true); }

void BuildRasterMethodMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = ViewRight;
    m.Y = i16(ViewTop + kGuidedMenuDown);
    m.Title = GrMenuText(kRasterPhotoWorkspaceCommand);
    m.Captions[0] = GrMsg(kMsgGuidedHatch, 19);
    m.Keywords[0] = "_KREUZSCHRAFFUR";
    m.Captions[1] = GrMenuText(1763);
    m.Keywords[1] = "RasterCut";
    m.Captions[2] = GrMenuText(1764);
    m.Keywords[2] = "RasterCut";
    m.Captions[3] = GrMenuText(1765);
    m.Keywords[3] = "_PHOTOCUTSCHRAFF";
    m.Captions[4] = GrMsg(kMsgGuidedHelp, 39);
    m.Keywords[4] = "HILFE_W";
    m.States[4] = 2;
    m.Result = 1;
}

// The engraving entries return after one run, whether or not it succeeded, and leave resultKind
// alone on failure. Any other answer, including 0 for leaving, returns at once.
void RasterMethodMenu(f32& depth, i16& resultKind) {
    // Bounded by the user: the help entry shows the menu again.
    for (;;) {
        TMenuList m;
        BuildRasterMethodMenu(m);
        RunMenuList(m);
        switch (m.Result) {
            case 1:
                CurrentCommand = kRasterHatchCommand;
                if (HatchEngraveCommand(depth, 0)) resultKind = kResultLines;
                return;
            case 2:
                CurrentCommand = 1763;
                if (RasterCutCommand(kRasterCutMode)) resultKind = kResultRaster;
                return;
            case 3:
                CurrentCommand = 1764;
                if (RasterCutCommand(kDitherCutMode)) resultKind = kResultDots;
                return;
            case 4:
                CurrentCommand = 1765;
                if (PhotoCutCommand()) resultKind = kResultLines;
                return;
            case 5:
                CurrentCommand = 1766;
                ShowHelpNumber(1766);
                // This leaves only the switch, so the loop builds the menu again after the help.
                break;
            default: return;
        }
    }
}

void ZoomToReliefQuiet(bool redraw) { SetLayoutToRelief(redraw); }

// Needs no dialog: everything comes from the stored record. The steps depend on each other, since
// the conversion replaces the working relief, the header must carry the final size before the cut,
// and the layers must be written before they are copied for export. False means that it stopped
// before cutting.
bool OneStepRasterCut() {
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    const std::string picture = p.PicturePath;
    if (picture.empty()) {
        ShowError(GrMsg(kMsgOneStepNoPicture, 39));
        return false;
    }
    std::string ext;
    FileNamePart(picture, 'E', ext);
    // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
    // undefined.
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    ext = ext.substr(0, 4);
    const bool pcx = ext == ".PCX", bmp = ext == ".BMP";
    // Any other file type ends the command without a message.
    if (!pcx && !bmp) return false;
    std::string work;
    WorkReliefName(work);
    // The converters check the picture before they touch the relief; the
    // relief objects' layers belong to the relief and go only with it (the
    // picture taking its place becomes the base).
    const TPictureRelief read = pcx ? PcxToRelief(picture, work) : Bmp8ToRelief(picture, work);
    // A refused picture was reported by its converter; a missing one is
    // said here.
    if (read == TPictureRelief::Missing) ShowError(GrMsg(kMsgOneStepPictureMissing, 39) + "\r\n" + DisplayPath(picture));
    if (read != TPictureRelief::Done) return false;
    if (pcx) ZoomToExtents(std::string(), kGuidedReliefRedraw);

    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    const f32 width = p.PictureWidth, height = p.PictureHeight;
    const i32 range = i32(h.zmax) - i32(h.zmin);
    // A size that is no positive number cannot give a step.
    const bool sizeBad = !(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height);
    // A single row or column, or a height range of at most 1, leaves nothing to cut. The verdict
    // is only acted on below, after the header has been scaled, so with a valid size even a
    // refused relief keeps usable steps.
    const bool degenerate = h.columns <= 1 || h.rows <= 1 || range <= 1 || sizeBad;
    if (!sizeBad) {
        // The width spans the gaps between columns, not the columns: 101 columns over a width of
        // 50 give 50 / 100 = 0.5. The fallback divisor of 1 avoids a division by zero for a single
        // column.
        h.dx = width / (h.columns > 1 ? f32(h.columns - 1) : 1.0f);
        h.dy = height / (h.rows > 1 ? f32(h.rows - 1) : 1.0f);
        h.dz = 1.0f / (range > 1 ? f32(range - 1) : 1.0f);
        h.zminMm = h.dz * f32(h.zmin);
        h.zmaxMm = h.dz * f32(h.zmax);
        // A header that could not be replaced ends the command, so that no cut is made with the
        // old scale.
        if (!ReplaceReliefHeader(h)) return false;
    }
    if (degenerate) {
        ShowError(GrMsg(kMsgOneStepTooSmall, 39));
        return false;
    }
    // Inversion and smoothing work on the stored relief and therefore have to come before the cut.
    // Only the letter 'J' switches them on; any other value counts as no.
    if (p.InvertLoaded == 'J') TransformRelief(work, kInvertHeights);
    if (p.FilterLoaded == 'J') ReliefSmoothCommand(kOneStepFilterWindow);
    ZoomToReliefQuiet(false);

    RasterCutRun(WLayerTmpName(0), p);
    WriteLayersToFile(kExportJobFile, 1);
    ExportDinIsoAuto(kExportJobFile);
    return true;
}

// The whole record is loaded first and stored again, so the fields not shown in the dialog keep
// their values.
void OneStepOptions() {
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], GrMsg(kMsgOneStepInvert, 29), p.InvertLoaded == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[1], GrMsg(kMsgOneStepFilter, 20), p.FilterLoaded == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    // The answer 3 leaves without storing anything.
    if (ParamDialogPlain(GrMsg(kMsgOneStepTitle, 20), f, 2) == 3) return;
    // The dialog works with numbers, so 0.5 splits them: 1 becomes 'J' and 0 becomes 'N', the
    // letters OneStepRasterCut tests.
    p.InvertLoaded = f[0].Value > 0.5f ? 'J' : 'N';
    p.FilterLoaded = f[1].Value > 0.5f ? 'J' : 'N';
    StoreRasterPhotoParams(p);
}

}  // namespace quor
