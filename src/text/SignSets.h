// Automatic sign sets: the working state (AutoSignState with the line table
// of single signs and the column table of table signs), the rules that share
// a sign's room among its lines and columns, and the text-store lines of a
// laid-out sign. Everything here runs without a window: the rules are pure
// functions over the cell tables, the layouts write HS01.TMP.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "text/SignSetRecords.h"

namespace quor {

constexpr int kSignLineCells = 4001;
constexpr int kSignColumnCells = 101;
constexpr int kSignMaxLines = 4000;    // lines of a single sign
constexpr int kSignMaxColumns = 100;   // columns of a table sign
constexpr f32 kSignColumnShare = 0.8f; // part of the usable width the equal columns take
constexpr f32 kSignMinColumnWidth = 1.0f;

using TSignLineTable = std::array<TSignLineCell, kSignLineCells>;
using TSignColumnTable = std::array<TSignColumnCell, kSignColumnCells>;

// The kind of the signs on a plate.
enum : i16 { kPlateSingleSigns = 0, kPlateTableSigns = 1 };

struct TAutoSignState {
    std::unique_ptr<TSignLineTable> lines;      // allocated at first use
    std::unique_ptr<TSignColumnTable> columns;  // allocated at first use
    u8 linesOutdated = 1;    // the line table must be initialised before use
    u8 columnsOutdated = 1;
    f32 lineHeight = 0;      // table sign: h
    f32 lineGap = 0;         // table sign: g
    f32 columnShare = kSignColumnShare;
    TExtent2D signExtent{};  // (0, 0)-(sign width, sign height)
    u8 sizeSet = 0;          // the sign size dialog has run
    i16 plateSignKind = kPlateSingleSigns;
};

// Null until the first sign-set operation.
extern TAutoSignState* AutoSignState;

void InitSignSets();
// Creates the state when missing (its sign extent the layout limits).
void CreateAutoSignState();
// Frees the state with its tables (the exit procedure).
void FreeAutoSignState();
// The tables, allocated when missing (a new table is marked outdated).
TSignLineTable& EnsureSignLineTable();
TSignColumnTable& EnsureSignColumnTable();
// Makes the plate sign kind name a table that exists (the caller ensures
// that one does).
void EnsurePlateKind();

TSignSetParams ReadSignSetParams();
void WriteSignSetParams(const TSignSetParams& p);

// ---- Single sign (kind S) -------------------------------------------------
// U usable height, T = U x share / 100 for the letters, G the rest for the
// gaps.
struct TSignHeightShares {
    f64 text = 0, gaps = 0;
};
TSignHeightShares SignHeightShares(const TSignSetParams& p);

// Equal lines in all cells: weight 1, height T / n, gap G / n, nothing fixed.
void InitLineCells(TSignLineTable& cells, const TSignSetParams& p);
// After the number of lines changed: heights by the weights, equal gaps.
void SetLineCount(TSignLineTable& cells, const TSignSetParams& p);
// After the text share changed: heights and gaps scaled to the new totals.
void SetLineShare(TSignLineTable& cells, const TSignSetParams& p);
// The four edits of line k (0-based). Each returns the problem flag: an
// edit that could not be honoured whole (values clipped as computed).
bool SetLineWeight(TSignLineTable& cells, const TSignSetParams& p, int k, f32 weight);
bool SetLineHeight(TSignLineTable& cells, const TSignSetParams& p, int k, f32 height);
bool SetLineGap(TSignLineTable& cells, const TSignSetParams& p, int k, f32 gap);
bool RedistributeGaps(TSignLineTable& cells, const TSignSetParams& p, int k, f64 factor);

// ---- Table sign (kind K) --------------------------------------------------
f64 SignUsableWidth(const TSignSetParams& p);
// The rows area: the usable height less header and footer with their gaps.
f64 SignRowsArea(const TSignSetParams& p);
// Lines of the table sign: C x R, plus a header and a footer line.
int SignTableLineCount(const TSignSetParams& p);
// The highest row count the rows field takes for the columns, header and
// footer of p (the store's line limit).
int SignMaxRows(const TSignSetParams& p);

// h and g from the text share; one row has no gap.
void LineFromShare(const TSignSetParams& p, f32& h, f32& g);
// The share from the line height h; true when it passed 99 % and was held
// at 99 (h recomputed). g follows.
bool ShareFromLineHeight(TSignSetParams& p, f32& h, f32& g);

// Equal columns from the column share; C below 1 is raised to 1.
void InitColumnCells(TSignColumnTable& cells, TSignSetParams& p, f32 columnShare);
// The two redistributions of column k (0-based) among C columns; true when
// the value had to be cut (the caller sounds the error).
bool SetColumnWidth(TSignColumnTable& cells, int columns, int k, f32 width);
bool SetColumnGap(TSignColumnTable& cells, int columns, int k, f32 gap);

// ---- Text-store lines -------------------------------------------------------
struct TSignLinePlace {
    f32 x = 0, y = 0;       // the line's reference point (base line)
    f32 height = 0;
    f32 lineWidth = 0;
    f32 lineGap = 0;        // the line gap value of the text line
    u8 alignment = 'Z';
};

std::vector<TSignLinePlace> SignLinePlacesS(const TSignSetParams& p, const TSignLineTable& cells);
std::vector<TSignLinePlace> SignLinePlacesK(const TSignSetParams& p, const TSignColumnTable& cells, f32 h, f32 g);
// The grid line of row r, column c (0-based) of a table sign as its
// 0-based store line number.
int SignGridLineK(const TSignSetParams& p, int column, int row);

// The text of a new sign line: one character of code 1.
bool IsSignPlaceholder(const TTextLine& line);
// "<" + three-digit number + ">".
std::string SignLineLabel(int number);

// Writes the lines of the sign into HS01.TMP: existing lines take their
// place (texts kept, an empty one gets the placeholder) until the first
// invalid one; lines are added up to the sign's count and the store is cut
// after it. False when the store could not be written.
bool LayOutLinesS(const TSignSetParams& p, const TSignLineTable& cells);
bool LayOutLinesK(const TSignSetParams& p, const TSignColumnTable& cells, f32 h, f32 g);

}  // namespace quor
