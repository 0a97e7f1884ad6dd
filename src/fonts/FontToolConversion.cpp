#include "fonts/FontToolConversion.h"

#include <cmath>
#include <cstring>

#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/DataCleanup.h"
#include "drawing/Selection.h"
#include "drawing/VectorCopies.h"
#include "fonts/FontRework.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "platform/Cp1252.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/OutlineServices.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/PointCleanup.h"

namespace quor {

namespace {

constexpr const char* kFontToolWork = "VekAR1.TMP";
constexpr const char* kFontToolPieces = "VekAR10.TMP";
constexpr const char* kFontToolLinked = "VekAR11.TMP";
constexpr const char* kFontToolArcs = "VekAR3.TMP";
constexpr i16 kFontToolThinColour = 274;
constexpr f32 kFontToolThinTolerance = 0.001f, kFontToolThinReserved = 0.01f;
constexpr i32 kFontToolNoData = 100;
constexpr f32 kFontToolCornerValue = 13.0f, kFontToolPi = 3.14159265f;
constexpr i16 kFontToolLinkColour = 13;
constexpr u8 kFontToolArcFlags = 192;
constexpr f32 kFontToolArcRadius = 10000.0f, kFontToolTwoPi = 6.2831855f;
constexpr f32 kFontToolGrid = 0.001f;
constexpr f32 kFontToolSharpCorners = 150.0f, kFontToolRoundCorners = 20.0f;
constexpr i32 kFontToolToleranceAt = 27;

// A file failure of the contour services becomes the pending error.
void FontToolCarryIo() {
    if (CorrIoState != 0 && CamError == 0) CamError = CorrIoState;
    CorrIoState = 0;
}

}  // namespace

void LoadFontToolParams(TFontToolParams& p) {
    u8 r[kFontToolRecordBytes] = {};
    ReadParamRecord(kFontToolRecord, r, kFontToolRecordBytes);
    f32 width = 0, tip = 0;
    std::memcpy(&width, r, 4);
    std::memcpy(&tip, r + 4, 4);
    if (std::isfinite(width) && width >= kFontToolWidthMin && width <= kFontToolWidthMax) p.width = width;
    if (std::isfinite(tip) && tip >= 0 && tip <= kFontToolTipMax) p.tipWidth = tip;
    p.cornerChoice = r[8] == 1 ? 1 : 0;
    if (r[9] == 'C' || r[9] == 'D' || r[9] == 'E') p.strategy = char(r[9]);
    p.pathDisplay = r[10] == 1 ? 1 : 0;
    p.pace = r[11] <= 2 ? i16(r[11]) : 0;
}

void StoreFontToolParams(const TFontToolParams& p) {
    u8 r[kFontToolRecordBytes] = {};
    std::memcpy(r, &p.width, 4);
    std::memcpy(r + 4, &p.tipWidth, 4);
    r[8] = p.cornerChoice;
    r[9] = u8(p.strategy);
    r[10] = p.pathDisplay;
    r[11] = u8(p.pace & 0xFF);
    WriteParamRecord(kFontToolRecord, r, kFontToolRecordBytes);
}

std::string ProposedToolFontName(const std::string& source) {
    std::string extension;
    FileNamePart(source, 'E', extension);
    std::string name = FileNameNoExt(source);
    if (name.empty()) return "KeinName.QZE";
    name += extension;
    name[0] = name[0] == 'K' || name[0] == 'k' ? 'Z' : 'K';
    return name;
}

bool SameFontFile(const std::string& a, const std::string& b) {
    return Cp1252UpperStr(FullPathName(a)) == Cp1252UpperStr(FullPathName(b));
}

TPathParams FontToolPathParams(u8 cornerChoice) {
    TPathParams p = ReadPathParams();
    const f32 angle = cornerChoice == 1 ? kFontToolRoundCorners : kFontToolSharpCorners;
    p.A2 = angle;
    p.A3 = angle;
    return p;
}

f32 FontToolArcTolerance() {
    u8 settings[kFontToolToleranceAt + 4] = {};
    ReadParamRecord(0, settings, i32(sizeof settings));
    f32 t = 0;
    std::memcpy(&t, settings + kFontToolToleranceAt, 4);
    return std::isfinite(t) ? t : 0.0f;
}

u8 ConvertGlyphByTool(const std::string& glyph, const std::string& output, const TFontToolParams& p,
                      const TPathParams& local, f32 arcTolerance) {
    CamError = 0;
    CorrIoState = 0;
    CopyThinnedVectorFile(glyph, kFontToolWork, kFontToolThinColour, kFontToolThinTolerance, -f32(local.PN), p.width,
                          kFontToolThinReserved);
    FontToolCarryIo();
    if (CamError == 0 && FileRecordCount(kFontToolWork) <= 3) CamError = kFontToolNoData;
    if (CamError == 0) {
        CreateEmptyFile(kFontToolPieces);
        AppendContoursOriented(kFontToolWork, kFontToolPieces, 0, 0, 0);
        FontToolCarryIo();
        if (CamError == 0 && local.DC != 0 && PathHasCrossings(kFontToolPieces, false) &&
            CrossingsAfterOptimising(kFontToolPieces, p.width))
            CamError = kOutlineCrossesItself;
    }
    if (CamError == 0) {
        RenameIfExists(kFontToolPieces, kFontToolWork);
        if (CamError == 0 && local.GL != 0) ReverseContours(kFontToolWork, -1);
        FontToolCarryIo();
    }
    if (CamError == 0) {
        CreateEmptyFile(kFontToolPieces);
        switch (p.strategy) {
        case 'C':
            OutlineAndClearParallel(kFontToolWork, kFontToolPieces, local, kFontToolCornerValue, p.tipWidth, p.width);
            break;
        case 'D':
            OutlineAndClearStepwise(kFontToolWork, kFontToolPieces, local, kFontToolCornerValue, p.tipWidth, p.width);
            break;
        default:
            OffsetOutline(0, p.width, kFontToolPi);
            if (CamError == 0) FlattenLineRecords(kFontToolWork);
            if (CamError == 0) TransferVectorFile(kFontToolWork, kFontToolPieces, kTransferReplace, 0);
            ClearSelection();
            break;
        }
        FontToolCarryIo();
    }
    if (CamError == 0) {
        CreateEmptyFile(kFontToolLinked);
        LinkPathPieces(kFontToolPieces, kFontToolLinked, glyph, 0, 1, kFontToolLinkColour, 2.0f * p.tipWidth);
    }
    if (CamError == 0) {
        if (arcTolerance > 0) {
            ReduceAndFitArcs(kFontToolLinked, kFontToolArcs, kFontToolArcFlags, kFontToolArcRadius, arcTolerance,
                             kFontToolTwoPi);
            if (CamError == 0) CreateEmptyFile(output);
            if (CamError == 0) AppendRoundedArcs(kFontToolArcs, output);
        } else {
            SnapPointsToGrid(kFontToolLinked, kSnapDropLayers, kFontToolGrid);
            if (CamError == 0) CopyVectorFile(kFontToolLinked, output);
        }
    }
    switch (CamError) {
    case 0: return kFontToolConverted;
    case 1: return kFontToolEsc;
    case kFontToolNoData: return kFontToolNothing;
    default: return kFontToolFailed;
    }
}

}  // namespace quor
