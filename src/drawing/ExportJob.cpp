/*
 * Builds a job file by walking a list of layers and appending, for each, its contours or ready
 * paths and then its text lines. PrepareExportJob opens the channel and loads the tools; for a
 * layer to be machined it opens a path block, has the contours milled through temporary files,
 * lays the text and completes the block with the extent gathered on the way. TJob carries the
 * state between these steps, while the global CamError controls the flow: a value above 0 stops
 * the walk, and 1 stands for a cancel. Serial numbers in text lines are advanced after use and set
 * back if the job fails.
 */
#include "drawing/ExportJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorRepair.h"
#include "fonts/ByteFile.h"
#include "fonts/TextLineLayout.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PropertyStore.h"

namespace quor {

// The table of outside routines that the job calls for display, dialogs and path building. Some
// entries are tested with the macro below before use, so that a contour whose service is missing
// is marked as failed.
TExportJobServices ExportJobServices;

namespace {

// Holds the contour being worked on and is later reused as the output of the passes, so its
// contents depend on the step reached.
constexpr const char* kContourFile = "VekAR2.TMP";
constexpr const char* kThinFile = "VekAR9.TMP";
constexpr const char* kOffsetFile = "VekAR10.TMP";
constexpr const char* kBoundaryFile = "VekAR11.TMP";
constexpr const char* kSelectionJobFile = "VekAR1.TMP";
constexpr int kLayerListParam = 19;
constexpr int kCycleParam = 35;

constexpr u16 kMsgOffsetFailed = 58;
constexpr u16 kMsgNoStation = 508;
constexpr u16 kMsgExportJobGoOn = 1493;
constexpr u16 kMsgExportJobChooseTool = 1494;
constexpr u16 kMsgStationConflict = 1495;
constexpr u16 kMsgSameStation1 = 1496;
constexpr u16 kMsgSameStation2 = 1497;
constexpr u16 kMsgTableChanged1 = 1498;
constexpr u16 kMsgTableChanged2 = 1499;
constexpr u16 kMsgToolDialogTitle = 1509;
constexpr u16 kMsgUnknownProperty = 1394;
constexpr u16 kMsgNote = 1505;
constexpr u16 kMsgDepthStepSet = 1782;
constexpr u16 kMsgOfLayerTool = 2032;
constexpr u16 kMsgOutsideLimits = 1973;
constexpr u16 kMsgLayerLabel = 9500;
constexpr u16 kMsgSerialTooLarge = 9501;

std::string ExportJobMsg(u16 n) { return MessageText(i16(n), -39); }

// ---- Serial numbers kept for a restore -------------------------------------

struct TKeptSerial {
    std::string store;
    // Counted from 1, as in the text store's slots.
    int line;
    ShortString<100> text;
};
// In order of change, each entry with the text from before that change.
std::vector<TKeptSerial> keptSerials;
// While true, a new job does not drop the list, so the numbers advanced by several jobs in a row
// can be restored together.
bool serialsHeld = false;
i32 failedContours = 0;

// Signs are taken at any place, so "12-3" is gathered as one piece and then turns out not to be a
// number.
bool IsSerialChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; }

// ---- The job being built ----------------------------------------------------

f32 Cut3(f64 v) { return f32(std::round(v * 1000.0) / 1000.0); }

struct TJob {
    i32 channel = 0;
    TToolTable tools{};
    // One tool slot for each station used so far: the first layer that used the station.
    std::vector<i32> usedSlots;
    TPathHeader header{};
    i32 blockStart = 0;
    // True between the start of a path block and its end record; only then does the end of a layer
    // complete a block.
    bool blockOpen = false;
    bool abort = false;
    TExtent2D extent{};
    u8 flags = 0;
    // Lets the job run to its end and report kJobServiceMissing there, instead of stopping at the
    // first missing service.
    bool serviceMissing = false;
    // Whether a layer's tool without a station is asked about (false: the
    // layer goes on without a header, as the box's "go on" does).
    bool askStations = true;
    // The layer being worked on and its working state.
    int layer = 0;
    // Zero for a tool without a station; contours marked -1 or -2 are then copied unmachined.
    f32 width = 0.0f;  // cutting width w
    bool depthWarned = false;
    // The cycle's parameter record as raw bytes, read through CycleF32, CycleI32 and CycleI16.
    std::array<u8, 88> cycle{};
    // A move waiting for a draw record before it counts for the extent.
    bool movePending = false;
    TVectorRecord pendingMove{};
};

void ExportJobGrow(TJob& j, f32 x, f32 y) { WidenExtent(j.extent, x, y); }

// The extent grows over drawn points; a move counts once a draw follows it.
void NoteForExtent(TJob& j, const TVectorRecord& r) {
    if (r.kind == 11 || r.kind == 13) {
        // A further move replaces the waiting one, so of several moves in a row only the last can
        // count, and a move at the very end counts for nothing.
        j.movePending = true;
        j.pendingMove = r;
    } else if (r.kind == 10 || r.kind == 12 || r.kind == 27) {
        if (j.movePending) ExportJobGrow(j, j.pendingMove.x, j.pendingMove.y);
        j.movePending = false;
        ExportJobGrow(j, r.x, r.y);
    }
}

bool WriteJob(TJob& j, const TVectorRecord* recs, i32 n) {
    // Nothing to write counts as success, so callers need not test for empty lists.
    if (n <= 0) return true;
    // Records written past this function do not reach the extent; LayTextLineIntoJob therefore
    // widens it by itself.
    for (i32 i = 0; i < n; ++i) NoteForExtent(j, recs[i]);
    ExportJobServices.showJobRecords(recs, n, LayerColor(i16(j.layer)));
    return ChannelBlockWrite(j.channel, recs, n) == n;
}

// A layer number past the last slot uses the last slot's tool. The result is a reference, so a
// change such as the depth step in CheckDepthStep stays in the job's table.
TToolRecord& ExportJobLayerTool(TJob& j) { return j.tools.slots[std::clamp(j.layer, 0, kToolSlots - 1)]; }

// Whole files of records: read, written anew, emptied.
std::vector<TVectorRecord> ExportJobReadRecords(const std::string& name) { return ReadWholeFile(name); }

bool ExportJobWriteRecords(const std::string& name, const TVectorRecord* recs, i32 n) {
    TFile f;
    Assign(f, name);
    Rewrite(f, 13);
    if (!f.IsOpen()) return false;
    i32 done = 0;
    // With no records the file is still created, now empty; ExportJobEmptyFile relies on this.
    if (n > 0) BlockWrL(f, recs, n, done);
    Close(f);
    return done == n;
}

void ExportJobEmptyFile(const std::string& name) { ExportJobWriteRecords(name, nullptr, 0); }

void CopyFileToJob(TJob& j, const std::string& name) {
    const std::vector<TVectorRecord> recs = ExportJobReadRecords(name);
    WriteJob(j, recs.data(), i32(recs.size()));
}

// ---- Services that may still be missing --------------------------------------

bool ServiceMissing(TJob& j, bool standIn, const char* name) {
    if (!standIn) return false;
    j.serviceMissing = true;
    LogCommand(0, std::string("Export: service missing: ") + name);
    return true;
}

// A macro, because the entry's name is needed twice: as a member to test and as text for the log.
#define QUOR_EXPORT_SERVICE_MISSING(j, entry) \
    ServiceMissing(j, QUOR_IS_STAND_IN(ExportJobServices, entry), #entry)

// ---- Tools and stations ------------------------------------------------------

bool SameShape(const TToolRecord& a, const TToolRecord& b) {
    // Exact comparison: the smallest difference in one of the three values makes two tools on one
    // station a conflict.
    return a.FrS == b.FrS && a.FWi == b.FWi && a.FrK == b.FrK;
}

std::string ToolBoxText(const std::string& first) { return ExportJobMsg(kMsgLayerLabel) + " " + first; }

// Stores the table as a parameter record, so that a tool chosen in the dialog is there for the
// next job as well.
void StoreToolTable(TJob& j) { WriteParamRecord(kToolTableRecord, &j.tools, i32(sizeof(j.tools))); }

void CheckStationConflict(TJob& j, int n) {
    const TToolRecord& tool = j.tools.slots[n];
    int other = -1;
    bool stationKnown = false;
    for (i32 s : j.usedSlots) {
        const TToolRecord& t = j.tools.slots[s];
        if (t.WSt != tool.WSt) continue;
        stationKnown = true;
        if (!SameShape(t, tool)) other = s;
    }
    // Only the first slot of a station is listed. If slot 3 uses station 5 and slot 7 comes later
    // with another shape, the box names "3 + 7"; with the same shape nothing is asked.
    if (!stationKnown) j.usedSlots.push_back(n);
    if (other < 0) return;
    const std::string text = ToolBoxText(std::to_string(other) + " + " + std::to_string(n)) + "\r\n" +
                             ExportJobMsg(kMsgSameStation1) + ExportJobMsg(kMsgSameStation2);
    const i16 answer = ExportJobServices.toolBox(ExportJobMsg(kMsgStationConflict), text);
    if (answer == tbGoOn) return;
    // The block was already opened with the old tool's header, so the job ends even when another
    // tool is chosen, and the user is told that the table changed.
    j.abort = true;
    if (answer != tbChooseTool) return;
    i16 index = i16(n);
    if (ExportJobServices.chooseTool(ExportJobMsg(kMsgToolDialogTitle), j.tools, index) && index >= 0 &&
        index < kToolSlots && j.tools.slots[index].WSt != 0)
        StoreToolTable(j);
    ShowInfo(ExportJobMsg(kMsgTableChanged1) + "\r\n" + ExportJobMsg(kMsgTableChanged2));
}

void ExportJobOpenBlock(TJob& j) {
    i32 start2 = 0;
    // Fills the header and the block's start position, both of which EndPathBlock gets back when
    // the layer is finished.
    BeginPathBlock(u16(j.layer), j.channel, ExportJobLayerTool(j), kPathKindExport, j.header, j.blockStart, start2);
    j.blockOpen = true;
    // A move left over from the layer before must not count for this block's extent.
    j.movePending = false;
}

// The layer's tool has no station: cancel, go on without a header, or
// choose a tool with a station.
void AskForLayerTool(TJob& j) {
    for (;;) {
        const std::string text = ToolBoxText(std::to_string(j.layer) + "  " + ExportJobMsg(kMsgNoStation));
        const i16 answer = ExportJobServices.toolBox(ExportJobMsg(kMsgStationConflict), text);
        // No block is opened here: the layer is written without a header and, having no width,
        // without offsets.
        if (answer == tbGoOn) return;
        if (answer != tbChooseTool) {
            j.abort = true;
            return;
        }
        i16 index = i16(j.layer);
        ExportJobServices.chooseTool(ExportJobMsg(kMsgToolDialogTitle), j.tools, index);
        // The layer's own tool is tested, not the chosen index. If the layer still has no station
        // after the dialog, the question comes again.
        if (ExportJobLayerTool(j).WSt != 0) {
            StoreToolTable(j);
            ExportJobOpenBlock(j);
            CheckStationConflict(j, j.layer);
            return;
        }
    }
}

// Opens the layer's block, or asks for a tool; false when aborted.
bool OpenLayerBlock(TJob& j) {
    if (ExportJobLayerTool(j).WSt != 0) {
        ExportJobOpenBlock(j);
        // Asked after the block is opened; a conflict that is not accepted sets abort, and the
        // layer is given up.
        CheckStationConflict(j, j.layer);
    } else if (j.askStations) {
        AskForLayerTool(j);
    }
    return !j.abort;
}

// ---- Copying ready path blocks ---------------------------------------------

int HeaderPlace(u8 kind) {
    switch (kind) {
        case kKindExtentMin: return 0;
        case kKindExtentMax: return 1;
        case kKindHeader6: return 2;
        case kKindHeader7: return 3;
        default: break;
    }
    // Tool kinds follow each other without gaps, from place 4 upwards: kKindToolShape goes to 4,
    // the next kind to 5.
    if (kind >= kKindToolShape && kind <= kKindToolLast) return 4 + (kind - kKindToolShape);
    return -1;
}

void CopyLayerPaths(TJob& j, const std::string& layerFile) {
    // The extent starts as the layout limits and is widened from there, so it differs from them
    // only when something lies outside.
    j.extent = LayoutLimits;
    TFile f;
    Assign(f, layerFile);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> in(kRecordBlock), out;
    out.reserve(kRecordBlock);
    for (;;) {
        i32 got = 0;
        BlockRdL(f, in.data(), kRecordBlock, got);
        out.clear();
        for (i32 i = 0; i < got; ++i) {
            TVectorRecord r = in[std::size_t(i)];
            // Records of kind 255 are left out of the copy.
            if (r.kind == 255) continue;
            if (r.kind == kKindToolColour) r.y = 0.0f;
            // A draw whose value is -10000 or less is really a move: it becomes kind 11 with value
            // 0. A draw with -9999 stays a draw.
            if (r.kind == 10 && r.value <= -10000.0f) {
                r.kind = 11;
                r.value = 0.0f;
            }
            if (r.kind == kKindExtentMin) {
                // The header of the block the copy is in: where EndPathBlock
                // completes it when the layer's last block has no end.
                if (!WriteJob(j, out.data(), i32(out.size()))) break;
                out.clear();
                std::memset(&j.header, 0, sizeof(j.header));
                j.header[0] = r;
                // The end record is prepared in advance, so that the header is complete even if
                // the layer's file never brings one.
                j.header[12] = MakeRecord(kKindBlockEnd, 0.0f, 0.0f, 0.0f);
                // The records gathered so far were written just above, so this position is exactly
                // where the new block's first record will stand.
                j.blockStart = ChannelFilePos(j.channel);
                j.blockOpen = true;
            } else if (const int place = HeaderPlace(r.kind); place > 0) {
                j.header[place] = r;
            } else if (r.kind == kKindBlockEnd) {
                // The block brought its own end, so PrepareExportJob must not complete it a second
                // time.
                j.blockOpen = false;
            }
            out.push_back(r);
        }
        if (!WriteJob(j, out.data(), i32(out.size())) || got < kRecordBlock) break;
    }
    Close(f);
}

// ---- Text lines ---------------------------------------------------------------

void LayTextLineIntoJob(TJob& j, const std::string& store, int e) {
    TTextLine line;
    ReadStoredTextLine(store, e, line);
    TTextFrame frame{};
    // The frame has to be computed first: it places the vectors and also supplies the corners for
    // the extent.
    ComputeTextLineFrame(TextBlockHeader, line, frame, false, LayerColor(i16(j.layer)), 0);
    TextLineToVectors(TextBlockHeader, line, frame, j.channel);
    // The vectors go straight to the channel, past WriteJob, so the four corners of the frame
    // stand for the line in the extent.
    for (const TFramePoint& p : {frame.c0, frame.c1, frame.c2, frame.c3}) ExportJobGrow(j, p.x, p.y);
    j.movePending = false;
}

void CheckJobExtent(const TJob& j) {
    const TExtent2D& e = j.extent;
    const TExtent2D& l = LayoutLimits;
    // Differences are rounded to 3 decimals, so noise raises no message: 0.0004 beyond a limit
    // counts as 0, while 0.001 is reported.
    if (Cut3(f64(e.min.x) - l.min.x) < 0 || Cut3(f64(e.min.y) - l.min.y) < 0 || Cut3(f64(e.max.x) - l.max.x) > 0 ||
        Cut3(f64(e.max.y) - l.max.y) > 0)
        ShowInfo(ExportJobMsg(kMsgNote) + "\r\n" + ExportJobMsg(kMsgOutsideLimits));
}

// ---- Milling a contour -----------------------------------------------------------

f32 CycleF32(const TJob& j, int at) {
    f32 v;
    // Copied byte by byte, because fields lie at odd offsets such as 47 and 51, where a direct
    // read as f32 would not be aligned. The offset plus the field's size must stay within the 88
    // bytes.
    std::memcpy(&v, j.cycle.data() + at, 4);
    return v;
}
i32 CycleI32(const TJob& j, int at) {
    i32 v;
    std::memcpy(&v, j.cycle.data() + at, 4);
    return v;
}
i16 CycleI16(const TJob& j, int at) {
    i16 v;
    std::memcpy(&v, j.cycle.data() + at, 2);
    return v;
}

void ExportJobMarkFailedContour(TJob& j) {
    // The contour has to be in kContourFile before the call, since the file is what gets shown.
    ++failedContours;
    ExportJobServices.showFailedContour(kContourFile);
    (void)j;
}

// Offsets the contour by x into VekAR10.TMP; false (after message 58 unless
// cancelled) when no offset contour came out.
bool OffsetContour(TJob& j, const std::vector<TVectorRecord>& contour, f32 x) {
    ExportJobWriteRecords(kContourFile, contour.data(), i32(contour.size()));
    // At least 0.03 more than the offset: for x = -3 the value is 3.03 or larger.
    const f32 t = std::max(CorrectionTolerance(LayoutLimits, std::fabs(x)), f32(std::fabs(x) + 0.03f));
    // Below zero means that no step has reported anything yet; it is set to 0 once the steps are
    // through.
    CamError = -1;
    // Emptied first, so that an offset left by the contour before cannot pass for the result of
    // this one.
    ExportJobEmptyFile(kOffsetFile);
    ExportJobServices.copyThinnedVectorFile(kContourFile, kThinFile, 0, 0.01f, t, -1.0f, 0.0001f);
    // Fewer than 3 records left after thinning cannot be offset; the error set here skips both
    // correction steps.
    if (FileSizeOf(kThinFile) / 13 < 3) CamError = kJobEmpty;
    const u8 side = x >= 0 ? 1 : 0;
    if (CamError < 1) RadiusCorrectFile(kThinFile, side, t, 0.34906584f, 3.14159265f);
    if (CamError < 1) RadiusCorrectToFile("VekAR2", kOffsetFile, side, t, std::fabs(x), 0.0f, 0,
                                          LayerColor(i16(j.layer)), 1);
    // A cancel, 1, also comes here and so raises no message, but it stays in CamError and ends the
    // job.
    if (CamError < 2) {
        const bool ok = FileSizeOf(kOffsetFile) / 13 > 1;
        if (CamError < 0) CamError = 0;
        return ok;
    }
    std::string code = std::to_string(CamError);
    while (code.size() < 4) code.insert(code.begin(), ' ');
    ShowError(ExportJobMsg(kMsgOffsetFailed) + code);
    // Cleared after the message, so that one contour that cannot be offset does not stop the job;
    // the caller marks it as failed.
    CamError = 0;
    return false;
}

// The depth step, set to the depth when the tool has none.
void CheckDepthStep(TJob& j, f32 minimum) {
    TToolRecord& tool = ExportJobLayerTool(j);
    if (tool.Smx >= minimum) return;
    // One step then covers the whole depth: with a minimum of 0.1, a step of 0.05 and a depth of
    // 4, the step becomes 4. The table in the parameter store is not written here.
    tool.Smx = tool.FEt;
    KernelInfoLine(1,
                   ExportJobMsg(kMsgNote) + " " + ExportJobMsg(kMsgDepthStepSet) + " #" + std::to_string(j.layer) +
                       " " + ExportJobMsg(kMsgOfLayerTool),
                   0, 15);
    // The first note of a layer sounds, and the layer's end waits so that
    // it can be read.
    if (!j.depthWarned) ExportJobServices.noteSignal();
    j.depthWarned = true;
}

// The boundary at |b| beside the offset, into VekAR11.TMP.
void CorrectBoundary(TJob& j, f32 b, f32 g) {
    if (CamError >= 1) return;
    RadiusCorrectToFile("VekAR2", kBoundaryFile, b >= 0 ? 1 : 0, CorrectionTolerance(LayoutLimits, std::fabs(g)),
                        std::fabs(b), 0.0f, 0, LayerColor(i16(j.layer)), 1);
}

TPassParams PassParams(TJob& j, u8 flag, u8 second, u8 mode, f32 offset, f32 lastDepth) {
    const TToolRecord& tool = ExportJobLayerTool(j);
    TPassParams p;
    p.startDepth = 0.0f;
    p.passEndDepth = lastDepth;
    p.boundaryDepth = tool.FEt;
    // CheckDepthStep has to run before this, so that a missing step has been replaced.
    p.depthStep = tool.Smx;
    p.rampAngle = CycleF32(j, 32);
    p.leadSize = offset;
    p.mode = mode;
    p.stayDown = second;
    p.leadSide = flag;
    return p;
}

bool PassServicesMissing(TJob& j, bool offset) {
    bool missing = QUOR_EXPORT_SERVICE_MISSING(j, buildMachiningPasses);
    // The macro stands left of the || so that it runs in any case and each missing service gets
    // its own log line.
    if (offset) missing = QUOR_EXPORT_SERVICE_MISSING(j, copyThinnedVectorFile) || missing;
    return missing;
}

void MillContour(TJob& j, const std::vector<TVectorRecord>& contour, u8 flag, f32 b) {
    // With practically no offset the tool follows the contour itself, and the thinning service is
    // not needed.
    const bool engrave = std::fabs(b) <= 0.01f;
    if (PassServicesMissing(j, !engrave)) {
        ExportJobWriteRecords(kContourFile, contour.data(), i32(contour.size()));
        ExportJobMarkFailedContour(j);
        return;
    }
    CheckDepthStep(j, 0.01f);
    const TToolRecord& tool = ExportJobLayerTool(j);
    if (engrave) {
        ExportJobWriteRecords(kContourFile, contour.data(), i32(contour.size()));
        ExportJobEmptyFile(kOffsetFile);
        const u8 closed = contour.size() >= 2 && SameRecordPoint(contour.front(), contour.back()) ? 1 : 0;
        ExportJobServices.buildMachiningPasses(kContourFile, "", kOffsetFile,
                                               PassParams(j, flag, closed, 'E', 0.0f, tool.FEt));
        CopyFileToJob(j, kOffsetFile);
        return;
    }
    const f32 p = tool.Sof;
    // With Sof = 10 and b = -3 the passes run at -3.3 and end at 90 % of the depth;
    // CorrectBoundary makes a second path at 3, which goes to the full depth. With Sof = 0 there
    // is a single path at b.
    const f32 g = b * (p / 100.0f + 1.0f);
    if (!OffsetContour(j, contour, g)) {
        // A cancel is not a failed contour and is not counted.
        if (CamError != 1) ExportJobMarkFailedContour(j);
        return;
    }
    u8 mode = 'E';
    f32 b2 = b;
    if (p > 0) {
        mode = 'L';
        b2 = std::fabs(b);
        CorrectBoundary(j, b, g);
    }
    // From here on the file takes the finished passes, which are then copied into the job.
    ExportJobEmptyFile(kContourFile);
    TPassParams pp = PassParams(j, flag, 1, mode, g - b2, tool.FEt * (1.0f - p / 100.0f));
    pp.tabCount = CycleI16(j, 45);
    pp.tabAngle = CycleF32(j, 47);
    pp.tabWidth = 2.0f * b2 + CycleF32(j, 51);
    pp.tabHeight = f32(CycleI32(j, 55));
    ExportJobServices.buildMachiningPasses(kOffsetFile, kBoundaryFile, kContourFile, pp);
    CopyFileToJob(j, kContourFile);
}

// Turns a contour: the points run backwards, the kinds and values stay in
// their places (the start keeps its move and its mark).
void ExportJobReverseContour(std::vector<TVectorRecord>& c) {
    std::vector<std::pair<u8, f32>> keep;
    keep.reserve(c.size());
    // The unary plus makes a copy: emplace_back takes its arguments by reference, and a reference
    // cannot be bound to a member of a packed record.
    for (const TVectorRecord& r : c) keep.emplace_back(r.kind, +r.value);
    std::reverse(c.begin(), c.end());
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Move (0,0) with mark -1, draw (5,0), draw (5,5) becomes move (5,5) with mark -1, draw
        // (5,0), draw (0,0).
        c[i].kind = keep[i].first;
        c[i].value = keep[i].second;
    }
}

void MillPocket(TJob& j, std::vector<TVectorRecord>& contour) {
    if (j.width <= 0.01f) return;
    bool missing = PassServicesMissing(j, true);
    // Each test is made before the result so far is looked at, so all missing services are logged
    // at once.
    missing = QUOR_EXPORT_SERVICE_MISSING(j, prepareHatchFile) || missing;
    missing = QUOR_EXPORT_SERVICE_MISSING(j, addHatchFill) || missing;
    if (missing) {
        ExportJobWriteRecords(kContourFile, contour.data(), i32(contour.size()));
        ExportJobMarkFailedContour(j);
        return;
    }
    CheckDepthStep(j, 0.1f);
    const TToolRecord& tool = ExportJobLayerTool(j);
    // The sign of the offset picks a side relative to the running direction, so pockets are first
    // brought to one turning sense; the negative offset then lies on the same side for all of
    // them.
    if (!ContourOrientation(contour.data(), i32(contour.size()))) ExportJobReverseContour(contour);
    const f32 B = -j.width;
    const f32 p = tool.Sof;
    // A width of 4 and Sof = 5 give B = -4 and F = -4.2.
    const f32 F = (p / 100.0f + 1.0f) * B;
    if (!OffsetContour(j, contour, F)) {
        ExportJobMarkFailedContour(j);
        return;
    }
    u8 mode = 'E';
    f32 B2 = B;
    if (p > 0) {
        B2 = std::fabs(B);
        mode = 'L';
        CorrectBoundary(j, B, F);
    }
    ExportJobEmptyFile(kContourFile);
    ExportJobServices.prepareHatchFile(kOffsetFile);
    // Determined before the hatch lines are added to the same file, as it is the offset contour
    // alone that is judged.
    const u8 same = AllTurnsSameSense(kOffsetFile) ? 1 : 0;
    ExportJobServices.addHatchFill(kOffsetFile, LayerColor(i16(j.layer)), 1.4f * tool.FrS);
    ExportJobServices.buildMachiningPasses(kOffsetFile, kBoundaryFile, kContourFile,
                                           PassParams(j, 1, same, mode, F - B2, tool.FEt * (1.0f - p / 100.0f)));
    CopyFileToJob(j, kContourFile);
}

void MachinePropertyContour(TJob& j, std::vector<TVectorRecord>& contour) {
    const f32 z = contour.front().value;
    if (QUOR_EXPORT_SERVICE_MISSING(j, readPropertyValues)) {
        ExportJobWriteRecords(kContourFile, contour.data(), i32(contour.size()));
        ExportJobMarkFailedContour(j);
        return;
    }
    const TDrillProperty prop = ExportJobServices.readPropertyValues(z);
    const auto& v = prop.values;
    const TVectorRecord& at = contour.front();
    const TToolRecord& tool = ExportJobLayerTool(j);
    const i16 colour = LayerColor(i16(j.layer));
    // A hole is drawn as two records, a move and one draw; the hole kinds accept nothing else.
    const bool point = contour.size() == 2;
    bool done = false;
    switch (prop.kind) {
        case ptBohrun:
        case ptSpirbo:
        case ptSenkun: {
            const bool missing = prop.kind == ptBohrun   ? QUOR_EXPORT_SERVICE_MISSING(j, holeForTool)
                                 : prop.kind == ptSpirbo ? QUOR_EXPORT_SERVICE_MISSING(j, helicalBoreForTool)
                                                         : QUOR_EXPORT_SERVICE_MISSING(j, steppedHoleForTool);
            // Leaves the switch with done still false, so the contour is marked as failed below.
            if (missing || !point) break;
            ExportJobEmptyFile(kContourFile);
            // Each branch writes its path into the contour file and reports whether it succeeded.
            // The helical bore's third value is rounded and kept within a byte: 2.6 becomes 3 and
            // 300 becomes 255.
            if (prop.kind == ptBohrun)
                done = ExportJobServices.holeForTool(at.x, at.y, tool, colour, v[0], j.width);
            else if (prop.kind == ptSpirbo)
                done = ExportJobServices.helicalBoreForTool(at.x, at.y, tool, colour, v[0], v[1],
                                                            u8(std::clamp(std::lround(v[2]), 0L, 255L)), j.width);
            else
                done = ExportJobServices.steppedHoleForTool(at.x, at.y, tool, colour, v[0], v[1], v[2], v[3],
                                                            j.width);
            if (done) CopyFileToJob(j, kContourFile);
            break;
        }
        case ptTasche:
            // The smallest closed area is a triangle: one move and three draws. MillPocket marks
            // its own failures, hence the return.
            if (contour.size() >= 4) {
                MillPocket(j, contour);
                return;
            }
            break;
        default:
            // A property of no known kind raises a message and leaves the contour out of the job,
            // without counting it as failed.
            ExportJobEmptyFile(kContourFile);
            ShowError(ExportJobMsg(kMsgUnknownProperty));
            return;
    }
    if (!done) {
        ExportJobWriteRecords(kContourFile, contour.data(), i32(contour.size()));
        ExportJobMarkFailedContour(j);
    }
}

// A gathered contour into the job by its mark (the start record's z).
void FinishContour(TJob& j, std::vector<TVectorRecord>& contour) {
    const f32 z = contour.front().value;
    const bool property = z < -999.0f;
    // Marks other than -1, -2, -4 and those below -999 mean a plain contour, which is copied as it
    // is.
    if (z != -1.0f && z != -2.0f && z != -4.0f && !property) {
        WriteJob(j, contour.data(), i32(contour.size()));
    } else if (z == -4.0f) {
        MillContour(j, contour, 1, 0.0f);
    } else {
        // An offset to one side needs a closed contour; an open one, or one without a cutting
        // width, is copied unchanged.
        const bool closed = SameRecordPoint(contour.front(), contour.back());
        if (j.width <= 0.01f || !closed) {
            WriteJob(j, contour.data(), i32(contour.size()));
        } else if (z == -1.0f) {
            // Marks -1 and -2 use the same offset, -width. What differs is the turning sense the
            // contour is brought to first, which puts the path on opposite sides of the line.
            if (!ContourOrientation(contour.data(), i32(contour.size())))
                ExportJobReverseContour(contour);
            MillContour(j, contour, 1, -j.width);
        } else if (z == -2.0f) {
            if (ContourOrientation(contour.data(), i32(contour.size())))
                ExportJobReverseContour(contour);
            MillContour(j, contour, 0, -j.width);
        }
    }
    if (property && CamError < 1) MachinePropertyContour(j, contour);
    contour.clear();
}

void MakeLayerPaths(TJob& j, const std::string& layerFile) {
    ReadParamRecord(kCycleParam, j.cycle.data(), i32(j.cycle.size()));
    TToolRecord& tool = ExportJobLayerTool(j);
    // The width is settled once for each layer, before its contours: none without a station, the
    // width at depth when bit 4 of the flags is set, else FrS.
    if (tool.WSt == 0) j.width = 0.0f;
    else if (j.flags & 4) j.width = ToolWidthAtDepth(tool);
    else j.width = tool.FrS;
    j.extent = LayoutLimits;
    j.depthWarned = false;
    TFile f;
    Assign(f, layerFile);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> in(kRecordBlock), contour;
    bool pending = false;
    TVectorRecord pendingMove{};
    auto finish = [&] {
        // A single record has no length and is dropped.
        if (contour.size() >= 2) FinishContour(j, contour);
        contour.clear();
    };
    for (bool more = true; more && CamError < 1;) {
        i32 got = 0;
        BlockRdL(f, in.data(), kRecordBlock, got);
        more = got == kRecordBlock;
        for (i32 i = 0; i < got && CamError < 1; ++i) {
            TVectorRecord r = in[std::size_t(i)];
            switch (r.kind) {
                case 11:
                    // A move starts a new contour, so the one gathered so far is complete.
                    finish();
                    contour.clear();
                    pending = true;
                    pendingMove = r;
                    break;
                case 10:
                case 12:
                    // The move is added only when a draw follows, so a row of moves leaves just
                    // the last one. Its value is the mark by which FinishContour decides.
                    if (pending) contour.push_back(pendingMove);
                    pending = false;
                    if (r.kind == 10) {
                        if (r.value <= -10000.0f) r.kind = 11;
                        // Only draws of kind 10 lose their value; kind 12 keeps it. A value of
                        // -10000 or less first turns the draw into a move inside the contour.
                        r.value = 0.0f;
                    }
                    contour.push_back(r);
                    break;
                case 132:
                case 133:
                case 156:
                    // The open contour is finished first, so that these records keep their place
                    // in the order of the file.
                    finish();
                    WriteJob(j, &r, 1);
                    break;
                default:
                    break;
            }
        }
        // Looked at once for each block read, not for each record.
        if (KernelEscPressed()) CamError = 1;
    }
    // The last contour has no move behind it to finish it; after a cancel or an error it is left
    // out.
    if (CamError < 1) finish();
    Close(f);
    if (j.depthWarned) ExportJobServices.pause(500);
}

int NextTextLineOfLayer(std::vector<i16>& lineLayers, int layer) {
    for (std::size_t i = 0; i < lineLayers.size(); ++i)
        if (lineLayers[i] == layer) {
            // Marked as taken, so each line is handed out once. With layers {2, 5, 2} the calls
            // for layer 2 return 1, then 3, then -1; the numbers count from 1.
            lineLayers[i] = -1;
            return int(i) + 1;
        }
    return -1;
}

#undef QUOR_EXPORT_SERVICE_MISSING

}  // namespace

