// The gradient tool (command 1728, the re-edit of "VERLAU" objects): the
// reference height, the contour height, the reference picked on the
// contour as a vertex, an edge or a chain of edges, the combine mode and
// the apply. It has no preview: a new object is computed when applied, a
// re-edit stores the changed object and its contour (the rebuild that
// follows computes it).
#pragma once

#include "platform/Pascal.h"
#include "relief_forms/GradientForm.h"

namespace quor {

enum : i16 {
    kGradientEntryReference = 1,
    kGradientEntryContour = 2,
    kGradientEntryPoint = 3,
    kGradientEntryVector = 4,
    kGradientEntryPath = 5,
    kGradientEntryMode = 6,
    kGradientEntryApply = 7,
};
// Texts of the tool; 1987 holds another text: the point entry takes 17901.
constexpr i16 kMsgGradientToolTitle = 1951, kMsgGradientReferenceHeight = 1985, kMsgGradientContourHeight = 1986,
              kMsgGradientReferencePoint = 17901, kMsgGradientReferenceVector = 1988,
              kMsgGradientReferencePath = 1989, kMsgGradientPick = 32;

// flag 1: a new object from the selection (help tip 1728); 0: the re-edit.
void ReliefToolGradient(u8 flag);
// Command 1728.
void GradientCommand();
// The reference inputs on the contour of VekAR1.TMP (each cleans it first
// and does nothing on a contour that is not closed).
void SetReferencePoint();
void SetReferenceVector();
void SetReferencePath();
// The edited contour back into the relief's object contours: in the place
// of the contour with the tag of its first record, or appended for tag 0.
void StoreGradientBack();

}  // namespace quor
