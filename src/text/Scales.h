// Scales: a row of tick marks with number labels along a straight line or a
// circular arc (measuring scales, dials, angle scales). The parameter block
// (TScaleParams, also bytes 9-129 of parameter record 4), the scale file
// (.SKA, and HS07.TMP in the work directory, one layout), the label buffer
// of 400 text lines, and the generators that turn the parameters into tick
// contours and label lines. The generators compute; the workspace draws
// their output or appends it to the current layer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TTickClass {
    f32 interval;  // mm (straight) or degrees (circular); 0 or less: off
    f32 length;    // mm away from the axis
    f32 width;     // mm (rectangle, ellipse, triangles)
    u8 shape;      // a TTickShape
    char label;    // 'J' or 'Y' (either case): ticks of the class carry a label
};

struct TScaleParams {
    f32 x0, y0;            // start of a straight scale, centre of a circular one
    f32 length;            // straight: mm
    f32 angle;             // straight: degrees about the origin
    char tickPos;          // straight: 'O' above, 'U' below, 'Z' centred
    f32 radius;            // circular: mm
    f32 startAngle;        // circular: degrees
    f32 endAngle;          // circular: degrees
    char circleTickPos;    // circular: 'A' outside, 'I' inside, 'Z' centred
    TTickClass classes[5];
    f32 textDistance;      // mm from the axis to the label anchor
    char labelDirection;   // 'N' upright, other letters turned by 180 degrees
    char orientation;      // 'H' 'V' 'K' 'Z' 'S' ('T' reads like 'Z')
    i32 numberStart;       // parameter record 4 byte 115
    i32 numberStep;        // parameter record 4 byte 119
    i16 marker;            // 440 on every save of HS07.TMP
    u8 kind;               // at saving: 1 straight, otherwise circular
    i16 function;          // 0 linear, 1 arcsine
    i16 arcsineCount;      // n of "Wx = ASin(x/as)"
};
#pragma pack(pop)

static_assert(sizeof(TTickClass) == 14);
static_assert(sizeof(TScaleParams) == 121);
static_assert(offsetof(TScaleParams, tickPos) == 16);
static_assert(offsetof(TScaleParams, radius) == 17);
static_assert(offsetof(TScaleParams, circleTickPos) == 29);
static_assert(offsetof(TScaleParams, classes) == 30);
static_assert(offsetof(TScaleParams, textDistance) == 100);
static_assert(offsetof(TScaleParams, numberStart) == 106);
static_assert(offsetof(TScaleParams, marker) == 114);
static_assert(offsetof(TScaleParams, kind) == 116);
static_assert(offsetof(TScaleParams, function) == 117);
static_assert(offsetof(TScaleParams, arcsineCount) == 119);
static_assert(std::is_trivially_copyable_v<TScaleParams>);

enum TTickShape : u8 {
    kTickNone = 0,
    kTickLine = 1,
    kTickRectangle = 2,
    kTickEllipse = 3,
    kTickTriangleBase = 4,
    kTickTriangleApex = 5
};
constexpr u8 kTickShapeLast = 5;

constexpr int kScaleTextLines = 400;
constexpr int kScaleFileHead = 500;  // block and text header
constexpr const char* kScaleWorkFile = "HS07.TMP";
constexpr i16 kScaleWorkMarker = 440;
constexpr i16 kScaleParamRecord = 4;
constexpr int kScaleParamAt = 9;       // bytes 9-129 of record 4
constexpr i16 kScaleFolderRecord = 11;
constexpr u8 kScaleStraight = 1, kScaleCircular = 2;
constexpr f32 kScaleMergeTolerance = 0.05f;
// The most ticks one generation places, whatever a block asks for.
constexpr i64 kScaleMaxTicks = 2000000;
constexpr std::size_t kScaleFlushRecords = 65536;

// The label buffer: a text header and 400 lines (64,379 bytes).
#pragma pack(push, 1)
struct TScaleTextBuffer {
    TTextBlockHeader header;
    TTextLine lines[kScaleTextLines];
};
// The head of a .SKA file and of HS07.TMP; header.lineCount lines follow.
struct TScaleFile {
    TScaleParams params;
    TTextBlockHeader header;
};
#pragma pack(pop)
static_assert(sizeof(TScaleTextBuffer) == 64379);
static_assert(sizeof(TScaleFile) == kScaleFileHead);

// The workspace state the generators work on.
struct TScale {
    TScaleParams p{};
    u8 kind = kScaleStraight;
    std::unique_ptr<TScaleTextBuffer> text;
    bool written = false;
};

// One placed tick, for the view and for checks.
struct TScaleTick {
    f32 position;  // mm along the axis, degrees along the arc, or the arcsine offset
    u8 cls;        // 1..5
    u8 label;      // 1 when it carries a label
};

