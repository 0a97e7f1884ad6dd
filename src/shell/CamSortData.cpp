#include "shell/CamSortData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "shell/ShellToolServices.h"

namespace quor {

TCamSortState CamSortState;

void InitCamSortData() { CamSortState = TCamSortState{}; }

void EncodeCamSortName(const std::string& name, std::array<TVectorRecord, 3>& records) {
    std::string s = name.size() > std::size_t(kCamSortNameLength) ? name.substr(name.size() - kCamSortNameLength)
                                                                   : name;
    if (s.size() < std::size_t(kCamSortNameLength)) {
        s.push_back('\0');
        s.resize(kCamSortNameLength, ' ');
    }
    const u8 kinds[3] = {kCamSortName1, kCamSortName2, kCamSortName3};
    for (int k = 0; k < 3; ++k) {
        records[k] = TVectorRecord{};
        records[k].kind = kinds[k];
        std::memcpy(reinterpret_cast<char*>(&records[k]) + 1, s.data() + 12 * k, 12);
    }
}

std::string DecodeCamSortName(const std::array<TVectorRecord, 3>& records) {
    if (records[0].kind != kCamSortName1 || records[1].kind != kCamSortName2 || records[2].kind != kCamSortName3)
        return std::string();
    char s[kCamSortNameLength];
    for (int k = 0; k < 3; ++k) std::memcpy(s + 12 * k, reinterpret_cast<const char*>(&records[k]) + 1, 12);
    const char* end = static_cast<const char*>(std::memchr(s, 0, sizeof s));
    return std::string(s, end ? std::size_t(end - s) : sizeof s);
}

void ReadCamSortObjects(const std::string& file, std::vector<TCamSortObject>& table) {
    table.clear();
    TFile f;
    Assign(f, file);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    const i64 size = FileSize(f);
    i64 p = 0;
    TVectorRecord h[kCamSortHeaderRecords];
    while (p + kCamSortHeaderRecords <= size) {
        Seek(f, i32(p));
        u16 done = 0;
        BlockRead(f, h, kCamSortHeaderRecords, done);
        if (done < kCamSortHeaderRecords) break;
        if (h[0].kind != kCamSortCorner1) {
            p += 8;
            continue;
        }
        const i64 n = RecordIntValue(h[2]);
        // A negative count or one past the end would walk back or off the file.
        if (n < 0 || p + kCamSortHeaderRecords + n > size) break;
        TCamSortObject e;
        e.start = i32(p);
        e.count = i32(n + kCamSortHeaderRecords);
        e.corner1 = h[0];
        e.corner2 = h[1];
        e.third = h[2];
        e.name = DecodeCamSortName({h[3], h[4], h[5]});
        e.reference = h[6];
        table.push_back(e);
        p += n + kCamSortHeaderRecords;
    }
    Close(f);
}

i32 RecordIntValue(const TVectorRecord& r) {
    i32 v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + 1, 4);
    return v;
}

void AppendRecordToArray(std::vector<TVectorRecord>& array, u8 kind, f32 x, f32 y) {
    array.push_back(MakeRecord(kind, x, y, 0.0f));
}

