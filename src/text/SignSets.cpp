/*
 * Shares a sign's room among text lines, gaps and columns, and writes the resulting lines to the
 * text store. An edit changes one cell of a table, and the cells not marked fixed then take up the
 * difference as far as they can. A layout turns parameters and cells into places, measured upwards
 * from the sign's lower edge, and one writer merges these places with the lines already stored.
 * The tables live in one shared state and must be filled before an edit or layout reads them.
 */
#include "text/SignSets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fonts/ByteFile.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

TAutoSignState* AutoSignState = nullptr;

namespace {

// The lines of a single sign the tables hold (n of the record, kept within
// the table).
int SignLineCountOf(const TSignSetParams& p) { return std::clamp(i32(p.lineCount), 0, kSignLineCells); }
int SignColumnCountOf(int columns) { return std::clamp(columns, 0, kSignColumnCells); }

// The results are the character codes of L, R and Z; a letter other than L or R counts as centred.
u8 SignAlignmentCode(char letter) {
    switch (letter) {
    case 'L': return 76;
    case 'R': return 82;
    default: return 90;
    }
}

// The line gap value of a text line whose gap below it is gap.
f32 SignLineGapValue(f64 gap, f64 height) {
    // Without a positive height there is no ratio to form, so the value for lines without a gap is
    // returned. Otherwise height 10 and gap 5 give 15.
    if (!(height > 0)) return 10.0f;
    return f32((gap + height) * 10.0 / height);
}

}  // namespace

void InitSignSets() { FreeAutoSignState(); }

void CreateAutoSignState() {
    // An existing state is kept with its tables, so the functions below can call this each time.
    if (AutoSignState) return;
    AutoSignState = new TAutoSignState();
    AutoSignState->signExtent = LayoutLimits;
}

void FreeAutoSignState() {
    delete AutoSignState;
    // Null makes a second call harmless and lets CreateAutoSignState allocate again. References
    // returned by the Ensure functions are dead from here on.
    AutoSignState = nullptr;
}

TSignLineTable& EnsureSignLineTable() {
    CreateAutoSignState();
    if (!AutoSignState->lines) {
        AutoSignState->lines = std::make_unique<TSignLineTable>();
        // The new cells hold no usable shares yet; the mark tells the caller to fill them, as
        // InitLineCells does.
        AutoSignState->linesOutdated = 1;
    }
    return *AutoSignState->lines;
}

TSignColumnTable& EnsureSignColumnTable() {
    CreateAutoSignState();
    if (!AutoSignState->columns) {
        AutoSignState->columns = std::make_unique<TSignColumnTable>();
        AutoSignState->columnsOutdated = 1;
    }
    return *AutoSignState->columns;
}

void EnsurePlateKind() {
    CreateAutoSignState();
    TAutoSignState& s = *AutoSignState;
    // The first turn tests the present kind, the second the other one. With neither table the kind
    // flips twice and ends as it began.
    for (int turn = 0; turn < 2; ++turn) {
        const bool present = s.plateSignKind == kPlateSingleSigns ? bool(s.lines) : bool(s.columns);
        if (present) return;
        s.plateSignKind = s.plateSignKind == kPlateSingleSigns ? kPlateTableSigns : kPlateSingleSigns;
    }
}

TSignSetParams ReadSignSetParams() {
    TSignSetParams p{};
    ReadParamRecord(kSignSetParamsRecord, &p, sizeof p);
    return p;
}

void WriteSignSetParams(const TSignSetParams& p) { WriteParamRecord(kSignSetParamsRecord, &p, sizeof p); }

// ---- Single sign ----------------------------------------------------------------

TSignHeightShares SignHeightShares(const TSignSetParams& p) {
    // A height of 100 with margins of 10 and 10 leaves 80; a text share of 75 gives 60 to the
    // letters and 20 to the gaps.
    const f64 usable = f64(p.height) - p.top - p.bottom;
    return {usable * p.textShare / 100.0, usable * (100.0 - p.textShare) / 100.0};
}

void InitLineCells(TSignLineTable& cells, const TSignSetParams& p) {
    const TSignHeightShares s = SignHeightShares(p);
    // A count of 0 is treated as one line to avoid dividing by zero.
    const int n = std::max(SignLineCountOf(p), 1);
    // Cells beyond n are filled too, so that lines added later by a higher count already have
    // weight 1.
    for (TSignLineCell& c : cells) c = TSignLineCell{1.0f, f32(s.text / n), 0, f32(s.gaps / n), 0};
}

