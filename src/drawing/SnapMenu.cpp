#include "drawing/SnapMenu.h"

#include <cmath>
#include <cstdlib>

#include "cycles/DataPointSnap.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr const char* kSourceAside = "VekAR2.TMP";
constexpr i16 kReferenceColour = 13;

constexpr i16 kMsgSegmentPrompt = 39;
constexpr i16 kMsgSnapFirstPoint = 11;
constexpr i16 kMsgSnapSecondPoint = 12;
constexpr i16 kMsgSnapPickObject = 1168;
constexpr i16 kMsgEndPoint = 1381;
constexpr i16 kMsgGuidePrompt = 1382;
constexpr i16 kMsgSnapTitle = 1383;
constexpr i16 kMsgNearest = 2000;

struct TSnapEntry {
    const char* keyword;
    i16 caption;
};
constexpr TSnapEntry kSnapEntries[] = {
    {"Eingabe", 1384},    {"Endpunkt", 1381},    {"VektMitte", 1385},       {"ObjektMitt", 1386},
    {"SchnittPkt", 1387}, {"SpktAufVek", 1388},  {"LotAufVekt", 1389},      {"VektNaechst", 2000},
    {"VektSchnObjekt", 2033}, {"ExtremPkte", 1390}, {"HauptRichtung", 1391}, {"_ZwPktMitte", 2739},
};

struct TPoint {
    double x = 0, y = 0;
};

f32 Pixels(f32 px) { return px / ViewScaleX; }

// The outcome of a rule: a point, or a failure.
struct TOutcome {
    bool ok = false;
    TPoint p;
};
TOutcome Found(double x, double y) { return {true, {x, y}}; }
TOutcome SnapFailed() { return {}; }

// Records of a file, all of them or the range [first, first + n).
std::vector<TVectorRecord> SnapLoadRecords(const std::string& file, i32 first = 0, i32 n = -1) {
    TRecordBuffer b;
    if (n < 0) {
        LoadVectorFile(file, b);
    } else {
        i32 read = 0;
        LoadVectorRange(file, first, n, b, read);
    }
    std::vector<TVectorRecord> v(b.records, b.records + (b.records ? b.count : 0));
    FreeRecordBuffer(b);
    return v;
}

bool LastRecord(const std::string& file, TVectorRecord& r) {
    const i32 n = FileRecordCount(file);
    if (n <= 0) return false;
    const std::vector<TVectorRecord> v = SnapLoadRecords(file, n - 1, 1);
    if (v.empty()) return false;
    r = v[0];
    return true;
}

bool SnapIsPointKind(u8 k) { return k == 10 || k == 11 || k == 12; }

// A point asked with InputPoint. anyEnd: any end but an abort gives the
// point; else only a left click or Enter does.
bool SnapAskPoint(const std::string& prompt, TQ2RRecord& p, bool anyEnd) {
    p = TQ2RRecord{};
    InputPoint(prompt, p);
    return anyEnd ? p.kind == 10 : ButtonCode == 2;
}

std::string SnapMsg(i16 n, i16 len) { return MessageText(n, len); }

// The selection is kept under its backup name while a rule uses
// VekAR1.TMP for the picked contour; a selection of one record counts.
class SelectionAside {
public:
    SelectionAside() {
        BackupFileName(kSelectionFile, backup_);
        if (SelectionPresent && FileSizeOf(kSelectionFile) >= i64(sizeof(TVectorRecord))) {
            RenameIfExists(kSelectionFile, backup_);
            moved_ = true;
        } else {
            SelectionPresent = 0;
        }
        CreateEmptyFile(kSelectionFile);
    }
    ~SelectionAside() {
        if (moved_)
            RenameIfExists(backup_, kSelectionFile);
        else
            CreateEmptyFile(kSelectionFile);  // no scratch contour is left as a selection
    }
    SelectionAside(const SelectionAside&) = delete;
    SelectionAside& operator=(const SelectionAside&) = delete;

private:
    std::string backup_;
    bool moved_ = false;
};

// The contour of the source at the point, copied into VekAR1.TMP.
bool PickContour(const std::string& source, const TQ2RRecord& at) {
    bool found = false;
    SelectContourAt(source, at, kPickBySegment, found);
    return found && FileRecordCount(kSelectionFile) > 0;
}

