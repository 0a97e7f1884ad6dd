// Relief open and save commands and the foreign relief files: open a relief
// file (.QRL copied, .QRP unpacked) into the working relief, save it in
// either form, exchange it as an .RLF height grid, import a .BFF float
// grid, write it as a DIN/ISO line program, and the options dialog that
// chooses the save form. Every import converts into a scratch file first
// and replaces the working relief (keeping it as "RELAR0.BAK", dropping the
// stored object layers, taking the new one as the base of the rebuilds)
// only when the scratch file passed the relief check; a failed import
// leaves everything as it was and shows message 28.
// docs/relief-files.md describes the formats.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// Parameter records: the relief folder, the import folder (.BFF) and the
// relief settings (byte 8 short new-relief dialog, byte 9 save packed,
// byte 11 slope contrast step).
constexpr i16 kReliefFolderRecord = 13, kReliefImportFolderRecord = 50, kReliefSettingsRecord = 58;
constexpr i32 kReliefSettingsBytes = 127;
constexpr i32 kReliefSettingsShortDialog = 8, kReliefSettingsSaveForm = 9, kReliefSettingsContrast = 11;

// Texts: data error (a refused import), write error, steps differ, the
// options dialog and its fields.
constexpr i16 kMsgReliefDataError = 28, kMsgReliefStepsDiffer = 632, kMsgReliefOptionsTitle = 1282,
              kMsgReliefSavePacked = 1283, kMsgReliefLongNewDialog = 2611, kMsgReliefSlopeContrast = 2914;

// ---- Commands -------------------------------------------------------------------

void OpenReliefCommand();
// True when the working relief was saved.
bool SaveReliefCommand();
void ImportRlfCommand();
void ExportRlfCommand();
void ImportBffCommand();
// The point program with the feed of tool 0, or with the given feed (m/min).
void ExportReliefIsoCommand();
void ExportReliefIsoCommand(f32 feed);
// Tool 0's feed (m/min), or 1 when it has none.
f32 ReliefIsoFeed();
void ReliefOptionsDialog();

// The codes of the relief workspace that run these commands (its loop takes
// the table): open 1751, save 1752, new relief 1715, .RLF import 3301,
// .RLF export 3302, .BFF import 3305.
struct TReliefFileCommandRow {
    i16 code;
    void (*run)();
};
extern const std::array<TReliefFileCommandRow, 6> ReliefFileCommandTable;

// ---- Conversions ------------------------------------------------------------------
// Each returns true when its output was written whole; the output replaces
// its target only then. Imports into the working relief (CurrentReliefFile)
// keep the old one as "RELAR0.BAK", drop the stored object layers and take
// the new one as the base of the rebuilds.

bool ExportRlfRelief(std::string_view reliefFile, std::string_view rlfFile);
bool ImportRlfRelief(std::string_view rlfFile, std::string_view reliefFile);
// Into the working relief, named reliefName.
bool ImportBffRelief(std::string_view bffFile, std::string_view reliefName);
// The relief as a point program: rows of feed moves over the surface, the
// feed word (feed in m/min, written in mm/min) with the first feed move,
// and between rows a lift to 2 mm above the relief's top, a rapid move
// there and a plunge by feed onto the next row's first point.
bool ExportReliefIso(std::string_view reliefFile, std::string_view isoFile, f32 feed);

// Moves the file an import converted beside the target (sys::BesideName)
// into the target once CheckReliefFile accepts it (with the backup, the
// object layers and the base for the working relief: MoveCheckedReliefIn);
// a refused one is erased. True when moved in.
bool MoveReliefImportIn(std::string_view target);

}  // namespace quor
