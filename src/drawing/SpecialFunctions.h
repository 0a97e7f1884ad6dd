// Kernels of the special-functions list: axis exchange, joining contours
// over small gaps, the radial shift of rays, spike removal in layer files
// and path blocks, the isometric projection of the 3D preview, and the
// line-end and character-code repair of text files. No screen, no input:
// the commands are in drawing/SpecialFunctionsMenu.h.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The round-engraving diameter (mm), kept with parameter record 14.
extern f32 RoundEngravingDiameter;

// A record value that is no depth: a pen-up link (-10000 or below), a
// machining-property link (-(n + 1000)) or a construction mark
// (-917..-901). Moves and lines carrying one keep it through the edits here.
bool SpecialValueIsMark(f32 value);

// ---- Axis exchange ----------------------------------------------------------

// One axis code: sign and axis (0 x, 1 y, 2 the record's value as z).
struct TAxisCode {
    f32 sign = 1.0f;
    u8 axis = 0;
};
// Parses the codes of the new x, y and z: 0 valid, 1 a two-character code
// without "+" or "-" in front, 2 a letter other than X, Y, Z (case ignored)
// or the same axis named twice.
int ParseAxisCodes(const std::array<std::string, 3>& texts, std::array<TAxisCode, 3>& codes);
// Records of kinds 10, 11 and 12 get the new x, y and value; other kinds
// stay. A value that is a mark counts as z 0 and is kept.
void ExchangeAxesRecords(std::vector<TVectorRecord>& recs, const std::array<TAxisCode, 3>& codes);

// ---- Small edits -------------------------------------------------------------

// A move (other than the first record) closer than d to the point before it
// becomes a line, so that its contour continues the one before. Moves that
// carry a mark stay moves. Returns the number joined.
i32 JoinNearbyRecords(std::vector<TVectorRecord>& recs, f32 d);
// Points of kinds 10-12 at a distance R > 0 from the origin move along
// their ray by r (x and y times (R + r) / R).
void RadialShiftRecords(std::vector<TVectorRecord>& recs, f32 r);

// ---- Spikes ------------------------------------------------------------------

constexpr f32 kSpikeSamePoint = 0.009f;
constexpr i32 kSpikeContourLimit = 200000;
// One contour (start and its lines), spikes shorter than d and repeated
// points removed; with repeat passes follow while a pass removed something.
std::vector<TVectorRecord> RemoveContourSpikes(const std::vector<TVectorRecord>& contour, bool repeat, f32 d);
// A whole layer file: every contour cleaned; a path block keeps its header,
// written again with the new extent and record count, and its end record.
// Records of other kinds stay in place (ending the contour before them). A
// contour longer than the buffer is finished at the limit.
std::vector<TVectorRecord> RemoveSpikesRecords(const std::vector<TVectorRecord>& recs, bool repeat, f32 d,
                                               i32 contourLimit = kSpikeContourLimit);

// ---- 3D preview ----------------------------------------------------------

// Turned by 20 degrees about (cx, cy), then drawn at (x', y' cos 60 - z sin 60).
struct TPreviewProjection {
    f64 cx = 0, cy = 0;
    void Project(f64 x, f64 y, f64 z, f64& px, f64& py) const;
};
// The 2D box of the eight projected corners, widened symmetrically in x or
// y to the aspect width / height.
TExtent2D PreviewBox(const TExtent3D& e, const TPreviewProjection& p, f64 aspect);

// ---- Text files ----------------------------------------------------------

// Every line end (CR, LF, CR LF or LF CR) becomes CR LF; a last line
// without one gains it. Lines keep their bytes whatever their length.
// Returns whether any line end had to change.
bool ConvertLineEndsText(std::string_view in, std::string& out);
// Only bytes 1-126 stay.
std::string StripToAsciiText(std::string_view in);
// Bit 1: the first 255 bytes hold a CR, bit 2: they hold an LF.
u8 LineEndKindsOf(std::string_view head);
u8 LineEndKinds(const std::string& file);
// The first count lines as the window shows them: cut to 30 characters.
std::vector<std::string> FirstLines(std::string_view text, int count);

}  // namespace quor
