/*
 * Builds and runs the relief import and export menus, each in a full and a short form, from
 * constant tables of rows. One table supplies both the captions and icons shown and the action
 * run, so the 1-based result of the list is an index into the table it was built from. A row runs
 * a routine directly or through an entry of ReliefExchangeServices, which answers "not available"
 * until it is filled. The mesh exports share one path: file name, tolerance, then the writer. The
 * tolerance passes from the question to the writer through a parameter record.
 */
#include "relief_workspace/ReliefExchangeMenus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/WindowTitle.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefPictureCommands.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/TiffRelief.h"
#include "relief_workspace/ReliefExchangeCommands.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefPatches.h"
#include "relief_workspace/StlImportCommands.h"
#include "shell/MainLoop.h"
#include "toolpath/ToolTable.h"
#include "ui/FileSelection.h"
#include "ui/Steppers.h"

namespace quor {

// Default-constructed, so an entry keeps its default until other code replaces it; RxmFilled
// relies on this.
TReliefExchangeServices ReliefExchangeServices;

namespace {

constexpr i16 kMsgRxmImportTitle = 2227, kMsgImportText1 = 2228;  // and 2229
constexpr i16 kMsgSupportPoints = 2230, kMsgIsoPoints = 2231, kMsgAsciiPoints = 2464;
// The number of the first of three consecutive lines, 2235 to 2237; the import menu takes two from
// 2228. RxmBuildMenu counts up from the first, so the texts must stay adjacent.
constexpr i16 kMsgRxmExportTitle = 2234, kMsgExportText1 = 2235;
constexpr i16 kMsgPcxPicture = 2232, kMsgBmpPicture = 2233, kMsgJpegPicture = 4163;
constexpr i16 kRxmTitleValue = 8204;
// The rows whose names are words: the closed and the connected STL, the
// relief as DIN/ISO points, the support points of a DXF file, the point
// lists in Gauss-Krueger coordinates.
constexpr i16 kMsgRxmClosedStl = 31010, kMsgRxmConnectedStl = 31011, kMsgRxmIsoPoints = 31012,
              kMsgRxmDxfPoints = 31013, kMsgRxmGaussKrueger = 32145;
constexpr i16 kRxmPictureFolderRecord = 10;
// The tolerance is a 4-byte float in the second half of the 8-byte record. The first half is not
// interpreted here and must survive a write.
constexpr i32 kRxmToleranceBytes = 8, kRxmToleranceOffset = 4;

std::string RxmText(i16 n) { return MessageText(n, -kMessageTextLength); }

using TRxmSeam = void (*)();
using TRxmSeamEntry = TRxmSeam TReliefExchangeServices::*;

// Whether a service entry holds its routine rather than its stand-in.
bool RxmFilled(TRxmSeamEntry entry) {
    // Compares with a newly built table instead of with null, because an unfilled entry still
    // points to a callable default. An entry set to that same default counts as unfilled.
    const TReliefExchangeServices fresh;
    return ReliefExchangeServices.*entry != fresh.*entry;
}

// The point program runs at the finishing stage's feed when that stage has
// a tool with one, else at tool 0's.
void RxmExportPointProgram() {
    TReliefStages stages{};
    LoadReliefStages(stages);
    const i16 slot = stages.stage[2].tool;
    // Stays 0 when the slot is negative, and a tool whose own feed is 0 or less changes nothing
    // either: both end at ReliefIsoFeed.
    f32 feed = 0;
    if (slot >= 0) {
        TToolRecord tool{};
        GetTool(tool, slot);
        feed = tool.VXY;
    }
    ExportReliefIsoCommand(feed > 0 ? feed : ReliefIsoFeed());
}

// A row: its caption (a fixed text, or a message text and a suffix), its
// icon keyword and what it runs; a seam row runs its service entry.
struct TRxmRow {
    const char* caption;
    i16 message;
    const char* keyword;
    void (*run)();
    // Exactly one of run and seam is set in each row of the tables below. RxmRunRow calls the seam
    // whenever run is null, so a row with neither would go through a null member pointer.
    TRxmSeamEntry seam;
};

std::string RxmRowCaption(const TRxmRow& r) {
    // The message text comes first and the caption follows as its suffix: message 2230 with "
    // (*.TM1)" gives the text and then the file pattern. An empty caption leaves the text alone,
    // and message 0 leaves the caption alone.
    return r.message != 0 ? RxmText(r.message) + r.caption : std::string(r.caption);
}

void RxmImportStl() {
    // The question about the zero shift follows only an import that succeeded, as it concerns the
    // relief just made.
    if (ImportStlRelief(std::string())) AskStlZeroShift();
}
// The short menu's STL row: the top goes to Z = 0 without a question (the
// move answers "not available yet" while it is not built).
void RxmImportStlAtZero() {
    if (!ImportStlRelief(std::string())) return;
    if (RxmFilled(&TReliefExchangeServices::setReliefZeroAtLimit)) ReliefExchangeServices.setReliefZeroAtLimit();
    else ShowNotAvailable(kReliefImportShortCode, "STL (*.STL)");
}
void RxmImportDxfFaces() { ImportDxf3DFaceRelief(); }
void RxmImportPicture() { ImportPictureRelief(0); }

void RxmExportPlainStl() { ExportReliefMesh(kMeshStlPlain); }
void RxmExportClosedStl() { ExportReliefMesh(kMeshStlClosed); }
void RxmExportConnectedStl() { ExportReliefMesh(kMeshStlConnected); }
void RxmExportDxfFaces() { ExportReliefMesh(kMeshDxfFaces); }
void RxmExportVda() { ExportReliefMesh(kMeshVda); }
void RxmExportTiff16() {
    const std::string name = ChooseExchangeFile(kRxmPictureFolderRecord, ".TIF", 1);
    if (name.empty()) return;
    // Tested after the dialog, so the chosen folder is remembered even when the relief is then
    // refused.
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(u16(kMsgNoUsableRelief));
        return;
    }
    const i16 state = ReliefIoState;
    // Cleared so that a failure left by an earlier command is not taken for this export's;
    // ReliefWriteSaid restores it.
    ReliefIoState = 0;
    // A relief that reads but was not written whole is a failed write.
    if (!ExportReliefAsTiff(CurrentReliefFile, name, 0) && ReliefIoState == 0) ReliefIoState = kReliefIoBlock;
    ReliefWriteSaid(state);
}

using TRxs = TReliefExchangeServices;
// The order is the order on screen, and a row's place is what the menu result selects. The array
// size is fixed by a constant: too many rows do not compile, but too few do, and leave rows with a
// null caption that RxmRowCaption cannot turn into a string. Change the constant together with the
// rows.
const TRxmRow kRxmImportRows[kReliefImportEntries] = {
    {"TARM (*.RLF)", 0, "FilterTARM", ImportRlfCommand, nullptr},
    {" (*.TM1)", kMsgSupportPoints, "RelLineImport", nullptr, &TRxs::importPointsTm1Lines},
    {" (*.*)", kMsgIsoPoints, "RelLineImport", nullptr, &TRxs::importPointsAnyFile},
    {"Baublys (*.BFF)", 0, "Baublys", ImportBffCommand, nullptr},
    {" (DOC,ASC,FIA)", kMsgAsciiPoints, "MasterCam", nullptr, &TRxs::importPointsAscii},
    {" (*.DXF)", kMsgRxmDxfPoints, "FilterDXF", nullptr, &TRxs::importPointsDxf},
    {"WinPC-NC (CNC,MES)", 0, "_WINPCNC", nullptr, &TRxs::importPointsWinPcNc},
    {"ACSYS (*.*)", 0, "_ACSYS", nullptr, &TRxs::importPointsAcsys},
    {"Mach 3 (*.TXT)", 0, "_Mach3", nullptr, &TRxs::importPointsMach3},
    {"NCGraf (NC,DXF)", 0, "_CNCGRAF", nullptr, &TRxs::importPointsNcGraf},
    {"Kuhlmann (ASC,DXF,IBL.MF)", 0, "Kuhlmann", nullptr, &TRxs::importPointsKuhlmann},
    {" (*.*)", kMsgRxmGaussKrueger, "_GAUSSKRUEGER", nullptr, &TRxs::importPointsGaussKrueger},
    {"STL (*.STL)", 0, "STL3DSystems", RxmImportStl, nullptr},
    {"DXF-3DFace (*.DXF)", 0, "FilterDXF", RxmImportDxfFaces, nullptr},
    {"Photo (PCX,BMP,GIF,JPG,TIF,PNG)", 0, "PixelBild", RxmImportPicture, nullptr},
    {"Orvanto (*.DAT)", 0, "_ORVANTO", ImportScanPointData, nullptr},
};
// The STL row differs from the full menu's: it runs RxmImportStlAtZero, which asks nothing, where
// the full menu asks about the shift.
const TRxmRow kImportShortRows[kReliefImportShortEntries] = {
    {"STL (*.STL)", 0, "STL3DSystems", RxmImportStlAtZero, nullptr},
    {"DXF-3DFace (*.DXF)", 0, "FilterDXF", RxmImportDxfFaces, nullptr},
    {"Photo (PCX,BMP,GIF,JPG,TIF,PNG)", 0, "PixelBild", RxmImportPicture, nullptr},
};
const TRxmRow kRxmExportRows[kReliefExportEntries] = {
    {"TARM RLF", 0, "FilterTARM", ExportRlfCommand, nullptr},
    {"STL (CAD)", 0, "STL3DSystems", RxmExportPlainStl, nullptr},
    {"", kMsgRxmClosedStl, "STL3DSystems", RxmExportClosedStl, nullptr},
    {"", kMsgRxmConnectedStl, "STL3DSystems", RxmExportConnectedStl, nullptr},
    {"DXF-3DFace", 0, "FilterDXF", RxmExportDxfFaces, nullptr},
    {"", kMsgRxmIsoPoints, "MaschFraes", RxmExportPointProgram, nullptr},
    {"", kMsgPcxPicture, "PixelBild", ExportReliefPcx, nullptr},
    {"", kMsgBmpPicture, "PixelBild", ExportReliefBmp, nullptr},
    {"", kMsgJpegPicture, "PixelBild", ExportReliefJpg, nullptr},
    {"TIFF 16Bit", 0, "PixelBild", RxmExportTiff16, nullptr},
    {"VDA", 0, "SurfSpline", RxmExportVda, nullptr},
    {"Orvanto (*.DAT)", 0, "_ORVANTO", ExportScanPointData, nullptr},
};
// The numbering is this table's own: the connected STL is row 1 here but row 4 of the full export
// menu, so a result must be run against the table it was chosen from.
const TRxmRow kExportShortRows[kReliefExportShortEntries] = {
    {"", kMsgRxmConnectedStl, "STL3DSystems", RxmExportConnectedStl, nullptr},
    {"DXF-3DFace", 0, "FilterDXF", RxmExportDxfFaces, nullptr},
    {"", kMsgBmpPicture, "PixelBild", ExportReliefBmp, nullptr},
};

// The explanation lines (11 of 40 bytes, unused ones empty).
ShortString<39> RxmLines[11];

void RxmBuildMenu(TMenuList& m, const TRxmRow* rows, int n, i16 title, i16 firstText, int texts,
               const char* picture) {
    InitMenuList(m);
    m.X = MouseX;
    m.Y = i16(MouseY - 32);
    m.Title = RxmText(title);
    m.PictureName = picture;
    m.PictureWidth = 60;
    m.PictureHeight = 36;
    for (int k = 0; k < 11; ++k) RxmLines[k] = k < texts ? RxmText(i16(firstText + k)) : std::string();
    // The lines live at namespace scope, so they outlast this call while the list is shown;
    // building another menu overwrites them.
    m.TextLines = RxmLines;
    for (int k = 0; k < n; ++k) {
        m.Captions[std::size_t(k)] = RxmRowCaption(rows[k]);
        m.Keywords[std::size_t(k)] = rows[k].keyword;
        m.States[std::size_t(k)] = 1;
    }
    m.Result = 1;
}

void RxmRunRow(TCommandCode code, const TRxmRow* rows, int n, int k) {
    // Results count from 1, so 13 in the full import menu is rows[12], the STL row. A result
    // outside 1..n runs nothing.
    if (k < 1 || k > n) return;
    const TRxmRow& r = rows[k - 1];
    // Tested before the call so that the notice names the row's own caption and menu code.
    if (r.seam != nullptr && !RxmFilled(r.seam)) {
        ShowNotAvailable(code, RxmRowCaption(r));
        return;
    }
    if (r.run != nullptr) r.run();
    else (ReliefExchangeServices.*r.seam)();
}

}  // namespace