// ---- Serial numbers ----------------------------------------------------------------

TSerialResult AdvanceSerialText(ShortString<100>& text, i64 step) {
    // Replaces the characters after the marker by the number plus step, keeping the count of
    // digits: with step 1 "0099" becomes "0100", and with step 3 "-05" becomes "-02". A plus sign
    // is not written back.
    const std::string s(text.chars, std::size_t(text.Length()));
    const std::size_t marker = s.find(kSerialMarker);
    if (marker == std::string::npos) return TSerialResult::NoMarker;
    const std::size_t from = marker + 1;
    std::size_t to = from;
    while (to < s.size() && IsSerialChar(s[to])) ++to;
    const std::string taken = s.substr(from, to - from);
    const bool signed_ = !taken.empty() && (taken[0] == '-' || taken[0] == '+');
    const std::size_t width = taken.size() - (signed_ ? 1 : 0);
    // The taken characters as a number: an optional sign and digits only.
    const std::string digits = taken.substr(signed_ ? 1 : 0);
    const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    i64 value = 0;
    if (number) {
        for (char c : digits) {
            // On overflow the text has not been touched yet, so the caller keeps the old number.
            if (__builtin_mul_overflow(value, i64(10), &value) || __builtin_add_overflow(value, i64(c - '0'), &value))
                return TSerialResult::TooLarge;
        }
        if (taken[0] == '-') value = -value;
        if (__builtin_add_overflow(value, step, &value)) return TSerialResult::TooLarge;
    } else {
        // Where no valid number follows the marker, counting starts at step: "12-3" with step 1
        // becomes "0001".
        value = step;
    }
    // Negated as unsigned, because the smallest i64 has no positive counterpart.
    std::string magnitude = std::to_string(value < 0 ? u64(0) - u64(value) : u64(value));
    while (magnitude.size() < width) magnitude.insert(magnitude.begin(), '0');
    const std::string replaced = s.substr(0, from) + (value < 0 ? "-" : "") + magnitude + s.substr(to);
    // The text holds 100 characters at most; a longer result is refused rather than cut.
    if (replaced.size() > 100) return TSerialResult::TooLarge;
    text = replaced;
    return TSerialResult::Changed;
}

