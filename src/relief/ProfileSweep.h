// The profile sweep: a height profile raised along the contours of the
// selection file into the working relief (a moulding along a line, a ridge
// along a path, a bead on a single point), or swept on one side of the
// contours only (the two cylinder forms). The layer is merged with the
// caller's combine mode and kept as the layer backup, which re-applying a
// stored object commits to the object. The interactive line and cylinder
// tool in front of it is relief/ProfileSweepMenu.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"

namespace quor {

struct TReliefRaster;

// A selection of more records than this is swept contour by contour from
// its file; the file is read in blocks of the same size.
constexpr i32 kSweepRecordsInMemory = 200000;
// The property type of the line and cylinder tool's objects and its
// operation code.
constexpr const char* kStreckProperty = "STRECK";
constexpr i16 kStreckOpCode = -992;

// The sweep parameters of one tool object.
struct TSweepParams {
    std::string profile;      // profile file or "#Rad001.000" .. "#Rad005.000"
    u8 ends = 1;              // 1 rounded ends, 0 flat
    i16 type = 0;             // 0 along the contours, 1 and 2 the cylinder forms
    f32 base = 0;             // mm
    TCombineMode mode = cmAdd;
};

// Sweeps the profile along the contours of the selection file into the
// working relief. newFlag is 1 from the tool and 0 when an object is
// re-applied; maximumFlag stamps measured from the profile's maximum height
// (heights above it only). The profile is copied into SPVERL.TMP first.
void SweepProfileCommand(const std::string& profile, i16 type, u8 ends, TCombineMode mode, f32 base, u8 newFlag,
                         u8 maximumFlag);
// Streams a contour file of any length and stamps it contour by contour
// (a move, or a pen-up line-to, starts a contour) with the profile of
// SPVERL.TMP. The number of records stamped.
i64 SweepProfileContours(const std::string& file, u8 ends, u8 newFlag, f32 base, u8 maximumFlag, i32& rowIndex,
                         TReliefRaster& layer, const TExtent2D& extent);
// Loads the profile of SPVERL.TMP and stamps it along records in memory.
void SweepStampRecords(std::vector<TVectorRecord>& records, i32 count, const TExtent2D& extent,
                       TReliefRaster& layer, i32& rowIndex, u8 ends, f32 base, u8 newFlag, u8 maximumFlag);
// A ".PLI" name resolved in the project folder; any other through the
// standard profiles.
void ResolveSweepProfile(std::string& name, i32 maximumLength);
// Re-applies a stored STRECK object: nothing for an inactive one; its
// stored layer merged again when it can be; else swept anew and the layer
// backup committed to the object.
void ReapplySweepObject(i32 objectNumber);
// The next sweep type: 0, 1, 2, then 0 again.
i16 NextSweepType(i16 type);

}  // namespace quor
