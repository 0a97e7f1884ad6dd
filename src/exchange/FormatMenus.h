// The import and export menus: each first offers the three formats chosen
// last and an entry that opens the page with every format. A chosen entry
// runs through the export dispatcher; the export menu stays open so that one
// job can be written in several formats, and closes with Esc.
#pragma once

#include <string>

#include "exchange/ExportSettings.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgImportTitle = 2375;
constexpr i16 kMsgAllFormats = 383;
constexpr i16 kMsgAutoExport = 2880;
constexpr int kImportRows = 20, kExportRows = 25;
constexpr int kFormatCaptionLength = 19;

// Characters 1-19 the caption, 20-23 the command code.
using TFormatMenuEntry = ShortString<24>;

// The code of characters 20-23; 0 when they are no number.
i16 FormatEntryCode(const TFormatMenuEntry& e);
std::string FormatEntryCaption(const TFormatMenuEntry& e);

// The rows as the menus show them (the export list with the two captions
// taken from the message texts).
const TFormatMenuEntry& ImportRow(int k);  // 1..20
TFormatMenuEntry ExportRow(int k);         // 1..25
// The caption of the row carrying code; empty when no row does.
std::string ImportCaptionOf(i16 code);
std::string ExportCaptionOf(i16 code);

// The favourites pages and the pages with every format, as shown.
void BuildImportMenu(const TFormatFavourites& f, TMenuList& m);
void BuildImportMenuAll(TMenuList& m);
void BuildExportMenu(const TFormatFavourites& f, TMenuList& m);
void BuildExportMenuAll(TMenuList& m);

// Command 9925 (run set): the chosen import runs on the current layer.
// Returns the code chosen, 0 for none.
i16 ImportMenu(bool run);
i16 ImportMenuAll(bool run);
// The export menu on a job file; open until it is closed.
void ExportMenu(const std::string& jobFile);
void ExportMenuAll(const std::string& jobFile);

// One export or import code as the menus run it: the favourites updated and
// the dispatcher called (exports on the job file, imports on the current
// layer).
void RunExportEntry(i16 code, const std::string& jobFile);
void RunImportEntry(i16 code, bool reorder);

}  // namespace quor
