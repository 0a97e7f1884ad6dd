// The commands of the dental workspace on its project: open and save a
// .QPR file, the listing, deleting, selecting, reopening and renumbering
// objects.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The folder record of the project files (kept as the user chooses).
constexpr i32 kDentalProjectFolderRecord = 9;

// The folder a parameter record keeps; the chosen file's folder kept there.
std::string DentalFolderOfRecord(i32 record);
void KeepDentalFolder(i32 record, const std::string& chosen);

void OpenProjectCommand();    // 3501
void SaveProjectCommand();    // 3502
void DeleteDentalObjectCommand();   // 3508
// Writes QDObjekt.TXT and shows it (3509).
void WriteProjectListing();
// The width in characters of the window that shows a listing.
i32 ListingWindowColumns(const std::string& text);
void ShowProjectSummary();
// The summary and the size of a picked object's crown turned by its
// orientation (3511).
void ObjectSizeCommand();
void ReopenObjectCommand();   // 3512
void SelectObjectCommand();   // 3515
void RenumberObjectsCommand();  // 3519

}  // namespace quor
