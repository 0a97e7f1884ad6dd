// Export code 3102: the EPS settings asked in a dialog and kept in parameter
// record 0 (curve mode, paint variant), the EPS file named in a save dialog
// (in the folder of the last export), then the job written as EPS; in curve
// mode 2 with an arc-fit tolerance its lines are fitted to arcs first and
// the arcs go out as Bezier curves.
#pragma once

#include <string>

namespace quor {

// The settings dialog; false when it was cancelled. The values are rounded
// and stored in parameter record 0.
bool AskEpsSettings();
// False when nothing or no complete file was written.
bool ExportEps(const std::string& jobFile);

}  // namespace quor
