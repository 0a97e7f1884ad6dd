// The picture dialog of the machining cycles: a tool, a layer and up to
// four real values in one small window with a help picture and the profile
// of the chosen tool. The callers' variables are edited in place (also when
// the user cancels); the result is 8 confirmed or 3 cancelled.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Window size and the rows of the fields (focus numbers 1 tool, 2 layer,
// 3 the separator row, 4..7 value fields 1..4; focus f lies in cell row
// top / 16 + f + 6).
constexpr i16 kPictureDialogWidth = 528, kPictureDialogHeight = 238;
constexpr i16 kPictureDialogMaxTool = 199;

// tool: a negative value on entry fixes the tool to the current layer's
// (then no layer field is shown). fieldCount 0..4 value fields are shown;
// the groups beyond it are passed with an empty label and a dummy value.
void RunPictureDialog(const std::string& title, const std::string& pictureName, i16 pictureWidth,
                      i32 pictureHeight, i16& tool, i16& layer, const std::string& label1, f32& value1, f32 max1,
                      f32 min1, const std::string& label2, f32& value2, f32 max2, f32 min2,
                      const std::string& label3, f32& value3, f32 max3, f32 min3, const std::string& label4,
                      f32& value4, f32 max4, f32 min4, u8 fieldCount, u8& result);

}  // namespace quor