struct TSnapSegment {
    TVectorRecord a{}, b{};
};

// A segment picked by a click (left or Enter): the nearest segment of the
// source.
bool SnapPickSegment(const std::string& source, const std::string& prompt, TSnapSegment& s) {
    TQ2RRecord p;
    if (!SnapAskPoint(prompt, p, false)) return false;
    i32 index = 0;
    FindNearestInFile(source, p, index, kSearchSegments);
    if (index <= 0) return false;
    const std::vector<TVectorRecord> v = SnapLoadRecords(source, index - 1, 2);
    if (v.size() < 2) return false;
    s.a = v[0];
    s.b = v[1];
    return true;
}

void SnapDrawSegment(const TSnapSegment& s, i16 colour) {
    SetDrawMode(kRopCopy, colour);
    ViewMoveTo(s.a.x, s.a.y);
    ViewLineTo(s.b.x, s.b.y);
    CopyPenMode();
}

TPoint SnapVertex(const std::string& source, const TQ2RRecord& p) {
    TQ2RRecord q = p;
    SnapToDataPoint(source, q, Pixels(kSnapVertexPixels));
    return {q.x, q.y};
}

TOutcome SnapEndPoint(const std::string& source) {
    TQ2RRecord p;
    if (!SnapAskPoint(SnapMsg(kMsgEndPoint, -39), p, true)) return SnapFailed();
    const TPoint q = SnapVertex(source, p);
    return Found(q.x, q.y);
}

TOutcome SegmentMiddle(const std::string& source) {
    TSnapSegment s;
    if (!SnapPickSegment(source, SnapMsg(kMsgSegmentPrompt, -39), s)) return SnapFailed();
    return Found((double(s.a.x) + s.b.x) / 2, (double(s.a.y) + s.b.y) / 2);
}

TOutcome ObjectCentre(const std::string& source) {
    TQ2RRecord p;
    if (!SnapAskPoint(SnapMsg(kMsgSnapPickObject, 39), p, false)) return SnapFailed();
    SelectionAside aside;
    if (!PickContour(source, p)) return SnapFailed();
    TExtent3D e;
    FileExtent3D(kSelectionFile, true, e);
    if (e.min.x > e.max.x || e.min.y > e.max.y) return SnapFailed();
    return Found((double(e.min.x) + e.max.x) / 2, (double(e.min.y) + e.max.y) / 2);
}

TOutcome SnapCrossing(const std::string& source, bool withinSegments) {
    const std::string prompt = SnapMsg(kMsgSegmentPrompt, -39);
    TSnapSegment s1, s2;
    if (!SnapPickSegment(source, prompt + " #1", s1)) return SnapFailed();
    SnapDrawSegment(s1, kMarkColour);
    const bool second = SnapPickSegment(source, prompt + " #2", s2);
    SnapDrawSegment(s1, CurrentLayerColor());
    if (!second) return SnapFailed();
    const double ax = double(s1.b.x) - s1.a.x, ay = double(s1.b.y) - s1.a.y;
    const double bx = double(s2.b.x) - s2.a.x, by = double(s2.b.y) - s2.a.y;
    if (withinSegments) {
        f32 x = 0, y = 0;
        if (!SegmentIntersect(x, y, s1.a.x, s1.a.y, s1.b.x, s1.b.y, s2.a.x, s2.a.y, s2.b.x, s2.b.y))
            return SnapFailed();
        return Found(x, y);
    }
    const double det = ax * by - ay * bx;
    if (det == 0) return SnapFailed();
    const double t = ((double(s2.a.x) - s1.a.x) * by - (double(s2.a.y) - s1.a.y) * bx) / det;
    return Found(s1.a.x + t * ax, s1.a.y + t * ay);
}

