// The kit every relief modelling tool stands on, its computing half: the
// selection file VekAR1.TMP loaded whole with its extent, the frame around
// the contours for an outside fill, the tagged store into the parked
// selection, the percentages of the progress, the combine-mode and gradient
// vocabularies (captions and icons) and the Bezier edge profiles. The
// interactive half (picking, side menu and panel, the menus, markers) is
// relief/ReliefToolMenus.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"

namespace quor {

struct TReliefRaster;

constexpr const char* kToolSelectionFile = "VekAR1.TMP";
constexpr const char* kProfileWorkFile = "SPVERL.TMP";
// The scratch file of profiles being made (the editor's, the standard shapes').
constexpr const char* kProfileEditorFile = "VekAR2.TMP";
// Line records of the curve of an edge profile.
constexpr i32 kBezierProfileSegments = 40;

constexpr i16 kMsgGradientLinear = 2570, kMsgGradientParabola = 2571, kMsgGradientCubic = 2572,
              kMsgGradientRadius = 3105;

// 1 when objects selected before a command are the command's input.
extern i16 PreselectMode;
// The file the drawing's selection is parked in while the relief workspace
// is open.
extern std::string ParkedSelectionFile;

using TGradientType = u8;
constexpr TGradientType gtPlanar = 0, gtLinear = 1, gtRadius = 2, gtParabola = 4, gtCubic = 5, gtParabola7 = 7;

void InitReliefToolKit();

// ---- Input contours ------------------------------------------------------------
void SaveSelectionRecords(const TVectorRecord* records, i32 count);
// The whole selection file; the buffer grows to hold it.
void LoadSelectionRecords(std::vector<TVectorRecord>& records, i32& count);
// The same with the extent of every record (empty below two records); a
// kind-10 record with a value of -10000 or less becomes a move.
void LoadSelectionWithExtent(std::vector<TVectorRecord>& records, TExtent2D& extent, i32& count);
// Widens the extent by 0.01, joins it with the layout limits (maximum y
// raised by the layer's dy) and writes the closed frame rectangle at start;
// count := start + 5. The buffer grows to hold the frame. start and count
// may be the same variable.
void AppendViewFrame(std::vector<TVectorRecord>& records, TExtent2D& extent, const TReliefRaster& layer,
                     i32& start, i32& count);
void ArcPointsToLinePoints(TVectorRecord* records, i32 n);
void FlattenSelectionPoints();
bool SelectionHasSeveralContours();
// Replaces the records of the object tagged in the parked file (from its
// move record with the tag as value up to the next move record with another
// value) by the selection file; tag 0 or a tag not found appends. The parked
// file is rewritten through a scratch file; every other record is kept byte
// for byte. False when the result could not be written (the parked file is
// then unchanged).
bool ReplaceTaggedRecords(const std::string& parked, const std::string& selection, f32 tag);

// ---- Progress -----------------------------------------------------------------
// start := first; factor := 100 / (last - first), a difference of 1 when
// |last - first| < 0.001.
void PercentRange(f64& start, f64& factor, f64 first, f64 last);
// The percentage of a value, 0..100.
i32 PercentOf(f64 value, f64 start, f64 factor);

// ---- Vocabularies -----------------------------------------------------------------
// The entries the combine-mode menu offers, in order (the InActiv entry last
// as 0x80). Extras offered: bit 6 INVERS, bit 7 SKAL (mul), bit 8 AND (Clr).
std::vector<TCombineMode> CombineModeMenuEntries(u16 extras);
void CombineModeCaption(TCombineMode mode, std::string& text);
void CombineModeIcon(TCombineMode mode, std::string& text);
// The gradient types of the gradient menu, in order.
std::vector<TGradientType> GradientTypeMenuEntries();
void GradientTypeCaption(TGradientType type, std::string& text);
void GradientTypeIcon(TGradientType type, std::string& text);

// ---- Shapes ------------------------------------------------------------------------
// An edge profile (x from the edge, y height) as a polyline; result 2 when
// more than two records were made, else 3. records grow to hold it.
void BuildBezierProfile(i16 type, TVectorRecord& p0, TVectorRecord& p1, f32 top, f32 step, f32 width, f32 startAngle,
                        f32 endAngle, TVectorRecord& p2, TVectorRecord& p3, std::vector<TVectorRecord>& records,
                        i32& count, f32& handle, i16& result);

// Whole record files through the guarded relief I/O: false (and nothing
// read) when the file does not open; a trailing partial record is ignored.
bool ReadRecordFile(const std::string& name, std::vector<TVectorRecord>& records);
bool ReadPointFile(const std::string& name, std::vector<TQ2RRecord>& records);
// Creates the file anew with the records; false when not all arrived.
bool WriteRecordFile(const std::string& name, const TVectorRecord* records, i32 count);
bool WritePointFile(const std::string& name, const TQ2RRecord* records, i32 count);

}  // namespace quor
