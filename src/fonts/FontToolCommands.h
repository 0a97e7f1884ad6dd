// Command 8978 of the font editor: a new font made from the font being
// edited by machining every glyph with a tool (FontToolConversion), with
// its settings window and the report of converted and failed characters.
#pragma once

#include <string>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontToolConversion.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TCommandCode kCmdConvertFontByTool = 8978;

// Message texts of the conversion.
constexpr i16 kMsgFontToolNoPaths = 2241, kMsgFontToolPaceSecond = 2242, kMsgFontToolPaceKey = 2243;
constexpr i16 kMsgFontToolExists = 2244, kMsgFontToolOverwrite = 122;
constexpr i16 kMsgFontToolOtherFolder = 2245, kMsgFontToolContinue = 15;
constexpr i16 kMsgFontToolTitle = 2246, kMsgFontToolFonts = 2247, kMsgFontToolSource = 2248,
              kMsgFontToolTarget = 2249, kMsgFontToolTool = 2250, kMsgFontToolWidth = 2251,
              kMsgFontToolTip = 2252, kMsgFontToolShape = 1737, kMsgFontToolCorners = 2253,
              kMsgFontToolStrategy = 2254, kMsgFontToolDrawing = 738, kMsgFontToolPaths = 2255,
              kMsgFontToolPace = 2256;
constexpr i16 kMsgFontToolSharp = 1728, kMsgFontToolRound = 1727;
constexpr i16 kMsgFontToolStrategyC = 1546, kMsgFontToolStrategyD = 1548, kMsgFontToolStrategyE = 2264;
constexpr i16 kMsgFontToolShowPaths = 1667, kMsgFontToolNoPace = 269, kMsgFontToolToolTable = 540;
constexpr i16 kMsgFontToolConverted = 2257, kMsgFontToolNone = 2258, kMsgFontToolFailedList = 2259,
              kMsgFontToolAborted = 2260, kMsgFontToolFinished = 2261, kMsgFontToolCheck = 2262,
              kMsgFontToolNextKey = 2263;

// The longest failure list before the run stops, and the part the report
// shows.
constexpr std::size_t kFontToolFailureLimit = 60, kFontToolFailureShown = 20;

// The settings window over the record; sets p.result (2 OK, 3 cancelled).
// source is the font being edited (shown, not editable).
void FontToolConversionDialog(TFontToolParams& p, const std::string& source);

// The tool choice behind the width fields: the line width a tool cuts
// (tip width + tan(angle) x depth) or its tip width; false for a tool
// without depth or without tip width and angle.
bool FontToolWidthOfTool(const TToolRecord& tool, bool lineWidth, f32& value);

// The report of a run: the count, the failure list (its first 20
// characters and ".." when longer, or the none text) and whether it was
// aborted.
std::string FontToolReport(int converted, const std::string& failures, bool aborted);

// The whole operation on the font reference (in the editor TargetFont).
void ConvertFontByTool(TFontEditFont& font);

}  // namespace quor
