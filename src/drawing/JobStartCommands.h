// The export aids on the job file before output: the filter that keeps one
// tool's path block.
#pragma once

#include <string>

namespace quor {

// Lets the user choose one tool of the job's path headers and cuts the job
// down to that tool's block; message 42 when the job has no tool headers.
void KeepOneToolBlock(const std::string& jobFile);

}  // namespace quor