void BuildReliefImportMenu(TMenuList& m, bool shortMenu) {
    if (shortMenu) RxmBuildMenu(m, kImportShortRows, kReliefImportShortEntries, kMsgRxmImportTitle, kMsgImportText1, 2, kReliefImportPicture);
    else RxmBuildMenu(m, kRxmImportRows, kReliefImportEntries, kMsgRxmImportTitle, kMsgImportText1, 2, kReliefImportPicture);
}

void BuildReliefExportMenu(TMenuList& m, bool shortMenu) {
    if (shortMenu) RxmBuildMenu(m, kExportShortRows, kReliefExportShortEntries, kMsgRxmExportTitle, kMsgExportText1, 3, kReliefExportPicture);
    else RxmBuildMenu(m, kRxmExportRows, kReliefExportEntries, kMsgRxmExportTitle, kMsgExportText1, 3, kReliefExportPicture);
}

// Needs the same shortMenu as the BuildReliefImportMenu call that showed the list, or k would
// select from the other table.
void RunReliefImportEntry(bool shortMenu, int k) {
    if (shortMenu) RxmRunRow(kReliefImportShortCode, kImportShortRows, kReliefImportShortEntries, k);
    else RxmRunRow(kReliefImportMenuCode, kRxmImportRows, kReliefImportEntries, k);
}

