// The tool list of the CAM-sort workspace: one entry per path block of the
// objects in the CAM-sort file, with the block's tool, sequence number and
// on/off state. Read out of the file and written back into the path
// headers, numbered, sorted by a tool key, tool-change stations assigned
// so that equal tools share one, the stations checked before output, the
// list as text (written, edited and read back) and the job built from it.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kToolListMax = 4000;
constexpr int kToolListTextWidthMax = 1000;  // a longer line of the edited text is refused
constexpr const char* kToolListTextFile = "CAMSortWZ.TXT";
constexpr const char* kCamSortJobFile = "VekAR1.TMP";

// CamError of the tool list: more than 4000 path blocks (the box is shown
// by the reader), and a block whose depth passes failed (the job stops).
constexpr i32 kCamErrorToolListFull = 320;
constexpr i32 kCamErrorJobDepthPasses = 321;

// Messages of the tool list.
constexpr i16 kMsgToolListFull1 = 3711, kMsgToolListFull2 = 3712, kMsgToolTableTitle = 3714;
constexpr i16 kMsgToolListLinesRefused = 3724, kMsgJobDepthPassesFailed = 3720;

struct TToolListEntry {
    i32 headerIndex = 0;    // record of the block's kind-1 header record ("Ptr=")
    i32 blockLength = 0;    // records of the block ("Dle=")
    i32 objectNumber = 0;   // 1-based object of the block; negative: switched off
    i32 sequence = 0;       // 0: not numbered yet
    TVectorRecord extent[2]{};     // records 0 and 1 of the object's header
    TVectorRecord nameRecord{};    // record 2 of the object's header
    TToolRecord tool{};
    f32 passDepth = 0.0f;   // "Smx": kind-151 y
    f32 plungeAngle = 0.0f; // "Etw": kind-154 value
    std::string objectName; // at most 37 characters
};
using TToolList = std::vector<TToolListEntry>;

// Two tools count as equal when FrS, FWi, FrK and SnR each differ by less
// than 0.01.
bool ToolsEqual(const TToolRecord& a, const TToolRecord& b);

// All path blocks of the CAM-sort file. More than 4000: the information
// box, CamError kCamErrorToolListFull and false (the list is then not to be
// used). A file that cannot be read: false with the file's CamError.
bool ReadToolList(const std::string& camSortFile, TToolList& entries);

// New numbers for unnumbered entries (after the largest), then the entries
// in rising number, renumbered 1, 2, 3 ... Entries whose number lies
// outside 1..3999 follow the others in their old order.
void NumberToolList(TToolList& entries);

// Tool, on/off, sequence number, "Smx" and "Etw" of every entry into its
// path header (records 150-157 over the block's records 4-11). False with
// CamError set when the file failed.
bool WriteToolListBack(const std::string& camSortFile, const TToolList& entries);

// The sort of the tool list by criterion: 1-13 a key (+256 reversed), 271
// reverses the current order, anything else does nothing. Entries beyond
// the key's range follow in their old order. True when the key was a
// station key and an entry has station 0.
bool SortToolList(TToolList& entries, i16 criterion);
// The information after a station sort with an entry at station 0: two
// message texts joined by a blank.
constexpr i16 kMsgStationZeroFirst = 32659, kMsgStationZeroSecond = 32660;

// Stations: equal tools share one, claimed stations stay, the others get
// the free numbers from 1 (renumber: 1, 2, 3 ... in order). distinct gets
// one tool per group, ordered by station. False when an entry found no
// equal among the distinct tools.
bool PrepareStations(TToolList& entries, bool renumber, std::vector<TToolRecord>& distinct);
// Only the distinct tools (steps 1-2), in list order.
std::vector<TToolRecord> DistinctTools(const TToolList& entries);
// Every entry takes the station of the first distinct tool equal to it.
bool ApplyDistinctStations(TToolList& entries, const std::vector<TToolRecord>& distinct);

// True when every entry has a station, equal tools share it and different
// tools do not.
bool StationsConsistent(const TToolList& entries);

// The tool list as text, one line per entry, with the columns of the bit
// set; a whole line.
std::string ToolListLine(const TToolListEntry& e, u32 columns);
bool WriteToolListText(const std::string& file, const TToolList& entries, u32 columns);

// The result of reading an edited tool-list text back.
struct TToolListTextRead {
    bool taken = false;          // the entries were changed
    std::vector<int> refused;    // 1-based lines refused (numbers out of range, repeated, too long)
};
// Reads the text back into the entries: a line's leading number names the
// entry that goes to its place, the keyed values are stored, and the
// sequence numbers become the line numbers. A text whose numbers do not
// make a reordering (outside 1..count, a number twice) or with a line too
// long changes nothing; the lines are named in the result.
TToolListTextRead ReadToolListText(const std::string& file, TToolList& entries);

// The distinct tools as text: a title line, then one line per tool.
bool WriteToolTableText(const std::string& file, const std::vector<TToolRecord>& distinct);

// Where the job builder shows each block it appends.
using TJobBlockDrawer = void (*)(const TVectorRecord* records, i32 count);
// The job: the switched-on blocks in sequence order, depth passes added
// where "Smx" or "Etw" is above 0. A block whose depth passes fail stops
// the job: its information box, CamError kCamErrorJobDepthPasses, the job
// file emptied, false.
bool BuildCamSortJob(const std::string& camSortFile, const std::string& jobFile, TJobBlockDrawer draw = nullptr);

// Longest line of a text file in characters (0 when missing).
i32 LongestLineOf(const std::string& file);

}  // namespace quor
