/*
 * Runs the import window and, if the user takes the result, appends its vector records to the
 * target file while drawing them. RunPdfImport is the outer sequence: prepare the help text, show
 * the window, go back to the working directory, report errors, then hand ergp.tks to
 * ReadPdfVectors. That function works block by block and passes each record through PdfVectorOf,
 * which filters and converts it. The result file is erased at the end whether or not it was taken.
 */
#include "exchange/PdfImportCommand.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/ViewCommands.h"
#include "exchange/PdfImport.h"
#include "exchange/PdfImportWindow.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "shell/HelpTexts.h"
#include "toolpath/CamErrors.h"

namespace quor {

namespace {

// The vector record of a result record; false for a record the import
// never writes (other codes, points outside the float range).
bool PdfVectorOf(const TPdfVectorRecord& in, TVectorRecord& out) {
    // Copying the bytes into locals works whatever alignment the fields have inside the record.
    i16 code = 0;
    f32 x = 0, y = 0;
    std::memcpy(&code, &in.code, sizeof code);
    std::memcpy(&x, &in.x, sizeof x);
    std::memcpy(&y, &in.y, sizeof y);
    if (code != kPdfDrawTo && code != kPdfMoveTo && code != kPdfDrawTo2) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // The preview draws 12 like 10; the drawing knows only the line-to.
    out.kind = u8(code == kPdfDrawTo2 ? kPdfDrawTo : code);
    out.x = x;
    out.y = y;
    out.value = f32(in.zero);
    return true;
}

std::string PdfHelpPage() {
    const THelpEntry e = LoadHelpEntry(kPdfImportCommand);
    std::string text;
    for (const std::string& l : e.lines) text += l + "\r\n";
    return text;
}

}  // namespace

i32 ReadPdfVectors(const std::string& resultFile, const std::string& target) {
    i32 count = 0;
    if (sys::FileExists(resultFile)) {
        std::vector<TPdfVectorRecord> in(std::size_t(kPdfReadBlock) + 1);
        std::vector<TVectorRecord> out(std::size_t(kPdfReadBlock) + 1);
        TFile src, dst;
        Assign(src, resultFile);
        Reset(src, i32(sizeof(TPdfVectorRecord)), 0);
        Assign(dst, target);
        Reset(dst, i32(sizeof(TVectorRecord)), 2);
        // Sizes count in whole records here, so this puts the first write directly behind the
        // target's last record.
        if (dst.IsOpen()) Seek(dst, FileSize(dst));
        SetDrawColor(LayerColor(CurrentLayer));
        bool more = src.IsOpen() && dst.IsOpen();
        while (more) {
            // The 16-bit read: an empty read at the end is no error.
            u16 done = 0;
            BlockRead(src, in.data(), u16(kPdfReadBlock), done);
            const i32 got = done;
            // 12000 records arrive as 5000, 5000 and 2000, and the short block ends the loop; with
            // exactly 10000 the third read returns 0 and stops here.
            if (got <= 0) break;
            i32 n = 0;
            for (i32 k = 0; k < got; ++k) {
                TVectorRecord r{};
                if (!PdfVectorOf(in[std::size_t(k)], r)) continue;
                ViewDrawRecord(r);
                // n advances only for kept records, so out stays without gaps: 5000 read with 3
                // skipped gives n = 4997.
                out[std::size_t(n++)] = r;
            }
            i32 written = 0;
            if (n > 0) BlockWrL(dst, out.data(), n, written);
            count += written;
            // A short write ends the import: what was written stays for the
            // undo level to take back, and the error is reported once.
            more = got == kPdfReadBlock && written == n;
        }
        if (src.IsOpen()) Close(src);
        if (dst.IsOpen()) Close(dst);
    }
    // A missing result file also gets here, with a count of 0.
    LogCommand(kPdfImportCommand, DateText() + TimeText() + " pdfImport: " + std::to_string(count) + " Pos");
    CountCurrentLayerRecords();
    ZoomToExtents(std::string(), 2);
    return count;
}

void RunPdfImport(const std::string& target) {
    PdfHelpText = PdfHelpPage();
    LogCommand(kPdfImportCommand, DateText() + TimeText() + " Start pdfImport");
    DimBackground(160);
    const bool take = ShowPdfImportForm(PdfSplineResolution);
    RestoreBackground();
    sys::ChangeDir(WorkDir);
    // Fetching IOResult clears a pending I/O error, as in Pascal, so it cannot surface in the file
    // work below.
    IOResult();
    ReportCamError();
    CamError = 0;
    // The window set PdfImportDir from the directory current at its start, so the path does not
    // depend on the change to WorkDir.
    const std::string result = PdfImportDir + "ergp.tks";
    if (take) ReadPdfVectors(result, target);
    EraseIfExists(result);
}

}  // namespace quor
