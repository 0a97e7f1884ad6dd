// The line cut's pattern, drawn over the picture while its settings are
// edited (preview) or written to a work file for the sampling.
#pragma once

#include <string_view>

#include "pictures/raster_photo/RasterPhotoRecord.h"

namespace quor {

// Redraws the view, builds the pattern for (0, 0)-(xmax, ymax) and draws it
// in copy mode, colour 14 (preview) or writes it as the whole content of the
// file. A pattern the memory cannot hold shows its text and writes an empty
// file (CamError 1).
void WriteLinePattern(bool preview, const TRasterPhotoParams& params, std::string_view file, f32 xmax, f32 ymax);

constexpr i16 kMsgLinePatternNoMemory = 11630;

}  // namespace quor