void RunReliefExportEntry(bool shortMenu, int k) {
    if (shortMenu) RxmRunRow(kReliefExportShortCode, kExportShortRows, kReliefExportShortEntries, k);
    else RxmRunRow(kReliefExportMenuCode, kRxmExportRows, kReliefExportEntries, k);
}

namespace {

void RxmRunImportMenu(bool shortMenu) {
    TMenuList m;
    BuildReliefImportMenu(m, shortMenu);
    RunMenuList(m);
    // Esc in the list is no failure to report.
    CamError = 0;
    // Runs after CamError is cleared, so the entry starts without an error from the list, and one
    // it raises itself is not cleared again here.
    RunReliefImportEntry(shortMenu, m.Result);
    // Whatever was chosen, Esc too: the scratch relief is emptied.
    CreateEmptyFile(kSecondReliefFile);
    UpdateWindowTitle(f32(kRxmTitleValue));
}

void RxmRunExportMenu(bool shortMenu) {
    // Checked before the list is built, so without a usable relief the user sees the message and
    // no menu. The mesh writers check the file again when they read it.
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(u16(kMsgNoUsableRelief));
        return;
    }
    TMenuList m;
    BuildReliefExportMenu(m, shortMenu);
    RunMenuList(m);
    CamError = 0;
    RunReliefExportEntry(shortMenu, m.Result);
}

}  // namespace

