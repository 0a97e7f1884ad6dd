// vhf controller files read back as path blocks (import code 3030): the
// command set the plotter output writes for its vhf dialects. "GA" travel
// and "PA" work points in thousandths of a mm, "T" n a path block for tool
// station n (with an end record before the next), "/T" tool comments that
// set the tool values of the last block, and the fourth-axis lines
// "GA,,,18000" and "GA,,,0" that switch between the two outputs.
//
// The records are read into scratch files and appended to the outputs, so
// the drawing already in the target stays. A command longer than 255
// characters is skipped to its end; it and commands whose fields do not
// read, or whose station lies outside 1..99, add nothing and count as
// malformed (message 58 after the reading). A tool comment before the
// first "T" has no block to set and is dropped.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kVhfImportCommand = 3030;
constexpr std::size_t kVhfCommandMax = 255;
constexpr i32 kVhfReadBuffer = 50000;
constexpr i16 kMsgVhfMalformed = 58;

// The next field taken off the front of a command: empty or ',' first
// gives the default; else the first run of number characters times factor
// (the run and the character after it removed). A run that does not
// convert gives the default and sets error.
f64 ReadVhfNumber(std::string& command, f64 factor, f64 defaultValue, bool& error);

struct TVhfReadResult {
    bool read = false;  // the file was read and the outputs written
    i32 malformed = 0;
    i32 records = 0;
};

// Reads the vhf file and appends its records to outputB (the start and
// what follows "GA,,,18000") and outputA (what follows "GA,,,0").
TVhfReadResult ReadVhfPlotterFile(const std::string& vhfFile, const std::string& outputA,
                                  const std::string& outputB);
// The command: the open dialog (kind 19) in the folder of parameter record
// 50, then the reading; empty names are the current layer's file.
void ImportVhfPlotterFile(const std::string& outputA, const std::string& outputB);

}  // namespace quor
