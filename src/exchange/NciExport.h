// Mastercam NCI export: the prepared job (13-byte vector records with path
// blocks) written as an NCI file for Mastercam-compatible programs. An NCI
// file is text of pairs: a code line and a parameter line, both ended by
// CR LF, the values of a parameter line separated by single blanks:
//   "1011", "1012", "1013"  the file header (fixed values)
//   "0"     rapid:  0 x y z -2.
//   "1"     feed:   0 x y z feed      (feed in mm/min, -1. = unchanged)
//   "2"/"3" arc clockwise / counter-clockwise:  0 0 x y xc yc z feed
//   "1001"  first tool, "1002" later tool: the 18 values of the tool line
//   "1003"  end: the three end-position values
// NCI z is up (negative in the material); the job's depths are positive
// down, so every z goes out negated.
//
// The file is written under a second name and put in place only when the
// walk ran to its end: Esc or a failed write keep the user's old file, so a
// receiving program never takes a cut-off toolpath for a whole one.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kNciExportCommand = 3125;
constexpr const char* kNciExtension = ".NCI";
constexpr i32 kNciOutputBuffer = 8000;
// Parameter record 14: the three end-position values (f32 at bytes 12, 16, 20).
constexpr i16 kNciEndRecord = 14;
constexpr i32 kNciEndAt = 12;
constexpr i16 kMsgNciEndTitle = 1301;
constexpr i16 kMsgNciEndX = 220, kMsgNciEndY = 221, kMsgNciEndZ = 227;
constexpr i16 kMsgNciWriteError = 8;
// Positions beyond this are no machine's: such records are left out.
constexpr f64 kNciLargestValue = 1.0e6;

// The number texts: a real with 3 decimals as the SOR format cuts it, with a
// trailing "." when it has no decimal point (0 -> "0.", -2 -> "-2.",
// 12.5 -> "12.5"); an integer rounded.
std::string FormatNciReal(f64 v);
std::string FormatNciInt(f64 v);

// The writer on records, without files: lines go into a buffer of
// kNciOutputBuffer bytes handed to sink whenever the next line would not
// fit, and at the end.
struct TNciWriter {
    std::array<f32, 3> endPosition{};
    // Values taken from the job as it is walked.
    f64 feed = 1.0, toolDepth = 0, clearance = 0, plungeFeed = 1.0, spindle = 1000.0;
    i32 station = 0;
    // What the file says so far.
    TVectorRecord target{11, 0, 0, 0};
    TVectorRecord last{11, 0, 0, 0};
    f64 feedWritten = 0;
    i32 stationWritten = 0;
    f64 spindleWritten = 1000.0;
    bool firstTool = true, rapidDue = true, arcPending = false;
    TVectorRecord centre{19, 0, 0, 0};
    // The view's pen, when the moves are drawn as they go out.
    struct {
        void (*moveTo)(f32 x, f32 y) = nullptr;
        void (*lineTo)(f32 x, f32 y) = nullptr;
        void (*mark)(f32 x, f32 y) = nullptr;  // an arc's end point
    } view;
    std::string buffer;
    bool failed = false;
    i32 skipped = 0;  // records whose values are no numbers or too large
    bool (*sink)(void* context, const std::string& bytes) = nullptr;
    void* context = nullptr;

    void Header();
    void Record(TVectorRecord r);
    // The end lines; flushes.
    void End();
    void Flush();

private:
    void Put(const std::string& line);
    std::string FeedText(f64 f);
    void Rapid(const TVectorRecord& p);
    void Feed(const TVectorRecord& p, f64 f);
    void Approach(f64 depth);
    void ArcOut(const TVectorRecord& p);
    std::string ToolLine() const;
};

// Writes the whole job into text (header, records, end lines), for tests and
// benchmarks.
std::string NciTextOf(const TVectorRecord* job, i32 count, const std::array<f32, 3>& endPosition);

// The writing of a job file with the end position given: the file goes out
// beside the target and replaces it only after the whole walk; draw (may be
// null) takes the moves. True when the whole file is in place.
bool WriteNciJob(const std::string& jobFile, const std::string& output, const std::array<f32, 3>& endPosition,
                 void (*prepare)(TNciWriter& w) = nullptr);

// Esc during the writing; replaceable by tests.
extern bool (*NciEscPressed)();

}  // namespace quor
