/*
 * Shows, for the selection or else the visible layers, the band that the tools will cut.
 * DrawMillingTracks loads widths and options into the shared gMillTrack and sends a file down one
 * of two routes: plain drawings are split into contours, which are offset or replaced by a
 * property path, while files with special records are replayed in pieces with the tools from their
 * own headers. Both routes and the text lines reuse the same scratch files, so a step must be done
 * with a file before the next rewrites it. CamError carries errors and Esc between the parts, and
 * a value above 0 stops the remaining layers.
 */
#include "jobs/MillingTrackCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cycles/ContourThinning.h"
#include "drawing/ClosedAreas.h"
#include "drawing/ExportJobDialog.h"
#include "drawing/RecordScans.h"
#include "drawing/SelectionState.h"
#include "drawing/TrackDisplayCommands.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/RamFile.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "shell/MainLoop.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/Hatching.h"
#include "toolpath/HoleCycles.h"
#include "toolpath/MachiningPasses.h"
#include "toolpath/Outlines.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/Q2RFiles.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr i16 kTrackSelectionColour = 12;
constexpr i16 kTrackTipColour = 14, kTrackTipColourOn14 = 13;
constexpr i16 kTrackMarkFillStyle = 8;
// Thinning of the exact offset and the tool angle of its correction.
constexpr f32 kTrackThinTolerance = 0.0002f, kTrackThinReserved = 0.0001f;
// In radians; this is 20 degrees.
constexpr f32 kTrackToolAngle = 0.34906584f;
// The pocket's hatch spacing in tool widths and its ramp angle.
constexpr f32 kTrackPocketHatch = 1.8f;
constexpr f32 kTrackPocketRamp = 20.0f;
constexpr f32 kTrackMinPocketStep = 0.1f;
// The part of the text store before its lines.
constexpr i64 kTrackTextStoreMin = 378;

// The drawing parts take widths and switches from this one copy, so BeginMillingTracks has to run
// before them; otherwise they would work with the initial options and a table that was not loaded.
struct TMillingTrackState {
    TTrackOptions options;
    TTrackToolTable tools;
};
TMillingTrackState gMillTrack;

bool MillTrackEsc() { return EscPressed(); }

// The comparisons are strict, so a contour that just touches the edge of the view is still drawn.
bool MillTrackOutsideView(const TExtent2D& e) {
    return e.max.x < ViewOriginX || e.min.x > ViewMaxX || e.max.y < ViewOriginY || e.min.y > ViewMaxY;
}

// The drill, spiral-drill and countersink paths of a point, and the pocket
// passes of a closed contour, in place of the contour in VekAR2.TMP.
void PocketTrack(TContourBuffer& c, const TToolRecord& layerTool, i16 colour, f32 w) {
    // A width this small cannot be offset. The contour stays in VekAR2.TMP and the caller draws it
    // as an ordinary centre track.
    if (w <= kTrackOffsetWidth) return;
    TToolRecord tool = layerTool;
    // A depth step below 0.1 is replaced by the full depth, which gives a single step: Smx 0.05
    // with FEt 4 becomes 4. The record is a copy, so the layer's tool keeps its own step.
    if (tool.Smx < kTrackMinPocketStep) tool.Smx = tool.FEt;
    const std::vector<TVectorRecord> recs = ContourRecords(c);
    const f32 cw = ContourOrientation(recs.data(), i32(recs.size())) ? -w : w;
    // Sof widens the first offset by a percentage. With w 2, Sof 10 and ContourOrientation false,
    // cw is 2 and o is 2.2, so leadSize below becomes 0.2; the other orientation turns all three
    // signs.
    const f32 o = (tool.Sof / 100.0f + 1.0f) * cw;
    const bool exact = gMillTrack.options.exactOffsets;
    // After a failure only the mark is to be seen. The file is emptied because DrawContourTrack
    // still draws whatever it finds there.
    if (!OffsetContourTrack(exact, o)) {
        MarkFailedContour(kTrackContourFile);
        CreateEmptyFile(kTrackContourFile);
        return;
    }
    u8 letter = 'E';
    CreateEmptyFile(kTrackSecondOffsetFile);
    // Only a positive Sof calls for a second offset, by the bare width, and for mode L; otherwise
    // the second file goes on empty with mode E. This has to precede the clearing of the contour
    // file, as both variants take the contour as their source.
    if (tool.Sof > 0.0f) {
        if (exact)
            RadiusCorrectToFile("VekAR2", kTrackSecondOffsetFile, cw >= 0 ? 1 : 0,
                                CorrectionTolerance(LayoutLimits, std::fabs(o)), std::fabs(cw), 0.0f, 0, -1, 1);
        else
            OutlineVectorFile(kTrackContourFile, kTrackSecondOffsetFile, 0, -cw);
        letter = 'L';
    }
    // From here VekAR2.TMP turns from source into result: the passes go there, and the caller's
    // usual drawing call shows them.
    CreateEmptyFile(kTrackContourFile);
    PrepareHatchFile(kTrackOffsetFile);
    AddHatchFill(kTrackOffsetFile, colour, kTrackPocketHatch * w);
    TPassParams p;
    p.startDepth = 0.0f;
    p.passEndDepth = tool.FEt;
    p.boundaryDepth = tool.FEt;
    p.depthStep = tool.Smx;
    p.rampAngle = kTrackPocketRamp;
    p.leadSize = o - cw;
    p.mode = letter;
    BuildMachiningPasses(kTrackOffsetFile, kTrackSecondOffsetFile, kTrackContourFile, p);
}

