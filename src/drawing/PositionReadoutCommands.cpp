#include "drawing/PositionReadoutCommands.h"

#include <vector>

#include "drawing/NearestSearch.h"
#include "drawing/PositionReadout.h"
#include "drawing/Redraw.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorCopies.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/ViewDraw.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

bool ReadRecordAt(const std::string& file, i32 n, TVectorRecord& r) {
    TFile f;
    Assign(f, file);
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return false;
    i32 done = 0;
    if (n >= 0 && n < FileSize(f)) {
        Seek(f, n);
        BlockRdL(f, &r, 1, done);
    }
    Close(f);
    return done == 1;
}

void PositionReadoutMark(i16 type, i16 colour, const TVectorRecord& r) {
    SetDrawMode(kRopCopy, colour);
    DrawPointMark(type, r.x, r.y);
}

// Every point record (kinds 10-12) of the file inside the visible window:
// one pixel in colour 12.
void MarkReadoutPoints(const std::string& file) {
    TFile f;
    Assign(f, file);
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(5000);
    for (;;) {
        i32 got = 0;
        BlockRdL(f, block.data(), i32(block.size()), got);
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind < 10 || r.kind > 12) continue;
            if (r.x < ViewOriginX || r.x > ViewMaxX || r.y < ViewOriginY || r.y > ViewMaxY) continue;
            i32 sx = 0, sy = 0;
            WorldToScreenPlain(r.x, r.y, sx, sy);
            SetPixelIndex(sx, sy, 12);
        }
        if (got < i32(block.size())) break;
    }
    Close(f);
}

}  // namespace

void WLayerPositionReadout(u8 fromSelection) {
    const std::string gathered = WorkDir + kScratchFile;
    TFile empty;
    Assign(empty, gathered);
    Rewrite(empty, 1);
    if (empty.IsOpen()) Close(empty);
    if (fromSelection) {
        CopyOrAppendFile(WorkDir + kSelectionFile, gathered, true);
    } else {
        u8 record[kWLayerUsedByte + 16] = {};
        ReadParamRecord(7, record, i32(sizeof record));
        for (int n = 0; n < 16; ++n)
            if (record[kWLayerUsedByte + n]) CopyOrAppendFile(WLayerTmpName(n), gathered, true);
    }
    MarkReadoutPoints(gathered);
    PathPositionReadout(gathered);
}

void PathPositionReadout(const std::string& file) {
    if (FileRecordCount(file) <= 0) return;
    TPointInput q{};
    q.kind = 10;
    InputPoint(MessageText(kMsgReadoutPrompt, -39), q);
    if (q.kind != 10) return;
    TQ2RRecord found = q;
    i32 index = 0;
    FindNearestInFile(file, found, index, kSearchSegments);
    if (index <= 0) return;
    ClearPromptArea();
    TVectorRecord a{}, b{};
    if (!ReadRecordAt(file, index - 1, a) || !ReadRecordAt(file, index, b)) return;
    PositionReadoutMark(1, 2, a);
    PositionReadoutMark(4, 13, b);
    const TVectorRecord p = ReadoutPoint(a, b, q.x, q.y);
    PositionReadoutMark(2, 12, p);
    CellText(1, 2, ReadoutText(a, b, p), kBlack, kWhite, false);
}

}  // namespace quor
