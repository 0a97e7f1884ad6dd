// The profile files of a relief tool's panel: a missing profile replaced by
// a project copy of a standard profile, a standard profile previewed, and
// the yes/no captions of the panels' switches.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

// A missing or empty profile name replaced by a fresh numbered copy of the
// standard profile of the kind (0 "#Rad001.000", else "#Rad003.000") in the
// project folder; the profile drawn into the panel.
void EnsureProfileFile(std::string& name, i32 maxLength, const TScreenWindow& panel, i16 kind);
void StandardProfilePreview(std::string& name, i32 maxLength, const TScreenWindow& panel);
// 0 the no-text, 1 the yes-text, else empty; leading blanks removed.
void YesNoCaption(u8 value, std::string& text);

}  // namespace quor
