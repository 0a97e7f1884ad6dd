/*
 * Asks for one real number through a parameter dialog with two fields, the first only a line of
 * information, and hands the value back within the limits.
 */
#include "ui/ValueInputBox.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/ParamDialog.h"

namespace quor {

void ValueInputBox(const std::string& caption, const std::string& infoLine, const std::string& fieldLabel,
                   u8& result, f32 min, f32 max, i16 option0, f32& value, i16 option6) {
    if (!(min <= max)) std::swap(min, max);
    std::array<TParamField, kParamOutputRecord> f{};
    // The information line is a field that shows its label only.
    f[0].Label = infoLine;
    f[0].Kind = 'F';
    // A value that is not finite has no place between the limits, so the dialog starts at min.
    const f32 start = std::isfinite(value) ? std::clamp(value, min, max) : min;
    SetParamField(f[1], fieldLabel, start, 'S', min, max, u8(std::clamp<i16>(option6 + 4, 5, 16)), 3);
    result = ParamDialogNoDim(caption, f, 2, "", 0, 0, option0 > 0 ? option0 : 1);
    if (result != 3) value = std::clamp(f[1].Value, min, max);
}

}  // namespace quor
