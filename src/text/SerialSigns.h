// Serial signs: many equal signs in a grid over the layout limits, each
// carrying a few lines from the text list SERTXT.TXT, with counted-up
// numbers and list lines pulled into a repeated template. The record of
// the job's settings, the grid, the data frame and text block of a sign,
// the text steps of the list and the generation run into the text store.
// Runs without a window (drawing goes through the view when one is open).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kSerialTextName = "SERTXT.TXT";
constexpr int kSerialSignRecord = 33;
constexpr int kSerialSlots = 20;
constexpr int kSerialLineLength = 100;
constexpr int kSerialMaxSigns = 900;

constexpr i16 kMsgSerialGridShort = 1169, kMsgSerialTooWide = 4700, kMsgSerialListMissing = 4701,
              kMsgSerialBlockTooHigh = 334, kMsgSerialLineTooWide = 1201, kMsgSerialSignsMade = 2101,
              kMsgSerialStoreLimit = 2283;

// Border kinds of a serial sign (kind 4, the plates' cutting lines, is not
// offered here).
enum TSignBorderKind : i16 { kSerialBorderNone = 0, kSerialBorderFrame = 1, kSerialBorderCorners = 2, kSerialBorderPoints = 3 };

#pragma pack(push, 1)
struct TSerialSignParams {
    f32 width, height;
    u8 marginKind1;
    f32 marginLeft, marginBottom;  // percent of the sign's width / height
    u8 marginKind2;
    f32 marginRight, marginTop;
    i16 signCount;
    f32 distanceX, distanceY;
    i16 linesPerSign;
    u8 fillDirection;  // 0 rows from the top down, 1 from the bottom up
    u8 fillByte;
    i16 borderKind;
    i16 borderLayer;
    TTextLine line;  // the template of every generated line
    char numberMarker;
    char insertMarker;
};
#pragma pack(pop)
static_assert(sizeof(TSerialSignParams) == 206);
static_assert(offsetof(TSerialSignParams, marginLeft) == 9);
static_assert(offsetof(TSerialSignParams, marginRight) == 18);
static_assert(offsetof(TSerialSignParams, signCount) == 26);
static_assert(offsetof(TSerialSignParams, linesPerSign) == 36);
static_assert(offsetof(TSerialSignParams, fillDirection) == 38);
static_assert(offsetof(TSerialSignParams, borderKind) == 40);
static_assert(offsetof(TSerialSignParams, borderLayer) == 42);
static_assert(offsetof(TSerialSignParams, line) == 44);
static_assert(offsetof(TSerialSignParams, numberMarker) == 204);

TSerialSignParams ReadSerialSignParams();
void WriteSerialSignParams(const TSerialSignParams& p);

struct TSerialBox {
    f32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TSerialGrid {
    int columns = 0, rows = 0;
};
TSerialGrid SerialSignGrid(const TSerialSignParams& p, const TExtent2D& limits);
// The rectangle of sign `index` (0-based, row by row, left to right).
TSerialBox SerialSignBox(const TSerialSignParams& p, const TExtent2D& limits, int index);
// The signs the grid takes: the number of signs, at most columns x rows.
int SerialSignsThatFit(const TSerialSignParams& p, const TExtent2D& limits);
TSerialBox SerialDataFrame(const TSerialSignParams& p, const TSerialBox& sign);

// Pitch of the template's lines: height x gap / 10, or height + |gap| for
// a negative gap.
f32 SerialLinePitch(const TTextLine& line);
f32 SerialBlockHeight(const TSerialSignParams& p, int lines);
// The block of the lines per sign fits the data frame's height.
bool SerialBlockFits(const TSerialSignParams& p);
// A line width fits the data frame's width.
bool SerialLineWidthFits(const TSerialSignParams& p);

// The lines of one sign placed in its data frame: copies of the template
// with position and text, empty slots left out.
std::vector<TTextLine> LayOutSignTexts(const TSerialSignParams& p, const TSerialBox& frame,
                                       const std::vector<std::string>& slots);

// Windows code page to the fonts' DOS code page, in place.
void AnsiToDosText(std::string& text);

// The text list: its lines cut to 100 characters and converted; a cursor
// over them.
struct TSignTextList {
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool AtEnd() const { return next >= lines.size(); }
};
TSignTextList ParseSignTextList(std::string_view bytes);
// False when the file is missing.
bool LoadSignTextList(const std::string& fileName, TSignTextList& list);

// The next `count` slots of a sign (mode 1): ".p" ends the sign early,
// other "." lines are skipped; at most 20 slots.
std::vector<std::string> ReadSignTexts(TSignTextList& list, int count);
// The next insert line (mode 2): ".." lines skipped, "." an empty text, the
// end of the list an empty text.
std::string ReadInsertLine(TSignTextList& list);

// The running number of a run: the counter and the width of the last
// written number.
struct TSerialCounter {
    i32 value = 0;
    int width = 0;
};
void NumberSignText(std::string& line, char marker, i32 step, bool addStep, TSerialCounter& counter);
// Replaces insert markers by insert lines while the line is shorter than
// 100 characters; the rest of the markers stay (StripSignMarkers removes
// them); the line is cut to 100.
void InsertDataLines(std::string& line, char marker, TSignTextList& list);
void StripSignMarkers(std::string& line, char numberMarker, char insertMarker);

// The step of the numbering from the store's header: 0 or above 100000 in
// magnitude count as 1.
i32 SerialNumberStep(i32 nr);

struct TSerialOutcome {
    bool ran = false;          // false: missing list or block too high
    int signs = 0;             // signs made
    int lines = 0;             // lines stored
    int tooWide = 0;           // lines wider than the data frame
    f32 largestRatio = 1.0f;   // largest overflow ratio
    bool storeFull = false;    // stopped before the store's limit
};
// What a run shows on the screen (the window side fills it; without it a
// run draws nothing): the layout area, each sign box with its data frame,
// each line, the border records in a colour, the signs made.
struct TSerialSignDrawer {
    void (*area)(const TExtent2D& limits) = nullptr;
    void (*sign)(const TSerialBox& sign, const TSerialBox& frame) = nullptr;
    void (*line)(const TTextBlockHeader& header, const TTextLine& line, const TTextFrame& frame) = nullptr;
    void (*border)(const std::vector<TVectorRecord>& records, i16 colour) = nullptr;
    void (*progress)(int made, int wanted) = nullptr;
};
// One run in mode 1 (per-sign texts) or 2 (repeated template).
TSerialOutcome GenerateSerialSigns(const TSerialSignParams& p, int mode, const TSerialSignDrawer& draw = {});

}  // namespace quor