void IncrementSerialNumber(const std::string& textStore, TTextLine& line, int n) {
    const ShortString<100> old = line.text;
    switch (AdvanceSerialText(line.text, TextBlockHeader.Nr)) {
        case TSerialResult::NoMarker: return;
        case TSerialResult::TooLarge:
            ShowInfo(ExportJobMsg(kMsgSerialTooLarge) + " " + std::to_string(n));
            return;
        case TSerialResult::Changed: break;
    }
    if (!bytefile::WriteAt(textStore, kTextHeaderSize + i64(n - 1) * kTextSlotSize, &line, kTextLineSize)) {
        // When the store could not be written, the line in memory goes back to its old text, and
        // no entry is kept for a restore.
        line.text = old;
        return;
    }
    keptSerials.push_back({textStore, n, old});
}

void RestoreSerialNumbers() {
    // Last change first, so a line counted twice gets its first text back.
    for (auto it = keptSerials.rbegin(); it != keptSerials.rend(); ++it) {
        TTextLine line;
        // The line is read again, so that only its text is replaced; one that cannot be read whole
        // is passed over.
        if (ReadStoredTextLine(it->store, it->line, line) < kTextLineSize) continue;
        line.text = it->text;
        bytefile::WriteAt(it->store, kTextHeaderSize + i64(it->line - 1) * kTextSlotSize, &line, kTextLineSize);
    }
    keptSerials.clear();
}

