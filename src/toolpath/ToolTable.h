// The tool table (parameter record 15: 200 tool records, slot n = tool of
// layer n), the checks that refuse incomplete tools, the built-in presets and
// the readers and writers of the tool records inside path headers.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kToolTableRecord = 15;

struct TToolTable {
    TToolRecord slots[kToolSlots];
};
static_assert(sizeof(TToolTable) == kToolTableSize);

void GetTool(TToolRecord& dst, int n);
void PutTool(const TToolRecord& src, int n);
u8 ToolMissingFields(const TToolRecord& tool, u8 mask);
u8 ToolMissingFieldsOf(const TToolRecord& tool, u8 mask);
bool ToolComplete(const TToolRecord& tool);
bool CheckToolWithMessage(const TToolRecord& tool, u8 mask);
bool CurrentLayerToolUsable();
f32 CurrentLayerToolWidth();
void UpgradeToolRecord(TToolRecord& tool);
void ResetFirstTools();
bool ToolIsEmpty(const TToolRecord& tool);
bool ToolTableInUse(int n);
bool ToolRecordImplausible(const TToolRecord& tool);
void EnsureRasterCutTool(int n);
void EnsureReliefStartTool(int n);
void MakeLaserTool(TToolRecord& tool, int layer, f32 beamDiameter);

u32 ToolColorToRgb(int code);
void DecodeToolHeaderRecord(const TVectorRecord& rec, TToolRecord& tool);
void ToolFromHeaderRecords(const TVectorRecord* records, TToolRecord& tool);
void ReadToolFromPathFile(std::string_view fileName, TToolRecord& tool);
// Lists the tools of the path headers on an open channel from its position:
// positions[] get the kind-150 record numbers counted from there; at most
// 199 headers are counted, later ones overwrite tools[199].
void ReadPathFileTools(TToolRecord* tools, i32* positions, int& count, i32 channel);
void ReadArrayTools(const TVectorRecord* array, int recordCount, TToolRecord* tools, i32* positions, int& count);
// The eight tool records of a path header (kinds 150-157 from index) take
// the tool's values; the y of the kind-151 record (the link to the block's
// edit record) and the records 154 and the x, y of 155 stay.
void UpdateToolHeaderInArray(TVectorRecord* array, int index, const TToolRecord& tool);
void UpdateToolHeaderOnChannel(i32 channel, i32 position, const TToolRecord& tool);
void UpdateToolHeaderInFile(std::string_view file, i32 position, const TToolRecord& tool);

std::string PathKindIconName(int kind);
std::string PathOptionIconName(int option);
std::string ToolSummaryLine(TToolRecord& tool);
// The one-line summary of a tool for lists in output files: "T" and the
// station, " FrS=" tip width, " FrK=" radius (only when above 0), " FWi="
// angle, " SnR=", " FEt=" depth, two blanks and the name (blanks trimmed).
std::string ToolSummaryText(const TToolRecord& tool);

}  // namespace quor
