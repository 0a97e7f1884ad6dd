// The dental job's text file (.PAT): one line per keyed field of the job,
// an end-marker line, then the six dental tools (tool slots 0..5) as raw
// tool records. The writer and the reader share one key table; the reader
// takes only finite decimal numbers and refuses values that would make the
// milling fault (zero or tiny cell sizes, tool slots and choices outside
// their tables, sizes that are not above 0). Beside it: the dental module
// folder, the preparation of the working copy at workspace entry and the
// six default dental tools.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dental/DentalJobRecord.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// Message texts.
constexpr i16 kMsgDentalJobIncomplete = 3628;
constexpr i16 kMsgDentalToolNumber = 541;

// The six tools after the end marker.
constexpr int kDentalToolCount = 6;
constexpr i32 kDentalToolBlockSize = kDentalToolCount * i32(sizeof(TToolRecord));  // 840
constexpr const char* kDentalJobEndKey = "QDTXTENDE";
constexpr int kDentalKeyLength = 9;
constexpr int kDentalJobKeyCount = 97;

enum class TDentalFieldType : u8 { Str, F32, I16, Bool };

// What a read value must meet; a value that misses it is a fault and the
// field keeps its previous value.
enum class TDentalRange : u8 {
    Any,
    CellSize,     // 0.005 .. 1 mm
    ToolSlot,     // 0 .. 199
    Choice3,      // 1 .. 3
    BlankNumber,  // -1 .. 6
    BlankForm,    // 1 .. 2
    Positive,     // above 0
    NotNegative,  // 0 or above (a thickness of 0 is "no entry")
};

struct TDentalJobKey {
    const char* key;  // nine characters
    i16 offset;       // in TDentalJobParams
    TDentalFieldType type;
    TDentalRange range;
};

// The 97 keys in the order of the record.
extern const TDentalJobKey kDentalJobKeys[kDentalJobKeyCount];
// The order the writer puts them in: the record's, except that the
// fine-finishing tool slot comes before the fine-finishing strategy.
std::vector<int> DentalJobWriteOrder();

// ProgramDir + "QDental\".
std::string DentalModuleFolder();

// The key lines and the end-marker line as the writer writes them.
std::string DentalJobText(const TDentalJobParams& job);
// Writes DentalJobText at the current position of an open byte file.
void WriteDentalJobParams(TFile& f, const TDentalJobParams& job);

// What a read gave.
struct TDentalJobRead {
    bool endMarker = false;   // the end-marker line was read
    i32 refused = 0;          // value lines refused as faults
    std::size_t consumed = 0; // bytes up to and including the end-marker line's LF
};
// Reads key lines from bytes into the job until the end-marker line (or
// the end of the bytes). Keys that match none are skipped, missing keys
// leave their fields.
TDentalJobRead ParseDentalJobText(std::string_view bytes, TDentalJobParams& job);
// Reads key lines from the current position of an open byte file, leaving
// the position right after the end-marker line. False when the file ended
// without it (what was read is kept). refused: the value lines refused.
bool ReadDentalJobParams(TFile& f, TDentalJobParams& job, i32* refused = nullptr);

// Whether a value is a fault for a field of that range.
bool DentalValueRefused(TDentalRange range, f64 value);
// Every keyed field of job that is a fault (a refused value, or a number
// that is not finite) takes the value of previous. Returns how many.
i32 CheckDentalJobRanges(TDentalJobParams& job, const TDentalJobParams& previous);

// The job and tool slots 0..5 into a file, written beside it and put in
// its place when whole. False (CamError set) when it could not be written.
bool SaveDentalJobTo(const std::string& fileName, const TDentalJobParams& job);

enum class TDentalJobLoad : u8 {
    Loaded,       // keys and tool block read
    NoEndMarker,  // cut short or no job file: nothing taken
    ToolsCut,     // cut inside the tool block: nothing taken
    TooShort,     // shorter than the tool block: nothing read
    Unreadable,   // could not be opened or read
};
struct TDentalJobLoadResult {
    TDentalJobLoad state = TDentalJobLoad::Unreadable;
    i32 refusedValues = 0;
    i32 toolsTaken = 0;
    std::vector<int> toolsKept;  // slots whose record in the file was refused
};
// Loads a chosen .PAT file into the job (PATNAME set, record 75 stored)
// when the file holds its end marker and the whole tool block after it
// (tool slots 0..5); the boxes of a refused file or refused tools are
// shown, refused values are counted in the work log.
TDentalJobLoadResult LoadDentalJobFrom(const std::string& fileName, TDentalJobParams& job);

// Refills one tool slot with a dental tool when it lacks a required value
// (tip width and radius, feed, plunge feed, station).
void SetDefaultDentalTool(i16 slot, std::string_view name, i32 spindleSpeed, f32 radius, f32 feed, f32 plungeFeed,
                          u16 station);
// The working copy at workspace entry: record 75, faults replaced by the
// defaults, the model extents marked as not computed, the six dental tools
// refilled where incomplete, the default crown taken when no model is set.
void PrepareDentalJob(TDentalJobParams& job);

}  // namespace quor
