/*
 * Reads the outlines of a Windows metafile and appends them to a vector file as move and line
 * records. WmfBytesToRecords checks the headers, then walks the metafile records and gathers
 * points in metafile units; scaling and turning the y axis wait until the walk is over, because
 * the reference height may depend on all points. ReadWmfFile draws the result, appends it to the
 * target and reports errors. A broken record ends the walk, but what was gathered before it is
 * still imported.
 */
#include "exchange/WmfImportCommands.h"

#include <algorithm>
#include <string>

#include "drawing/ViewCommands.h"
#include "exchange/ExchangeTextFiles.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr i16 kWmfFolderRecord = 50;  // the import folder (256 bytes)
constexpr i32 kWmfFolderSize = 256;
constexpr u8 kWmfFileKind = 0;
constexpr std::size_t kWmfPlaceableSize = 22;
constexpr std::size_t kWmfRecordHead = 6;  // size in words (32 bits), function
constexpr int kWmfEscEvery = 256;          // records between two Esc polls
constexpr u16 kWmfPolygon = 0x0324;
constexpr u16 kWmfPolyline = 0x0325;
constexpr u16 kWmfPolyPolygon = 0x0538;
constexpr u16 kWmfMoveTo = 0x0214;
constexpr u16 kWmfLineTo = 0x0213;
constexpr u32 kWmfEmfSignature = 0x464D4520;  // " EMF" at byte 40 of an enhanced metafile

// Little-endian and without a bounds check: callers must have made sure that at + 1, or at + 3 for
// WmfLong, lies inside b.
u16 WmfWord(std::string_view b, std::size_t at) { return u16(u8(b[at]) | (u8(b[at + 1]) << 8)); }
i16 WmfShort(std::string_view b, std::size_t at) { return i16(WmfWord(b, at)); }
u32 WmfLong(std::string_view b, std::size_t at) { return u32(WmfWord(b, at)) | (u32(WmfWord(b, at + 2)) << 16); }

// Kind 11 moves to the point and starts a contour; kind 10 draws a line to it.
struct TWmfPoint {
    u8 kind;
    i16 x, y;
};

// The points of one contour of count points from the body's byte at; a
// polygon ends on its first point (the metafile format closes it).
void WmfTakeContour(std::string_view body, std::size_t at, std::size_t count, bool closed,
                    std::vector<TWmfPoint>& points) {
    const std::size_t first = points.size();
    for (std::size_t k = 0; k < count; ++k, at += 4)
        points.push_back({u8(k == 0 ? 11 : 10), WmfShort(body, at), WmfShort(body, at + 2)});
    // With fewer than two points there is nothing to close, and with none points[first] would not
    // exist. A triangle whose last point differs from its first gets a fourth point; one already
    // closed stays as it is.
    if (closed && count >= 2) {
        const TWmfPoint& a = points[first];
        const TWmfPoint& b = points.back();
        if (a.x != b.x || a.y != b.y) points.push_back({10, a.x, a.y});
    }
}

// A polygon or polyline: its point count and the points, when they fit.
bool WmfTakePoly(std::string_view body, bool closed, std::vector<TWmfPoint>& points) {
    if (body.size() < 2) return false;
    const std::size_t n = WmfWord(body, 0);
    // Three points need 2 + 4 * 3 = 14 bytes. Surplus bytes in the body are accepted.
    if (2 + 4 * n > body.size()) return false;
    WmfTakeContour(body, 2, n, closed, points);
    return true;
}

// The pen of MOVETO and LINETO: its position, and whether the last point
// taken ends a line drawn from it (the next LINETO goes on from there).
struct TWmfPen {
    i16 x = 0, y = 0;
    bool drawing = false;
};

// MOVETO and LINETO (parameters y, then x). A line starts with a move to
// the pen's position unless it goes on from the line before.
bool WmfTakePen(std::string_view body, bool line, TWmfPen& pen, std::vector<TWmfPoint>& points) {
    if (body.size() < 4) return false;
    const i16 y = WmfShort(body, 0), x = WmfShort(body, 2);
    // MOVETO 0,0 followed by LINETO 10,0 and LINETO 10,10 gives one move and two lines. The move
    // is only added by the first LINETO, so a MOVETO that no line follows leaves no record.
    if (line) {
        if (!pen.drawing) points.push_back({11, pen.x, pen.y});
        points.push_back({10, x, y});
        pen.drawing = true;
    } else {
        pen.drawing = false;
    }
    pen.x = x, pen.y = y;
    return true;
}

// A poly-polygon: the polygon count, the point counts, then all points.
bool WmfTakePolyPolygon(std::string_view body, std::vector<TWmfPoint>& points) {
    if (body.size() < 2) return false;
    const std::size_t m = WmfWord(body, 0);
    // The counts must lie inside the body before they are summed.
    if (2 + 2 * m > body.size()) return false;
    std::size_t total = 0;
    for (std::size_t k = 0; k < m; ++k) total += WmfWord(body, 2 + 2 * k);
    std::size_t at = 2 + 2 * m;
    // Checked for all polygons together before the first is taken, so a record that does not fit
    // adds no points at all.
    if (at + 4 * total > body.size()) return false;
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t n = WmfWord(body, 2 + 2 * k);
        WmfTakeContour(body, at, n, true, points);
        at += 4 * n;
    }
    return true;
}

void DrawWmfRead(const TWmfRead& r) {
    SetDrawMode(kRopCopy, CurrentLayerColor());
    for (const TVectorRecord& rec : r.records) {
        if (rec.kind == 11) ViewMoveTo(rec.x, rec.y);
        else ViewLineTo(rec.x, rec.y);
    }
}

}  // namespace