// The drill kinds first empty the file, then need a contour of exactly two records whose start is
// the centre; a longer contour with such a mark therefore shows no track. A kind not handled here
// leaves the file alone, and the contour itself is drawn.
void PropertyTrack(TContourBuffer& c, const TToolRecord& tool, i16 colour, f32 w) {
    const TDrillProperty prop = ReadDrillProperty(ContourMark(c));
    const bool point = c.count == 2;
    const TVectorRecord at = c.start;
    const auto& v = prop.values;
    switch (prop.kind) {
        case ptBohrun:
            CreateEmptyFile(kTrackContourFile);
            if (point) HoleForTool(at.x, at.y, tool, -1, v[0], w);
            break;
        case ptSpirbo:
            CreateEmptyFile(kTrackContourFile);
            // The third value is rounded and held to 0..255 before it becomes a byte: 2.6 gives 3
            // and -1 gives 0, where a bare conversion could wrap around.
            if (point)
                HelicalBoreForTool(at.x, at.y, tool, -1, v[0], v[1], u8(std::clamp(std::lround(v[2]), 0L, 255L)), w);
            break;
        case ptSenkun:
            CreateEmptyFile(kTrackContourFile);
            if (point) SteppedHoleForTool(at.x, at.y, tool, -1, v[0], v[1], v[2], v[3], w);
            break;
        case ptTasche:
            // A contour of three records or fewer cannot hold a pocket and keeps its own lines.
            if (c.count > 3) PocketTrack(c, tool, colour, w);
            break;
        default:
            break;
    }
}

void DrawCentreTrack(const std::string& file, i16 colour, f32 width) {
    if (gMillTrack.options.fillAreas) FillContourAreas(file, colour);
    DrawPathWithToolWidth(file, colour, true, width);
}

