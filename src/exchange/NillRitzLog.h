// Nill & Ritz LOG engraving jobs, line by line, both ways.
//
// A LOG file is a header up to the line whose first token is "}" (SCALE,
// SIZE, OFFSET, INFO) and a body of one command per line: points (GE, GD,
// GR, GW and their U/O forms), curves (EB), arcs (KW, KE, KV families) and
// tool values (DF, MAF, MAS, MP, MV, MVZ, MVS, WZ, WV, WD). Tokens are runs
// of printable characters other than blank, "=" and "~"; numbers are runs
// of digits, signs and points, 0 when they do not convert.
//
// The reader turns the lines into vector records in mm (offset, then
// scale; z is offset only) and opens a path block (12 header records built
// from the "Nill&Ritz" tool, the end record kept back) whenever the tool
// values change before the next point. The writer turns a job's records
// into lines that the reader takes back with factor 1 and offset 0.
//
// Files from outside are checked: a SCALE of 0 (or one that gives no usable
// factor) refuses the file before the body; an EB count outside 1..7 is
// reported like an unknown keyword; a point or arc whose numbers are not
// finite or lie beyond 1,000,000 mm ends its line as unreadable.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/PathBlocks.h"

namespace quor {

constexpr const char* kNillRitzToolName = "Nill&Ritz";
constexpr f32 kNillRitzPathKind = 80.0f;
constexpr f64 kNillRitzLargest = 1.0e6;  // mm
constexpr int kNillRitzLineMax = 255;
constexpr int kNillRitzCurveMax = 7;

enum class TNillRitzNotice : u8 {
    UnknownKeyword,  // a first token the body does not know (an empty line too)
    Unreadable,      // numbers that give no coordinate within the bounds
};

using NillRitzRecordSink = std::function<void(const TVectorRecord&)>;
// The token and the rest of the line it came from.
using NillRitzNoticeSink = std::function<void(TNillRitzNotice, std::string_view token, std::string_view rest)>;

// The first token of text from pos (separators before it skipped, exactly
// one character after it dropped); pos moves behind it.
std::string NillRitzToken(std::string_view text, std::size_t& pos);
// The next number of text from pos, in the same way; 0 when the run of
// number characters does not convert (or is empty).
f32 NillRitzNumber(std::string_view text, std::size_t& pos);

class TNillRitzReader {
public:
    TNillRitzReader(i16 layerColour, NillRitzRecordSink records, NillRitzNoticeSink notices);

    // One header line; true when it ended the header ("}").
    bool HeaderLine(std::string_view line);
    // False after a SCALE that gives no usable factor: the body is not read.
    bool ScaleUsable() const { return scaleUsable_; }
    void BodyLine(std::string_view line);
    // The end record of the open path block, if any.
    void Finish();

    f32 XFactor() const { return xFactor_; }
    f32 YFactor() const { return yFactor_; }
    const TToolRecord& Tool() const { return tool_; }

private:
    struct TPointOperands {
        f64 x = 0, y = 0, z = 0;
    };
    bool InBounds(f64 x, f64 y, f64 z) const;
    void Emit(const TVectorRecord& r);
    void EmitHeader();
    void PointCommand(u8 kind, f64 x, f64 y, f64 z, std::string_view token, std::string_view rest);
    void Collect();
    void Arc(f64 r, f64 start, f64 sweep, std::string_view token, std::string_view rest);
    void ToolCommand(const std::string& token, std::string_view line, std::size_t pos);

    NillRitzRecordSink records_;
    NillRitzNoticeSink notices_;
    f32 xFactor_ = 1, yFactor_ = 1;
    f32 offsetX_ = 0, offsetY_ = 0, offsetZ_ = 0;
    bool scaleUsable_ = true;
    TVectorRecord current_{0, 0, 0, 0};
    TToolRecord tool_{};
    bool headerDue_ = false, endPending_ = false;
    TVectorRecord pendingEnd_{};
    i16 curveCounter_ = -1, curveCount_ = 0;
    TVectorRecord curve_[kNillRitzCurveMax + 1]{};
};

// Where a run of the reader takes its lines from: atEnd before each read,
// read for the next line, stop after each line (Esc: true ends the run).
struct TNillRitzSource {
    std::function<bool()> atEnd;
    std::function<void(std::string&)> read;
    std::function<bool()> stop;
};
enum class TNillRitzEnd : u8 { Whole, Stopped, ScaleRefused };
// The header up to its "}" line, then the body: at least one line, also
// when the header took the whole file. The pending end record is given at
// the end in every case; a refused scale reads no body.
TNillRitzEnd RunNillRitzReader(TNillRitzReader& reader, const TNillRitzSource& source);

// The number form of the written file: three decimals, trailing zeros and
// a bare point dropped; values beyond the ten-character range in full.
std::string NillRitzValue(f32 v);

class TNillRitzWriter {
public:
    // The header lines; notice is the third line (it names the maker).
    void Header(const TExtent3D& extent, std::string_view notice, std::string& out);
    // The lines of one record of the job, in order.
    void Record(const TVectorRecord& r, std::string& out);
    // "ENDOBJ" when an object is still open.
    void Finish(std::string& out);

private:
    void Line(std::string& out, std::string_view text);
    void ObjectStart(std::string& out);
    void EndObject(std::string& out);
    bool objectOpen_ = false;
    i32 objectNumber_ = 0;
    TVectorRecord last_{};
    f32 tipWidth_ = 0, flankAngle_ = 0;
};

}  // namespace quor
