// The photo cut (command 1765 of the raster-photo workspace): the grey
// picture held as the working relief is cut into up to 32 grey levels, the
// area of each level is traced into contours, and each level is hatched
// with lines whose spacing and angle follow the level, in one to six
// directions. The result is one path block in WLayer0.TMP.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "pictures/raster_photo/PhotoCutRecord.h"
#include "relief/ReliefGrid.h"
#include "toolpath/PathBlocks.h"

namespace quor {

constexpr i16 kPhotoCutCommand = 1765;

// False without a relief (text 3178), with a flat one (text 42) or when a
// dialog was cancelled; true otherwise, also when the slicing stopped early
// (the error then stays pending in CamError).
bool PhotoCutCommand();
// The parameter dialog on the buffer; stores record 70 when confirmed;
// cancelling sets CamError to 1.
void PhotoCutDialog(TPhotoCutParams& params);
// The tool dialog on PhotoTool; cancelling sets CamError to 1.
void ChoosePhotoCutTool(TPhotoCutParams& params);

// The run behind the dialogs, on the settings given: WLayer0.TMP..15
// erased, the levels sliced over the inverted working relief (which comes
// back from RELAR0.BAK whatever happens), hatched and closed into one
// block. False when nothing was run (a flat relief: text 42).
bool PhotoCutRun(const TPhotoCutParams& params);

// One level: the slice at the level height (mm below the top of the
// inverted relief) eroded once and traced into the level file; no file
// when the trace holds fewer than 4 records.
void SliceLevelContours(i16 colour, const TReliefHeader& header, const TExtent3D& extent, const std::string& levelFile,
                        f32 level);
// The traced contours of the current level on the view in the colour.
void DrawLevelContours(i16 colour);
// Every level hatched over its own contours and those of the next level,
// appended to WLayer0.TMP.
void HatchAllLevels(const TPhotoCutParams& params, const TPhotoLevelTables& tables, const TReliefHeader& header,
                    const TExtent3D& extent);

// The open block of the path: where it began and its header.
struct TPhotoPathBlock {
    TPathHeader header{};
    i32 start = -1;
};
// WLayer0.TMP new with the block's header records (path number 0, the
// photo tool, header value 40).
void BeginPhotoPath(const TToolRecord& tool, TPhotoPathBlock& block);
// The block closed over the relief's extent at the end of WLayer0.TMP.
void EndPhotoPath(const TExtent3D& extent, TPhotoPathBlock& block);

// Work files.
constexpr const char* kPhotoLevelTrace = "VekAR2.TMP";
constexpr const char* kPhotoHatchSource = "VekQ2R0.Q2R";
constexpr const char* kPhotoHatchLines = "VekQ2R1.Q2R";
constexpr i16 kPhotoHatchColour = 13;
constexpr f32 kPhotoPathKind = 40.0f;

// Texts: the dialog's title and labels (3280..3288 hold the SVG import's
// texts), the tool dialog's title, no relief, no height range.
constexpr i16 kMsgPhotoCutTitle = 16700, kMsgPhotoLevels = 16701, kMsgPhotoDensity = 16702,
              kMsgPhotoSpacing = 16703, kMsgPhotoEndGap = 16704, kMsgPhotoAngle = 16705,
              kMsgPhotoDirections = 16706, kMsgPhotoJoin = 16707, kMsgPhotoOutlines = 16708,
              kMsgPhotoToolTitle = 1509, kMsgPhotoNoRelief = 3178, kMsgPhotoFlat = 42;

}  // namespace quor
