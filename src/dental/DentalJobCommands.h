// Saving and loading the dental job as a .PAT file, with the file chosen by
// the user in the dental module folder.
#pragma once

#include "dental/DentalJobRecord.h"

namespace quor {

// Lets the user choose a name and writes the job and tool slots 0..5;
// nothing when no name is chosen. Record 75 is not touched. A failed write
// shows message 8 and leaves the file that was there.
void SaveDentalJobFile(const TDentalJobParams& job);
// Lets the user choose a .PAT file and loads its values into the working
// copy (stored as record 75) and its tools into slots 0..5.
void LoadDentalJobFile(TDentalJobParams& job);

}  // namespace quor
