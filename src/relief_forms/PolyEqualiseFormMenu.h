// The polyline equalisation tool (command 1809, special forms item 12, the
// re-edit of "POLYLA" objects) on the common relief tool pattern: side menu
// 1 draw curves, 2 move control points, 3 delete a curve, 4 scroll a
// height, 5 type a height (2 to 5 greyed without curves), 6 the blend rule,
// 7 the base height, 8 the cell step, 9 the smoothing, 10 the curve choice,
// 11 the scroll step, 12 the combine mode, 13 the preview, 14 apply. The
// curves travel behind the object's contours. The computation is
// PolyEqualiseForm.h, the curve editor RidgeCurveEditor.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/PolyEqualiseForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

enum : i16 {
    kPolyEqEntryAdd = 1,
    kPolyEqEntryMove = 2,
    kPolyEqEntryDelete = 3,
    kPolyEqEntryScroll = 4,
    kPolyEqEntryType = 5,
    kPolyEqEntryRule = 6,
    kPolyEqEntryBase = 7,
    kPolyEqEntryStep = 8,
    kPolyEqEntrySmoothing = 9,
    kPolyEqEntryChoice = 10,
    kPolyEqEntryScrollStep = 11,
    kPolyEqEntryMode = 12,
    kPolyEqEntryPreview = 13,
    kPolyEqEntryApply = 14,
};
constexpr i16 kMsgPolyEqTitle = 2566, kMsgPolyEqAdd = 2567, kMsgPolyEqMove = 2568, kMsgPolyEqDelete = 2569,
              kMsgPolyEqScroll = 2137, kMsgPolyEqType = 2138, kMsgPolyEqLinear = 2570, kMsgPolyEqParabola = 2571,
              kMsgPolyEqCubic = 2572, kMsgPolyEqBase = 1969, kMsgPolyEqStep = 1974, kMsgPolyEqSmoothing = 2163,
              kMsgPolyEqChoice = 1030, kMsgPolyEqScrollStep = 3197;
// The entries' state while there is no curve.
constexpr i16 kPolyEqNoCurveState = 3;
constexpr i16 kPolyEqScrollStepRow = 8;

// The values in the pattern's order.
enum : std::size_t {
    kPolyEqRule,
    kPolyEqBase,
    kPolyEqStep,
    kPolyEqSmoothing,
    kPolyEqChoice,
    kPolyEqScrollStep,
    kPolyEqNumbers
};
TPolyEqualise PolyEqualiseOf(const TReliefToolValues& v);
TReliefToolValues PolyEqualiseValuesOf(const TPolyEqualise& p);

const TReliefToolDescriptor& PolyEqualiseDescriptor();
void ReliefToolPolyEqualise(u8 flag);
void NewPolyEqualise();
void ReapplyPolyEqualiseObject(i32 n);
void ReadPOLYLAObject(i32 n, TReliefToolValues& v);
bool WritePOLYLAObject(const std::string& selection, const TReliefToolValues& v);

}  // namespace quor