// One contour of a drawing layer, gathered in the buffer (VekAR2.TMP).
void DrawContourTrack(TContourBuffer& c, const TToolRecord& tool, i16 colour, f32 width) {
    // The mark holds however long the contour is: the whole contour lies in
    // VekAR2.TMP, so its offset or property path is what will be milled.
    const f32 z = ContourMark(c);
    if (!FlushContourBuffer(c)) return;
    if (MillTrackOutsideView(c.extent)) return;
    const bool sideMark = z == kTrackMarkLeft || z == kTrackMarkRight;
    // Side marks count only on closed contours; an open one is drawn along its centre. A mark
    // below -999 refers to a property, whose path has to be in the file before the common drawing
    // call.
    if (!sideMark || !ContourClosed(c)) {
        if (z < -999.0f) PropertyTrack(c, tool, colour, width);
        DrawCentreTrack(kTrackContourFile, colour, width);
        return;
    }
    const std::vector<TVectorRecord> recs = ContourRecords(c);
    const bool turn = ContourOrientation(recs.data(), i32(recs.size()));
    // The sign follows from mark and turning direction together, so a mark means the same side
    // whichever way the contour runs. With width 3 a right mark gives 3 if turn is true and -3 if
    // not; a left mark gives the opposite.
    f32 d = 0.0f;
    if (z == kTrackMarkRight) {
        d = turn ? width : -width;
    } else {
        SetFillStyle(kTrackMarkFillStyle, colour);
        SetDrawColor(colour);
        DrawContourDotted(recs.data(), i32(recs.size()));
        d = turn ? -width : width;
    }
    if (width <= kTrackOffsetWidth) {
        // Too thin to offset: the contour itself is the track.
        DrawCentreTrack(kTrackContourFile, colour, width);
        return;
    }
    if (OffsetContourTrack(gMillTrack.options.exactOffsets, d))
        DrawCentreTrack(kTrackOffsetFile, colour, width);
    else
        MarkFailedContour(kTrackContourFile);
}

// The layer's text lines laid out into VekAR2.TMP one at a time.
template <class Each>
void ForEachTrackTextLine(int onlyLayer, Each&& each) {
    if (FileSizeOf(kTextStoreName) <= kTrackTextStoreMin) return;
    TTextBlockHeader header{};
    ReadTextBlockHeader(header);
    // The vector buffer is released only if it was taken here. That is why the loop is left by
    // break and not by return.
    const bool ownBuffer = VectorBuf13 == nullptr;
    if (ownBuffer) VectorBuffers(1, true);
    const int count = std::min<int>(std::max<int>(header.lineCount, 0), kMaxTextLines);
    for (int n = 1; n <= count; ++n) {
        TTextLine line{};
        if (ReadStoredTextLine(kTextStoreName, n, line) < kTextLineSize) break;
        const int layer = line.layer;
        // The layer's range must be tested before LayerVisible is indexed with it.
        if (line.text.Length() == 0 || layer < 0 || layer >= kMaxLayers) continue;
        // A layer number of 0 or more selects that layer even if it is hidden; a negative one
        // selects all visible layers.
        if (onlyLayer >= 0 ? layer != onlyLayer : !LayerVisible[layer]) continue;
        if (TextLineCannotBeLaidOut(line)) continue;
        i32 ch = 0;
        OpenChannel(kTrackContourFile, 2, ch, 2);
        if (ch == 0) break;
        TextLineToChannel(header, line, ch, i16(LayerColor(i16(layer))));
        CloseChannel(ch);
        if (!each(layer)) break;
    }
    if (ownBuffer) VectorBuffers(1, false);
}

}  // namespace

void InitMillingTracks() { gMillTrack = TMillingTrackState{}; }

void BeginMillingTracks() {
    gMillTrack.tools.Load();
    gMillTrack.options = ReadTrackOptions();
}

void DrawMillingTracks() {
    HideMouseCursor();
    CamError = 0;
    BeginMillingTracks();
    // A selection replaces the whole display: layers and texts are skipped even if the current
    // layer is hidden and nothing was drawn.
    if (SelectionPresent && FileRecordCount(kSelectionFile) > 0) {
        if (LayerVisible[CurrentLayer]) {
            if (HasSpecialRecords(kSelectionFile))
                DrawPathLayerTracks(CurrentLayer, kSelectionFile, kTrackSelectionColour);
            else
                DrawLayerTracks(CurrentLayer, kSelectionFile, kTrackSelectionColour);
        }
        return;
    }
    // LayerCount itself is a valid layer number, hence the inclusive bound; kMaxLayers protects
    // the arrays indexed by n.
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) {
        if (CamError > 0) break;
        if (!LayerVisible[n]) continue;
        CountLayerRecordsOf(n);
        if (LayerRecordCounts[n] <= 0) continue;
        const std::string file = LayerTmpName(n);
        if (HasSpecialRecords(file))
            DrawPathLayerTracks(n, file, i16(LayerColor(i16(n))));
        else
            DrawLayerTracks(n, file, i16(LayerColor(i16(n))));
    }
    DrawTextTracks();
}