void WmfBytesToRecords(std::string_view b, TWmfRead& out) {
    out = TWmfRead{};
    const std::size_t size = b.size();
    // An enhanced metafile also starts with a small number, so it is ruled out before the header
    // test below. The signature ends at byte 44, hence the size needed.
    if (size >= 44 && WmfLong(b, 0) == 1 && WmfLong(b, 40) == kWmfEmfSignature) {
        out.error = kMsgWmfNotMetafile;
        return;
    }
    std::size_t p = 0;
    f64 yMax = 0;
    // A standard header starts with type 1 or 2; a larger first word is taken as the placeable
    // header in front of it.
    if (size >= 2 && WmfWord(b, 0) > 2) {
        if (size < kWmfPlaceableSize) {
            out.error = kMsgWmfNotMetafile;
            return;
        }
        const u16 inch = WmfWord(b, 14);
        // With 1000 units per inch one unit is 0.0254 mm. A zero would divide by zero, so the
        // default stands in.
        out.scale = 25.4 / (inch == 0 ? kWmfUnitsPerInch : inch);
        out.placeable = true;
        yMax = WmfShort(b, 12);  // the bounding box's bottom
        p = kWmfPlaceableSize;
    }
    if (p + 4 > size) {
        out.error = kMsgWmfNotMetafile;
        return;
    }
    // The size is in words: 9 means 18 bytes. Should it lead past the end, the loop does not run
    // and the result is empty without an error.
    p += 2 * std::size_t(WmfWord(b, p + 2));  // the standard header by its size

    std::vector<TWmfPoint> points;
    TWmfPen pen;
    KernelProgressBeginPart(i32(std::min<std::size_t>(size, 0x7fffffff)));
    for (int count = 1; p < size; ++count) {
        if (count % kWmfEscEvery == 0) {
            if (KernelEscPressed()) {
                // Cancelling stops the walk only; the points gathered so far still become records.
                out.cancelled = true;
                break;
            }
            KernelProgressShow(i32(std::min<std::size_t>(p, 0x7fffffff)));
        }
        if (p + kWmfRecordHead > size) {
            out.error = kMsgWmfBadRecord;
            break;
        }
        const u64 words = WmfLong(b, p);
        const u16 function = WmfWord(b, p + 4);
        // Function 0 marks the end of the metafile and is tested before the size, so the end
        // record's own size does not matter.
        if (function == 0) break;
        // Three words are the record head itself. Less would make the body length wrap around, and
        // a size of 0 would keep the walk on the spot. The u64 keeps 2 * words from overflowing.
        if (words < 3 || 2 * words > size - p) {
            out.error = kMsgWmfBadRecord;
            break;
        }
        // A record of 10 words is 20 bytes, which leaves a body of 14: a polygon of three points.
        const std::string_view body = b.substr(p + kWmfRecordHead, std::size_t(2 * words) - kWmfRecordHead);
        bool fits = true;
        const std::size_t before = points.size();
        if (function == kWmfPolygon || function == kWmfPolyline)
            fits = WmfTakePoly(body, function == kWmfPolygon, points);
        else if (function == kWmfPolyPolygon) fits = WmfTakePolyPolygon(body, points);
        else if (function == kWmfMoveTo || function == kWmfLineTo)
            fits = WmfTakePen(body, function == kWmfLineTo, pen, points);
        // Any other outline breaks a line of LINETOs.
        if (function != kWmfLineTo && points.size() != before) pen.drawing = false;
        // A body that does not fit costs only its own record, since the record size still leads to
        // the next one.
        if (!fits) ++out.skipped;
        p += std::size_t(2 * words);
    }

    // Without a bounding box the largest y found takes its place. The first point sets it
    // unconditionally, so drawings with only negative y work too.
    if (!out.placeable)
        for (std::size_t k = 0; k < points.size(); ++k)
            if (k == 0 || points[k].y > yMax) yMax = points[k].y;
    out.records.reserve(points.size());
    // Metafile y grows downwards here: the point at yMax lands on 0 and smaller values lie above
    // it. The x values are scaled but not shifted.
    for (const TWmfPoint& q : points)
        out.records.push_back(MakeRecord(q.kind, f32(q.x * out.scale), f32((yMax - q.y) * out.scale)));
}

bool ReadWmfFile(const std::string& wmfFile, const std::string& target) {
    HideMouseCursor();
    std::string bytes;
    if (!ReadExchangeTextFile(wmfFile, bytes)) return false;
    TWmfRead r;
    WmfBytesToRecords(bytes, r);
    // A broken record is no reason to refuse the file: its error is shown below, yet the outlines
    // before it are kept and the result can be true. A file without outlines also succeeds, and
    // the target is not touched.
    bool ok = r.error != kMsgWmfNotMetafile;
    if (ok && !r.records.empty()) {
        DrawWmfRead(r);
        if (!sys::FileExists(target)) CreateEmptyFile(target);
        ok = WriteRecordsAside(target, i32(sizeof(TVectorRecord)), r.records.data(), i64(r.records.size()), true);
    }
    if (r.error != 0) ShowErrorNumber(r.error);
    if (r.skipped > 0) ShowInfo(MessageText(i16(kMsgWmfSkipped), -39));
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    return ok;
}

// The folder is read from and written back to record 50, and only a completed choice changes it.
// An empty target means the current layer's file.
void ImportWmf(const std::string& target) {
    ShortString<255> folder;
    ReadParamRecord(kWmfFolderRecord, &folder, kWmfFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kWmfExtension, kWmfFileKind, 0, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kWmfFolderRecord, &folder, kWmfFolderSize);
    ReadWmfFile(chosen, target.empty() ? CurrentLayerFile() : target);
}

}  // namespace quor
