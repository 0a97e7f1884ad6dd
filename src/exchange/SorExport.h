// The SOR program writer: a prepared job (13-byte vector records) written as
// a program for a Kuhlmann engraving controller. In 3D mode moves, line-tos
// and arcs go out with retract and plunge lines ("D3A" at depth 0 and at the
// tool's depth times the Z factor), points with depth as "D3A" and tool
// headers as "WZ"; in 2D mode single points become "PIK" and layer switches
// become "WZ" (layer + 1). The format itself is in SorFormat.h; export code
// 3118 (SorCommands) asks for the file and the settings.
//
// The program is written under a second name and put in place only once
// "END" is written: Esc or a failed write leaves the user's old file as it
// was, so a controller never runs a cut-off program.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kSorExportCommand = 3118;
constexpr i16 kMsgSorExportTitle = 555, kMsgSorZFactor = 99, kMsgSorReRa = 556;
constexpr i16 kMsgSorWriteError = 8;
// Parameter record 21: the Z factor as a signed 16-bit value.
constexpr i32 kSorZFactorAt = 4;
constexpr i32 kSorBufferSize = 5000;
constexpr const char* kSorFittedJob = "VekAR2.TMP";
// Coordinates beyond this are no machine's: such records are skipped.
constexpr f64 kSorLargestValue = 1.0e6;

// The text writer on records; its output goes through a 5000-byte buffer
// that is handed to sink whenever the next text would not fit, and at the
// end. 3D mode when threeD is set and the Z factor is not 0.
struct TSorWriter {
    bool threeD = false;
    bool reRa = false;
    i16 zFactor = 0;
    // The record last taken over: the program's current point.
    u8 lastKind = 11;
    f64 lastX = 0, lastY = 0, lastZ = 0;
    bool raised = true;
    f64 toolDepth = 0, depthOffset = 0;
    i32 lastTool = 0;
    i32 skipped = 0;  // records with values that are no numbers or too large
    std::array<char, kSorBufferSize> buffer{};
    i32 fill = 0;
    bool lastWriteFailed = false;
    bool stopped = false;
    // Writes n bytes; false when fewer were stored.
    bool (*sink)(void* context, const char* bytes, i32 n) = nullptr;
    void* context = nullptr;

    bool Is3D() const { return threeD && zFactor != 0; }
    void Put(const std::string& text);
    void PutBytes(const char* text, i32 n);
    void Flush();
    // keyword and its numbers, each preceded by a blank, and CR LF.
    void Line(const char* keyword, std::initializer_list<f64> numbers);
    void Begin();
    // Record i of the job; the following record decides a 2D point.
    void Record(std::vector<TVectorRecord>& job, std::size_t i);
    // The closing retract, "RA" and "END"; flushes.
    void End();
    void WriteSorToolLine(i32 n);

private:
    void Retract();
    void Plunge();
    void Arc(TVectorRecord& r, bool moveFirst);
    void Record3D(TVectorRecord& r);
    void Record2D(std::vector<TVectorRecord>& job, std::size_t i);
};

// Writes the job as a SOR program. threeD: in the mode flag (3D mode), out
// the stopped flag (Esc or a failed write ended the run). True when the
// output now holds the whole program. A failed write shows message 8.
bool WriteSorProgram(const std::string& jobFile, const std::string& output, bool reRa, i16 zFactor,
                     bool& threeD);

// True when the job holds any path-header record (kinds 150-157) or a
// line-to or point with z (kinds 10, 12) whose z is above 0 and not 1.
bool JobHasDepthData(const std::string& jobFile);

// Esc during the writing (confirmed; the kernel signal); replaceable by tests.
extern bool (*SorEscPressed)();

}  // namespace quor
