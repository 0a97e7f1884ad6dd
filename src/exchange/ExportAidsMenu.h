// Export code 3193: the export aids, a menu of tools that inspect or adjust
// the prepared job before it is written (tool data, listings, smoothing,
// printing, the object inspector, 3D and volume views, the work frame,
// help). It stays open until closed.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TMenuList;

constexpr const char* kAidsJobFile = "VekAR1.TMP";
constexpr const char* kAidsSmoothedFile = "VekAR2.TMP";
constexpr const char* kAidsVolumeFile = "VekAR1.BAK";

// Parameter record 23: the point-smoothing tolerance (f32 at 4) and the
// corner-smoothing radius (f32 at 21, the stored smoothing length).
constexpr int kAidsSmoothingRecordSize = 28;
constexpr int kPointToleranceByte = 4;

void ExportAidsMenu(const std::string& jobFile);

// The menu as it opens (entry 1 preselected).
void BuildExportAidsMenu(TMenuList& m);

// State of one opening of the menu.
struct TExportAidsState {
    std::string jobFile;
    bool drawn = false;
    bool cornersSmoothed = false;
    i16 command = 0;  // CurrentCommand when the menu opened
};
// Runs entry 1..14; entries 4-13 clear the drawn flag.
void RunExportAidsEntry(TExportAidsState& st, int entry);

// Entry 7: the corners of the job rounded with the stored radius; once per
// opening (message 3102 the second time). The job is replaced only after a
// complete run. askRadius false takes the stored radius without asking.
void SmoothJobCorners(TExportAidsState& st, bool askRadius = true);
// Entry 12: the volume view of the job when it holds path headers (it runs
// on VekAR1.BAK, which is renamed back), else message 508.
void JobVolumeView();

}  // namespace quor
