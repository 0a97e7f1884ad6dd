// The work-file helpers of the machining-property cycles: closed-contour
// checks, hole centres, the contour walk, the offset of one closed contour
// and the helical bores. They run headless; the menu and the dialogs are in
// PropertyCycleCommands.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The offset result of OffsetClosedContour.
inline constexpr const char* kCycleOffsetFile = "VekAR10.TMP";
// The passes of one run, and one contour or hole at a time.
inline constexpr const char* kCyclePassFile = "VekAR2.TMP";
inline constexpr const char* kCycleContourFile = "VekAR4.TMP";

constexpr u16 kMsgNoSuitableContours = 1289;
constexpr u16 kMsgCycleOffsetFailed = 58;

// 4..32765 records, a move-to first and a line-to last that ends within
// 0.001 of the first point; otherwise false after error box 1289.
bool SelectionIsClosedContour(const std::string& file);
// Two records (a move-to and a line-to within 0.001): kind 10 at that
// point. Otherwise kind 12 at the centre of the file's extent with z =
// (width + height) / 4; with no extent kind 0 after error box 1289.
void HoleCentreOfSelection(const std::string& file, TVectorRecord& rec);
// The contour starting at record position pos (its start and the records
// up to the next kind 11, 13 or 27): kind 10 at the centre of their extent.
// pos becomes that next start, or -1 at the end of the file.
void NextContourCentre(const std::string& file, i32& pos, TVectorRecord& rec);
// The same walk, the contour's records copied into dest (rewritten).
void CopyNextContour(const std::string& source, const std::string& dest, i32& pos, i32& count);
// The orientation of the first contour (up to 5000 records); false for
// fewer than 2 records.
bool FirstContourOrientation(const std::string& file);
// Offsets the one closed contour of the file by |d| (side by the sign of d)
// into VekAR10.TMP. False when the file holds no closed contour or the
// offset failed (error 58 with the code shown, CamError left set).
bool OffsetClosedContour(const std::string& file, f32 d);
// True when every contour of the file turns the same way.
bool ContoursTurnOneWay(const std::string& file);
// True when the file's first move-to and last record coincide (0.001).
bool FileIsClosedPath(const std::string& file);

// Helical bores (menu entries 6-9) at the centres into VekAR2.TMP: 9 a
// helix with a closing circle, 6 down then to the centre, 7 down and back
// up, 8 up from the centre. The helix buffer holds the whole helix, so a
// deep bore at a fine pitch is never cut short. False when a writer refused
// or failed.
bool AppendHelicalBores(int entry, const std::vector<TVectorRecord>& centres, f32 rc, f32 pitch, f32 depth);

}  // namespace quor
