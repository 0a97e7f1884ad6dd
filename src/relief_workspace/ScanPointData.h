// Surface-scanner point files (".DAT"): key=value header lines up to a line
// beginning "**", then one distance per line, row after row, each an
// integer 0..32767 standing for value / 32767 of the full range. Scanner
// values are distances, so the relief made from a file is upside down; the
// commands (StlImportCommands.h) turn it over on the way in and out.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// Results of ReadScanPointFile in CamError.
constexpr i32 kScanDataEnded = 1, kScanFileMissing = 2, kScanHeaderBad = 3, kScanFileOpen = 1001;

// The first run of the characters + - . 0-9 E in the text as a number;
// false when there is none or it does not convert to a finite number.
bool ScanLineNumber(std::string_view text, f64& value);

// Reads a scan data file into a new 16-bit relief file (kind 2, heights
// value x full range / 32767 in steps of HeightStepForRange). CamError 0
// ok, 1 the data ended before rows x columns values, 2 the file is missing
// or shorter than 2 bytes, 3 a header value missing, not a number or out
// of range, 1001 the file could not be opened. On any error the relief
// file is erased: no relief with missing rows is left behind.
void ReadScanPointFile(const std::string& fileName, const std::string& reliefName);

// Writes a relief file as a scan data file (CR LF lines), written beside
// the name and put in its place when whole. The full range R in
// micrometres is ceil(raw zmax x dz x 1000) for a relief whose heights
// start at 0 or above; heights below 0 count from the lowest one (R from
// the lowest to the highest height), and R is at least 1. The relief is
// in the scanner's sense (the export turns the working relief over first):
// unset cells are written as its largest value, the farthest distance,
// which reads back as the lowest set height; values stay within 0..32767.
// Nothing is written for a file that is not a usable relief (CamError 1
// for a relief whose rows end early).
void OutputScanPointFile(const std::string& reliefName, const std::string& fileName);

}  // namespace quor