TOutcome PerpendicularFoot(const std::string& source) {
    TSnapSegment s;
    if (!SnapPickSegment(source, SnapMsg(kMsgSegmentPrompt, -39), s)) return SnapFailed();
    TVectorRecord last{};
    if (!LastRecord(CurrentLayerFile(), last)) return SnapFailed();
    const double ax = double(s.b.x) - s.a.x, ay = double(s.b.y) - s.a.y;
    const double l2 = ax * ax + ay * ay;
    if (l2 == 0) return SnapFailed();
    const double t = ((double(last.x) - s.a.x) * ax + (double(last.y) - s.a.y) * ay) / l2;
    return Found(s.a.x + t * ax, s.a.y + t * ay);
}

TOutcome NearestOnSegment(const std::string& source) {
    TQ2RRecord p;
    if (!SnapAskPoint(SnapMsg(kMsgNearest, 20) + " :", p, true)) return SnapFailed();
    const TVectorRecord query = MakeRecord(10, p.x, p.y);
    f32 best = 10000;
    TOutcome result = SnapFailed();
    auto consider = [&](f32 x, f32 y) {
        const f32 d = RecordDistanceB(MakeRecord(10, x, y), query);
        if (d < best) {
            best = d;
            result = Found(x, y);
        }
    };
    bool havePrevious = false;
    TVectorRecord previous{};
    const i32 total = FileRecordCount(source);
    for (i32 first = 0; first < total; first += 5000) {
        for (const TVectorRecord& r : SnapLoadRecords(source, first, std::min(5000, total - first))) {
            if (!SnapIsPointKind(r.kind)) continue;
            if (r.kind != 11 && havePrevious) {
                f32 fx = 0, fy = 0;
                if (SegmentFootPoint(previous, r, fx, p.x, p.y, fy)) consider(fx, fy);
            }
            consider(r.x, r.y);
            previous = r;
            havePrevious = true;
        }
    }
    return result;
}

TOutcome LineToObject(const std::string& source, const TQ2RRecord* reference) {
    TQ2RRecord p;
    if (!SnapAskPoint(SnapMsg(kMsgSnapPickObject, 39), p, false)) return SnapFailed();
    SelectionAside aside;
    if (!PickContour(source, p)) return SnapFailed();
    TVectorRecord l{};
    if (!LastRecord(CurrentLayerFile(), l)) return SnapFailed();
    const double rx = reference ? double(reference->x) : double(CursorRec.x);
    const double ry = reference ? double(reference->y) : double(CursorRec.y);
    const double dx = rx - l.x, dy = ry - l.y;
    const TVectorRecord r = MakeRecord(10, f32(rx), f32(ry));
    f32 best = 9999;
    TOutcome result = SnapFailed();
    const std::vector<TVectorRecord> v = SnapLoadRecords(kSelectionFile);
    if (v.empty()) return SnapFailed();
    TVectorRecord previous = v[0];
    for (const TVectorRecord& q : v) {
        if (q.kind == 10 || q.kind == 12) {
            const double sx = double(q.x) - previous.x, sy = double(q.y) - previous.y;
            const double det = dx * sy - dy * sx;
            if (det != 0) {
                const double cx = double(previous.x) - l.x, cy = double(previous.y) - l.y;
                const double u = (cx * dy - cy * dx) / det;  // along the segment
                if (u >= 0 && u <= 1) {
                    const f32 x = f32(previous.x + u * sx), y = f32(previous.y + u * sy);
                    const f32 d = RecordDistanceB(MakeRecord(10, x, y), r);
                    if (d < best) {
                        best = d;
                        result = Found(x, y);
                    }
                }
            }
        }
        if (SnapIsPointKind(q.kind)) previous = q;
    }
    return result;
}

// Smallest x, largest y, smallest y, largest x, by strict comparison.
struct TExtremes {
    TPoint p[4] = {{100000, 100000}, {100000, -100000}, {-100000, 100000}, {-100000, -100000}};
    bool any = false;
    void Add(const TVectorRecord& r) {
        any = true;
        if (r.x < p[0].x) p[0] = {r.x, r.y};
        if (r.y > p[1].y) p[1] = {r.x, r.y};
        if (r.y < p[2].y) p[2] = {r.x, r.y};
        if (r.x > p[3].x) p[3] = {r.x, r.y};
    }
};

bool ExtremeKind(u8 k) { return k == 10 || k == 12 || k == 18; }

