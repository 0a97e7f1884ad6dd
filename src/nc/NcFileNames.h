// The NC file of an export: the customary extension of every controller
// dialect and the program-name rules of the controllers that accept only
// names of a fixed form.
#pragma once

#include <string>
#include <string_view>

#include "nc/DinIsoSettings.h"

namespace quor {

// Parameter record 11: the folder of the last NC file (a 256-byte short
// string); the save dialog opens there.
constexpr int kNcFolderRecord = 11;
constexpr int kNcFolderRecordSize = 256;

// Message texts of the name notes.
constexpr i16 kMsgProgramNameForm = 382;
constexpr i16 kMsgBadProgramName = 1505;

// "." followed by the NcExtension of parameter record 14 (the stored
// setting, not a writer's copy).
std::string CustomNcExtension();

// The extension of the dialect, point included; dialect 0 takes the custom
// extension; no extension for 12, 62, 102, 103, 119, the dental dialect and
// any number outside 0..126.
std::string NcFileExtension(TDinIsoDialect dialect);

// The file name without folder and extension, as the name rules see it: a
// name without a point is read as having no extension.
std::string NcProgramNamePart(std::string_view name);

// Dialects 14 and 32: the program name is digits only. A refused name shows
// a note with an example and gives false.
bool CheckNumericProgramName(std::string_view name);

// Dialect 62: the program name is O and up to four digits ("O1234"). A badly
// formed name shows a note; the controller reads other names too, so the
// result is true either way.
bool CheckOProgramName(std::string_view name);

}  // namespace quor