namespace {

TVectorRecord CentreOf(const TVectorRecord& a, const TVectorRecord& b) {
    return MakeRecord(0, (a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Records are packed: their fields are rotated through aligned copies.
void RotateRecord(TVectorRecord& r, const TVectorRecord& centre, double angle) {
    f32 x = r.x, y = r.y;
    RotateAbout(x, y, centre, angle);
    r.x = x;
    r.y = y;
}

}  // namespace

void RotateRecordsAbout(std::vector<TVectorRecord>& array, const TVectorRecord& corner1,
                        const TVectorRecord& corner2, double angle) {
    const TVectorRecord c = CentreOf(corner1, corner2);
    for (TVectorRecord& r : array)
        if ((r.kind >= 10 && r.kind <= 13) || r.kind == 27) RotateRecord(r, c, angle);
}

std::array<TVectorRecord, 5> CamSortFrame(const TCamSortObject& e) {
    const f32 x1 = e.corner1.x, y1 = e.corner1.y, x2 = e.corner2.x, y2 = e.corner2.y;
    std::array<TVectorRecord, 5> p = {MakeRecord(10, x1, y1), MakeRecord(11, x2, y1), MakeRecord(11, x2, y2),
                                      MakeRecord(11, x1, y2), MakeRecord(11, x1, y1)};
    const TVectorRecord c = CentreOf(e.corner1, e.corner2);
    const double angle = e.third.value;
    for (TVectorRecord& r : p) RotateRecord(r, c, angle);
    return p;
}

void CamSortFrameCorner(const TCamSortObject& e, f32& x, f32& y) {
    const std::array<TVectorRecord, 5> p = CamSortFrame(e);
    x = p[0].x;
    y = p[0].y;
    for (const TVectorRecord& r : p) {
        const f32 rx = r.x, ry = r.y;  // packed fields, by value
        x = std::min(x, rx);
        y = std::max(y, ry);
    }
}

std::string CamSortLabelText(const std::vector<TCamSortObject>& table, int index, i16 labelKind) {
    if (labelKind == 1) return table[std::size_t(index)].name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", index + 1);
    return buf;
}

void DrawCamSortMarker(const TCamSortObject& e, i16 labelMode) {
    SetDrawMode(kRopCopy, kCamSortMarkerColour);
    switch (labelMode) {
    case 1: DrawPointMark(3, e.corner1.x, e.corner1.y); break;
    case 2: DrawPointMark(3, (e.corner1.x + e.corner2.x) / 2, (e.corner1.y + e.corner2.y) / 2); break;
    case 3: DrawPointMark(3, e.reference.x, e.reference.y); break;
    default: break;
    }
}

void DrawCamSortLabel(const std::vector<TCamSortObject>& table, int index, i16 labelKind) {
    const TCamSortObject& e = table[std::size_t(index)];
    DrawCamSortMarker(e, CamSortState.ReferenceMode);
    f32 x, y;
    CamSortFrameCorner(e, x, y);
    DrawLabelAt(CamSortLabelText(table, index, labelKind), kCamSortLabelColour, false, x, y);
}

void DrawCamSortLabelTable(const std::vector<TCamSortObject>& table, int n, i16 labelKind) {
    n = std::min<int>(n, int(table.size()));
    for (int k = 0; k < n; ++k) DrawCamSortLabel(table, k, labelKind);
}

void DrawCamSortLabels(const std::string& file, i16 labelKind) {
    std::vector<TCamSortObject> table;
    ReadCamSortObjects(file, table);
    DrawCamSortLabelTable(table, int(table.size()), labelKind);
}

void DrawCamSortFile(const std::string& file, i16 mode, i16 colour, i16 value) {
    TRecordBuffer buffer;
    LoadVectorFile(file, buffer);
    const bool absolute = (ParamBlock && (ParamBlock[ParamRecordOffset(0) + 113] & 0x08) != 0);
    DrawRecordArray(buffer.records, buffer.count, mode, absolute ? i16(std::abs(value)) : colour);
    FreeRecordBuffer(buffer);
}

namespace {

i16 CamSortViewKind() { return CamSortState.DisplayStyle == 2 ? 22 : 21; }
// Display styles other than 1 and 2 draw the labels only.
bool DrawsObjects() { return CamSortState.DisplayStyle == 1 || CamSortState.DisplayStyle == 2; }

void AfterRedraw() { DrawCamSortLabels(kCamSortFile, 0); }

}  // namespace

void RedrawCamSortLayers() {
    RedrawRequest = 0;
    if (DrawsObjects()) ShellToolServices.redrawFile(kCamSortFile, CamSortViewKind());
    AfterRedraw();
}

void RedrawCamSortView() {
    RedrawRequest = 0;
    if (DrawsObjects()) ShellToolServices.redrawFileInBox(kCamSortFile, LayoutLimits, CamSortViewKind());
    AfterRedraw();
}

void ZoomOutCamSort() {
    RedrawRequest = 0;
    if (DrawsObjects()) ShellToolServices.zoomOutFile(kCamSortFile, CamSortViewKind());
    AfterRedraw();
}

void PreviousViewCamSort() {
    RedrawRequest = 0;
    if (DrawsObjects()) ShellToolServices.redrawPreviousViewOfFile(kCamSortFile, CamSortViewKind());
    AfterRedraw();
}

void ZoomExtentsCamSort() {
    RedrawRequest = 0;
    if (DrawsObjects()) ShellToolServices.zoomToExtentsOfFile(kCamSortFile, CamSortViewKind());
    AfterRedraw();
}

void ZoomMenuCamSort() {
    RedrawRequest = 0;
    if (DrawsObjects()) ShellToolServices.zoomMenuOfFile(kCamSortFile, CamSortViewKind(), 255);
    AfterRedraw();
}

}  // namespace quor
