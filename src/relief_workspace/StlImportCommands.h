// STL models, IGES/VDA files (through a converter program of the user's
// choice) and scanner point files into the working relief, and the
// working relief out as a scanner point file.
//
// The STL import reads the mesh into the triangle work file, scales a model
// larger than 9999 mm down to 1000 mm, lets the user turn it in the
// orientation dialog with a live preview (its own preview relief: the
// working relief is never moved), and rasterises it into a new relief
// whose grid the user defines. The old working relief is kept on the undo
// stack and put back when the grid dialog is cancelled or the scan
// stopped.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "relief/TriangleRaster.h"
#include "relief_workspace/StlReliefImport.h"
#include "ui/Steppers.h"

namespace quor {

constexpr i16 kConverterProgramRecord = 49, kStlImportFolderRecord = 50;
// The preview relief and its rotated triangles (never the working relief).
constexpr const char* kStlPreviewRelief = "STLPRV.TMR";
constexpr const char* kStlPreviewTriangles = "STLPRV.TMP";
constexpr i32 kStlOrientationPreviewGrid = 400;
constexpr i16 kStlHelpPage = 3312;
// The converter menu's picture, in the program's picture archive.
constexpr const char* kConverterPicture = "MasterCamBild.gif";

// Texts (data/messages/relief-import.txt).
constexpr i16 kMsgStlLargeModel = 12200, kMsgStlModelSize = 1119, kMsgStlScaled = 12201;
constexpr i16 kMsgStlZeroQuestion = 12202, kMsgScanImportFailed = 12203, kMsgStlExtent = 12204;
constexpr i16 kMsgNoConverter = 12205, kMsgStlDisplay = 12206, kMsgStlAngleXZ = 12207;
constexpr i16 kMsgStlDialogTitle = 2804, kMsgStlDialogCaption = 12208, kMsgStlAngleXY = 2364, kMsgStlAngleYZ = 2365;
constexpr i16 kMsgStlHelp = 1154, kMsgStlTriangles = 3907, kMsgStlGrey = 3905, kMsgStlLit = 3906;
constexpr i16 kMsgConverterImport = 2375, kMsgConverterAlone = 12209, kMsgConverterText1 = 2376;
// (data/messages/side-files.txt)
constexpr i16 kMsgStlNotClosed = 31500, kMsgStlOpenEdges = 31501, kMsgStlOverSharedEdges = 31502,
              kMsgStlNoFacets = 31503;

// One STL import: the file, the rotation centre, the angles (degrees) and
// the preview. Tests build one to drive the steps.
struct TStlImport {
    std::string fileName;
    TExtent3D extent{};
    TVectorRecord centre{};
    TExtent3D cube{};
    f32 angleXY = 0, angleYZ = 0, angleXZ = 0;
    std::vector<TTriangleRecord> preview;
    i32 previewCount = 0;  // -1: the preview reads the work file
    TExtent2D viewBox{};   // the view before the import
    bool scaled = false;
};

// The whole import (empty name: the file dialog, folder of record 50).
// True when a relief was made; false, the working relief as it was, when
// nothing was chosen, the file gave no usable mesh, or the user cancelled.
bool ImportStlRelief(const std::string& name);
// The mesh into the work file, scaled when large, its centre and cube;
// false (CamError the reader's state) for a file without a usable mesh,
// which is said. A file cut short gets the cut-file notice, a mesh that
// is not closed the edge warning; both keep what was read.
bool ReadStlForImport(TStlImport& run);
// The warning on a mesh that is not closed (its open edges and those of
// more than two facets), in a box and the session log; nothing for a
// closed or unchecked mesh.
void ShowStlMeshEdges(const TStlMeshEdges& edges);
// Turns the model with a live preview; false when cancelled.
bool StlOrientationDialog(TStlImport& run);
// The display menu of the preview (flags StlPreviewDisplayFlags).
void StlPreviewDisplayMenu();
// Draws the preview of the model turned by the run's angles.
void DrawStlPreview(const TStlImport& run);
// The rotated model into a new working relief (grid asked); false, the old
// relief back, when the grid dialog was cancelled or the scan stopped.
bool RasterizeStlToRelief(TStlImport& run);
// After a menu import: asks whether the relief's top goes to Z = 0.
void AskStlZeroShift();
// The zero shift itself (yes) or the plain name (no), header written back.
void ApplyStlZeroShift(bool shift);

// The buttons of the orientation dialog under its steppers.
struct TStlDialogButtons {
    TButtonRec cancel{}, ok{}, display{}, help{};
};
TStlDialogButtons StlOrientationButtons();
// Where angle stepper k (0 XY, 1 YZ, 2 XZ) of the dialog lies: its window
// and boxes in the record, nothing drawn.
void PlaceStlAngleStepper(int k, TStepperField& stepper);

// Command 3316: the converter menu.
void IgesVdaImportMenu();
// The converter started on a chosen file (extension ".IGS" or ".VDA") as
// [program, file], then the STL import of what it wrote.
void ConvertAndImportMesh(const std::string& extension);
void ChooseConverterProgram();
std::string ConverterProgramPath();
void SetConverterProgramPath(const std::string& path);
// The argument vector the converter is started with.
std::vector<std::string> ConverterArguments(const std::string& program, const std::string& file);

// Scanner point files: the import (folder of record 50) and the export
// (folder of record 11) of the working relief.
void ImportScanPointData();
void ExportScanPointData();
// The import of a named file: read into "RELAR1.TMR", checked, and only
// then the working relief kept as its backup and replaced by the relief
// turned over. False, the working relief untouched, on any error.
bool ScanPointFileToRelief(const std::string& name);
// The export to a named file; a write that failed shows the write error
// and leaves the file that was there.
void ReliefToScanPointFile(const std::string& name);

}  // namespace quor
