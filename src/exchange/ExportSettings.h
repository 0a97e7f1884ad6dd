// Parameter record 21, the export settings, as far as the export commands
// use it: the remembered layer-range text and the import and export
// favourites (three command codes each, newest first), with the rules by
// which a chosen format becomes a favourite.
#pragma once

#include <array>
#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kExportSettingsRecord = 21;
constexpr int kExportSettingsSize = 560;
constexpr int kLayerRangeByte = 25;       // short string
constexpr int kLayerRangeMax = 255;
constexpr int kImportFavouritesByte = 285;
constexpr int kExportFavouritesByte = 291;

using TFormatFavourites = std::array<i16, 3>;

// An import code joins the favourites only when it is not among them: at the
// front, the third falls out. True when the list changed.
bool AddImportFavourite(TFormatFavourites& f, i16 code);
// An export code always moves to the front: a present one moves up, the ones
// before it move back; a new one pushes the third out. True when changed.
bool MoveExportFavourite(TFormatFavourites& f, i16 code);

TFormatFavourites ReadImportFavourites();
TFormatFavourites ReadExportFavourites();
void WriteImportFavourites(const TFormatFavourites& f);
void WriteExportFavourites(const TFormatFavourites& f);

// The first export favourite, the format the direct export repeats; 0 when
// there is none. The hand-off (3113) counts as none: it would run itself.
i16 LastExportFormat();

std::string ReadLayerRangeText();
void WriteLayerRangeText(const std::string& text);

}  // namespace quor
