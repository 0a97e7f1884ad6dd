/*
 * Measures candidate clearing paths, sets them side by side in a text table and saves that table
 * as a report. MeasureRecords resets a result and fills in lengths, times, plunges and feeds; the
 * caller then sets the two spacings, which AppendResultColumn needs for the cutting angles before
 * it adds the column. BetterResult compares two measured results by one criterion.
 * SaveClearingReport writes the rows and notes collected so far, replacing the earlier report.
 */
#include "clearing/ClearingReport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/ParamPaths.h"
#include "platform/PascalFile.h"

namespace quor {

f32 SpiralStepRatio = 0.0f;

namespace {

// The row labels as the report's readers know them (Windows-1252).
constexpr const char* kClearingRowLabels[kClearingTableRows] = {
    "Verfahren                ",
    "Weg Eingetaucht     [mm] ",
    "Weg Aausgetaucht    [mm] ",
    "Fr\xE4szeit Einget.     [s] ",
    "Zeit Ausgetaucht     [s] ",
    "Gesamt Arbeitszeit   [s] ",
    "Anz. Eintauchbewegungen  ",
    "Anzahl Positionen        ",
    "Vorschub Ausget. [m/min] ",
    "Vorsch.Einget.min[m/min] ",
    "Vorsch.Einget.max[m/min] ",
    "Pendelfr\xE4sen       [J/N] ",
    "Kleinst.Bahnabstand [mm] ",
    "Gr\xF6\xDFter Bahnabstand [mm] ",
    "Kleinst.Schnittwinkel[\xB0] ",
    "Gr\xF6\xDFter Schnittwinkel[\xB0] ",
};

// A measure as a single (finite values beyond its range become its largest).
f32 ReportSingle(f64 v) {
    // NaN becomes 0, while an infinity passes through and is turned into 0 only when ReportCell
    // prints it.
    if (std::isfinite(v)) return f32(std::clamp(v, -3.0e38, 3.0e38));
    return std::isnan(v) ? 0.0f : f32(v);
}

// Seconds of a stretch at a feed in m/min.
f64 ReportStretchSeconds(f64 length, f64 feed) { return feed > 0 ? length / feed * 0.06 : 0.0; }

std::string ReportCell(f64 value, int decimals) {
    // The limit of 1e15 bounds the width of the text; shorter texts are padded on the left so that
    // the columns line up.
    const f32 v = std::isfinite(value) ? f32(std::clamp(value, -1e15, 1e15)) : 0.0f;
    std::string s = FormatReal(12, decimals, v);
    if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
    return s;
}

std::string ReportNameCell(const std::string& name) {
    std::string s = name.substr(0, 12);
    if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
    return s;
}

}  // namespace

const char* ClearingRowLabel(int row) { return row >= 0 && row < kClearingTableRows ? kClearingRowLabels[row] : ""; }

void StartClearingTable(TClearingTable& table) {
    for (int r = 0; r < kClearingTableRows; ++r) table.rows[std::size_t(r)] = kClearingRowLabels[r];
    table.notes.clear();
}

void MeasureRecords(const std::vector<TVectorRecord>& records, const std::string& name, const TToolRecord& tool,
                    f32 rapidFeed, TClearingResult& result) {
    result = TClearingResult{};
    result.name = name;
    const f64 toolFeed = std::isfinite(tool.VXY) && tool.VXY > 0 ? f64(tool.VXY) : 0.0;
    const f64 rapid = std::isfinite(rapidFeed) && rapidFeed > 0 ? f64(rapidFeed) : 0.0;
    // The range starts at the tool's feed, so VXY counts towards the smallest and largest feed
    // even when a feed record precedes the first cut: VXY 2 and a single feed record of 3 give 2
    // and 3.
    f64 feed = toolFeed, smallest = toolFeed, largest = toolFeed;
    f64 plunged = 0, lifted = 0, plungedTime = 0;
    bool have = false;
    f64 px = 0, py = 0;
    for (const TVectorRecord& r : records) {
        const u8 kind = r.kind;
        if (kind == 10 || kind == 11 || kind == 12) {
            const f64 x = r.x, y = r.y;
            // The previous point stays in place, so the next stretch is measured straight from the
            // last finite point.
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            // The first point has no predecessor and adds no length, but if it is of kind 11 it
            // still counts as a plunge below.
            if (have) {
                const f64 d = std::hypot(x - px, y - py);
                if (kind == 11) {
                    lifted += d;
                } else {
                    plunged += d;
                    // Uses the feed set by the latest record of kind 156: 1000 mm at 2 m/min adds
                    // 1000 / 2 * 0.06 = 30 s. With a feed of 0 the length counts but the time does
                    // not.
                    plungedTime += ReportStretchSeconds(d, feed);
                }
            }
            if (kind == 11) ++result.plunges;
            px = x;
            py = y;
            have = true;
        } else if (kind == 156) {
            f64 v = r.x;
            if (!std::isfinite(v) || v <= 0) {
                v = toolFeed;
                result.feedReplaced = true;
            }
            feed = v;
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
    }
    result.plungedLength = ReportSingle(plunged);
    result.liftedLength = ReportSingle(lifted);
    result.plungedTime = ReportSingle(plungedTime);
    result.liftedTime = ReportSingle(ReportStretchSeconds(lifted, rapid));
    result.totalTime = ReportSingle(f64(result.plungedTime) + result.liftedTime);
    // Counts every record, feed records and skipped points included, not just the points measured
    // above.
    result.positions = i32(std::min<std::size_t>(records.size(), 0x7FFFFFFF));
    result.rapidFeed = ReportSingle(rapid);
    result.minFeed = ReportSingle(smallest);
    result.maxFeed = ReportSingle(largest);
}

void MeasurePath(const std::string& pathFile, const std::string& name, const TToolRecord& tool, f32 rapidFeed,
                 TClearingResult& result) {
    std::vector<TVectorRecord> recs;
    // A failed read also clears the list, so a partly read file is not measured as if it were a
    // shorter path.
    if (!FileExistsWild(pathFile) || !ReadWholeFile(pathFile, recs)) recs.clear();
    MeasureRecords(recs, name, tool, rapidFeed, result);
}

f32 ClearingCuttingAngle(f64 d, f64 c) {
    if (!(c > 0) || !std::isfinite(d)) return 0.0f;
    f64 x = (d - c) / c;
    // A very small c can overflow the quotient, which then counts as the upper limit; NaN, as from
    // an infinite c, goes to the lower one.
    if (!std::isfinite(x)) x = x > 0 ? 1.0 : -1.0;
    x = std::clamp(x, -1.0, 1.0);
    f64 a;
    if (x >= 1.0)
        a = 0.0;
    else if (x == 0.0)
        a = 90.0;
    else
        a = std::atan(std::sqrt(1.0 - x * x) / x) / kDegToRad;
    if (a < 0 || (x <= -1.0)) a = 90.0 - a;
    return f32(std::lround(a));
}

void AppendResultColumn(TClearingResult& result, TClearingTable& table, bool pendulum, const TToolRecord& tool) {
    result.pendulum = pendulum ? kClearingPendulumYes : kClearingPendulumNo;
    const f64 d = f64(tool.FrS) + f64(tool.FrK);
    result.minAngle = ClearingCuttingAngle(d, result.minSpacing);
    result.maxAngle = ClearingCuttingAngle(d, result.maxSpacing);
    // The order must match kClearingRowLabels, because the loop below pairs cells and labels by
    // index.
    const std::string cells[kClearingTableRows] = {
        ReportNameCell(result.name),      ReportCell(result.plungedLength, 3), ReportCell(result.liftedLength, 3),
        ReportCell(result.plungedTime, 0), ReportCell(result.liftedTime, 0),   ReportCell(result.totalTime, 0),
        ReportCell(result.plunges, 0),     ReportCell(result.positions, 0),    ReportCell(result.rapidFeed, 3),
        ReportCell(result.minFeed, 3),     ReportCell(result.maxFeed, 3),      result.pendulum,
        ReportCell(result.minSpacing, 3),  ReportCell(result.maxSpacing, 3),   ReportCell(result.minAngle, 0),
        ReportCell(result.maxAngle, 0),
    };
    for (int r = 0; r < kClearingTableRows; ++r) {
        std::string& row = table.rows[std::size_t(r)];
        // Fills in the label when the table was not set up by StartClearingTable, so columns never
        // start without one.
        if (row.empty()) row = kClearingRowLabels[r];
        // A row holds at most 255 characters.
        if (row.size() + 13 <= 255) row += cells[r] + " ";
    }
    // The padding blanks in front of the name are removed for the note, so "     iZeilen" appears
    // as "iZeilen". The note is added even when the column no longer fitted.
    if (result.feedReplaced)
        table.notes.push_back("Hinweis: " + result.name.substr(result.name.find_first_not_of(' ') == std::string::npos
                                                                   ? 0
                                                                   : result.name.find_first_not_of(' ')) +
                              " - Vorschub 0 mit dem Werkzeugvorschub gerechnet");
}

bool BetterResult(const TClearingResult& best, const TClearingResult& candidate, i16 criterion) {
    // The mask removes the no-pendulum bit, so 0x105 compares total times just as 5 does. Equal
    // values return false and leave the best one standing.
    switch (criterion & kClearingCriterionMask) {
    case 1: return candidate.plungedLength < best.plungedLength;
    case 2: return candidate.liftedLength < best.liftedLength;
    case 3: return candidate.plungedTime < best.plungedTime;
    case 4: return candidate.liftedTime < best.liftedTime;
    case 5: return candidate.totalTime < best.totalTime;
    case 6: return candidate.plunges < best.plunges;
    default: return false;
    }
}

std::string ClearingReportPath() { return WorkDirPath() + kClearingReportFile; }

bool SaveClearingReport(const TClearingTable& table) {
    TFile f;
    sys::Assign(f, ClearingReportPath());
    sys::RewriteText(f);
    // Leaves before anything is written to a file that could not be opened; the check after Close
    // is the only one for the writes.
    if (IOResult() != 0) return false;
    sys::WriteLn(f, DateText() + TimeText());
    for (const std::string& row : table.rows) sys::WriteLn(f, row);
    for (const std::string& note : table.notes) sys::WriteLn(f, note);
    sys::Close(f);
    return IOResult() == 0;
}

}  // namespace quor
