/*
 * Keeps one shared set of transform values; resetting replaces every field.
 */
#include "drawing/TransformMemory.h"

namespace quor {

TTransformMemory TransformMemory;

void ResetTransformMemory() { TransformMemory = TTransformMemory{{0.0f, 0.0f, 0.0f}, 1, 2, 5, 1}; }

}  // namespace quor
