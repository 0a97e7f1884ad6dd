// File kinds of the file selection: the filter text and the list of allowed
// extensions of each kind, whether a kind offers a preview, the dialog
// titles of the modes, and the check of a chosen name against the allowed
// extensions.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// 0 one extension, 1..29 the fixed kinds; any other value is "*.*".
using TFileKind = u8;
// 0 open, 1 save, 2 and 3 open with other titles.
using TFileDialogMode = u8;

constexpr int kFileKindCount = 30;

// Message texts of the dialog titles and controls.
constexpr i16 kMsgOpenTitle = 598, kMsgSaveTitle = 739, kMsgCopyTitle = 3373, kMsgDeleteTitle = 3375;
constexpr i16 kMsgExtensionRefused = 1091, kMsgExtensionsTaken = 32143;

// The filter text ("caption|pattern|" pairs) and the allowed extensions of
// a kind. Kinds 0 and 10 build both from the extension.
void BuildFileFilter(std::string_view extension, TFileKind kind, std::string& filter, std::string& allowed);
// False in mode 1; kind 0 offers a preview for nine upper-case extensions.
bool KindHasPreview(std::string_view extension, TFileKind kind, TFileDialogMode mode);
std::string FileDialogTitle(TFileDialogMode mode);

// One entry of the allowed-extension list from the 1-based position, which
// moves on; upper case without trailing blanks. Empty at the end.
std::string NextAllowedExtension(std::string_view allowed, int& position);
// Upper-cases the extension of name (umlauts included) and tests it against
// the list: true when an entry equals it, an entry's second character is
// "*", or an entry is ".???". An empty name passes unchanged.
bool CheckChosenExtension(std::string& name, std::string_view allowed);
// The refusal of a name whose extension the list does not take: message
// 1091 and, on a line of its own, the extensions it takes.
std::string ExtensionRefusalText(std::string_view allowed);

// The filter texts for which the save dialog edits the document's note.
bool FilterTakesNote(std::string_view filter);

}  // namespace quor
