#include "drawing/BandCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "cycles/ContourDirection.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "shell/ReadCommand.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/CorrectionOutlines.h"
#include "toolpath/Outlines.h"
#include "toolpath/PathParams.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kBandMsgTitle = 1435, kBandMsgWidth = 13, kBandMsgRound = 1727, kBandMsgSharp = 1728,
              kBandMsgStart = 1731, kBandMsgStepper = 3334;
constexpr i16 kRampMsgNoPath = 1289, kRampMsgTitle = 2130, kRampMsgStart = 2131, kRampMsgEnd = 2132;
constexpr i16 kZigzagMsgOpen = 1395, kZigzagMsgSkipped = 1436;
constexpr const char* kBandOffsetFile = "VekAR10.TMP";
constexpr const char* kBandOrientedFile = "VekAR3.TMP";
constexpr const char* kBandZigzagFile = "VekAR2.TMP";
constexpr f32 kZigzagDistance = 2.0f;
constexpr f64 kZigzagStep = 0.5;
constexpr std::size_t kZigzagContourLimit = 200000;

struct TBandSettings {
    f32 width = 1.0f;
    bool round = true;
};

TBandSettings ReadBandSettings() {
    std::vector<u8> rec(std::size_t(ParamRecordSize(0)));
    ReadParamRecord(0, rec.data(), i32(rec.size()));
    TBandSettings s;
    if (rec.size() < std::size_t(kBandRoundAt + 1)) return s;
    std::memcpy(&s.width, rec.data() + kBandWidthAt, sizeof s.width);
    if (!std::isfinite(s.width)) s.width = 1.0f;
    s.round = rec[std::size_t(kBandRoundAt)] == 1;
    return s;
}

void StoreBandSettings(const TBandSettings& s) {
    std::vector<u8> rec(std::size_t(ParamRecordSize(0)));
    ReadParamRecord(0, rec.data(), i32(rec.size()));
    if (rec.size() < std::size_t(kBandRoundAt + 1)) return;
    std::memcpy(rec.data() + kBandWidthAt, &s.width, sizeof s.width);
    rec[std::size_t(kBandRoundAt)] = s.round ? 1 : 0;
    WriteParamRecord(0, rec.data(), i32(rec.size()));
}

void FillBandList(TMenuList& list, const TBandSettings& s) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = MessageText(kBandMsgTitle, -39);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f mm", f64(s.width));
    list.Captions[0] = MessageText(kBandMsgWidth, -39) + buf;
    list.Keywords[0] = "AKTNAVIG";
    list.Captions[1] = MessageText(s.round ? kBandMsgRound : kBandMsgSharp, -39);
    list.Keywords[1] = s.round ? "FrKorrRund" : "FrKorrScharf";
    list.Captions[2] = MessageText(kBandMsgStart, -39);
    list.Keywords[2] = "OK";
    list.Result = 1;
}

bool IsBandPathPoint(u8 kind) { return kind == 10 || kind == 12; }

f64 BandDist(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(b.x) - f64(a.x), f64(b.y) - f64(a.y));
}

// The contours of a file: each a move-to and the line-to and point records
// behind it.
std::vector<std::vector<TVectorRecord>> SplitBandContours(const std::vector<TVectorRecord>& recs) {
    std::vector<std::vector<TVectorRecord>> out;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) {
            out.emplace_back();
            out.back().push_back(r);
        } else if (IsBandPathPoint(r.kind) && !out.empty()) {
            out.back().push_back(r);
        }
    }
    return out;
}

f64 BandPathLength(const std::vector<TVectorRecord>& path) {
    f64 len = 0;
    for (std::size_t i = 1; i < path.size(); ++i) len += BandDist(path[i - 1], path[i]);
    return len;
}

}  // namespace