void ReliefImportMenu() { RxmRunImportMenu(false); }
void ReliefImportMenuShort() { RxmRunImportMenu(true); }
void ReliefExportMenu() { RxmRunExportMenu(false); }
void ReliefExportMenuShort() { RxmRunExportMenu(true); }

std::string AskReliefExportFileName(u8 format) {
    // Every format other than the DXF faces and VDA falls to .STL, which covers the plain, closed
    // and connected meshes.
    const char* extension = format == kMeshDxfFaces ? ".DXF" : format == kMeshVda ? ".VDA" : ".STL";
    return ChooseExchangeFile(kReliefExportFolderRecord, extension, 1);
}

f32 ClampExportTolerance(f32 value) {
    // This must come before the clamp: NaN compares false with both bounds, so std::clamp would
    // hand it back. Infinity also ends at the minimum, the finest tolerance, not at the maximum.
    if (!std::isfinite(value)) return kMeshToleranceMin;
    return std::clamp(value, kMeshToleranceMin, kMeshToleranceMax);
}

// Returns the value as stored, without clamping; ExportReliefMesh reads it just after
// AskExportTolerance has written a clamped one.
f32 StoredExportTolerance() {
    u8 record[kRxmToleranceBytes]{};
    ReadParamRecord(kMeshToleranceRecord, record, kRxmToleranceBytes);
    f32 value = 0;
    // Copied byte by byte because the float lies inside a byte array, where a cast pointer could
    // break alignment and aliasing rules.
    std::memcpy(&value, record + kRxmToleranceOffset, sizeof value);
    return value;
}

bool AskExportTolerance() {
    u8 record[kRxmToleranceBytes]{};
    // The whole record is read first so that writing it back changes only the tolerance and
    // carries the first four bytes through.
    ReadParamRecord(kMeshToleranceRecord, record, kRxmToleranceBytes);
    f32 value = 0;
    std::memcpy(&value, record + kRxmToleranceOffset, sizeof value);
    // Clamped before the question, so the input starts within its limits even from an empty or
    // damaged record, and again afterwards, before the value is stored.
    value = ClampExportTolerance(value);
    ShowReliefRasterInfo(false);
    u8 result = 0;
    StepperInput(RxmText(kMsgMeshTolerance), 35, 5, 0, value, kMeshToleranceMin, kMeshToleranceMax, 0.01f, 3, result);
    // Closed before the result is tested, so the info window goes away on both ways out. Result 3
    // leaves the stored tolerance as it was.
    CloseReliefRasterInfo();
    if (result == 3) return false;
    value = ClampExportTolerance(value);
    std::memcpy(record + kRxmToleranceOffset, &value, sizeof value);
    WriteParamRecord(kMeshToleranceRecord, record, kRxmToleranceBytes);
    return true;
}

void ExportReliefMesh(u8 format) {
    const std::string name = AskReliefExportFileName(format);
    if (name.empty()) return;
    // Giving up at either question writes no export file, though the folder chosen in the first
    // one is already stored.
    if (!AskExportTolerance()) return;
    const f32 tolerance = StoredExportTolerance();
    if (format == kMeshVda) {
        // The sender texts always: the firm and address of the user's
        // address file (none there: the short header).
        TVdaSender sender;
        ReadVdaSender(kVdaSenderFile, sender);
        WriteReliefPatches(CurrentReliefFile, name, &sender, tolerance);
    } else {
        // The format goes to the facet writer unchanged, so the kMesh constants used by the menu
        // rows must keep the values that writer expects. The count is not needed here, as the
        // writer shows its own errors.
        WriteReliefFacets(CurrentReliefFile, name, format, tolerance);
    }
}

}  // namespace quor
