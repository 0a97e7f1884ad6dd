// The layer contents listing and the job tool listing: plain-text reports
// written into LAYERINH.TXT. The listing walks every drawing layer (extent,
// contour, record, text-line and character counts, the tool of the layer
// or of each path block in it, estimated machining and travel times); the
// job tool listing names the tools of an export job's path headers. Both
// are built from message texts by number and fixed German labels, the
// labels the report file has always carried.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kListingFile = "LAYERINH.TXT";
constexpr int kListingOptionsRecord = 47;
constexpr int kListingFlagCount = 11;

// The flags of parameter record 47 (1 on, 0 off), in dialog order.
enum TListingFlag : u8 {
    kListLayoutLimits = 0,
    kListGrandTotals = 1,
    kListEmptyLayers = 2,
    kListExtent = 3,
    kListContours = 4,
    kListRecords = 5,
    kListTextLines = 6,
    kListCharacters = 7,
    kListToolName = 8,
    kListToolData = 9,
    kListTimes = 10,
};

struct ListingOptions {
    std::array<u8, kListingFlagCount> flags{};
    bool On(TListingFlag f) const { return flags[f] == 1; }
};

// Travel and machining time (s), travel and cut length (mm).
struct ListingTotals {
    f32 travelTime = 0, machiningTime = 0, travelLength = 0, cutLength = 0;
    void Add(const ListingTotals& o) {
        travelTime += o.travelTime;
        machiningTime += o.machiningTime;
        travelLength += o.travelLength;
        cutLength += o.cutLength;
    }
};

// The options of record 47 as stored (any byte other than 1 is off) and
// written back.
ListingOptions ReadListingOptions();
void WriteListingOptions(const ListingOptions& options);

// The lines that head a report; the command fills them from the program
// and the document so that the report itself stays reproducible.
struct TListingHeading {
    std::string title;        // program title
    std::string version;      // job tool listing only
    std::string document;     // document name (parameter record 26)
    std::string date, time;   // date and time texts as the system writes them
};

// The times of records first .. end - 1 of a vector file. Feeds in m/min
// become mm/s limited to 0.1 .. 10000 (a non-finite feed takes 0.1), the
// plunge depth is limited to 0 .. 999.999. Lines (10) cut, a line right
// after a move also plunges; moves (11, 27) travel from the previous point;
// 3D points (12) cut in space. Records with non-finite coordinates are
// passed over. Rapid travel runs at 100 mm/s; the cut length returned
// holds the plunges. A missing file gives zeros.
void EstimateMachiningTime(const std::string& file, i32 first, i32 end, f32& travelTime, f32& machiningTime,
                           f32& travelLength, f32& cutLength, f32 plungeDepth, f32 feed, f32 plungeFeed);
ListingTotals EstimateMachiningTime(const std::string& file, i32 first, i32 end, f32 plungeDepth, f32 feed,
                                    f32 plungeFeed);

// "hh:mm:ss", each part at least two digits; negative or non-finite
// seconds give 00:00:00.
std::string FormatDuration(f32 seconds);

// The report lines of the layer contents listing over layers 0 ..
// LayerCount (the layer files, the tool table and the text store).
std::vector<std::string> LayerListingLines(const ListingOptions& options, const TListingHeading& heading);
// The statistics of one vector file (an export job) in the same report:
// the part before its first layer marker (kind 128), then each marked
// layer, with extent, contour and record counts, the tool of each path
// block in it with its times, and the grand totals.
std::vector<std::string> FileStatisticsLines(const std::string& file, const ListingOptions& options,
                                             const TListingHeading& heading);
// The report lines of the tools named by the path headers of a job file,
// in the order of their headers.
std::vector<std::string> JobToolListingLines(const std::string& jobFile, const TListingHeading& heading);

// Writes the lines as a text file (CR LF); false when the file could not be
// written (the guarded operations have logged it).
bool WriteListingFile(const std::string& name, const std::vector<std::string>& lines);

}  // namespace quor