void SetLineCount(TSignLineTable& cells, const TSignSetParams& p) {
    const int n = SignLineCountOf(p);
    const TSignHeightShares s = SignHeightShares(p);
    f64 w = 0;
    for (int k = 0; k < n; ++k) w += cells[std::size_t(k)].weight;
    // Also the way out for a count of 0, which would divide by zero below; the cells then stay
    // unchanged.
    if (!(w > 0)) return;
    for (int k = 0; k < n; ++k) {
        TSignLineCell& c = cells[std::size_t(k)];
        // With 60 of text, weights 1, 1 and 2 give heights of 15, 15 and 30.
        c.height = f32(s.text * c.weight / w);
        c.gap = f32(s.gaps / n);
        c.heightFixed = c.gapFixed = 0;
    }
}

void SetLineShare(TSignLineTable& cells, const TSignSetParams& p) {
    const int n = SignLineCountOf(p);
    const TSignHeightShares s = SignHeightShares(p);
    f64 sh = 0, sg = 0;
    for (int k = 0; k < n; ++k) {
        sh += cells[std::size_t(k)].height;
        sg += cells[std::size_t(k)].gap;
    }
    // One factor for all lines keeps their proportions: heights 10 and 30 become 15 and 45 when
    // the text room is 60. Fixed lines are scaled as well and lose their marks.
    const f64 fh = sh != 0 ? s.text / sh : 0, fg = sg != 0 ? s.gaps / sg : 0;
    for (int k = 0; k < n; ++k) {
        TSignLineCell& c = cells[std::size_t(k)];
        c.height = f32(c.height * fh);
        c.gap = f32(c.gap * fg);
        c.heightFixed = c.gapFixed = 0;
    }
}

// Gives line k a gap factor times the equal gap b of the other free lines, while fixed gaps stay.
// SetLineWeight and SetLineHeight end with it and pass the ratio of line k's height to that of the
// last free line.
bool RedistributeGaps(TSignLineTable& cells, const TSignSetParams& p, int k, f64 factor) {
    const int n = SignLineCountOf(p);
    if (k < 0 || k >= n) return false;
    if (!(factor > 0)) return true;
    TSignLineCell& line = cells[std::size_t(k)];
    // A fixed gap is respected without reporting a problem, and the other gaps stay as they are
    // too.
    if (line.gapFixed != 0) return false;
    bool problem = false;
    int m = 0;
    f64 fixedSum = 0;
    for (int j = 0; j < n; ++j) {
        if (j == k) continue;
        if (cells[std::size_t(j)].gapFixed != 0) fixedSum += cells[std::size_t(j)].gap;
        else ++m;
    }
    // With no other free gap, line k alone takes what the fixed gaps leave.
    if (m <= 0) {
        problem = true;
        m = 0;
    }
    // Solves factor * b + m * b = free room. With 20 for gaps, 2 of it fixed, factor 2 and four
    // other free lines, b is 18 / 6 = 3 and line k gets 6; 6 + 12 + 2 is 20 again.
    f64 b = (SignHeightShares(p).gaps - fixedSum) / (factor + m);
    if (!(b > 0)) {
        problem = true;
        b = 0;
    }
    line.gap = f32(factor * b);
    line.gapFixed = 0;
    for (int j = 0; j < n; ++j)
        if (j != k && cells[std::size_t(j)].gapFixed == 0) cells[std::size_t(j)].gap = f32(b);
    return problem;
}

