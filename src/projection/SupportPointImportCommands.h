// Measured surface points become the working relief: the ten import
// entries of the relief workspace's import menu (and of the relief body's
// commands 3303 and 3304), each choosing its file, reading it into a point
// work file (SupportPointReaders.h and the point list readers of the
// relief) and handing that to PointsToRelief, which defines a relief over
// the points' extent and draws the points into it.
//
// Every entry takes no arguments and leaves the new working relief, or the
// old one (with its layout limits) when the import was refused.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "projection/SupportPointReaders.h"

namespace quor {

// Parameter records: the folder of the last import file, that of the last
// part, and the two choices of the ASCII dialog (point mode 1..2, row
// split 1..5, two 16-bit values).
constexpr i16 kSupportImportFolderRecord = 50, kSupportPartFolderRecord = 9, kSupportAsciiRecord = 55;
// The per-layer file of the mirror surface.
constexpr i32 kMirrorSurfaceLayer = 11;

// Texts.
constexpr i16 kMsgSupportNoData = 42;
constexpr i16 kMsgGaussTitle = 3242, kMsgGaussScale = 3243, kMsgGaussRows = 3244;
constexpr i16 kMsgGaussLinesX = 274, kMsgGaussLinesY = 275;
constexpr i16 kMsgShowWorkingRelief = 2029, kMsgCalculate = 1950;
constexpr i16 kMsgAsciiTitle = 18300, kMsgAsciiPointMode = 18301, kMsgAsciiRowSplit = 18302;
constexpr i16 kMsgAsciiModeHigher = 18303, kMsgAsciiModeLower = 18304;
constexpr i16 kMsgAsciiSplitFirst = 18305;  // 18305..18309: the five row splits
constexpr i16 kMsgSupportBadCoordinate = 18310, kMsgSupportWrongExtension = 18311, kMsgSupportNoArea = 18312,
              kMsgSupportEmptyHeader = 18313, kMsgSupportUnreadable = 18314;

// The grid steps as the relief definition takes them: each at least
// 0.0005 mm, both the smaller when they differ by less than 10 %; class 1
// when either is 0.0005 or less (the definition offers its own fine
// steps), else 2 (the steps are offered).
struct TSupportSteps {
    f32 x = 0, y = 0;
    i16 stepClass = 2;
};
TSupportSteps ReliefStepsOfPoints(f32 stepX, f32 stepY);

// The extent of a point work file: x and y over kinds 10, 11, 12 and 27,
// z over the values of kind 12 (the y of a kind-156 record raises the
// maximum).
void PointFileExtent3D(std::string_view pointFile, TExtent3D& extent);

// The common end of every import; true when the relief was replaced.
bool PointsToRelief(std::string_view pointFile, std::string_view info, i16& raster1, i16& raster2, u8 pointMode,
                    f32 stepX, f32 stepY);

// The name with its extension, without the folder.
std::string PointFileTitle(std::string_view name);

// The dialogs; false when cancelled.
bool AsciiColumnsDialog(i16& pointMode, i16& rowSplit);
bool GaussKruegerDialog(f32& scale, i16& rowMode);
// (view size in pixels / rows) x 2 + 1; 0 rows give 0 (nothing imported).
i16 GaussKruegerRaster(i32 viewPixels, i32 rows);

// The entries.
void ImportTm1Points();
void ChooseDinIsoPointFile();
void ImportMirrorSurface();
void ImportAsciiPoints();
void ImportAsciiPointsFixed();
void ImportMach3Points();
void ImportGaussKrueger();
void ChooseCncOrMesFile();
void ChooseNcOrDxfFile();
void ChooseDxfPointFile();
void ChooseKuhlmannFile();

// A chosen file into the relief by format (no file dialog).
void ImportMesPoints(const std::string& file);
void ImportIblPoints(const std::string& file);
void ImportMfPoints(const std::string& file);
void ImportDxfSupportPoints(const std::string& file);
void ImportDinIsoPoints(const std::string& file);

}  // namespace quor
