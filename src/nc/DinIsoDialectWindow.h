// The dialect picker: a window over the dimmed screen that lists the 127
// controller names of record 14, 18 rows at a time, by number ("#") or by
// name ("abc..."). A click on a row chooses its name; OK gives the number of
// the first stored name equal to it, Esc and the right button give -1.
#pragma once

#include <string>
#include <vector>

#include "foundation/screen/ScreenAreas.h"
#include "nc/DinIsoSettings.h"

namespace quor {

constexpr int kDinIsoPickerRows = 18;
constexpr int kDinIsoPickerLastTop = kDinIsoDialectCount - kDinIsoPickerRows;  // 109

// The name clicked last (empty: none) and the result of the last run.
extern ShortString<kDinIsoNameLength> DinIsoChosenName;
extern TDinIsoDialect DinIsoChosenDialect;

// The names of dialects 0..126 as stored, in number order or (byName)
// stably sorted by the upper-cased name with umlauts and accents folded.
std::vector<std::string> DinIsoDialectList(const TDinIsoSettings& s, bool byName);
// The number of the first stored name equal to the name, length byte
// included; -1 for an empty name or none equal.
TDinIsoDialect DinIsoDialectByName(const TDinIsoSettings& s, const ShortString<kDinIsoNameLength>& name);

struct TDinIsoPickerLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    TButtonRec rows[kDinIsoPickerRows]{};
    TButtonRec byNumber{}, byName{}, ok{}, cancel{};
    TButtonRec choice{};
    i16 stripRight = 0, stripTop = 0, stripBottom = 0;  // the scroll strip right of the rows
    TButtonRec arrows[4]{};  // to the top, one row up, one row down, to the end
};
TDinIsoPickerLayout LayoutDinIsoPicker();

// Runs the picker on record 14: DinIsoChosenDialect (also returned) holds
// the chosen number 0..126 or -1, DinIsoChosenName the chosen name or the
// empty text. Wheel, arrow and page keys and the scroll strip scroll; Enter
// is OK. Without a window nothing can be chosen (-1).
TDinIsoDialect ChooseDinIsoDialect();

void InitDinIsoPicker();

}  // namespace quor