bool SetLineWeight(TSignLineTable& cells, const TSignSetParams& p, int k, f32 weight) {
    const int n = SignLineCountOf(p);
    if (k < 0 || k >= n) return false;
    cells[std::size_t(k)].weight = weight;
    // A weight acts only on a free height, so the mark must go before the sums are taken.
    cells[std::size_t(k)].heightFixed = 0;
    f64 freeWeights = 0, fixedHeights = 0;
    for (int j = 0; j < n; ++j) {
        const TSignLineCell& c = cells[std::size_t(j)];
        if (c.heightFixed != 0) fixedHeights += c.height;
        else freeWeights += c.weight;
    }
    bool problem = false;
    // Height per unit of weight: 60 of text and free weights 2 and 1 give 20, so the lines become
    // 40 and 20 high.
    f64 unit = freeWeights != 0 ? (SignHeightShares(p).text - fixedHeights) / freeWeights : 0;
    if (freeWeights == 0 || !(unit > 0)) {
        unit = 0;
        problem = true;
    }
    f64 lastHeight = 0;
    for (int j = 0; j < n; ++j) {
        TSignLineCell& c = cells[std::size_t(j)];
        if (c.heightFixed != 0) continue;
        c.height = f32(c.weight * unit);
        lastHeight = c.height;
    }
    f64 factor = 0;
    // The last free line is the reference. If line k is that line, the factor is 1 and its gap
    // equals the other free ones.
    if (lastHeight > 0) factor = cells[std::size_t(k)].height / lastHeight;
    else problem = true;
    // The call stands first because a problem already found would otherwise short-circuit it and
    // leave the gaps unshared.
    return RedistributeGaps(cells, p, k, factor) || problem;
}

bool SetLineHeight(TSignLineTable& cells, const TSignSetParams& p, int k, f32 height) {
    const int n = SignLineCountOf(p);
    if (k < 0 || k >= n) return false;
    const f64 text = SignHeightShares(p).text;
    f64 freeSum = 0, fixedSum = 0;
    for (int j = 0; j < n; ++j) {
        if (j == k) continue;
        const TSignLineCell& c = cells[std::size_t(j)];
        if (c.heightFixed != 0) fixedSum += c.height;
        else freeSum += c.height;
    }
    bool problem = false;
    f64 h = height;
    // Fixed lines go first: the new height is cut to what they leave of the text room.
    if (h + fixedSum > text) {
        problem = true;
        h = text - fixedSum;
    }
    cells[std::size_t(k)].height = f32(h);
    // Edits of other lines now leave this height alone until SetLineWeight on this line,
    // SetLineCount or SetLineShare frees it.
    cells[std::size_t(k)].heightFixed = 1;
    // The other free lines keep their proportions. With 60 of text and three lines of 20, raising
    // one to 30 gives a scale of 30 / 40 = 0.75 and leaves the others at 15.
    f64 scale = freeSum != 0 ? (text - h - fixedSum) / freeSum : 0;
    if (freeSum == 0 || !(scale > 0)) {
        scale = 0;
        problem = true;
    }
    f64 lastHeight = 0;
    for (int j = 0; j < n; ++j) {
        TSignLineCell& c = cells[std::size_t(j)];
        if (j == k || c.heightFixed != 0) continue;
        c.height = f32(c.height * scale);
        lastHeight = c.height;
    }
    f64 factor = 0;
    if (lastHeight > 0) {
        // Weights are derived again from the final heights, 2, 1 and 1 in that example, so that a
        // later SetLineWeight starts from the heights in use.
        for (int j = 0; j < n; ++j) cells[std::size_t(j)].weight = f32(cells[std::size_t(j)].height / lastHeight);
        factor = cells[std::size_t(k)].height / lastHeight;
    } else {
        // No free line is left to measure against. The weights stay, and factor 0 makes
        // RedistributeGaps leave the gaps alone.
        problem = true;
    }
    return RedistributeGaps(cells, p, k, factor) || problem;
}

bool SetLineGap(TSignLineTable& cells, const TSignSetParams& p, int k, f32 gap) {
    const int n = SignLineCountOf(p);
    if (k < 0 || k >= n) return false;
    const f64 gaps = SignHeightShares(p).gaps;
    f64 freeSum = 0, fixedSum = 0;
    for (int j = 0; j < n; ++j) {
        if (j == k) continue;
        const TSignLineCell& c = cells[std::size_t(j)];
        if (c.gapFixed != 0) fixedSum += c.gap;
        else freeSum += c.gap;
    }
    bool problem = false;
    f64 g = gap;
    if (g + fixedSum > gaps) {
        problem = true;
        g = gaps - fixedSum;
    }
    cells[std::size_t(k)].gap = f32(g);
    cells[std::size_t(k)].gapFixed = 1;
    // Gaps of 5, 5 and 10 with the first set to 8 leave 12 where the others had 15, so they become
    // 4 and 8. With no other free gap a problem is reported even if the value fits, since nothing
    // can take up the difference.
    f64 scale = freeSum != 0 ? (gaps - g - fixedSum) / freeSum : 0;
    if (freeSum == 0 || !(scale > 0)) {
        scale = 0;
        problem = true;
    }
    for (int j = 0; j < n; ++j) {
        TSignLineCell& c = cells[std::size_t(j)];
        if (j != k && c.gapFixed == 0) c.gap = f32(c.gap * scale);
    }
    return problem;
}