// The width decides: at 0 or less there is no track, up to kTrackNoWidth just the optional fill,
// and above that the contour tracks. The drawing's own lines come last so that the bands do not
// cover them.
void DrawLayerTracks(int layer, const std::string& file, i16 colour) {
    const f32 width = gMillTrack.tools.WidthOf(layer, gMillTrack.options);
    if (width > 0.0f) {
        if (width <= kTrackNoWidth) {
            if (gMillTrack.options.fillAreas) FillContourAreas(file, colour);
        } else {
            TToolRecord tool{};
            GetTool(tool, layer);
            DrawContourTracks(file, tool, colour, width);
        }
    }
    if (CamError <= 0) DrawVectorFile(file, kRopCopy, colour, kDrawVertexDots);
}

void DrawContourTracks(const std::string& file, const TToolRecord& tool, i16 colour, f32 width) {
    TContourBuffer buffer;
    ReadTrackContours(
        file, buffer, [&](TContourBuffer& c) { DrawContourTrack(c, tool, colour, width); }, MillTrackEsc);
    CreateEmptyFile(kTrackContourFile);
}

void DrawPathLayerTracks(int layer, const std::string& file, i16 colour) {
    TToolRecord tool{};
    GetTool(tool, layer);
    DrawPathFileTracks(tool, file, colour);
    if (CamError <= 0) DrawVectorFile(file, kRopCopy, colour, kDrawVertexDots);
}

// Kinds 10 and 12 extend the current piece, 11 and 27 begin one, 9 ends it, and 150 to 157
// describe the tool. A piece is drawn with the tool and colour in force when nextPiece runs, so a
// 9 has to close it before the next tool's headers arrive.
void DrawPathFileTracks(const TToolRecord& layerTool, const std::string& file, i16 colour) {
    TToolRecord tool = layerTool;
    i16 drawColour = colour;
    const u8 mode = gMillTrack.options.widthAtDepth ? 0 : 1;
    std::vector<TVectorRecord> piece;
    piece.reserve(std::size_t(kTrackPathBlock));
    CreateEmptyFile(kTrackOffsetFile);
    // Moves the buffered records to the file, so a piece longer than kTrackPathBlock is built up
    // in parts and still drawn as one.
    auto flush = [&] {
        if (piece.empty()) return;
        i32 written = 0;
        AppendRecordBuffer(kTrackOffsetFile, RecordBufferOver(piece), written);
        piece.clear();
    };
    bool pieceHeld = false;
    auto nextPiece = [&] {
        flush();
        // flush has just emptied the vector, so only pieceHeld can tell whether there is a piece.
        // With WSt 0 the piece is dropped undrawn.
        if (pieceHeld && tool.WSt != 0) DrawTrackFile(kTrackOffsetFile, mode, drawColour, tool);
        CreateEmptyFile(kTrackOffsetFile);
        pieceHeld = false;
    };
    auto add = [&](const TVectorRecord& r) {
        if (i32(piece.size()) >= kTrackPathBlock) flush();
        piece.push_back(r);
        pieceHeld = true;
    };
    TFile f;
    Assign(f, file);
    // Opened with 13-byte records, so FileSize and the block reads count vector records.
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kTrackPathBlock));
    i32 remaining = FileSize(f);
    while (remaining > 0) {
        if (MillTrackEsc()) {
            CamError = 1;
            break;
        }
        i32 got = 0;
        BlockRdL(f, block.data(), std::min(remaining, kTrackPathBlock), got);
        // Without this exit a read that yields nothing would leave remaining unchanged and the
        // loop endless.
        if (got <= 0) break;
        remaining -= got;
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord r = block[std::size_t(k)];
            switch (r.kind) {
                case 9:
                    nextPiece();
                    break;
                case 11:
                case 27:
                    nextPiece();
                    r.kind = 11;
                    add(r);
                    break;
                case 10:
                case 12:
                    add(r);
                    break;
                case 150:
                    // Kind 150 begins a new tool. The reset keeps fields of the previous tool from
                    // surviving where the new headers do not set them.
                    InitToolRecord(tool, colour);
                    DecodeToolHeaderRecord(r, tool);
                    break;
                case 151:
                    DecodeToolHeaderRecord(r, tool);
                    if (!gMillTrack.options.keepLayerColour) drawColour = RecordColor(r);
                    break;
                case 152:
                case 153:
                case 154:
                case 155:
                case 156:
                case 157:
                    DecodeToolHeaderRecord(r, tool);
                    break;
                default:
                    break;
            }
        }
    }
    Close(f);
    // No later record triggers the drawing of the last piece, so it is done here; after Esc the
    // piece is discarded.
    if (CamError <= 0) nextPiece();
    CreateEmptyFile(kTrackOffsetFile);
}