void MarkExtremes(const TExtremes& e) {
    SetDrawMode(kRopXor, kMarkColour);
    for (const TPoint& q : e.p) DrawPointMark(1, f32(q.x), f32(q.y));
    CopyPenMode();
}

TOutcome ExtremePoint(const std::string& source) {
    TQ2RRecord p;
    if (!SnapAskPoint(SnapMsg(kMsgSnapPickObject, 39), p, false)) return SnapFailed();
    SelectionAside aside;
    if (!PickContour(source, p)) return SnapFailed();
    const std::vector<TVectorRecord> v = SnapLoadRecords(kSelectionFile);
    if (v.empty()) return SnapFailed();
    TExtremes e;
    for (const TVectorRecord& r : v)
        if (ExtremeKind(r.kind)) e.Add(r);
    MarkExtremes(e);
    TQ2RRecord q;
    TOutcome result = SnapFailed();
    if (SnapAskPoint(SnapMsg(kMsgEndPoint, -39), q, false)) {
        double best = 0;
        for (int i = 0; i < 4; ++i) {
            const double d = std::hypot(e.p[i].x - q.x, e.p[i].y - q.y);
            if (i == 0 || d < best) {
                best = d;
                result = Found(e.p[i].x, e.p[i].y);
            }
        }
    }
    MarkExtremes(e);
    return result;
}

// The guide-direction rule: guides through the reference points of the
// source's last contour follow the cursor until a click or Enter.
class GuideRule {
public:
    explicit GuideRule(const std::string& source) { BuildReferences(source); }

    // ok false and state kept: no point (the caller's state stands).
    TOutcome Run(ShortStr& text) {
        DrawReferences();
        ShowPrompt(SnapMsg(kMsgGuidePrompt, 20));
        text.SetLength(0);
        ClearKeyBuffer();
        ButtonCode = 0;
        f32 atX = CursorRec.x, atY = CursorRec.y;
        do {
            EditInputLine(text);
            // One number (a distance along the guide) or a point.
            if (TypedEntryRefused(text, SnapMsg(kMsgGuidePrompt, 20), u8((1u << 1) | (1u << 2)))) continue;
            if (CursorRec.x != atX || CursorRec.y != atY) {
                atX = CursorRec.x;
                atY = CursorRec.y;
                Update(atX, atY);
            }
        } while (ButtonCode == 0);
        if (shown_.on) DrawGuide(shown_);
        shown_.on = false;
        DrawReferences();  // drawn again in XOR: the drawing beneath comes back
        ClearPromptArea();
        if (ButtonCode != 2) return {};
        TParsedPoints nums{};
        i16 count = 0;
        ParseCoordinates(text.View(), nums, 0, count);
        if (count >= 3) {
            return {};
        }
        if (!everShown_) return Found(CursorRec.x, CursorRec.y);
        const TPoint base{guide_.base.x, guide_.base.y};
        if (count == 1) {
            const f32 v = nums.p[0].x;
            if (guide_.dx == 0) return Found(base.x, base.y + v);
            if (guide_.dy == 0) return Found(base.x + v, base.y);
            BeepBySetting();
        } else if (count == 2) {
            return Found(base.x + nums.p[0].x, base.y + nums.p[0].y);
        }
        return Found(guide_.point.x, guide_.point.y);
    }


private:
    struct TGuide {
        bool on = false;
        TPoint base, point, a, b;
        f32 dx = 0, dy = 0;
    };

