/*
 * Lets the user pick where a job begins, or which tool's block remains, and rewrites the job file
 * accordingly. ChooseJobStart loads the job and its tables into one TChooser and loops over a
 * menu; picks and steppers turn a choice into a wanted position, which Change settles and shows.
 * The job is replaced only after the closing question is answered with yes. The marker is drawn in
 * XOR mode, so it has to be drawn again at its old record before it moves. KeepOneToolBlock shares
 * just the file replacement and the redraw.
 */
#include "drawing/JobStartCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "drawing/JobStart.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibrary.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/Steppers.h"

namespace quor {

namespace {
constexpr u16 kMsgKeepToolTitle = 2442;
constexpr u16 kMsgPickPosition = 32;
constexpr u16 kMsgCutQuestion2 = 44;
constexpr u16 kMsgJobStartCommandPickContour = 45;
constexpr u16 kMsgStartHere = 787;
constexpr u16 kMsgContourStep = 845;
constexpr u16 kMsgRecordStep = 846;
constexpr u16 kMsgJobStartCommandTitle = 854;
constexpr u16 kMsgLength = 1050;
constexpr u16 kMsgCutQuestion1 = 1972;
constexpr u16 kMsgBlock = 2438;
constexpr u16 kMsgLengthStep = 2919;
constexpr u16 kMsgHelp1 = 2920;
constexpr u16 kMsgRowContour = 2923;
constexpr u16 kMsgRowPosition = 2924;
constexpr u16 kMsgContourCount = 2925;
constexpr u16 kMsgRecordCount = 2926;
constexpr i16 kSkippedColour = 13;
constexpr i16 kRestoredColour = 274;
constexpr i16 kMarkerColour = 12;

std::string JobStartCommandMsg(u16 n) { return MessageText(i16(n), -39); }

bool IsMarkable(u8 kind) { return (kind >= 10 && kind <= 13) || kind == 27; }

// The chooser's state over one job.
struct TChooser {
    // The tables in stats and the record numbers in pos refer to this list, so it must stay as
    // read while the chooser runs.
    std::vector<TVectorRecord> job;
    TJobStatistics stats;
    TJobPosition pos;
    i32 drawnTo = 0;  // the skipped part is drawn up to this record
};

// XOR drawing makes a second call at the same record remove the mark. Copy mode is put back
// afterwards for the drawing that follows. For an empty job or a kind that is not markable nothing
// is drawn.
void DrawStartMarker(const TChooser& c) {
    if (c.pos.record < 0 || c.pos.record >= i32(c.job.size())) return;
    const TVectorRecord& r = c.job[std::size_t(c.pos.record)];
    if (!IsMarkable(r.kind)) return;
    SetDrawMode(kRopXor, kMarkerColour);
    DrawPointMark(12, r.x, r.y);
    SetDrawMode(kRopCopy, kMarkerColour);
}

// Draws records from..to (moves as moves, lines and points as lines).
void DrawStretch(const TChooser& c, i32 from, i32 to, i16 colour) {
    std::vector<TVectorRecord> part;
    for (i32 i = std::max(from, 0); i <= to && i < i32(c.job.size()); ++i) {
        TVectorRecord r = c.job[std::size_t(i)];
        if (r.kind == 11 || r.kind == 13 || r.kind == 27) r.kind = 11;
        else if (r.kind == 10 || r.kind == 12) r.kind = 10;
        else continue;
        part.push_back(r);
    }
    if (!part.empty()) DrawRecordArray(part.data(), i32(part.size()), kRopCopy, colour);
}

// Moves the marker and the drawn skipped part to the new record.
void ShowPosition(TChooser& c, i32 oldRecord) {
    const i32 r = c.pos.record;
    // Only the stretch between the old and new limits is painted: going from record 40 to 60
    // colours 40..60 as skipped, and going back to 50 restores 50..60.
    if (r > c.drawnTo) DrawStretch(c, c.drawnTo, r, kSkippedColour);
    else if (r < c.drawnTo) DrawStretch(c, r, c.drawnTo, kRestoredColour);
    c.drawnTo = r;
    TJobPosition old = c.pos;
    old.record = oldRecord;
    // DrawStartMarker reads c.pos, so the old position is swapped in to erase the old marker and
    // swapped out again to draw the new one.
    std::swap(old, c.pos);
    DrawStartMarker(c);
    std::swap(old, c.pos);
    DrawStartMarker(c);
}

// Only the given item of the wanted position counts; the sync derives the others from it. The old
// record is read first because ShowPosition needs it to erase the marker.
void Change(TChooser& c, TJobItem item, const TJobPosition& wanted) {
    const i32 old = c.pos.record;
    c.pos = wanted;
    SyncJobPosition(c.job, c.stats, item, c.pos);
    ShowPosition(c, old);
}

// Projects the point onto the line and clamps t to the segment. For (0,0) to (10,0) and the point
// (13,4), t is 1.3, clamped to 1, and the distance is 5. A segment of length zero uses t = 0, the
// distance to its start.
f32 JobStartCommandPointSegmentDistance(f32 x, f32 y, f32 ax, f32 ay, f32 bx, f32 by) {
    const f64 dx = f64(bx) - ax, dy = f64(by) - ay;
    const f64 len2 = dx * dx + dy * dy;
    f64 t = len2 > 0 ? ((f64(x) - ax) * dx + (f64(y) - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return f32(std::hypot(f64(x) - (ax + t * dx), f64(y) - (ay + t * dy)));
}

// The nearest draw segment to a clicked point: its end record, or -1.
i32 NearestDrawRecord(const TChooser& c, f32 x, f32 y) {
    i32 best = -1;
    // Segments 9999 or more away are not found; of equally near ones the first wins.
    f32 bestDistance = 9999.0f;
    for (i32 i = 1; i < i32(c.job.size()); ++i) {
        const TVectorRecord& r = c.job[std::size_t(i)];
        if (r.kind != 10 && r.kind != 12) continue;
        const TVectorRecord& a = c.job[std::size_t(i - 1)];
        const f32 d = JobStartCommandPointSegmentDistance(x, y, a.x, a.y, r.x, r.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

struct TStepperRange {
    f32 minimum, maximum, step;
    u8 decimals;
};

// A live stepper over one item: every change moves the position.
void StepItem(TChooser& c, TJobItem item, u16 caption, const TStepperRange& range) {
    // Block, contour and record are shown counted from 1, length as it is; apply takes the same
    // shift off again.
    auto valueOf = [&] {
        switch (item) {
            case TJobItem::Block: return f32(c.pos.block + 1);
            case TJobItem::Contour: return f32(c.pos.contour + 1);
            case TJobItem::Record: return f32(c.pos.record + 1);
            case TJobItem::Length: return c.pos.length;
        }
        return 0.0f;
    };
    auto apply = [&](f32 v) {
        TJobPosition p = c.pos;
        switch (item) {
            case TJobItem::Block: p.block = i32(std::lround(v)) - 1; break;
            case TJobItem::Contour: p.contour = i32(std::lround(v)) - 1; break;
            case TJobItem::Record: p.record = i32(std::lround(v)) - 1; break;
            case TJobItem::Length: p.length = v; break;
        }
        Change(c, item, p);
    };
    TStepperField s;
    s.value = valueOf();
    s.minimum = range.minimum;
    s.maximum = range.maximum;
    s.decimals = range.decimals;
    OpenStepperField(i16(ScreenWidth / 8), 10, JobStartCommandMsg(caption), s);
    s.step = range.step;
    const f32 held = s.value;
    f32 shown = s.value;
    do {
        StepperStep(s, true);
        // Steps take effect at once, but while there is typed text the position waits until the
        // field is finished.
        if (s.text.Empty() && s.value != shown) {
            shown = s.value;
            apply(shown);
        }
    } while (s.result == 0);
    CloseScreenWindow(s.window);
    // Result 3 goes back to the value the field opened with; the other items are derived from it
    // anew.
    if (s.result == 3) {
        apply(held);
    } else if (!s.text.Empty()) {
        i32 err = 0;
        const f32 typed = EvalNumberExpr(s.text.View(), err);
        // Text that fails to evaluate leaves the position at the last step. The upper bound is
        // raised to the minimum because std::clamp needs ordered bounds: two records with a tool
        // header and the first contour at 0 give minimum 1 and maximum 0.
        if (err == 0) apply(std::clamp(typed, range.minimum, std::max(range.minimum, range.maximum)));
    }
}

std::string Counter(u16 caption, f32 value, f32 total) {
    return "+/- " + JobStartCommandMsg(caption) + " " + std::to_string(std::lround(value)) + " / " + std::to_string(std::lround(total));
}

// Writes the job cut at the position; the old job stays until the new one
// is complete.
void CutJob(const std::string& jobFile, const TChooser& c) {
    if (!ReplaceJobFile(jobFile, JobCutAt(c.job, c.stats, c.pos))) return;
    Redraw(jobFile, 1);
}
}  // namespace

std::array<ShortString<39>, 11> JobStartHelpLines() {
    std::array<ShortString<39>, 11> help{};
    for (int i = 0; i < 3; ++i) help[std::size_t(i)] = JobStartCommandMsg(u16(kMsgHelp1 + i));
    return help;
}

// Captions[k] comes back as row k + 1 in ChooseJobStart, so the order here must match the branches
// there. Positions are 0-based and shown plus one.
void BuildJobStartMenu(TMenuList& m, const TJobStatistics& s, const TJobPosition& pos, i16 preset,
                       const ShortString<39>* help) {
    InitMenuList(m);
    m.TextLines = help;
    m.X = MouseX;
    m.Y = MouseY;
    m.Title = JobStartCommandMsg(kMsgJobStartCommandTitle);
    m.PictureName = "MASCHINEHPGL";
    m.PictureWidth = 170;
    m.PictureHeight = 100;
    m.Captions[0] = JobStartCommandMsg(kMsgRowContour);
    m.Keywords[0] = "PaintObjekt";
    m.Captions[1] = JobStartCommandMsg(kMsgRowPosition);
    m.Keywords[1] = "AbPosition";
    m.Captions[2] = Counter(kMsgBlock, f32(pos.block + 1), f32(s.toolHeaders));
    m.Keywords[2] = "Werkzeug";
    m.Captions[3] = Counter(kMsgContourCount, f32(pos.contour + 1), f32(s.contours.size()));
    m.Keywords[3] = "PaintObjekt";
    m.Captions[4] = Counter(kMsgRecordCount, f32(pos.record + 1), f32(s.records));
    m.Keywords[4] = "AbPosition";
    m.Captions[5] = Counter(kMsgLength, pos.length, s.totalLength);
    m.Keywords[5] = "AbStartweg";
    m.Captions[6] = JobStartCommandMsg(kMsgStartHere);
    m.Keywords[6] = "OK";
    m.Result = preset;
}

void ChooseJobStart(const std::string& jobFile) {
    TChooser c;
    c.job = ReadWholeFile(jobFile);
    HideMouseCursor();
    if (ViewWindowSet != 1) RedrawView(jobFile, LayoutLimits, 1);
    BuildJobStatistics(c.job, c.stats);
    // The start is preset to the first contour's move record, and drawnTo follows it so that
    // nothing is painted as skipped yet.
    if (!c.stats.contours.empty()) c.pos.record = c.stats.contours[0].start;
    c.drawnTo = c.pos.record;
    DrawStartMarker(c);
    const TJobStatistics& s = c.stats;
    const f32 firstStart = s.contours.empty() ? 0.0f : f32(s.contours[0].start);
    const std::array<ShortString<39>, 11> help = JobStartHelpLines();
    i16 preset = 1;
    for (;;) {
        TMenuList m;
        BuildJobStartMenu(m, s, c.pos, preset, help.data());
        RunMenuList(m);
        const i16 row = m.Result;
        if (row == 0) break;
        if (row > 0) preset = row;
        if (row == 1 || row == 2) {
            TPointInput p{};
            InputPoint(JobStartCommandMsg(row == 1 ? kMsgJobStartCommandPickContour : kMsgPickPosition), p);
            if (p.kind != 10) continue;
            const i32 r = NearestDrawRecord(c, p.x, p.y);
            if (r < 0) continue;
            TJobPosition want = c.pos;
            if (row == 1) {
                want.contour = 0;
                // A contour owns r if it starts before r and its last draw is not earlier: a
                // contour from 4 to 7 takes 5 to 7. A draw outside all contours falls back to
                // contour 0.
                for (std::size_t k = 0; k < s.contours.size(); ++k)
                    if (s.contours[k].start < r && s.contours[k].lastDraw >= r) want.contour = i32(k);
                Change(c, TJobItem::Contour, want);
            } else {
                want.record = r;
                Change(c, TJobItem::Record, want);
            }
        } else if (row == 3 && s.toolHeaders > 1) {
            StepItem(c, TJobItem::Block, kMsgBlock, {1, f32(s.toolHeaders), 1, 0});
        } else if (row == 4 && s.contours.size() > 1) {
            StepItem(c, TJobItem::Contour, kMsgContourStep, {1, f32(s.contours.size()), 1, 0});
        } else if (row == 5 && s.records > 1) {
            // Record numbers count from 1: of 10 records the highest start is 9, or 8 in a job
            // with tool headers.
            const f32 last = f32(s.records - (s.toolHeaders > 0 ? 2 : 1));
            StepItem(c, TJobItem::Record, kMsgRecordStep, {firstStart + 1, last, 1, 0});
        } else if (row == 6 && s.totalLength > 0) {
            const f32 t = s.totalLength;
            // Longer jobs get coarser steps and fewer decimals: a length of 5000 steps by 1 with
            // three, 50000 by 10 with two.
            const TStepperRange range = t < 10000    ? TStepperRange{0, t, 1, 3}
                                        : t <= 99999  ? TStepperRange{0, t, 10, 2}
                                        : t <= 999999 ? TStepperRange{0, t, 100, 1}
                                                      : TStepperRange{0, t, 500, 0};
            StepItem(c, TJobItem::Length, kMsgLengthStep, range);
        } else if (row == 7) {
            bool yes = false;
            AskTwoLines(JobStartCommandMsg(kMsgCutQuestion1), JobStartCommandMsg(kMsgCutQuestion2), yes);
            // A yes ends the chooser even if the file could not be replaced; a no returns to the
            // menu.
            if (yes) {
                CutJob(jobFile, c);
                break;
            }
        }
    }
}

void KeepOneToolBlock(const std::string& jobFile) {
    auto table = std::make_unique<TToolTable>();
    std::array<i32, kToolSlots> positions{};
    int count = 0;
    // The reader needs the shared record buffer: the by-name form holds it
    // while it reads (read on a bare channel, no tool was ever found).
    if (FileSizeOf(jobFile) >= 13) ReadPathFileToolsByName(jobFile, *table, positions, count);
    // A file too small for the reader to be called also has count 0 and ends here.
    if (count <= 0) {
        ShowError(MessageText(kMsgNoData, -39));
        return;
    }
    i16 index = 0;
    if (!ChooseToolFrom(MessageText(kMsgKeepToolTitle, -39), *table, index, count - 1, 0)) return;
    if (index < 0 || index >= count) return;
    const std::vector<TVectorRecord> kept = JobToolBlock(ReadWholeFile(jobFile), positions[std::size_t(index)]);
    // An empty result is not written, so a position that does not fit leaves the job whole.
    if (kept.empty() || !ReplaceJobFile(jobFile, kept)) return;
    Redraw(jobFile, 1);
}

}  // namespace quor
