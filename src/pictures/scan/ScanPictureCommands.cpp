/*
 * Carries out the scanner commands, which a caller finds by their number through ScanCommandFor.
 * Loading fills the raster from a picture file and exporting writes it as PCX; both start in the
 * folder remembered from the last choice. The raster operations run only after a yes, a pass count
 * or a menu choice, and the whole scan is then redrawn from the file they replaced.
 */
#include "pictures/scan/ScanPictureCommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "drawing/ScanRaster.h"
#include "drawing/ScanViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanEditCommands.h"
#include "pictures/scan/ScanPictures.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr TFileKind kScanPictureKinds = 8;  // PCX, TIF, BMP

struct TScanCommandRow {
    i16 code;
    TScanCommandRoutine routine;
};
// Routines take no arguments, so small lambdas supply the mode. The array size must follow the
// number of rows: if it is larger, the spare rows have code 0 and no routine.
constexpr std::array<TScanCommandRow, 16> kScanCommandRows = {{
    {8201, PickScanPicture},
    {8203, ExportScanPcx},
    {8205, ThinScanBitmap},
    {8206, SkeletonPassCommand},
    {8207, OutlineRasterPixels},
    {8210, EditScanPixels},
    {8211, [] { FillScanBox(kScanBoxSet); }},
    {8212, [] { FillScanBox(kScanBoxClear); }},
    {8213, CropScan},
    {8214, InvertScanCommand},
    {8215, ThickenScan},
    {8217, ScanSmoothMenu},
    {8218, [] { FillScanPolygon(kScanPolyClear); }},
    {8219, [] { FillScanPolygon(kScanPolySet); }},
    {8220, [] { FillScanPolygon(kScanPolyInvert); }},
    {8221, SkeletonPassesCommand},
}};

// The record is a Pascal string: its first byte is the length, the characters follow.
std::string ScanPictureFolder() {
    u8 r[kScanFolderRecordBytes] = {};
    ReadParamRecord(kScanFolderRecord, r, kScanFolderRecordBytes);
    return std::string(reinterpret_cast<const char*>(r + 1), std::size_t(r[0]));
}

void StoreScanPictureFolder(const std::string& fileName) {
    const std::size_t cut = fileName.find_last_of("\\/");
    if (cut == std::string::npos) return;
    const std::string folder = fileName.substr(0, std::min<std::size_t>(cut + 1, 255));
    u8 r[kScanFolderRecordBytes] = {};
    r[0] = u8(folder.size());
    std::memcpy(r + 1, folder.data(), folder.size());
    WriteParamRecord(kScanFolderRecord, r, kScanFolderRecordBytes);
}

// The operations with a question: a raster of more than 3 rows (except the
// single skeleton pass) and a yes.
bool ScanOperationWanted(bool anyHeight) {
    if (!ScanDataPresent() || (!anyHeight && ScanHeight <= 3)) return false;
    WaitMouseRelease();
    return AskQuestion(MessageText(i16(kMsgScanAskOperation), -39));
}

void RunAskedScanOperation(bool (*operation)(), bool anyHeight) {
    if (!ScanOperationWanted(anyHeight)) return;
    // The result is not needed here: a failed operation leaves the raster as it was, and the
    // redraw then shows that.
    operation();
    ShowFullScan();
}

}  // namespace

void LoadScanPicture(const std::string& fileName) {
    if (fileName.empty() || FileSizeOf(fileName) <= 9) return;
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) return;
    // Only three characters are compared, so a name ending in .tiff is read as TIF.
    std::string ext = fileName.substr(dot + 1, 3);
    // The cast matters because toupper is undefined for negative char values.
    for (char& ch : ext) ch = char(std::toupper(u8(ch)));
    i16 result = 0;
    if (ext == "PCX") {
        result = ReadScanPcx(fileName);
    } else if (ext == "BMP") {
        result = ReadScanBmp(fileName);
    } else if (ext == "TIF") {
        ReadTiffToScan(fileName, false, result);
    } else {
        return;
    }
    // Tested before the general case so that an oversized picture gets its own text; any other
    // positive result is reported as unsupported.
    if (result == kScanReadTooLarge) {
        ShowInfo(MessageText(i16(kMsgScanTooLarge1), -39) + "\r\n>99999" + MessageText(kMsgPixelUnit, -39) + "\r\n" +
                 MessageText(i16(kMsgScanTooLarge2), -39));
    } else if (result > 0) {
        ShowErrorNumber(kMsgScanUnsupported);
    }
    // Reached whatever the reader returned, while an unknown extension has already left with
    // settings and view untouched.
    PutScanSettings();
    ShowFullScan();
}