// ---- Table sign ---------------------------------------------------------------------

f64 SignUsableWidth(const TSignSetParams& p) { return f64(p.width) - p.left - p.right; }

f64 SignRowsArea(const TSignSetParams& p) {
    f64 area = f64(p.height) - p.top - p.bottom;
    // A gap counts only together with its header, so a leftover gap value takes no room; the
    // footer works the same way.
    if (p.headerHeight > 0) area -= f64(p.headerHeight) + p.headerGap;
    if (p.footerHeight > 0) area -= f64(p.footerHeight) + p.footerGap;
    return area;
}

int SignTableLineCount(const TSignSetParams& p) {
    // Computed in 64 bits and capped, so that large column and row counts cannot overflow the int.
    // Three columns of four rows with a header give 13.
    const i64 grid = i64(std::max(i32(p.columns), 0)) * std::max(i32(p.rows), 0);
    return int(std::min<i64>(grid + (p.headerHeight > 0) + (p.footerHeight > 0), i64(1) << 30));
}

int SignMaxRows(const TSignSetParams& p) {
    const int columns = std::clamp(i32(p.columns), 1, kSignMaxColumns);
    // Header and footer come off the store's limit only; kSignMaxLines applies to the grid alone.
    const int room = kMaxTextLines - (p.headerHeight > 0) - (p.footerHeight > 0);
    return std::max(1, std::min(kSignMaxLines / columns, room / columns));
}

void LineFromShare(const TSignSetParams& p, f32& h, f32& g) {
    const int rows = std::max(i32(p.rows), 1);
    const f64 area = SignRowsArea(p);
    // An area of 100 with 5 rows and a share of 80 gives lines of 16 and, over the 4 spaces
    // between them, gaps of 5.
    h = f32(area / rows * p.textShare / 100.0);
    // One row has nothing to space: all of its share is the line.
    g = rows > 1 ? f32(area / (rows - 1) * (1.0 - p.textShare / 100.0)) : 0.0f;
}

bool ShareFromLineHeight(TSignSetParams& p, f32& h, f32& g) {
    const int rows = std::max(i32(p.rows), 1);
    const f64 area = SignRowsArea(p);
    bool capped = false;
    // The inverse of LineFromShare: 5 rows of 16 in an area of 100 give a share of 80. Without a
    // positive area the share and h stay as passed in.
    if (area > 0) {
        p.textShare = f32(rows * f64(h) * 100.0 / area);
        if (p.textShare > 99.0f) {
            capped = true;
            p.textShare = 99.0f;
            // h must follow the capped share before g is derived from it: a height of 25 in that
            // area becomes 19.8, and g becomes 0.25.
            h = f32(area / rows * 0.99);
        }
    }
    g = rows > 1 ? f32((area - rows * f64(h)) / (rows - 1)) : 0.0f;
    return capped;
}

void InitColumnCells(TSignColumnTable& cells, TSignSetParams& p, f32 columnShare) {
    if (p.columns < 1) p.columns = 1;
    const int c = std::min(i32(p.columns), kSignMaxColumns);
    const f64 uw = SignUsableWidth(p);
    const f64 w = uw * columnShare / c;
    // The rest goes to the c - 1 spaces between columns: a width of 100, a share of 0.8 and 5
    // columns give widths of 16 and gaps of 5.
    const f64 gap = c > 1 ? (uw - c * w) / (c - 1) : 0.0;
    for (TSignColumnCell& cell : cells) cell = TSignColumnCell{f32(w), 0, f32(gap), 0, 'Z'};
}

