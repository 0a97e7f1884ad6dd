// Export code 3104: the DXF file named in a save dialog (in the folder of
// the last export), the decimals and the entity mode asked in a dialog and
// kept in the export settings, then the job written as DXF.
#pragma once

#include <string>

namespace quor {

// False when no file was chosen, the dialog was cancelled or the file was
// not written whole.
bool ExportDxf(const std::string& jobFile);

}  // namespace quor