void PickScanPicture() {
    std::string name;
    SelectFile(ScanPictureFolder(), ".PCX", kScanPictureKinds, 0, name);
    if (name.empty()) return;
    // Stored before loading, so the folder is remembered even if the picture turns out to be
    // unreadable.
    StoreScanPictureFolder(name);
    LoadScanPicture(name);
}

void ExportScanPcx() {
    if (!ScanDataPresent()) return;
    std::string name;
    SelectFile(ScanPictureFolder(), ".PCX", 0, 1, name);
    if (name.empty()) return;
    StoreScanPictureFolder(name);
    ScanToPcxFile(name, ScanWidth, ScanHeight);
}

void ThinScanBitmap() { RunAskedScanOperation(ShrinkScanRaster, false); }
void SkeletonPassCommand() { RunAskedScanOperation(SkeletonScanPass, true); }
void OutlineRasterPixels() { RunAskedScanOperation(OutlineScanRaster, false); }
// Eroding refers to the white background, so the black lines become thicker.
void ThickenScan() { RunAskedScanOperation(ErodeScanBitmap, false); }

// There is no yes or no question here; the number field takes its place, and result 3 leaves the
// raster unchanged.
void SkeletonPassesCommand() {
    if (!ScanDataPresent() || ScanHeight <= 3) return;
    WaitMouseRelease();
    i16 passes = 1;
    TFieldResult result = 0;
    InputIntegerPrompt(MessageText(i16(kMsgScanPassesPrompt), -39), passes, 10, 1, result);
    if (result == 3) return;
    passes = std::clamp<i16>(passes, 1, 10);
    for (i16 k = 1; k <= passes; ++k) {
        CellText(1, 2, MessageText(i16(kMsgScanPassShown), -39) + " " + std::to_string(k) + "/" + std::to_string(passes),
                 260, 274, false);
        // Each pass replaces the raster, so the next one thins what the last one left. A failure
        // ends the loop, and the passes already done remain.
        if (!SkeletonScanPass()) break;
    }
    ShowFullScan();
}

// The order of the captions is tied to ScanSmoothMenu: caption 0 is handled there as result 1,
// caption 2 as result 3.
void BuildScanSmoothMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = MouseX;
    m.Y = i16(MouseY - 32);
    m.Title = MessageText(i16(kMsgScanSmoothCorners), -39);
    m.Captions[0] = MessageText(i16(kMsgScanSmoothCorners), -39);
    m.Captions[1] = MessageText(i16(kMsgScanDouble), -39);
    m.Captions[2] = MessageText(i16(kMsgScanDoubleSmooth), -39);
    m.Keywords[0] = "BAHNGLAE";
    m.Keywords[1] = "ScanVerdick";
    m.Keywords[2] = "BAHNGLAE";
    m.Result = 1;
}

void ScanSmoothMenu() {
    if (!ScanDataPresent()) return;
    TMenuList m;
    BuildScanSmoothMenu(m);
    RunMenuListEx(m, 21, -1, 0, 2);
    switch (m.Result) {
    case 1: SmoothRasterCorners(); break;
    case 2: DoubleRasterBitmap(); break;
    case 3:
        // Smoothing follows only a successful doubling; otherwise it would alter the raster at its
        // old size.
        if (DoubleRasterBitmap()) SmoothRasterCorners();
        break;
    default: break;
    }
    ShowFullScan();
}

TScanCommandRoutine ScanCommandFor(i16 code) {
    for (const TScanCommandRow& r : kScanCommandRows)
        if (r.code == code) return r.routine;
    // Codes without a row, such as 8202, give null, so the caller has to test the result before
    // calling it.
    return nullptr;
}

}  // namespace quor
