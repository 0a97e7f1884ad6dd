// The kit every relief modelling tool stands on: how a tool gets its input
// contours (the selection file VekAR1.TMP) and loads them with their extent,
// the frame around them for an outside fill, percent progress, the icon side
// menu and side panel in the right screen column, the menus that choose a
// combine mode and a gradient type with their captions and icons, a marker
// for picked points and the Bezier edge profiles.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

struct TReliefRaster;

constexpr const char* kToolSelectionFile = "VekAR1.TMP";
constexpr const char* kProfileWorkFile = "SPVERL.TMP";
constexpr i32 kSidePanelWidth = 176;
// Line records of the curve of an edge profile.
constexpr i32 kBezierProfileSegments = 40;

// Prompt while the user picks the tool's contours; the message shown where
// the selection used to be cut short (no longer shown: selections load whole).
constexpr i16 kMsgPickToolContours = 82, kMsgSelectionCut = 1097;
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
// Mode 1: the parked selection (or a pick from it, flags 24); modes 2 and 3
// (relief objects) pick from the parked-selection file with flags 20 and 16.
void GetToolSelection(i16 mode);
// GetToolSelection(1) with the help tip of the number while help tips are on.
void SelectToolContours(i16 hint);
void GetToolSelectionMode1();
void GetToolSelectionMode2();
void GetToolSelectionMode3();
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
// Replaces the records of the object tagged in the parked selection (from
// its move record with the tag as value up to the next move record with
// another value) by the selection file; tag 0 or a tag not found appends.
// The parked selection is rewritten through a scratch file; every other
// record is kept byte for byte. The new records are drawn.
void StoreSelectionAtTag(f32 tag);
// The kernel of StoreSelectionAtTag on files, without drawing; false when
// the result could not be written (the parked file is then unchanged).
bool ReplaceTaggedRecords(const std::string& parked, const std::string& selection, f32 tag);

// ---- Progress -----------------------------------------------------------------
void BeginPercentProgress(f64& start, f64& factor, f64 first, f64 last);
void ShowPercentProgress(f64 value, f64 start, f64 factor);
// The percentage ShowPercentProgress shows, 0..100.
i32 PercentOf(f64 value, f64 start, f64 factor);

// ---- Side panel and side menu -----------------------------------------------------
void OpenSidePanel(i16 row, TScreenWindow& window);
void DrawProfilePreview(const std::string& fileName, const TScreenWindow& window);
void DrawProfileInPanel(const std::string& fileName, const TButtonRec& box);
void InitSideMenu(TMenuList& menu);
void RunSideMenu(TMenuList& menu);

// ---- Menus ----------------------------------------------------------------------
// Extras offered: bit 6 INVERS, bit 7 SKAL (mul), bit 8 AND (Clr).
void CombineModeMenu(u16 extras, TCombineMode& mode);
// The entries CombineModeMenu offers, in order (the InActiv entry last as
// 0x80), and the side menu it runs with the current mode marked.
std::vector<TCombineMode> CombineModeMenuEntries(u16 extras);
void FillCombineModeMenu(u16 extras, TCombineMode mode, TMenuList& menu);
void CombineModeCaption(TCombineMode mode, std::string& text);
void CombineModeIcon(TCombineMode mode, std::string& text);
void GradientTypeMenu(TGradientType& type);
void GradientTypeCaption(TGradientType type, std::string& text);
void GradientTypeIcon(TGradientType type, std::string& text);

// ---- Drawing and shapes ------------------------------------------------------------
void DrawRecordMarker(const TVectorRecord& record);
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
