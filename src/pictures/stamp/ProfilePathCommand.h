// The profile 3D path of the stamp jobs: the stamp contours are offset step
// by step along a depth profile (VekAR12.TMP: x the offset, y the depth)
// and every offset is written at the profile's depth, or shaped as a
// rounded edge. Contours are converted island by island (an outer contour
// with the contours inside it) unless the method word asks for all in one
// go. The result goes into WLayer11.TMP; failures in CamError. Command 2011
// of the stamp workspace runs it after the profile path dialog. (The
// linked-levels method is the stamp depth conversion, a command-rank
// module, so the conversion lives here beside the command.)
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

constexpr const char* kProfilePointsFile = "VekAR12.TMP";
constexpr const char* kProfileIslandFile = "VekAR11.TMP";
constexpr int kProfileResultLayer = 11;
constexpr i32 kProfileMaxContours = 65536;
constexpr i32 kCamErrorOffsetOutside = 104;
constexpr i32 kCamErrorRoundedWrite = 50;
constexpr u16 kMsgProfilePointUnreadable = 28;
constexpr u16 kMsgRoundedEdge1 = 3240, kMsgRoundedEdge2 = 3241;
// The information of an offset that left the contours' box ("Fehler in den
// Daten." / "Überprüfen Sie das Ergebnis!").
constexpr u16 kMsgProfileDataError1 = 16903, kMsgProfileDataError2 = 16904;

// One profile point read with the one before it.
struct TProfileStep {
    f32 step = 0.0f;    // |x_i - x_(i-1)|, at least 0.0001
    f32 offset = 0.0f;  // x_i
    f32 depth = 0.0f;   // y_i
};
// Point i (from 1) of the profile records; an index past the end reads the
// last point, an empty profile gives zeros.
TProfileStep ProfilePointAt(const std::vector<TVectorRecord>& profile, i32 i);

// What a conversion works with: the path settings, the shape value of the
// profile dialog, the profile and the result file.
struct TProfileJob {
    TPathParams settings{};
    f32 shape = 1.0f;
    std::vector<TVectorRecord> profile;
    std::string result;
    i32 levelsWritten = 0;  // offsets appended (for the run's log)
};
// Reads record 7 and VekAR12.TMP into a job writing WLayer11.TMP.
TProfileJob LoadProfileJob(f32 shape);

// The method of bits 0-1 of the method word on a contour file; an error
// other than 100 is reported afterwards, one above 1 cleared.
void ConvertByProfile(const std::string& contours, TProfileJob& job);

// The contours of VekAR1.TMP converted island by island (or, with more
// than kProfileMaxContours contours, in one go, said in the session log).
void ConvertIslands(TProfileJob& job);
// The order in which the islands of a contour file are taken: per island
// the indices of its contours (the chosen one first), by the scan grid.
std::vector<std::vector<i32>> IslandOrder(const std::vector<TVectorRecord>& recs);

// Method 2: offsets at the profile's depths.
void ProfileOffsets(const std::string& contours, TProfileJob& job);
// Method 3: rounded edge.
void RoundedProfile(const std::string& contours, TProfileJob& job);

// The rounded level: the offset of the source at width e becomes a 3D path
// whose depth rises with the relative position u of the correction as
// (1 - sqrt(1 - (k u)^2)) Rr, Rr = b / (1 - sqrt(1 - k^2)); only what lies
// at or below z0 is written. k outside (0, 1] is refused with texts 3240
// and 3241 (CamError 1), nothing written.
void RoundedLevel(const std::string& source, const std::string& target, f32 k, f32 b, f32 z0, f32 f, f32 e,
                  f32 t, const TPathParams& settings);
// The depth of relative position u for shape k and depth b; false for k
// outside (0, 1].
bool RoundedDepth(f32 k, f32 b, f32 u, f32& depth);
// The records of the rounded level for extracted records (value = u).
std::vector<TVectorRecord> RoundedLevelRecords(const std::vector<TVectorRecord>& extracted, f32 k, f32 b, f32 z0,
                                               f32 f);

// The command's work after its dialog: thin and orient the source, convert.
void ProfilePathRun(f32 shape);

constexpr i16 kProfilePathCommand = 2011;
// Command 2011: message 42 without source contours; the profile path
// dialog (cancel ends), then the run; the source is redrawn.
void ProfilePathCommand();

}  // namespace quor
