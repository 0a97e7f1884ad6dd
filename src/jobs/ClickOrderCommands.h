// Command 647: the machining order of the current layer's contours or path
// blocks fixed by clicking them one after another in the view.
#pragma once

namespace quor {

// Command 647: the small menu of the two ways.
void PathOrderCommand();
// The interactive ordering; grouped gathers contour groups (or splits path
// blocks per group) first.
void OrderByClicking(bool grouped);

}  // namespace quor
