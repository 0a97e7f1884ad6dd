// Tool blocks (.WZB, ten consecutive slots of the tool table behind a file
// note) and correction sets (.AKV: the correction settings, the path
// settings and the ten row tools behind a file note): the file readers and
// writers and the save/load commands of the correction dialog.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "toolpath/CorrectionSettings.h"
#include "toolpath/ToolTable.h"

namespace quor {

constexpr i16 kToolBlockFirstPage = 50;
constexpr i16 kToolBlockLastPage = 190;
constexpr u8 kToolBlockFileKind = 11;
constexpr u8 kCorrectionSetFileKind = 17;

// The text numbers of the refusals.
constexpr i16 kMsgCorrectionSetShort = 27211;    // shorter than a correction set
constexpr i16 kMsgCorrectionSetDamaged = 27212;  // values outside their limits

// The correction dialog's working state: its copy of the settings and of
// the tool table.
struct TCorrectionWork {
    TCorrectionSettings settings;
    TToolTable tools;
};

// Writes the file under a temporary name beside name and puts it in name's
// place only when the whole write worked; false on a failure (an old file
// stays, CamError is set). Slots outside the table are written as default
// tools; for the block the page n must lie within 50..190.
bool WriteToolBlockFile(const std::string& name, const TToolLibraryNote& note, const TToolTable& table, int n);
bool WriteCorrectionSetFile(const std::string& name, const TToolLibraryNote& note, const TCorrectionWork& work,
                            const TPathParams& path);

// Reads the whole tool records behind the note (up to ten, from a block or
// from a whole library) into slots n.. of table; implausible records are
// skipped and their slots keep their tools. Nothing happens outside 50..190.
struct TToolBlockLoad {
    bool opened = false;
    int loaded = 0, skipped = 0;
};
TToolBlockLoad ReadToolBlockFile(const std::string& name, TToolTable& table, int n);

// The checks of a read correction set: false when a value is no number or
// outside its limits (settings, record 7); unknown letters become the
// defaults and slots outside 0..199 empty rows.
bool PathParamsWithinLimits(const TPathParams& p);
bool MendCorrectionSet(TCorrectionSetFile& file);

enum class TCorrectionSetRead : u8 { NotOpened, Short, Damaged, Read };
TCorrectionSetRead ReadCorrectionSetFile(const std::string& name, TCorrectionSetFile& file);

// Takes a read and checked set over: the settings into work, the rows'
// plausible tools into their slots of work.tools; returns the number of
// row tools skipped as implausible.
int ApplyCorrectionSet(const TCorrectionSetFile& file, TCorrectionWork& work);

// The commands. The block commands act on the stored tool table (record
// 15) and do nothing for n outside 50..190. Saving sets the document's
// note aside while the save dialog lets the user type the file's note and
// puts it back afterwards. The loaders return true when something was
// taken over; a refused file changes nothing.
bool SaveToolBlock(i16 n);
bool LoadToolBlock(i16 n);
bool SaveCorrectionSet(const TCorrectionWork& work);
bool LoadCorrectionSet(TCorrectionWork& work);

}  // namespace quor
