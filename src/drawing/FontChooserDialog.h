// The font chooser: the one window in which the user picks a font file
// (text workspace, signs, the font substitution of a document being read),
// a list of the catalogue's fonts with a preview of the selected one; the
// font catalogue's menu; and the question for a font a document misses.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr int kMsgFontChooserTitle = 350;
constexpr int kMsgFontChooserTitle2 = 757;
constexpr int kMsgFontListTitle = 2011, kMsgFontListByFile = 2012, kMsgFontListByName = 2013;

// Geometry of the chooser window (screen pixels).
constexpr i32 kChooserWidth = 484;
constexpr i32 kChooserTop = 65;
constexpr i32 kChooserRows = 15;
constexpr i32 kChooserRowHeight = 16;
constexpr i32 kChooserListWidth = 470;
constexpr i32 kChooserPreviewHeight = 90;

// Runs the chooser. On entry result holds the current font (its entry is
// preselected); on return the chosen file name, empty when cancelled.
void ChooseFont(std::string& result, std::string_view sample);

// The catalogue's menu: rebuild it sorted by file name or by font name.
void FontCatalogueMenu();

// A document names a missing font: the line's text and the font's name in
// the top strip, the error sound and the chooser; the chosen file name or
// empty.
std::string ChooseMissingFont(const std::string& lineText, const std::string& font);

// The first visible row for a selected entry of a list of count entries.
int ChooserFirstRow(int selected, int count);

}  // namespace quor