void DrawTextTracks() {
    if (CamError > 0) return;
    ForEachTrackTextLine(-1, [](int layer) {
        const i16 colour = i16(LayerColor(i16(layer)));
        const f32 width = gMillTrack.tools.WidthOf(layer, gMillTrack.options);
        if (width > 0.0f) {
            if (gMillTrack.options.fillAreas) FillContourAreas(kTrackContourFile, CurrentLayerColor());
            DrawPathWithToolWidth(kTrackContourFile, colour, true, width);
            // The tip's own track over a track widened by the flank (the
            // copy's tip is the tool's; only its SnR holds the width).
            const f32 tip = gMillTrack.tools.table.slots[layer].FrS;
            // The tip pass is left out where it would not show. At 10 pixels per unit, width 3 and
            // tip 1 give 20 and 10 pixels, so it is drawn; at 0.2 the difference of 0.4 rounds to
            // 0.
            if (Round((width - tip) * ViewScaleX) != 0 && Round(tip * ViewScaleX) > 1)
                DrawPathWithToolWidth(kTrackContourFile, colour == kTrackTipColour ? kTrackTipColourOn14 : kTrackTipColour,
                                      true, tip);
        }
        return CamError <= 0;
    });
    CreateEmptyFile(kTrackContourFile);
}

bool OffsetContourTrack(bool exact, f32 distance) {
    if (exact) {
        const f32 t = CorrectionTolerance(LayoutLimits, std::fabs(distance));
        // Here -1 means that no error has been met so far. The tests below look for values above
        // 0, and a remaining -1 is set back to 0 for the callers.
        CamError = -1;
        CreateEmptyFile(kTrackOffsetFile);
        CopyThinnedVectorFile(kTrackContourFile, kTrackThinFile, 0, kTrackThinTolerance, t, -1.0f,
                              kTrackThinReserved);
        if (FileRecordCount(kTrackThinFile) < 3) {
            CamError = 100;
        } else {
            // The correction takes a side and a positive distance, the plain outline a signed
            // distance of opposite sign: -3 becomes side 0 with 3 here, but 3 for
            // OutlineVectorFile.
            const u8 side = distance >= 0 ? 1 : 0;
            RadiusCorrectFile(kTrackThinFile, side, t, kTrackToolAngle, f32(kPi));
            if (CamError < 1)
                RadiusCorrectToFile("VekAR2", kTrackOffsetFile, side, t, std::fabs(distance), 0.0f, 0, -1, 1);
        }
        if (CamError > 0) {
            ReportCamError();
            return false;
        }
        if (CamError < 0) CamError = 0;
    } else {
        OutlineVectorFile(kTrackContourFile, kTrackOffsetFile, 0, -distance);
    }
    return FileRecordCount(kTrackOffsetFile) >= 2 && CamError <= 0;
}

void FillContourAreas(const std::string& file, i16 colour) {
    if (FileRecordCount(file) <= 0) return;
    TRamFile ram;
    RamFileInit(ram);
    bool error = false;
    CollectClosedContours(error, file, ram, colour, colour);
    // The row spacing is the inverse of the scale, 0.1 units at 10 pixels per unit, so a scale of
    // 0 must be kept out. The RAM file is freed whether or not the fill ran.
    if (!error && ViewScaleY > 0.0f) {
        f64 sum = 0.0;
        ScanlineFill(error, ram, colour, sum, false, 1.0f / ViewScaleY, TFillClip{ViewOriginY, ViewMaxY});
    }
    RamFileFree(ram);
}

}  // namespace quor