// What a generation produces: the tick contours (move-to, then line-to
// records, value 0) in placing order, the position marks of labels whose
// text is empty, and the centre mark of a circular scale.
struct TScaleOutput {
    std::vector<TVectorRecord> records;
    std::vector<TScaleTick> ticks;
    std::vector<TFramePoint> emptyLabels;
    bool centreMark = false;
    f32 centreX = 0, centreY = 0;
    bool keepTicks = true;  // false: records only (the writer)
    // With a flush, whole ticks are handed over in chunks of about
    // kScaleFlushRecords records and the buffer is emptied, so that a
    // scale of a million ticks never sits in memory at once; the caller
    // takes what is left after the generator.
    void (*flush)(void* context, const TVectorRecord* records, std::size_t count) = nullptr;
    void* flushContext = nullptr;
    void Clear() {
        records.clear();
        ticks.clear();
        emptyLabels.clear();
        centreMark = false;
    }
};

TScaleParams DefaultScaleParams();
// The default label line of the buffer.
TTextLine DefaultScaleLine();
// Allocates the buffer when needed: the text header of the store with a
// line count of 0, every line the default line.
void InitScaleTextBuffer(TScale& scale);
i16 ScaleLineCount(const TScale& scale);

// Letters the menus do not know are set as the menu values show them:
// tick positions to 'O' / 'A', the orientation to 'H'.
void RepairScaleLetters(TScaleParams& p);
// Every number finite and within the limits of the workspace's dialogs;
// an interval below 0 (off) and an arcsine count of 0 or less (an empty
// scale) are kept.
bool ScaleParamsValid(const TScaleParams& p);
// A whole scale file in memory: at least 500 bytes, a whole number of
// lines after them, a line count of 0..400 that the file holds, a valid
// block.
bool ScaleFileBytesValid(std::string_view bytes);
// Reads a file's bytes; false for a missing file.
bool ReadScaleFileBytes(std::string_view name, std::string& bytes);
// Block, header and lines of valid file bytes into the scale; the
// direction of every line read becomes 'P'. False (scale unchanged) for
// bytes that are not a valid scale file.
bool TakeScaleFileBytes(std::string_view bytes, TScale& scale);
// The bytes a save writes: block (kind byte and marker set), header and
// the first count lines.
std::string ScaleFileBytes(TScale& scale);
// flag 1 writes HS07.TMP; flag 0 reads it (creating it empty when it is
// missing; a file of fewer than 500 bytes or not a valid scale file leaves
// the scale as it is). True when a scale was written or read.
bool ReadWriteScaleWorkFile(u8 flag, TScale& scale);
std::string ScaleWorkFileName();
// Copies a file in blocks of 1000 bytes; false when a side failed.
bool CopyScaleFile(std::string_view source, std::string_view target);

// Tick shape in local coordinates (x along the axis, y away from it):
// a move-to and line-to records, value 0. out holds kCurveRecordsMax + 2.
void BuildTickShape(u8 shape, f32 width, f32 length, TVectorRecord* out, i32& count);
// Classes from class 1 on with a positive interval, up to the first off.
int CountTickClasses(const TScaleParams& p);
f32 SafeArcSin(double x);
bool TickClassLabelled(const TTickClass& c);

// Places one tick of class cls (1..5) at the anchor (x, y) turned by
// rotation (radians) about the origin, and prepares the next label line
// when label is set.
void PlaceScaleTick(TScale& scale, TScaleOutput& out, int cls, char position, bool circular, bool label,
                    double rotation, f32 y, f32 x);

void GenerateLinearScale(TScale& scale, TScaleOutput& out);
void GenerateArcsineScale(TScale& scale, TScaleOutput& out);
void GenerateCircularScale(TScale& scale, TScaleOutput& out);
void GenerateCircularArcsineScale(TScale& scale, TScaleOutput& out);
// The generator of the scale's kind.
void GenerateScale(TScale& scale, TScaleOutput& out);

// Segments p1-p2 and p3-p4 cross with 0 < u <= 1 on the first and
// 0 < v <= 1 on the second.
bool SegmentIntersection(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, f64 x4, f64 y4, f64& x, f64& y);
// Moves a label of orientation 'H' or 'V' so that its frame touches the
// anchor from the side away from the tick (line and frame move together).
// False when nothing moved.
bool FitLabelToScale(TTextLine& line, TTextFrame& frame, char orientation, f32 textDistance);

// Texts of the numbering: line k gets start + step * k (64-bit, as text).
void NumberScaleLines(TScale& scale, i32 start, i32 step);

}  // namespace quor
