// ASCII point lists read into a layer: .DOC files (every line x y z, the
// whole file one contour) and .FIA files (lines of words X, Y, Z; a line
// starting with an M word of three characters starts a new contour). The
// points become a contour of a move and points with z (kind 12); a point
// within the tolerance of the last written one in x and y is left out.
//
// Numbers are runs of "0"-"9", "+", "-", "." and "E"; everything else
// separates them ("1,5" is 1 and 5).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kPointsDocExtension = ".DOC";
constexpr const char* kPointsFiaExtension = ".FIA";
constexpr i16 kMsgPointsUnusable = 42;
// Files above this are not read.
constexpr i64 kPointsMaxFileBytes = 512LL * 1024 * 1024;

// The readers on a file's text; esc (may be null) is asked now and then and
// ends the read.
void ReadPointsDocText(std::string_view text, f64 tolerance, std::vector<TVectorRecord>& out,
                       bool (*esc)() = nullptr);
void ReadPointsFiaText(std::string_view text, f64 tolerance, std::vector<TVectorRecord>& out,
                       bool (*esc)() = nullptr);

// Read the file into the end of the layer file; a file too small to hold a
// point (or a .FIA file without one) shows message 42.
void LoadPointsDoc(const std::string& file, const std::string& layerFile, f64 tolerance);
void LoadPointsFia(const std::string& file, const std::string& layerFile, f64 tolerance);

// Esc during a read; replaceable by tests.
extern bool (*PointsEscPressed)();

}  // namespace quor