// A wider column k is paid for by the free gaps first and by the other free columns second; a
// narrower one gives its room to the free gaps. Fixed marks are read here but not set.
bool SetColumnWidth(TSignColumnTable& cells, int columns, int k, f32 width) {
    const int c = SignColumnCountOf(columns);
    if (k < 0 || k >= c) return false;
    f64 v = width, d = v - cells[std::size_t(k)].width;
    int freeGaps = 0, freeWidths = 0;
    f64 gapSum = 0, widthSum = 0;
    for (int j = 0; j < c; ++j) {
        const TSignColumnCell& cell = cells[std::size_t(j)];
        if (j < c - 1 && cell.gapFixed == 0) {
            ++freeGaps;
            gapSum += cell.gap;
        }
        if (j != k && cell.widthFixed == 0) {
            ++freeWidths;
            widthSum += cell.width;
        }
    }
    if (freeGaps > 0) {
        // d is the growth. With three free gaps of 4, a growth of 6 takes 2 from each, while 20
        // uses up all 12 and leaves 8 for the widths.
        const bool all = d >= gapSum;
        const f64 each = all ? 0 : d / freeGaps;
        for (int j = 0; j < c - 1; ++j) {
            TSignColumnCell& cell = cells[std::size_t(j)];
            if (cell.gapFixed == 0) cell.gap = all ? 0.0f : f32(cell.gap - each);
        }
        d = all ? d - gapSum : 0;
    }
    bool cut = false;
    if (d > 0) {
        if (freeWidths == 0 || d >= widthSum) {
            // The other columns cannot supply the rest, so column k goes without it; free gaps
            // used up above stay at 0.
            v -= d;
            cut = true;
        } else {
            for (int j = 0; j < c; ++j) {
                TSignColumnCell& cell = cells[std::size_t(j)];
                if (j != k && cell.widthFixed == 0) cell.width = f32(cell.width - d / freeWidths);
            }
        }
    }
    cells[std::size_t(k)].width = f32(v);
    return cut;
}

bool SetColumnGap(TSignColumnTable& cells, int columns, int k, f32 gap) {
    const int c = SignColumnCountOf(columns);
    if (k < 0 || k >= c) return false;
    // Nothing follows the last column, so its gap is held at 0 and no cut is reported.
    if (k == c - 1) {
        cells[std::size_t(k)].gap = 0;
        return false;
    }
    f64 v = gap, d = v - cells[std::size_t(k)].gap;
    int freeGaps = 0, freeWidths = 0;
    f64 gapSum = 0, widthSum = 0;
    for (int j = 0; j < c; ++j) {
        const TSignColumnCell& cell = cells[std::size_t(j)];
        if (cell.widthFixed == 0) {
            ++freeWidths;
            widthSum += cell.width;
        }
        if (j < c - 1 && j != k && cell.gapFixed == 0) {
            ++freeGaps;
            gapSum += cell.gap;
        }
    }
    if (freeWidths > 0) {
        // Widths pay first here, the reverse of SetColumnWidth, and column k's own width is among
        // them. The sum reserves 1 per free column, so three of 20 have 57 to give; a gap wider by
        // 6 takes 2 from each.
        if (widthSum - freeWidths > d) {
            for (int j = 0; j < c; ++j) {
                TSignColumnCell& cell = cells[std::size_t(j)];
                if (cell.widthFixed == 0) cell.width = f32(cell.width - d / freeWidths);
            }
            d = 0;
        } else if (widthSum > freeWidths) {
            // The widths drop to the minimum, and only the unpaid part of d is passed on to the
            // other gaps.
            d -= widthSum - freeWidths;
            for (int j = 0; j < c; ++j)
                if (cells[std::size_t(j)].widthFixed == 0) cells[std::size_t(j)].width = kSignMinColumnWidth;
        }
    }
    bool cut = false;
    if (d > 0) {
        if (freeGaps == 0 || d >= gapSum) {
            v -= d;
            cut = true;
        } else {
            for (int j = 0; j < c - 1; ++j) {
                TSignColumnCell& cell = cells[std::size_t(j)];
                if (j != k && cell.gapFixed == 0) cell.gap = f32(cell.gap - d / freeGaps);
            }
        }
    }
    cells[std::size_t(k)].gap = f32(v);
    return cut;
}

// ---- Places ---------------------------------------------------------------------------