    void BuildReferences(const std::string& source) {
        const i32 total = FileRecordCount(source);
        const i32 first = total > 5000 ? total - 5000 : 0;
        std::vector<TVectorRecord> v = total > 0 ? SnapLoadRecords(source, first, total - first) : std::vector<TVectorRecord>{};
        while (v.size() > 1 && v.back().kind == 11) v.pop_back();
        if (v.empty()) return;
        ref_[0] = v.back();
        if (v.size() < 2) return;
        const TVectorRecord& last = v[v.size() - 1];
        const TVectorRecord& before = v[v.size() - 2];
        ref_[1] = MakeRecord(10, f32((double(last.x) + before.x) / 2), f32((double(last.y) + before.y) / 2));
        ref_[2] = MakeRecord(10, before.x, before.y);
        std::size_t start = 0;
        for (std::size_t i = v.size(); i-- > 0;)
            if (v[i].kind == 11) {
                start = i;
                break;
            }
        TExtremes e;
        double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
        for (std::size_t i = start; i < v.size(); ++i) {
            if (!ExtremeKind(v[i].kind)) continue;
            e.Add(v[i]);
            minX = std::min(minX, double(v[i].x));
            maxX = std::max(maxX, double(v[i].x));
            minY = std::min(minY, double(v[i].y));
            maxY = std::max(maxY, double(v[i].y));
        }
        if (!e.any) return;
        ref_[3] = MakeRecord(10, f32((minX + maxX) / 2), f32((minY + maxY) / 2));
        for (int k = 0; k < 4; ++k) ref_[4 + k] = MakeRecord(10, f32(e.p[k].x), f32(e.p[k].y));
    }

    void DrawReferences() {
        SetDrawMode(kRopXor, kReferenceColour);
        for (const TVectorRecord& r : ref_)
            if (r.kind != 0) DrawPointMark(2, r.x, r.y);
        CopyPenMode();
    }

    void Update(f32 cx, f32 cy) {
        double best = Pixels(kSnapGuidePixels);
        TGuide g;
        for (const TVectorRecord& r : ref_) {
            if (r.kind == 0) continue;
            const double dx = double(cx) - r.x, dy = double(cy) - r.y;
            const double ax = std::fabs(dx), ay = std::fabs(dy), diag = std::fabs(ax - ay);
            if (ax < best) {
                best = ax;
                g = {true, {r.x, r.y}, {r.x, cy}, {r.x, ViewOriginY}, {r.x, ViewMaxY}, 0, f32(dy)};
            } else if (ay < best) {
                best = ay;
                g = {true, {r.x, r.y}, {cx, r.y}, {ViewOriginX, r.y}, {ViewMaxX, r.y}, f32(dx), 0};
            } else if (diag < best) {
                best = diag;
                const double h = std::hypot(dx, dy) / std::sqrt(2.0);
                const double sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
                g = {true,
                     {r.x, r.y},
                     {r.x + sx * h, r.y + sy * h},
                     {r.x - sx * 99999, r.y - sy * 99999},
                     {r.x + sx * 99999, r.y + sy * 99999},
                     f32(dx >= 0 ? h : -h),
                     f32(dy >= 0 ? h : -h)};
            }
        }
        if (!g.on) {
            if (shown_.on) DrawGuide(shown_);
            shown_.on = false;
            ShowStatusText(" ");
            return;
        }
        guide_ = g;
        everShown_ = true;
        if (!shown_.on) {
            DrawGuide(g);
        } else {
            const bool lineChanged = g.a.x != shown_.a.x || g.a.y != shown_.a.y || g.b.x != shown_.b.x ||
                                     g.b.y != shown_.b.y || g.base.x != shown_.base.x || g.base.y != shown_.base.y;
            const bool pointChanged = g.point.x != shown_.point.x || g.point.y != shown_.point.y;
            if (lineChanged) {
                DrawLine(shown_);
                DrawLine(g);
            }
            if (pointChanged) {
                DrawPointOf(shown_);
                DrawPointOf(g);
            }
        }
        shown_ = g;
        ShowStatusText("dx=" + FormatReal(0, 3, g.dx) + " dy=" + FormatReal(0, 3, g.dy));
    }

    void DrawLine(const TGuide& g) {
        SetDrawMode(kRopXor, kMarkColour);
        SetLineStyle(4, 0x3333, 1);
        ViewMoveTo(f32(g.a.x), f32(g.a.y));
        ViewLineTo(f32(g.b.x), f32(g.b.y));
        SetLineStyle(0, 0xFFFF, 1);
        DrawPointMark(1, f32(g.base.x), f32(g.base.y));
        CopyPenMode();
    }
    void DrawPointOf(const TGuide& g) {
        SetDrawMode(kRopXor, kMarkColour);
        DrawPointMark(8, f32(g.point.x), f32(g.point.y));
        CopyPenMode();
    }
    void DrawGuide(const TGuide& g) {
        DrawLine(g);
        DrawPointOf(g);
    }