// Forgetting the old texts makes the advanced numbers final.
void KeepSerialNumbers() { keptSerials.clear(); }

void HoldSerialNumbers(bool on) { serialsHeld = on; }

i32 FailedContoursOfLastJob() { return failedContours; }

void InitExportJob() {
    keptSerials.clear();
    serialsHeld = false;
    failedContours = 0;
}

TLayerList ReadLayerListParam() {
    TLayerList list;
    // Places that the read does not fill stay end marks, so a walk over the list stops there.
    list.fill(kLayerListEnd);
    ReadParamRecord(kLayerListParam, list.data(), kLayerListSize);
    return list;
}

// ---- The job -------------------------------------------------------------------------

void PrepareExportJob(const std::string& textStore, const std::string& jobFile, const TLayerList& layers,
                      bool generate, bool markers, bool askStations) {
    // The job file may be the selection file: a selection present now
    // goes back into its layer before the file is made anew.
    if (SelectionPresent && jobFile == kSelectionJobFile) MergeSelection();
    // Makes the numbers of earlier jobs final, unless they are held for a common restore.
    if (!serialsHeld) KeepSerialNumbers();
    failedContours = 0;
    TJob j;
    j.askStations = askStations;
    u8 param0[115] = {};
    ReadParamRecord(0, param0, 115);
    // The last of the record's 115 bytes; it stays 0 when the read brings nothing.
    j.flags = param0[114];
    CamError = 0;
    // The text store's header and the layer of each line.
    TTextBlockHeader header{};
    if (bytefile::ReadAt(textStore, 0, &header, kTextHeaderSize) == kTextHeaderSize) TextBlockHeader = header;
    else TextBlockHeader.lineCount = 0;
    // A negative line count is taken as 0. The -1 matches no layer number, so a line whose layer
    // is not read stays out.
    std::vector<i16> lineLayers(std::size_t(std::max<i16>(i16(+TextBlockHeader.lineCount), 0)), -1);
    if (!lineLayers.empty()) ReadTextLineLayers(textStore, i32(lineLayers.size()), lineLayers.data());
    OpenChannel(jobFile, 2, j.channel, 2);
    if (j.channel == 0) return;
    ReadParamRecord(kToolTableRecord, &j.tools, i32(sizeof(j.tools)));
    for (int pos = 0; pos < kLayerListSize && layers[std::size_t(pos)] != kLayerListEnd; ++pos) {
        j.layer = layers[std::size_t(pos)];
        j.blockOpen = false;
        j.movePending = false;
        int e = NextTextLineOfLayer(lineLayers, j.layer);
        const std::string layerFile = LayerTmpName(j.layer);
        const bool hasRecords = FileSizeOf(layerFile) >= 13;
        // A layer with neither records nor text leaves no trace in the job, not even a marker.
        if (!hasRecords && e <= 0) continue;
        const bool toolHeader = hasRecords && HasToolHeader(layerFile);
        if (markers && !generate && !toolHeader) {
            // Carries the layer's position in the list, not its number.
            const TVectorRecord marker = MakeRecord(128, f32(pos), 0.0f, 0.0f);
            ChannelBlockWrite(j.channel, &marker, 1);
        }
        if (hasRecords && generate) {
            if (toolHeader) {
                // The layer holds finished paths with their own tool header, so its text lines are
                // not laid again.
                e = -1;
                CopyLayerPaths(j, layerFile);
            } else {
                if (!OpenLayerBlock(j)) {
                    // Giving up at the station question counts as a cancel and ends the whole job.
                    CamError = 1;
                    break;
                }
                MakeLayerPaths(j, layerFile);
            }
        } else if (hasRecords) {
            CopyLayerPaths(j, layerFile);
        } else {
            j.extent = LayoutLimits;
        }
        while (e > 0 && CamError <= 0) {
            // A layer with text alone has no block yet; it is opened at its first line.
            if (generate && !j.blockOpen && !OpenLayerBlock(j)) {
                CamError = 1;
                break;
            }
            // Laid before the number is advanced, so the job shows the present number and the
            // store already holds the next.
            LayTextLineIntoJob(j, textStore, e);
            TTextLine line;
            ReadStoredTextLine(textStore, e, line);
            IncrementSerialNumber(textStore, line, e);
            e = NextTextLineOfLayer(lineLayers, j.layer);
            if (KernelEscPressed()) CamError = 1;
        }
        // A cancelled block is left incomplete; after any other error it still gets its extent and
        // its end.
        if (j.blockOpen && CamError != 1) {
            CheckJobExtent(j);
            EndPathBlock(j.channel, j.extent, j.header, j.blockStart, ChannelFilePos(j.channel));
            j.blockOpen = false;
        }
        if (CamError > 0) break;
    }
    // The size has to be taken while the channel is still open.
    const i32 size = ChannelFilePos(j.channel);
    CloseChannel(j.channel);
    ExportJobServices.showJobRecords(nullptr, 0, 0);
    if (size <= 0 && CamError <= 0) CamError = kJobEmpty;
    if (j.serviceMissing && CamError <= 0) CamError = kJobServiceMissing;
    // Errors, a cancel, an empty job and a missing service all set the numbers back, so a job that
    // was not made uses up none.
    if (CamError > 0) RestoreSerialNumbers();
}

}  // namespace quor