std::vector<TSignLinePlace> SignLinePlacesS(const TSignSetParams& p, const TSignLineTable& cells) {
    const int n = std::min(SignLineCountOf(p), kMaxTextLines);
    const f64 uw = SignUsableWidth(p);
    f64 x = p.left + uw / 2;
    if (p.alignment == 'L') x = p.left;
    else if (p.alignment == 'R') x = p.left + uw;
    std::vector<TSignLinePlace> places(std::size_t(std::max(n, 0)));
    f64 top = f64(p.height) - p.top;
    for (int k = 0; k < n; ++k) {
        const TSignLineCell& c = cells[std::size_t(k)];
        TSignLinePlace& place = places[std::size_t(k)];
        place.x = f32(x);
        // Half of a line's gap lies above it and half below. With top at 90, height 20 and gap 10,
        // the letters stand between 85 and 65 and the next line starts from 60.
        place.y = f32(top - c.height - c.gap / 2.0);
        place.height = c.height;
        place.lineWidth = f32(uw);
        place.lineGap = SignLineGapValue(c.gap, c.height);
        place.alignment = SignAlignmentCode(p.alignment);
        top -= f64(c.height) + c.gap;
    }
    return places;
}

int SignGridLineK(const TSignSetParams& p, int column, int row) {
    return (p.headerHeight > 0 ? 1 : 0) + column * std::max(i32(p.rows), 1) + row;
}

std::vector<TSignLinePlace> SignLinePlacesK(const TSignSetParams& p, const TSignColumnTable& cells, f32 h, f32 g) {
    const int total = std::min(SignTableLineCount(p), kMaxTextLines);
    const bool header = p.headerHeight > 0, footer = p.footerHeight > 0;
    const int rows = std::max(i32(p.rows), 1);
    const f64 uw = SignUsableWidth(p);
    const f64 f = f64(p.top) + (header ? f64(p.headerHeight) + p.headerGap : 0.0);
    const f32 gapValue = SignLineGapValue(g, h);
    std::vector<TSignLinePlace> places(std::size_t(std::max(total, 0)));
    // Left edges of the columns.
    std::vector<f64> columnLeft(kSignColumnCells, p.left);
    for (int c = 1; c < kSignColumnCells; ++c)
        columnLeft[std::size_t(c)] =
            columnLeft[std::size_t(c - 1)] + f64(cells[std::size_t(c - 1)].width) + cells[std::size_t(c - 1)].gap;
    for (int i = 0; i < total; ++i) {
        TSignLinePlace& place = places[std::size_t(i)];
        place.lineGap = gapValue;
        // Header and footer span the usable width and are centred whatever the columns'
        // alignments; the footer stands on the bottom margin.
        if (header && i == 0) {
            place = {f32(p.left + uw / 2), f32(f64(p.height) - p.top - p.headerHeight), p.headerHeight, f32(uw),
                     gapValue, 90};
            continue;
        }
        if (footer && i == total - 1) {
            place = {f32(p.left + uw / 2), p.bottom, p.footerHeight, f32(uw), gapValue, 90};
            continue;
        }
        const int j = header ? i - 1 : i;
        const int c = std::min(j / rows, kSignColumnCells - 1), r = j % rows;
        const TSignColumnCell& cell = cells[std::size_t(c)];
        const f64 x0 = columnLeft[std::size_t(c)];
        f64 x = x0 + cell.width / 2.0;
        if (cell.alignment == 'L') x = x0;
        else if (cell.alignment == 'R') x = x0 + cell.width;
        place.x = f32(x);
        // Row r has r + 1 line heights and r gaps above its base line, so unlike in a single sign
        // no half gap lies above the first row.
        place.y = f32(f64(p.height) - f - (r + 1) * f64(h) - r * f64(g));
        place.height = h;
        place.lineWidth = cell.width;
        place.alignment = SignAlignmentCode(cell.alignment);
    }
    return places;
}

// ---- The store ----------------------------------------------------------------------

bool IsSignPlaceholder(const TTextLine& line) { return line.text.Length() == 1 && line.text.chars[0] == 1; }

std::string SignLineLabel(int number) {
    char buf[16];
    // Three digits are the minimum, not the limit: 7 gives <007> and 1234 gives <1234>.
    std::snprintf(buf, sizeof buf, "<%03d>", number);
    return buf;
}