void BandOutline(const std::string& source, const std::string& destination, bool round, f32 width) {
    if (width <= kBandStrokeOnly) {
        DrawVectorFile(kSelectionFile, kRopCopy, CurrentLayerColor(), 0);
        OutlineStroke(source, destination, width);
        MergeSelectionInto(CurrentLayerFile());
        CountCurrentLayerRecords();
        return;
    }
    OutlineStroke(source, destination, 0.01f);
    // The stroke's outline is turned to one sense and corrected outwards by
    // the rest of the half width; its result goes to the current layer.
    OutlineOriented(true, round, false, (width - 0.01f) / 2.0f);
    CamError = 0;
    ClearSelection();
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

void BandOutlineCommand() {
    if (FileRecordCount(kSelectionFile) <= 0) return;
    TBandSettings s = ReadBandSettings();
    for (;;) {
        TMenuList list;
        FillBandList(list, s);
        RunMenuList(list);
        if (list.Result == 0) break;
        if (list.Result == 1) {
            s.width = std::fabs(s.width);
            u8 result = 0;
            StepperInput(MessageText(kBandMsgStepper, -39), i16(CursorPosX / 8 - 1), i16(CursorPosY / 16 - 1), 1,
                         s.width, 0.001f, 100.0f, 0.1f, 3, result);
        } else if (list.Result == 2) {
            s.round = !s.round;
        } else if (list.Result == 3) {
            StoreBandSettings(s);
            SaveUndoState(kUndoCurrentLayer | kUndoSelection);
            BandOutline(kSelectionFile, kSelectionFile, s.round, std::max(s.width, 0.001f));
            break;
        }
    }
    RequestSelectCommand();
}

f64 RampPathLength(const std::vector<TVectorRecord>& records) {
    i32 moves = 0;
    f64 len = 0;
    const TVectorRecord* prev = nullptr;
    for (const TVectorRecord& r : records) {
        if (r.kind == 11) {
            if (++moves > 1) return 0;
            prev = &r;
        } else if (IsBandPathPoint(r.kind)) {
            if (prev) len += BandDist(*prev, r);
            prev = &r;
        }
    }
    return std::isfinite(len) ? len : 0;
}

bool ApplyLinearRamp(std::vector<TVectorRecord>& records, f32 startDepth, f32 endDepth) {
    const f64 length = RampPathLength(records);
    if (length <= 0 || records.empty()) return false;
    const f64 slope = (f64(endDepth) - f64(startDepth)) / length;
    if (records.size() < 2 || records[1].kind != 12) {
        TVectorRecord first = records[0];
        first.kind = 12;
        records.insert(records.begin() + 1, first);
    }
    f64 z = startDepth;
    const TVectorRecord* prev = nullptr;
    for (TVectorRecord& r : records) {
        if (r.kind == 11) {
            prev = &r;
            continue;
        }
        if (!IsBandPathPoint(r.kind)) continue;
        if (prev) z += slope * BandDist(*prev, r);
        r.kind = 12;
        r.value = f32(z);
        prev = &r;
    }
    return true;
}

bool Edit3DLinearRamp(const std::string& file) {
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(file, records)) return false;
    if (RampPathLength(records) <= 0) {
        ShowInfo(MessageText(kRampMsgNoPath, -79));
        return false;
    }
    const TVectorRecord* last = nullptr;
    for (const TVectorRecord& r : records)
        if (IsBandPathPoint(r.kind)) last = &r;
    SetDrawColor(12);
    DrawPointMark(1, records[0].x, records[0].y);
    if (last) DrawPointMark(2, last->x, last->y);

    std::vector<u8> rec(std::size_t(ParamRecordSize(kRampRecord)));
    ReadParamRecord(kRampRecord, rec.data(), i32(rec.size()));
    if (rec.size() < std::size_t(kRampEndAt + 4)) return false;
    f32 startDepth = 0, endDepth = 0;
    std::memcpy(&startDepth, rec.data() + kRampStartAt, 4);
    std::memcpy(&endDepth, rec.data() + kRampEndAt, 4);
    if (!std::isfinite(startDepth)) startDepth = 0;
    if (!std::isfinite(endDepth)) endDepth = 0;
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], MessageText(kRampMsgStart, -39), std::clamp(startDepth, 0.0f, 9999.0f), 'S', 0, 9999,
                  8, 3);
    SetParamField(fields[1], MessageText(kRampMsgEnd, -39), std::clamp(endDepth, 0.0f, 9999.0f), 'S', 0, 9999, 8,
                  3);
    const u8 result = ParamDialogHelp(MessageText(kRampMsgTitle, -39), fields, 2, "Edit3DLinVerlauf", 0, 0);
    if (result == 3) return false;
    startDepth = fields[0].Value;
    endDepth = fields[1].Value;
    std::memcpy(rec.data() + kRampStartAt, &startDepth, 4);
    std::memcpy(rec.data() + kRampEndAt, &endDepth, 4);
    WriteParamRecord(kRampRecord, rec.data(), i32(rec.size()));

    if (!ApplyLinearRamp(records, startDepth, endDepth)) return false;
    // The ramped copy goes beside the file (a vector-file extension, so the
    // record writer accepts it); the original stays until it is wholly on
    // disk.
    const std::string backup = file + ".TMP";
    if (!WriteVectorRecords(backup, records) || FileRecordCount(backup) != i32(records.size())) {
        EraseIfExists(backup);
        ShowErrorNumber(8);
        return false;
    }
    EraseIfExists(file);
    RenameIfExists(backup, file);
    return true;
}

void LinearRampOnSelection() {
    if (Edit3DLinearRamp(kSelectionFile)) RedrawScreen(2);
}

