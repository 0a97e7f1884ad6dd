// The relief workspace's import and export menus (commands 3308 to 3311):
// list menus with a picture and a few lines of explanation, one row per
// foreign format, and the front end of the mesh exports (file name by
// format, the flatness tolerance of parameter record 55).
//
// The rows that import support points (the projection subsystem's
// readers) and the move of the relief's top to Z = 0 after the short
// menu's STL import are service entries: each starts as its stand-in, and
// while it is one its row answers "not available yet".
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"
#include "relief_workspace/ReliefMeshes.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kReliefImportMenuCode = 3308, kReliefImportShortCode = 3309;
constexpr TCommandCode kReliefExportMenuCode = 3310, kReliefExportShortCode = 3311;
constexpr int kReliefImportEntries = 16, kReliefImportShortEntries = 3;
constexpr int kReliefExportEntries = 12, kReliefExportShortEntries = 3;
// Parameter record 55: bytes 4-7 the mesh tolerance in mm.
constexpr i16 kMeshToleranceRecord = 55;
constexpr f32 kMeshToleranceMin = 0.001f, kMeshToleranceMax = 100;
// Export format codes of ExportReliefMesh: those of WriteReliefFacets
// (ReliefMeshes.h) and 2 for VDA-FS.
constexpr u8 kMeshVda = 2;
// The menus' pictures, in the program's picture archive.
constexpr const char* kReliefImportPicture = "ReliefImport.gif";
constexpr const char* kReliefExportPicture = "ReliefExport.gif";

struct TReliefExchangeServices {
    // Support points of the projection subsystem: import menu rows 2, 3
    // and 5 to 12.
    QUOR_SEAM(ReliefExchangeServices, importPointsTm1Lines, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsAnyFile, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsAscii, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsDxf, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsWinPcNc, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsAcsys, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsMach3, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsNcGraf, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsKuhlmann, void (*)());
    QUOR_SEAM(ReliefExchangeServices, importPointsGaussKrueger, void (*)());
    // The relief's highest point moved to Z = 0 without asking (the short
    // import menu's STL row).
    QUOR_SEAM(ReliefExchangeServices, setReliefZeroAtLimit, void (*)());
};
extern TReliefExchangeServices ReliefExchangeServices;

void ReliefImportMenu();
void ReliefImportMenuShort();
void ReliefExportMenu();
void ReliefExportMenuShort();

// The menus as they are shown (tests lay them out to find the entries).
void BuildReliefImportMenu(TMenuList& m, bool shortMenu);
void BuildReliefExportMenu(TMenuList& m, bool shortMenu);
// Runs entry k of a menu as if chosen.
void RunReliefImportEntry(bool shortMenu, int k);
void RunReliefExportEntry(bool shortMenu, int k);

// Asks the file name (folder of record 11, written back) and the
// tolerance, then writes the working relief in the format.
void ExportReliefMesh(u8 format);
// ".STL" for 0, 10 and 11, ".DXF" for 1, ".VDA" for 2; empty when cancelled.
std::string AskReliefExportFileName(u8 format);
// The tolerance stepper over the relief raster info; false on Esc (record
// 55 unchanged), else the value (0.001..100 mm) is written to record 55.
bool AskExportTolerance();
f32 StoredExportTolerance();
// A typed tolerance brought into 0.001..100 mm.
f32 ClampExportTolerance(f32 value);

}  // namespace quor