namespace {

// Writes the places as the store's lines. Existing lines keep their text
// (an empty one becomes the placeholder) and, unless a layer is given, their
// layer; new lines take the fields of the line before
// them (record 38 for the first).
bool WriteSignLines(const std::vector<TSignLinePlace>& places, const ShortString<40>& font, int layer,
                    int newLayer) {
    LoadTextBlockHeader();
    // Changed as a copy; the shared header takes the new count only once the file has been
    // written.
    TTextBlockHeader header = TextBlockHeader;
    TTextLine last{};
    ReadParamRecord(38, &last, kTextLineSize);
    const int n = int(places.size());
    const int stored = std::clamp<int>(header.lineCount, 0, kMaxTextLines);
    const i64 size = bytefile::Size(kTextStoreName);
    std::vector<u8> old;
    if (size > kTextHeaderSize) {
        old.resize(std::size_t(std::min<i64>(size, kTextHeaderSize + i64(kMaxTextLines) * kTextSlotSize)));
        const int got = bytefile::ReadAt(kTextStoreName, 0, old.data(), int(old.size()));
        // After a short read the buffer shrinks to what arrived, and the size test in the loop
        // below ends the kept lines there.
        old.resize(std::size_t(std::max(got, 0)));
    }
    ShortString<12> fontName;
    fontName = font.View().substr(0, 12);
    const std::string_view placeholder("\x01", 1);
    auto place = [&](TTextLine& line, const TSignLinePlace& at) {
        line.x = at.x;
        line.y = at.y;
        line.height = at.height;
        line.lineWidth = at.lineWidth;
        line.lineGap = at.lineGap;
        line.alignment = at.alignment;
        line.font = fontName;
        line.widthMode = 'T';
        line.radius = 0;
        line.angle = 0;
        line.direction = 'P';
    };
    std::vector<u8> out(std::size_t(kTextHeaderSize) + std::size_t(n) * kTextSlotSize, 0);
    int kept = 0;
    for (; kept < stored && kept < n; ++kept) {
        const std::size_t at = std::size_t(kTextHeaderSize) + std::size_t(kept) * kTextSlotSize;
        if (old.size() < at + kTextSlotSize) break;
        TTextLine line;
        std::memcpy(&line, old.data() + at, kTextLineSize);
        // Lines are kept only as an unbroken run from the start: the first invalid one and those
        // after it are replaced by new lines.
        if (TextLineInvalid(line)) break;
        place(line, places[std::size_t(kept)]);
        if (layer >= 0) line.layer = u16(layer);
        if (line.text.Length() == 0) line.text = placeholder;
        RepairTextLine(line);
        // The extra block (the cached frame) no longer fits the new place:
        // it is left empty, as a new line's.
        std::memcpy(out.data() + at, &line, kTextLineSize);
        last = line;
    }
    for (int i = kept; i < n; ++i) {
        TTextLine line = last;
        place(line, places[std::size_t(i)]);
        line.text = placeholder;
        line.caseMode = 'K';
        line.widthFactor = 1.0f;
        line.slant = 0;
        line.spacing = 2.5f;
        line.layer = u16(layer >= 0 ? layer : newLayer);
        RepairTextLine(line);
        std::memcpy(out.data() + kTextHeaderSize + std::size_t(i) * kTextSlotSize, &line, kTextLineSize);
        last = line;
    }
    header.lineCount = i16(n);
    std::memcpy(out.data(), &header, kTextHeaderSize);
    if (!bytefile::Create(kTextStoreName, out.data(), int(out.size()))) return false;
    TextBlockHeader = header;
    return true;
}

}  // namespace

bool LayOutLinesS(const TSignSetParams& p, const TSignLineTable& cells) {
    return WriteSignLines(SignLinePlacesS(p, cells), p.font, CurrentLayer, CurrentLayer);
}

// Layer -1 leaves kept lines on their own layer and new lines go to layer 0, whereas LayOutLinesS
// passes the current layer for both.
bool LayOutLinesK(const TSignSetParams& p, const TSignColumnTable& cells, f32 h, f32 g) {
    return WriteSignLines(SignLinePlacesK(p, cells, h, g), p.font, -1, 0);
}

}  // namespace quor