bool OffsetSelection(u8 side, f32 d) {
    if (!FileExistsStr(kSelectionFile) || d < 0.001f) return false;
    TPathParams params = ReadPathParams();
    params.GL = 1;
    params.A2 = 20;
    CreateEmptyFile(kBandOrientedFile);
    AppendContoursOriented(kSelectionFile, kBandOrientedFile, 0, 0, 0);
    if (side == 0) ReverseContours(kBandOrientedFile, -1);
    CreateEmptyFile(kBandOffsetFile);
    CamError = 0;
    CorrectAndBuildPath(kBandOrientedFile, kBandOffsetFile, 8, d, d, params);
    if (CamError != 0) {
        ReportCamError();
        CamError = 0;
        return false;
    }
    return FileRecordCount(kBandOffsetFile) > 0;
}

std::vector<TVectorRecord> ResampleEvenly(const std::vector<TVectorRecord>& path, i32 steps) {
    std::vector<TVectorRecord> out;
    if (path.empty() || steps < 1) return out;
    out.push_back(path[0]);
    const f64 total = BandPathLength(path);
    if (!(total > 0) || !std::isfinite(total)) return out;
    const f64 step = total / f64(steps);
    f64 along = 0;  // length up to the start of the current segment
    i32 k = 1;
    f64 lastAt = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const f64 seg = BandDist(path[i - 1], path[i]);
        while (k <= steps && f64(k) * step <= along + seg + 1e-9) {
            const f64 t = seg > 0 ? std::clamp((f64(k) * step - along) / seg, 0.0, 1.0) : 0.0;
            TVectorRecord r{10, f32(f64(path[i - 1].x) + t * (f64(path[i].x) - f64(path[i - 1].x))),
                            f32(f64(path[i - 1].y) + t * (f64(path[i].y) - f64(path[i - 1].y))), 0.0f};
            out.push_back(r);
            lastAt = f64(k) * step;
            ++k;
        }
        along += seg;
    }
    if (total - lastAt > step / 2) out.push_back(TVectorRecord{10, path.back().x, path.back().y, 0.0f});
    return out;
}

std::vector<TVectorRecord> ZigzagBetween(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    std::vector<TVectorRecord> out;
    const std::size_t n = std::min(a.size(), b.size());
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const TVectorRecord& p = i % 2 == 0 ? a[i] : b[i];
        const TVectorRecord& q = i % 2 == 0 ? b[i] : a[i];
        out.push_back(TVectorRecord{u8(out.empty() ? 11 : 10), p.x, p.y, 0.0f});
        out.push_back(TVectorRecord{10, q.x, q.y, 0.0f});
    }
    return out;
}

void ZigzagBandCommand() {
    if (!AllContoursClosed(kSelectionFile)) {
        ShowInfo(MessageText(kZigzagMsgOpen, -79));
        return;
    }
    SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    std::vector<TVectorRecord> selection;
    if (!ReadVectorRecords(kSelectionFile, selection)) return;
    const auto contours = SplitBandContours(selection);
    std::vector<TVectorRecord> zigzags;
    i32 skipped = 0;
    for (const auto& contour : contours) {
        if (contour.size() <= 2 || contour.size() > kZigzagContourLimit) continue;
        // Each contour goes alone into the selection file for the offsets;
        // the whole selection is written back after the loop.
        if (!WriteVectorRecords(kSelectionFile, contour)) break;
        std::vector<TVectorRecord> first, second;
        bool ok = OffsetSelection(1, kZigzagDistance) && ReadVectorRecords(kBandOffsetFile, first);
        if (ok) {
            ok = OffsetSelection(0, kZigzagDistance);
            if (ok) {
                ReverseContours(kBandOffsetFile, -1);
                ok = ReadVectorRecords(kBandOffsetFile, second);
            }
        }
        const auto a = SplitBandContours(first), b = SplitBandContours(second);
        if (!ok || a.empty() || b.empty()) {
            ++skipped;
            continue;
        }
        const i32 steps = i32(BandPathLength(contour) / kZigzagStep) + 1;
        const auto zig = ZigzagBetween(ResampleEvenly(a[0], steps), ResampleEvenly(b[0], steps));
        zigzags.insert(zigzags.end(), zig.begin(), zig.end());
    }
    WriteVectorRecords(kSelectionFile, selection);
    WriteVectorRecords(kBandZigzagFile, zigzags);
    TransferVectorFile(kBandZigzagFile, CurrentLayerFile(), kTransferDraw, CurrentLayerColor());
    CountCurrentLayerRecords();
    RedrawScreen(2);
    if (skipped > 0) ShowInfo(MessageText(kZigzagMsgSkipped, -79) + " " + std::to_string(skipped));
}

}  // namespace quor