    TVectorRecord ref_[8] = {};
    TGuide guide_, shown_;
    bool everShown_ = false;
};

TOutcome MidpointOfTwo(const std::string& source) {
    TQ2RRecord p;
    if (!SnapAskPoint(SnapMsg(kMsgSnapFirstPoint, -39), p, true)) return SnapFailed();
    const TPoint a = SnapVertex(source, p);
    SetDrawMode(kRopCopy, kMarkColour);
    DrawPointMark(2, f32(a.x), f32(a.y));
    CopyPenMode();
    if (!SnapAskPoint(SnapMsg(kMsgSnapSecondPoint, -39), p, true)) return SnapFailed();
    const TPoint b = SnapVertex(source, p);
    SetDrawMode(kRopCopy, kMarkColour);
    DrawPointMark(2, f32(b.x), f32(b.y));
    CopyPenMode();
    return Found((a.x + b.x) / 2, (a.y + b.y) / 2);
}

}  // namespace

void BuildSnapMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = MouseY;
    list.Title.Assign(MessageText(kMsgSnapTitle, -39));
    for (int i = 0; i < int(std::size(kSnapEntries)); ++i) {
        list.Captions[std::size_t(i)].Assign(MessageText(kSnapEntries[i].caption, -20));
        list.Keywords[std::size_t(i)].Assign(kSnapEntries[i].keyword);
    }
}

void InputPointWithSnap(const TQ2RRecord* reference, ShortStr& text, u16 source) {
    // The source file; the selection is searched under another name so that
    // the rules can use VekAR1.TMP for a picked contour.
    std::string file;
    bool selectionMoved = false;
    if (source == kSnapSourceSelection) {
        if (SelectionPresent && FileSizeOf(kSelectionFile) >= i64(sizeof(TVectorRecord))) {
            RenameIfExists(kSelectionFile, kSourceAside);
            selectionMoved = true;
            file = kSourceAside;
        } else {
            file = kSelectionFile;
        }
        SelectionPresent = 0;
    } else if (source > 50) {
        file = CurrentLayerFile();
    } else {
        file = LayerTmpName(source);
    }

    const TCommandCode held = CurrentCommand;
    CurrentCommand = kSnapMenuCommand;
    TMenuList list;
    BuildSnapMenu(list);
    RunMenuList(list);

    TOutcome out;
    bool rule = true;
    bool keepState = false;
    switch (list.Result) {
        case kSnapEndPoint: out = SnapEndPoint(file); break;
        case kSnapSegmentMiddle: out = SegmentMiddle(file); break;
        case kSnapObjectCentre: out = ObjectCentre(file); break;
        case kSnapLineCrossing: out = SnapCrossing(file, false); break;
        case kSnapSegmentCrossing: out = SnapCrossing(file, true); break;
        case kSnapPerpendicularFoot: out = PerpendicularFoot(file); break;
        case kSnapNearestOnSegment: out = NearestOnSegment(file); break;
        case kSnapLineToObject: out = LineToObject(file, reference); break;
        case kSnapExtremePoint: out = ExtremePoint(file); break;
        case kSnapGuide: {
            GuideRule guide(file);
            out = guide.Run(text);
            keepState = !out.ok;  // no point: the input's own end stands
            break;
        }
        case kSnapMidpointOfTwo: out = MidpointOfTwo(file); break;
        default: rule = false; break;  // plain input, or closed without a choice
    }

    if (!rule) {
        ButtonCode = 0;
    } else if (out.ok) {
        CursorRec.x = f32(out.p.x);
        CursorRec.y = f32(out.p.y);
        text.SetLength(0);
        ButtonCode = 2;
    } else if (!keepState) {
        ButtonCode = 4;
        BeepBySetting();
    }

    CurrentCommand = held;
    if (selectionMoved) {
        RenameIfExists(kSourceAside, kSelectionFile);
        SelectionPresent = 1;
    }
}

void EditInputLineWithSnap(ShortStr& text, u16 source) {
    EditInputLine(text);
    if (ButtonCode == 1) InputPointWithSnap(nullptr, text, source);
}

}  // namespace quor
