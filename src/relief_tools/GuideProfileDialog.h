// The dialog "Leitkurven - Verlauf": the seven values of a guide-curve
// profile in rows with a live preview, saved under another name, opened
// from the project folder; and the entry of the guide-curve tool that
// names a new profile file, runs the dialog and shows the profile in the
// tool's side panel.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/GuideProfile.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr i16 kMsgGuideProfileTitle = 29609, kMsgGuideProfileLabel1 = 29610, kMsgGuideProfileShort1 = 29617;
constexpr i16 kGuideProfileHelp = 7807;
constexpr i32 kGuideProfileWidth = 472, kGuideProfileHeight = 335;

// Item 1 of the guide-curve menu: a new name where the profile has none,
// the dialog, then the profile in the panel (when it has a width).
void EditGuideProfile(std::string& profileFile, const TScreenWindow& panel);
// Result 2 accepted (the file written when the values changed or it did
// not exist; an opened file taken as it is), 3 cancelled.
i16 GuideProfileDialog(std::string& name);
// The profile of the values in the box: the apex line, the tangents with
// their control points, the end marks and the profile polyline.
void DrawGuideProfilePreview(const TButtonRec& box, const TGuideProfileValues& values);
// Where the dialog's click areas lie: 0 cancel, 1 OK, 2 save as, 3 open,
// 4 help, 5..11 the value rows.
constexpr i32 kGuideProfileAreaOk = 1, kGuideProfileAreaFirstRow = 5;
TButtonRec GuideProfileDialogArea(i32 area);
// Writes the values under a name chosen in the project folder.
void SaveGuideProfileAs(const TGuideProfileValues& values);
// A profile file chosen in the project folder (copied to VekAR2.TMP); empty
// when none was chosen or it holds fewer than two records.
std::string OpenGuideProfile();

}  // namespace quor
