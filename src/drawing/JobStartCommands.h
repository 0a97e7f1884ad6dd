// The export aids on the job file before output: the start chooser (by tool
// block, contour, record or travelled length, the part to be left out drawn
// live) with the cut of the job, and the filter that keeps one tool's path
// block.
#pragma once

#include <array>
#include <string>

#include "drawing/JobStart.h"
#include "ui/MenuLists.h"

namespace quor {

// The chooser's menu for the position, at the mouse, with its help lines.
std::array<ShortString<39>, 11> JobStartHelpLines();
void BuildJobStartMenu(TMenuList& m, const TJobStatistics& s, const TJobPosition& pos, i16 preset,
                       const ShortString<39>* help);
// Chooses the start position and cuts the job to start there.
void ChooseJobStart(const std::string& jobFile);
// Lets the user choose one tool of the job's path headers and cuts the job
// down to that tool's block; message 42 when the job has no tool headers.
void KeepOneToolBlock(const std::string& jobFile);

}  // namespace quor
