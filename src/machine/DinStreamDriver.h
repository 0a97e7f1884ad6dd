// The driver of machine type 3: instead of talking to a controller it turns
// the machine operations of a job run into an NC program in one of fifteen
// DIN/ISO dialects (0..14) and writes it to the output file of the setup.
// The lines collect in a 5120-byte buffer that is written out whenever the
// next line would make it hold more than 5119 bytes, and at the end.
//
// Each dialect is one row of a table (words, start word, line sequences of
// the program start, the tool change and the end), not code of its own.
//
// The program is written beside its output (sys::BesideName, "<output>.part")
// and takes the output name only when it ends whole: a run that stops (a file error, a full disk, Esc)
// leaves the ".part" file and no program a controller could take for a
// finished one. The first file error sets MachineErrorState (kind 20, the
// file code less 1000 as detail) and nothing more is written.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

constexpr i16 kDinDialectCount = 15;
constexpr u16 kDinBufferSize = 5120;
constexpr u16 kDinFlushAbove = 5119;
constexpr u8 kMachineErrorNcFile = 20;
// Details of kind 20 (besides the file codes less 1000: 8 create, 11 write,
// 4 close, 6 rename).
constexpr u8 kNcFileBadDialect = 1;
constexpr u8 kNcFileNoName = 2;
constexpr u8 kMimakiBadStep = 3;

struct DinStreamState {
    u8 machineType = kMachineDinIso;
    i32 lineCounter = 0;
    i32 spindleSpeed = 0;
    f32 rotaryFactor = 1.0f;
    bool rotaryMode = false;
    f32 feed = 0;                // m/min
    u16 requestedTool = 0;
    i16 dialect = 0;
    bool coolant = false;
    bool startPending = true;
    bool m06Form = false;
    TVectorRecord last{};        // kind 11; x, y and depth (value) of the last target
    f32 safetyHeight = 0;
    TFile output;
    i32 lastNumberedLine = 0;
    i32 lastSpeedWritten = 0;
    f32 lastFeedWritten = 0;
    u16 currentTool = 0;
    std::vector<char> buffer;
    u16 bufferFill = 0;
    f32 startX = 0, startY = 0;
    bool firstChange = true;
    std::string programName;
    // The file as written and the name it takes at a whole end.
    std::string partPath, finalPath;
    bool fileFailed = false;
    bool fileOpen = false;
    f32 travel[3] = {0, 0, 0};
    f32 parkX = 0, parkY = 0;
};

// The open driver's state (null when closed).
DinStreamState* DinStreamCurrent();

// The output path of a setup's file name: as given when absolute (a leading
// slash or backslash, or a drive letter), else in the work directory.
std::string DinStreamOutputPath(const TMachineSetup& setup);

// The steps of the driver, on the open state.
void DinStreamEmitLine(DinStreamState& st, const std::string& text);
void DinStreamFlush(DinStreamState& st);
std::string DinStreamNumberText(const DinStreamState& st, f64 value);
std::string DinStreamAxisWords(DinStreamState& st, f32 x, f32 y, f32 depth);
std::string DinStreamSecondAxisWord(const DinStreamState& st, f64 y);
std::string DinStreamToolWord(DinStreamState& st);
std::string DinStreamSpindleWord(DinStreamState& st);
std::string DinStreamFeedWord(DinStreamState& st, f32 feed);
std::string DinStreamStartWord(DinStreamState& st);
std::string DinStreamToolChangeWord(const DinStreamState& st);
void DinStreamRapidMove(DinStreamState& st, f32 x, f32 y, f32 depth);
void DinStreamFeedMove(DinStreamState& st, f32 x, f32 y, f32 depth);
void DinStreamProgramStart(DinStreamState& st);
void DinStreamProgramEnd(DinStreamState& st);

// The type-3 routines of the machine operations.
const TMachineDriver& DinStreamDriver();

// Texts of kind 20.
enum : i16 {
    kMsgNcFileBadDialect = 27160,
    kMsgNcFileNoName = 27161,
    kMsgNcFileCreate = 27162,
    kMsgNcFileWrite = 27163,
    kMsgNcFileClose = 27164,
    kMsgNcFileRename = 27165,
    kMsgMimakiBadStep = 27166,
};
// The text of a kind-20 detail; 0 when the detail has none of its own.
i16 NcFileErrorMessage(u8 detail);

}  // namespace quor
