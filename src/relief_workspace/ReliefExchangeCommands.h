// The relief's exchange with CAD and 3D-printing programs: the entries the
// relief workspace and its import and export menus call. The writers
// (ReliefMeshes.h, ReliefPatches.h, ReliefDxfFaces.h) get the working
// relief read whole, the progress text and the texts of the program; the
// DXF 3DFACE import scan-converts the faces of a file into a new working
// relief whose grid the user defines.
//
// Every writer first checks the relief file (CheckReliefFile): a missing,
// empty or damaged relief shows message 42 and nothing is written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefDxfFaces.h"
#include "relief_workspace/ReliefPatches.h"

namespace quor {

// Parameter records: folder of relief exports, folder of imports.
constexpr i16 kReliefExportFolderRecord = 11, kReliefImportFolderRecordDxf = 50;
constexpr i16 kMsgNoUsableRelief = 42;
// A refused DXF face import: unreadable, damaged, without faces; nothing
// of a cut file taken (data/messages/damaged-files.txt, side-files.txt).
constexpr i16 kMsgDxfUnreadable = 27644, kMsgDxfDamaged = 27645, kMsgDxfNoFaces = 31506;
// The tolerance field of the export menus (mm).
constexpr i16 kMsgMeshTolerance = 3101;
// The colour of the faces drawn while a DXF file is imported.
constexpr i16 kDxfFaceColour = 274;

// The folder kept in a parameter record (256 bytes, a short string), and a
// chosen file's folder written back to it.
std::string ExchangeFolder(i16 record);
void StoreExchangeFolder(i16 record, const std::string& chosen);
// The file dialog (mode 0 open, 1 save) in the folder of the record with
// the extension; a chosen file's folder goes back to the record. Empty
// when nothing was chosen.
std::string ChooseExchangeFile(i16 record, const std::string& extension, u8 mode);

// The count followed by " Faces" in cell column 1, row 2 of the prompt strip.
void ShowFaceCount(u32 count);

// Formats 0 (plain STL), 1 (DXF 3DFACE of flat blocks), 10 (connected
// STL), 11 (closed STL) of the relief file; tolerance in mm. Returns the
// facets (faces) written; 0 and message 42 for a relief that is not usable.
u32 WriteReliefFacets(std::string_view reliefName, std::string_view outputName, u8 format, f32 tolerance);
// The VDA-FS file of the relief file. With a sender the long header names
// its firm and address (an empty firm gives the short header); null
// writes the short header. Returns the patches written.
u32 WriteReliefPatches(std::string_view reliefName, std::string_view vdaName, const TVdaSender* sender, f32 tolerance);

// After a writer of a file for the user that started from ReliefIoState 0:
// a failure it left is shown as the write error (the file that was there
// stays) and stateBefore comes back. True when nothing failed.
bool ReliefWriteSaid(i16 stateBefore);

// Command 3314: the working relief as DXF faces, one per grid cell, under
// a name the user chooses (folder of record 11, written back).
void ExportReliefDxf3DFace();
// The import with a file dialog (folder of record 50, written back);
// false when nothing was chosen or the import made no relief.
bool ImportDxf3DFaceRelief();
// The import of a given DXF file: its faces into the face work file, drawn
// over the view; a new relief over their extent through AskNewReliefGrid;
// the faces scan-converted, gaps filled and median-filtered into it. The
// working relief is kept on the undo stack first and put back when the
// dialog is cancelled or the scan is stopped. False, the working relief
// unchanged, for a file that is missing, damaged, cut or without faces,
// each told in a box.
bool Dxf3DFaceToRelief(const std::string& name);
// What the box of a refused face import says: the reason, the file and,
// for a damaged or cut file, the last line read.
std::string DxfFaceRefusalText(const std::string& name, const TDxfFaceRead& read);

// After the new relief is defined: the faces of the work file into it.
// False (CamError set) when the scan was stopped or the merge failed.
bool FacesIntoWorkingRelief(std::string_view workName);
// The imports' common end: a layer opened over the new relief, filled by
// scan, its gaps of up to two cells along the rows and single points
// filled, median-filtered and merged. False (CamError set) when the layer
// did not open, the scan was stopped (CamError) or the merge failed.
bool ScanIntoWorkingRelief(const std::function<void(TReliefRaster&)>& scan);

// What the working relief was before an import, to put it back: a usable
// relief goes on the undo stack, a file too small to be one is kept as
// its bytes. KeepReliefForImport is false when the undo copy failed.
struct TReliefKept {
    bool pushed = false;  // on the undo stack
    bool existed = false;
    std::string bytes;
};
bool KeepReliefForImport(TReliefKept& kept);
// The working relief as kept (the undo copy taken off the stack).
void PutBackKeptRelief(const TReliefKept& kept);

}  // namespace quor
