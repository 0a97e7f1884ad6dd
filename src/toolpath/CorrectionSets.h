// Tool blocks (.WZB, ten consecutive slots of the tool table behind a file
// note) and correction sets (.AKV: the correction settings, the path
// settings and the ten row tools behind a file note): the layouts, which
// are file formats, and the file readers and writers.
#pragma once

#include <string>

#include <cstddef>
#include <type_traits>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CorrectionSettings.h"
#include "toolpath/PathParams.h"
#include "toolpath/ToolLibrary.h"
#include "toolpath/ToolTable.h"

namespace quor {

constexpr i16 kToolBlockFirstPage = 50;
constexpr i16 kToolBlockLastPage = 190;
constexpr u8 kToolBlockFileKind = 11;
constexpr u8 kCorrectionSetFileKind = 17;

#pragma pack(push, 1)
// The block form of a tool library: the note and ten consecutive slots.
struct TToolBlockFile {
    TToolLibraryNote note;
    TToolRecord tools[kCorrectionRows];
};

struct TCorrectionSetFile {
    TToolLibraryNote note;
    TCorrectionSettings settings;  // bytes 0-47 at 204, the direction at 252
    TPathParams path;              // parameter record 7
    TToolRecord tools[kCorrectionRows];  // the rows' tools in row order
};
#pragma pack(pop)

static_assert(sizeof(TToolBlockFile) == 1604);
static_assert(offsetof(TToolBlockFile, tools) == 204);
static_assert(sizeof(TCorrectionSetFile) == 1760);
static_assert(offsetof(TCorrectionSetFile, settings) == 204);
static_assert(offsetof(TCorrectionSetFile, settings) + offsetof(TCorrectionSettings, direction) == 252);
static_assert(offsetof(TCorrectionSetFile, path) == 253);
static_assert(offsetof(TCorrectionSetFile, tools) == 360);
static_assert(std::is_trivially_copyable_v<TCorrectionSetFile>);

// The text numbers of the refusals.
constexpr i16 kMsgCorrectionSetShort = 27211;    // shorter than a correction set
constexpr i16 kMsgCorrectionSetDamaged = 27212;  // values outside their limits

// The correction dialog's working state: its copy of the settings and of
// the tool table.
struct TCorrectionWork {
    TCorrectionSettings settings;
    TToolTable tools;
};

// Page starts of tool blocks: 50..190.
bool ToolBlockPageValid(int n);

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

}  // namespace quor
